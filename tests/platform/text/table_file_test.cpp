/*
 * Writes tables through TableFileWriter and reads the bytes back with a small parser and an iconv
 * decoder kept here, so the writer is not checked by its own code. Other tests look at the quoting
 * of single fields and at the Big5 conversion. The last one makes writes fail in three ways: no
 * commit, a file size limit and a missing folder. It expects the earlier file to survive the first
 * two.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iconv.h>
#include <sys/resource.h>

#include "platform/text/big5.h"
#include "platform/text/table_file.h"

namespace {

using Rows = QList<QStringList>;

// A reader as a spreadsheet reads: fields between separators, a quoted
// field may hold the separator, line breaks and doubled quotes.
Rows readTable(const QString &text, QChar separator, const QString &lineEnd)
{
    Rows rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tried before the closing one. In "a""b" the pair adds
            // one quote and the extra ++i skips its second half, giving a"b; were the closing test
            // first, the pair would close and reopen the field and give ab.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
        } else if (QStringView(text).mid(i).startsWith(lineEnd)) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            // The loop's own ++i steps over the last character of the line end, so CR LF moves i
            // by only one here.
            i += lineEnd.size() - 1;
        } else {
            field += c;
        }
    }
    // A line end clears both row and field, so anything left over means the text stopped in
    // mid-row. Such a row is not in the result.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "the last row has no line end";
    return rows;
}

QString fromBig5(const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", "BIG5");
    // iconv takes a non-const input pointer, hence the copy. The output has four bytes for each
    // input byte, and the extra 4 keep it from being empty when the input is.
    QByteArray in = bytes, out(bytes.size() * 4 + 4, '\0');
    char *ip = in.data(), *op = out.data();
    size_t il = in.size(), ol = out.size();
    // iconv moves op past what it wrote, so op - out.data() below is the converted length. On bad
    // input the check fails and the text converted so far is returned.
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    EXPECT_TRUE(ok) << "not Big5";
    return QString::fromUtf8(out.constData(), op - out.data());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that can't be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion leaves only this helper; the calling test runs on, with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QVariantList kAwkward{QStringLiteral("一, 二"), QStringLiteral("他說\"好\""), QStringLiteral("兩行\r\n第二行"),
                            QVariant(), QStringLiteral("甲\n乙"), 12.5, QStringLiteral("plain")};
// What kAwkward must read back as, entry by entry: the null variant becomes an empty field and the
// number 12.5 its plain text.
const QStringList kAwkwardRead{QStringLiteral("一, 二"), QStringLiteral("他說\"好\""), QStringLiteral("兩行\r\n第二行"),
                               QString(), QStringLiteral("甲\n乙"), QStringLiteral("12.5"), QStringLiteral("plain")};

TEST(TableFile, FieldsComeBackAsWrittenInEachEncodingAndLayout)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        TableFileFormat format;
    };
    const Case cases[] = {
        {"utf8-comma-crlf", {}},
        {"big5-comma-crlf", {TextEncoding::Big5, QLatin1Char(','), FieldQuoting::WhenNeeded, QStringLiteral("\r\n")}},
        {"big5-tab-lf", {TextEncoding::Big5, QLatin1Char('\t'), FieldQuoting::WhenNeeded, QStringLiteral("\n")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        {
            // The writer lives in its own block, so it is committed and destroyed before the file
            // is read.
            TableFileWriter w(path, c.format);
            w.writeRow(QStringList{QStringLiteral("代號"), QStringLiteral("名稱")});
            w.writeRow(kAwkward);
            w.writeRow(QVariantList{QString(), QVariant()});  // Null and empty alike
            w.commit();
        }
        QByteArray bytes = fileBytes(path);
        QString text;
        if (c.format.encoding == TextEncoding::Utf8WithBom) {
            ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            text = QString::fromUtf8(bytes.mid(3));
        } else {
            EXPECT_TRUE(bytes.startsWith("\xA5\x4E\xB8\xB9"));  // 代號 in Big5, no mark before it
            text = fromBig5(bytes);
        }
        // The parser gets the case's own separator and line end, so a line break inside a field
        // stays in the field only if the writer quoted it.
        const Rows rows = readTable(text, c.format.separator, c.format.lineEnd);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0], (QStringList{QStringLiteral("代號"), QStringLiteral("名稱")}));
        EXPECT_EQ(rows[1], kAwkwardRead);
        EXPECT_EQ(rows[2], (QStringList{QString(), QString()}));
    }
}

TEST(TableFile, QuotingOnlyWhereNeededOrNotAtAll)
{
    TableFileFormat f;
    EXPECT_EQ(TableField(QStringLiteral("a,b"), f), QStringLiteral("\"a,b\""));
    EXPECT_EQ(TableField(QStringLiteral("a\"b"), f), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(TableField(QStringLiteral("a\rb"), f), QStringLiteral("\"a\rb\""));
    EXPECT_EQ(TableField(QStringLiteral("a;b"), f), QStringLiteral("a;b"));
    EXPECT_EQ(TableField(QVariant(), f), QString(""));
    // Which characters need quotes depends on the separator: with ; set, a;b gains them and a,b
    // loses them.
    f.separator = QLatin1Char(';');
    EXPECT_EQ(TableField(QStringLiteral("a;b"), f), QStringLiteral("\"a;b\""));
    EXPECT_EQ(TableField(QStringLiteral("a,b"), f), QStringLiteral("a,b"));
    f.quoting = FieldQuoting::None;
    EXPECT_EQ(TableField(QStringLiteral("a;\"b\""), f), QStringLiteral("a;\"b\""));
}

TEST(TableFile, Big5HasEveryCharacterItCanHoldAndAQuestionMarkForTheRest)
{
    // The literal is split because A is also a hex digit and would otherwise be read as part of
    // the escape before it.
    EXPECT_EQ(toBig5(QStringLiteral("中A文")), QByteArray("\xA4\xA4" "A" "\xA4\xE5"));
    EXPECT_EQ(toBig5(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
}

TEST(TableFile, AFailedWriteLeavesTheEarlierFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    writeFile(path, "earlier\r\n");

    // Dropped before commit (the rows' read failed half-way): nothing changes.
    {
        TableFileWriter w(path);
        w.writeRow(QStringList{QStringLiteral("half")});
    }
    EXPECT_EQ(fileBytes(path), QByteArray("earlier\r\n"));

    // The disk refuses the bytes: files may grow to 4 KiB only.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process. With it ignored, a write past the limit
    // fails with an error that the writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool refused = false;
    QString message;
    try {
        TableFileWriter w(path);
        // The second field alone is 20 bytes in UTF-8, so 2000 rows come to over 40,000 bytes, far
        // past the 4096 allowed.
        for (int i = 0; i < 2000; ++i)
            w.writeRow(QStringList{QStringLiteral("第%1列").arg(i), QStringLiteral("一些文字, 夠長")});
        w.commit();
    } catch (const TextFileError &e) {
        refused = true;
        message = e.text();
    }
    // Limit and signal handler belong to the whole process, so both are put back before the checks
    // and the tests that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray("earlier\r\n"));
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.csv")});

    // A folder that does not exist: refused at the start.
    EXPECT_THROW(TableFileWriter(dir.filePath(QStringLiteral("none/export.csv"))), TextFileError);
}

}  // namespace
