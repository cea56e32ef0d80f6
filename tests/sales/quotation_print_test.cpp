// The quotation printout: the print work table and its padding, the
// selections, the saved query's column order, two print runs at once, the
// laid-out pages, the print and export commands and the CSV file.

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/stamp_store.h"
#include "platform/db/db.h"
#include "sales/quotation_print.h"
#include "sales/quotation_report.h"
#include "tests/support/print_fixture.h"

using namespace quoteprint;

namespace {

// Columns filled for each quotation line; the value list in addQuote follows this order by
// position. 顏色 and 規格 are left out, so they come out as empty fields in the CSV test.
const QStringList kLineCols = {QStringLiteral("報價單號"), QStringLiteral("序"), QStringLiteral("項目"),
                               QStringLiteral("材質"), QStringLiteral("數量"), QStringLiteral("單位"),
                               QStringLiteral("單價"), QStringLiteral("小計")};

void addQuote(const QString &number, int lines, const QString &customer = QStringLiteral("C001"),
              const QString &remark = QStringLiteral("報價有效期限三十天"))
{
    insertRow(QStringLiteral("報價資料"),
              {QStringLiteral("報價單號"), QStringLiteral("報價日期"), QStringLiteral("客戶代號"), QStringLiteral("聯絡電話"),
               QStringLiteral("傳真電話"), QStringLiteral("聯絡人"), QStringLiteral("品名"), QStringLiteral("合計"),
               QStringLiteral("稅額"), QStringLiteral("總計"), QStringLiteral("備註")},
              {number, QStringLiteral("0980305"), customer, QStringLiteral("02-2345-6789"), QStringLiteral("02-2345-6790"),
               QStringLiteral("林小姐"), QStringLiteral("圓形貼紙"), 12345, 617.25, 12962.25, remark});
    for (int i = 1; i <= lines; ++i)
        insertRow(QStringLiteral("報價明細"), kLineCols,
                  {number, i, QStringLiteral("品項%1").arg(i), QStringLiteral("銅版紙"), 1000.0 * i, QStringLiteral("張"),
                   1.5, 1500.0 * i});
}

class QuotePrint : public PrintTest {
protected:
    // The day is fixed because the proposed CSV name carries it: 2009-03-05 is year 98 of the ROC
    // calendar, written 0980305.
    QuotePrint() : PrintTest(QDate(2009, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
                  {QStringLiteral("C001"), QStringLiteral("大華"), QStringLiteral("大華印刷股份有限公司")});
        // The stray blanks around these texts are deliberate: the page test and the print command
        // test expect them trimmed away.
        addCompany({.name = QStringLiteral("  好印標籤社  "), .address = QStringLiteral(" 新北市三重區重新路五段 "),
                    .phone = QStringLiteral("02-1111-2222 "), .fax = QStringLiteral(" 02-1111-3333")});
    }

    // 報價單號 and 序 of the work table, in its order.
    static QStringList workRows()
    {
        QStringList out;
        // Reads the table itself rather than a run's result, so a test can see what the last print
        // run left behind.
        const RowArray r = db::select(QStringLiteral("select 報價單號, 序 from 報價明細報表 order by 報價單號, 序"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i) + QLatin1Char('/') + r.text(1, i);
        return out;
    }
    // Only neighbouring repeats are dropped. If rows of two quotations were mixed, a number would
    // show up twice, so comparing with a plain list also proves that each quotation's rows stand
    // together. RowArray is addressed by column first, then row.
    static QStringList numbersOf(const RowArray &rows)
    {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            if (out.isEmpty() || out.back() != rows.text(kNumber, i))
                out << rows.text(kNumber, i);
        return out;
    }
    // Runs the same steps as a print, from filling the work table to laying out the pages, but
    // stops at the document so the texts can be examined. The company heading must exist, and an
    // empty stamp means no stamp image.
    static report::Document layOut(const PrintSelection &sel, const QByteArray &stamp = {})
    {
        rpt報價單1_xp r(printRows(sel), RequireCompanyHeading(), stamp);
        return r.layout();
    }
};

// Makes a small valid image in memory to stand for the company stamp, so the test needs no image
// file. The buffer must be open for writing before the image is saved into it.
QByteArray pngBytes()
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

}  // namespace

TEST(PrintWork, PaddedRowCountFillsWholePages)
{
    // The count is rounded up to a multiple of the page size: 11 lines at 10 a page give 20 rows,
    // and 33 at 16 give 48. An exact fit adds nothing, while 0 lines still give one full page.
    const struct {
        int lines, perPage, rows;
    } cases[] = {{7, 10, 10}, {10, 10, 10}, {11, 10, 20}, {0, 10, 10}, {1, 16, 16}, {33, 16, 48}};
    for (const auto &c : cases)
        EXPECT_EQ(PaddedRowCount(c.lines, c.perPage), c.rows) << c.lines << " lines";
}

TEST_F(QuotePrint, EveryQuotationIsPaddedWithBlankRowsToWholePages)
{
    // Covers less than a page, exactly one page, one line over, and no lines at all. Q00 is added
    // last, yet must come back first, so the order comes from the number and not from insertion.
    const struct {
        const char *number;
        int lines;
    } quotes[] = {{"Q07", 7}, {"Q10", 10}, {"Q11", 11}, {"Q00", 0}};
    for (const auto &q : quotes)
        addQuote(QString::fromUtf8(q.number), q.lines);
    // A start of "-9" selects every quotation, and the end value is left empty.
    const RowArray rows = printRows({QStringLiteral("-9"), QString()});
    EXPECT_EQ(numbersOf(rows), QStringList({"Q00", "Q07", "Q10", "Q11"}));
    for (const auto &q : quotes) {
        SCOPED_TRACE(q.number);
        const RowArray r = db::select(QStringLiteral("select 序, 項目, 數量, 單價, 小計, 備註 from 報價明細報表 "
                                                     "where 報價單號 = ? order by 序"),
                                      {QString::fromUtf8(q.number)});
        // Expected counts are 10, 10, 20 and 10, so the empty quotation also gets its page of
        // rows.
        ASSERT_EQ(r.rowCount(), PaddedRowCount(q.lines, 10));
        for (int i = 0; i < r.rowCount(); ++i) {
            // 序 runs on through the padding, so a quotation with 7 lines has blank rows numbered
            // 8, 9 and 10.
            EXPECT_EQ(r(0, i).toInt(), i + 1);
            const bool line = i < q.lines;
            // Padding rows hold null in all five columns, while a real line holds no null, not
            // even in 備註, which addQuote never sets. The difference between null and empty text is
            // what separates the two kinds of row.
            for (int c = 1; c < 6; ++c)
                EXPECT_EQ(r(c, i).isNull(), !line) << "序 " << i + 1 << " column " << c;
            if (line) {
                // Numbers go in as their plain text; an empty value as empty text.
                EXPECT_EQ(r(2, i).toString(), QString::number(1000 * (i + 1)));
                EXPECT_EQ(r(3, i).toString(), QStringLiteral("1.5"));
                EXPECT_EQ(r(5, i).toString(), QString(""));
            }
        }
    }
}

TEST_F(QuotePrint, SelectionsTakeOneAllOrARangeInTextOrder)
{
    // The lower-case number is added last but sorts between A2 and A3, which shows that the order
    // ignores case.
    for (const char *n : {"A1", "A2", "A3", "B1", "a25"})
        addQuote(QString::fromUtf8(n), 2);
    // The start value doubles as a mode: "-8" takes only the quotation named by the end value,
    // "-9" takes all, and other text is the start of a range that includes both ends.
    const auto numbers = [](const QString &from, const QString &to) { return numbersOf(printRows({from, to})); };
    EXPECT_EQ(numbers("-8", "A2"), QStringList({"A2"}));
    EXPECT_EQ(numbers("-9", ""), QStringList({"A1", "A2", "a25", "A3", "B1"}));
    // A range of three quotations gives three groups of whole pages.
    const RowArray three = printRows({QStringLiteral("A1"), QStringLiteral("A3")});
    EXPECT_EQ(numbersOf(three), QStringList({"A1", "A2", "a25", "A3"}));
    // Four quotations fall into the range because a25 lies between A2 and A3. Each has 2 lines
    // padded to 10 rows, hence 40, and the work table holds the same 40.
    EXPECT_EQ(three.rowCount(), 40);
    EXPECT_EQ(workRows().size(), 40);
    // Text order: an empty start runs from the first number; an empty end
    // (or an end before the start) selects nothing.
    EXPECT_EQ(numbers("", "A2"), QStringList({"A1", "A2"}));
    EXPECT_TRUE(numbers("A2", "").isEmpty());
    EXPECT_TRUE(numbers("B1", "A1").isEmpty());
    EXPECT_TRUE(numbers("-8", "").isEmpty());
    // Typed text is a value, never part of the statement.
    EXPECT_TRUE(numbers("-8", "A1' or '1'='1").isEmpty());
    // As plain text this start sorts just after A1, so A1 drops out and the other four stay. If
    // the quote mark ended the value, the condition would change and the list with it.
    EXPECT_EQ(numbers("A1' or 報價單號 like '%", "Z"), QStringList({"A2", "a25", "A3", "B1"}));
    // Every print starts from an empty work table.
    EXPECT_TRUE(numbers("C", "D").isEmpty());
    EXPECT_TRUE(workRows().isEmpty());
}

TEST_F(QuotePrint, SavedQueryHasItsTwentyOneColumnsInPrintedOrder)
{
    // Fields are read by position through constants such as kItem, so a column moved in the saved
    // query would put values under the wrong heading.
    EXPECT_EQ(columnsOf(QStringLiteral("報價單")), QString::fromUtf8("報價單號 報價日期 序 客戶名稱 聯絡電話 傳真電話 聯絡人 品名 項目 材質 顏色 規格 數量 "
                                       "單位 單價 小計 客戶代號 備註 合計 稅額 總計")
                         .split(QLatin1Char(' ')));

    // A quotation whose customer is gone still prints, with an empty name.
    addQuote(QStringLiteral("Q1"), 1);
    addQuote(QStringLiteral("Q2"), 1, QStringLiteral("GONE"));
    const RowArray rows = printRows({QStringLiteral("-9"), QString()});
    ASSERT_EQ(rows.columnCount(), kColumnCount);
    // Two quotations with one line each take 10 rows apiece. Rows 0 to 9 are Q1, so row 10 is the
    // first of Q2, and row 1 is already padding.
    ASSERT_EQ(rows.rowCount(), 20);
    EXPECT_EQ(rows.text(kCustomerName, 0), QStringLiteral("大華印刷股份有限公司"));
    EXPECT_EQ(rows.text(kCustomerName, 10), QString());
    EXPECT_EQ(rows.text(kNumber, 10), QStringLiteral("Q2"));
    EXPECT_EQ(rows.text(kDate, 10), QStringLiteral("0980305"));
    EXPECT_EQ(rows.text(kRemark, 10), QStringLiteral("報價有效期限三十天"));
    EXPECT_EQ(rows(kGrandTotal, 10).toDouble(), 12962.25);
    EXPECT_EQ(rows.text(kItem, 0), QStringLiteral("品項1"));
    EXPECT_TRUE(rows(kItem, 1).isNull());
}

TEST_F(QuotePrint, TwoPrintRunsAtOnceNeverSeeEachOthersRows)
{
    addQuote(QStringLiteral("Q1"), 3);
    addQuote(QStringLiteral("Q2"), 12);
    // Each run waits a moment between its fill and its read, where the other
    // workstation's run would empty the table or add its own rows.
    std::atomic<int> filled{0};
    // Fills the table with both quotations, then deletes all but its own, so a row of the other
    // run would show in the number list or the row count. DbError is caught inside because an
    // exception that leaves a thread function ends the program; the text is handed out for the
    // main thread to check.
    const auto run = [&](const QString &number, RowArray *out, QString *error) {
        try {
            *out = RunPrintWork(
                [&](db::Connection &c) {
                    fillWorkTable(c, {QStringLiteral("-9"), QString()});
                    c.execute(QStringLiteral("delete from 報價明細報表 where 報價單號 <> ?"), {number});
                    ++filled;
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                },
                [&](db::Connection &c) { return readRows(c, {QStringLiteral("-9"), QString()}); });
        } catch (const DbError &e) {
            *error = e.text();
        }
    };
    RowArray a, b;
    QString errorA, errorB;
    // The threads write through pointers to a, b and the error texts, so these may be read only
    // after both joins.
    std::thread ta(run, QStringLiteral("Q1"), &a, &errorA);
    std::thread tb(run, QStringLiteral("Q2"), &b, &errorB);
    ta.join();
    tb.join();
    EXPECT_EQ(errorA, QString());
    EXPECT_EQ(errorB, QString());
    // Exactly 2 means that both runs reached the pause and neither had to repeat its fill.
    EXPECT_EQ(filled.load(), 2);
    EXPECT_EQ(numbersOf(a), QStringList({"Q1"}));
    // Q1 has 3 lines and gives 10 rows, Q2 has 12 and gives 20. The different sizes make a mix-up
    // of the two runs visible.
    EXPECT_EQ(a.rowCount(), 10);
    EXPECT_EQ(numbersOf(b), QStringList({"Q2"}));
    EXPECT_EQ(b.rowCount(), 20);

    // The quotation print's own runs, many at once, each read whole.
    std::atomic<int> wrong{0};
    // Repeats the real print query 15 times per thread. A wrong row count, a foreign number and a
    // database error all add to the same counter, which is judged after the joins.
    const auto many = [&](const QString &number, int rows) {
        for (int i = 0; i < 15; ++i) {
            try {
                const RowArray r = printRows({QStringLiteral("-8"), number});
                if (r.rowCount() != rows || numbersOf(r) != QStringList({number}))
                    ++wrong;
            } catch (const DbError &) {
                ++wrong;
            }
        }
    };
    std::thread t1(many, QStringLiteral("Q1"), 10);
    std::thread t2(many, QStringLiteral("Q2"), 20);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(QuoteDate, WrittenOut)
{
    // The text keeps a leading space and drops leading zeros: 0980305 splits into 098, 03 and 05
    // and becomes 98, 3 and 5. Blanks around the input are ignored, and an empty date gives an
    // empty text.
    EXPECT_EQ(QuoteDateText(QStringLiteral("0980305")), QStringLiteral(" 98 年 3 月 5 日"));
    EXPECT_EQ(QuoteDateText(QStringLiteral("1000101")), QStringLiteral(" 100 年 1 月 1 日"));
    EXPECT_EQ(QuoteDateText(QStringLiteral(" 1151213 ")), QStringLiteral(" 115 年 12 月 13 日"));
    EXPECT_EQ(QuoteDateText(QString()), QString());
}

TEST_F(QuotePrint, OneShortQuotationIsOnePageWithItsFooterAndStamp)
{
    addQuote(QStringLiteral("Q1"), 3);
    // Amounts as the printout writes them.
    db::execute(QStringLiteral("update 報價明細 set 小計 = 1234567.6, 數量 = 12.123456 where 序 = 1"));
    const report::Document d = layOut({QStringLiteral("-8"), QStringLiteral("Q1")}, pngBytes());
    ASSERT_EQ(d.pages.size(), 1u);
    const report::Page &p = d.pages[0];
    EXPECT_EQ(d.texts(QStringLiteral("fld項目")),
              QStringList({"品項1", "品項2", "品項3", "", "", "", "", "", "", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld金額")).mid(0, 4), QStringList({"1,234,568", "3,000", "4,500", ""}));
    // More than four decimals are rounded to four, not left out.
    EXPECT_EQ(d.texts(QStringLiteral("fld數量")).mid(0, 3), QStringList({"12.1235", "2,000", "3,000"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld單價")).front(), QStringLiteral("1.5"));
    // The footer shows whole amounts, so 617.25 prints as 617 and 12962.25 as 12,962, while the
    // stored values keep their decimals.
    EXPECT_EQ(d.texts(QStringLiteral("fld合計")), QStringList({"$ 12,345"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld稅額")), QStringList({"$ 617"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld總計")), QStringList({"$ 12,962"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld備註")), QStringList({"報價有效期限三十天"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld報價日期")), QStringList({" 98 年 3 月 5 日"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld客戶名稱")), QStringList({"大華印刷股份有限公司"}));
    // The company texts reach the page trimmed.
    EXPECT_EQ(d.texts(QStringLiteral("fld公司名稱")), QStringList({"好印標籤社"}));
    // Address, phone and fax are trimmed one by one and then joined into a single line with
    // full-width spaces between them.
    EXPECT_EQ(d.texts(QStringLiteral("fld公司地址")),
              QStringList({"新北市三重區重新路五段　TEL：02-1111-2222　FAX：02-1111-3333"}));
    EXPECT_TRUE(p.hasText(QStringLiteral("客戶簽章").left(1)));
    ASSERT_NE(p.find(QStringLiteral("img公司章")), nullptr);
    // Nine row rules; the tenth row closes with the footer box instead.
    EXPECT_EQ(p.all(QStringLiteral("line")).size(), 9u);
    EXPECT_FALSE(p.hasText(QStringLiteral("接  下  頁")));
    EXPECT_EQ(p.find(QStringLiteral("fld頁數")), nullptr);  // hidden

    // Without a stamp the company box stays empty and the rest prints.
    const report::Document none = layOut({QStringLiteral("-8"), QStringLiteral("Q1")});
    EXPECT_EQ(none.pages[0].find(QStringLiteral("img公司章")), nullptr);
    EXPECT_EQ(none.texts(QStringLiteral("fld總計")), QStringList({"$ 12,962"}));
}

TEST_F(QuotePrint, LongQuotationsGoOnOverPagesWithContinuationMarks)
{
    addQuote(QStringLiteral("Q1"), 11);
    addQuote(QStringLiteral("Q2"), 10);
    // Q2 gets its own contact and totals, so the checks can tell which quotation a page's header
    // and footer came from.
    db::execute(QStringLiteral("update 報價資料 set 聯絡人 = '王先生', 合計 = 100, 稅額 = 5, 總計 = 105 where 報價單號 = 'Q2'"));
    const report::Document d = layOut({QStringLiteral("Q1"), QStringLiteral("Q2")});
    ASSERT_EQ(d.pages.size(), 3u);
    // The 11 lines of Q1 take two pages. The first shows asterisks and the continuation mark in
    // place of its totals, and the real amounts appear on the quotation's last page only. Q2 fits
    // on one page, so its totals stand there at once.
    EXPECT_EQ(d.texts(QStringLiteral("fld合計")), QStringList({"***********", "$ 12,345", "$ 100"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld稅額")), QStringList({"***********", "$ 617", "$ 5"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld總計")), QStringList({"接  下  頁", "$ 12,962", "$ 105"}));
    // Both pages of Q1 carry its header block; Q2's page its own.
    EXPECT_EQ(d.texts(QStringLiteral("fld聯絡人")), QStringList({"林小姐", "林小姐", "王先生"}));
    for (const report::Page &p : d.pages)
        EXPECT_EQ(p.all(QStringLiteral("fld項目")).size(), 10u);
    EXPECT_EQ(d.pages[1].all(QStringLiteral("fld項目")).front()->text, QStringLiteral("品項11"));
    EXPECT_EQ(d.pages[1].all(QStringLiteral("fld項目")).at(1)->text, QString());
}

TEST_F(QuotePrint, PrintCommandReportsNothingSelectedAndErrors)
{
    addQuote(QStringLiteral("Q1"), 2);
    {
        // Each case has its own recorder in its own block, so its messages are not mixed with
        // those of the case before.
        MessageRecorder messages;
        PrintQuotes(nullptr, true, {QStringLiteral("-8"), QStringLiteral("NONE")});
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw(kNothingMessage, QStringLiteral("訊息")));
        EXPECT_EQ(messages.shown()[0].style, vbInformation);
    }
    {
        // The preview opens on the quotation's page.
        MessageRecorder messages;
        const Printed printed = printedBy([] { PrintQuotes(nullptr, true, {QStringLiteral("-8"), QStringLiteral("Q1")}); });
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(printed.windows, 1);
        EXPECT_EQ(printed.pages(), 1);
        // The command leaves the selection and the trimmed company name in the shared values. The
        // test stores no stamp, and the seal flag is false after the run.
        EXPECT_EQ(shared().PrintFrom, QStringLiteral("-8"));
        EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
        EXPECT_FALSE(shared().QuoteSealReady);
    }
    {
        // Without a company row no heading can be built. The command must turn that into a message
        // box and not let the error escape to its caller.
        db::execute(QStringLiteral("delete from 公司基本資料"));
        MessageRecorder messages;
        PrintQuotes(nullptr, true, {QStringLiteral("-8"), QStringLiteral("Q1")});
        EXPECT_TRUE(messages.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    }
}

TEST_F(QuotePrint, CsvHoldsThePrintedRowsQuotedForASpreadsheet)
{
    // This remark holds a comma, a line break and quote marks, the characters that force a CSV
    // field into quotes.
    addQuote(QStringLiteral("Q1"), 2, QStringLiteral("C001"), QStringLiteral("含運費, 不含稅\n打樣另計 \"急件\""));
    addQuote(QStringLiteral("Q2"), 0);
    const QString path = data.file(QStringLiteral("報價單.csv"));
    // The result counts written rows without the heading: two lines of Q1 and one row for Q2.
    // Padding is not exported, or Q1 alone would give 10.
    EXPECT_EQ(exportCsv(path, {QStringLiteral("-9"), QString()}), 3);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with the three-byte UTF-8 mark, by which a spreadsheet recognises the
    // encoding. It is cut off before the text is compared.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Rows end in CR LF while the break inside the remark is a lone LF, so this split leaves the
    // remark in one piece.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);  // heading, two lines, one header-only row, a final line break
    EXPECT_EQ(lines[0], QStringLiteral("報價單號,報價日期,客戶代號,客戶名稱,聯絡電話,傳真電話,聯絡人,品名,序,項目,材質,顏色,"
                                       "規格,數量,單位,單價,小計,備註,合計,稅額,總計"));
    const QString remark = QStringLiteral("\"含運費, 不含稅\n打樣另計 \"\"急件\"\"\"");
    // Amounts are written plain, without thousands separators or rounding, unlike on the printed
    // page: 617.25 stays 617.25. The empty fields after 銅版紙 are 顏色 and 規格.
    EXPECT_EQ(lines[1], QStringLiteral("Q1,0980305,C001,大華印刷股份有限公司,02-2345-6789,02-2345-6790,林小姐,圓形貼紙,1,"
                                       "品項1,銅版紙,,,1000,張,1.5,1500,") +
                            remark + QStringLiteral(",12345,617.25,12962.25"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Q1,0980305,C001,")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",2,品項2,銅版紙,,,2000,張,1.5,3000,")));
    // A quotation without lines keeps its header row.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Q2,0980305,C001,大華印刷股份有限公司,")));
    // Nine empty fields stand between 品名 and 備註, one for each column from 序 to 小計, so the remark
    // and totals stay under their headings.
    EXPECT_TRUE(lines[3].contains(QStringLiteral("圓形貼紙,,,,,,,,,,報價有效期限三十天,")));
    EXPECT_EQ(lines[4], QString());

    // Nothing selected: no file.
    const QString none = data.file(QStringLiteral("none.csv"));
    EXPECT_EQ(exportCsv(none, {QStringLiteral("-8"), QStringLiteral("X")}), 0);
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(QuotePrint, ExportCommandAsksForTheFileAndSaysWhenDone)
{
    addQuote(QStringLiteral("Q1"), 1);
    const QString path = data.file(QStringLiteral("out.csv"));
    QString proposed;
    // Answers the file dialog while the export command is waiting on it. The lambda holds path and
    // proposed by reference, so both are declared before it. A failed ASSERT leaves only the
    // lambda, not the test.
    ModalAnswerer modal([&](QDialog *d) {
        auto *dialog = dynamic_cast<QFileDialog *>(d);
        ASSERT_NE(dialog, nullptr);
        // The name box can be found as a child widget only in Qt's own dialog; a native one has no
        // such widget to fill.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // Must be read before the name box is overwritten, or the proposal would be lost.
        proposed = dialog->selectedFiles().value(0);
        // As typed into the name box (selectFile leaves a focused box alone).
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        d->accept();
    });
    {
        MessageRecorder messages;
        ExportQuotes(nullptr, {QStringLiteral("-8"), QStringLiteral("Q1")});
        EXPECT_TRUE(messages.saw(kExportedMessage, QStringLiteral("訊息")));
    }
    EXPECT_EQ(modal.count(), 1);
    EXPECT_EQ(proposed, ProposedQuoteCsvFile());
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/報價單_0980305.csv")));
    EXPECT_TRUE(QFile::exists(path));
    {
        MessageRecorder messages;
        ExportQuotes(nullptr, {QStringLiteral("-8"), QStringLiteral("NONE")});
        EXPECT_TRUE(messages.saw(kNothingMessage, QStringLiteral("訊息")));
        // Still 1 from the first export: with nothing selected the user is told so and is never
        // asked for a file name.
        EXPECT_EQ(modal.count(), 1);
    }
}
