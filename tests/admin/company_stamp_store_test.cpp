/*
 * Exercises the stores of the company row and of the stamp picture on a temporary database. Tests
 * that need data create a TempDataFolder first, save through the store, then check by loading back
 * or by plain SQL. Refused or failed saves must leave the stored data as it was. The helpers read
 * one company column and build picture files of an exact length.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "admin/company_store.h"
#include "core/stamp_store.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

// NULL comes back as the text "<null>", so a test can tell it from a column written as empty. The
// name is spliced in because SQL cannot bind an identifier as a parameter.
QString column(const QString &name)
{
    const QVariant v = db::scalar(QStringLiteral("select \"%1\" from \"公司基本資料\" limit 1").arg(name));
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// A real picture padded to exactly `size` bytes (readers ignore what
// follows the image data).
QByteArray pictureOfSize(int size)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    // The size must be at least the encoded length; a smaller one adds no padding and the picture
    // comes back longer than asked.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QString writeFile(const TempDataFolder &folder, const QString &name, const QByteArray &bytes)
{
    QFile f(folder.file(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The destructor of f flushes and closes the file on return, so the caller can read it at
    // once.
    return f.fileName();
}

} // namespace

TEST(CompanySystemText, FitsItsBox)
{
    EXPECT_LE(vb::Big5Len(CompanySystemText()), 60);
    EXPECT_FALSE(CompanySystemText().contains(QLatin1Char('\n')));
}

TEST(CompanyStore, FirstSaveAddsTheRowNextSaveRewritesItKeepingTheStamps)
{
    TempDataFolder folder;
    EXPECT_FALSE(LoadCompanyData().has_value());

    CompanyData d;
    d.公司名稱 = QStringLiteral("  好印標籤社 ");
    d.請款名稱 = QStringLiteral("好印");
    d.電話 = QStringLiteral("02-1234");
    SaveCompanyData(d);
    EXPECT_EQ(countRows(QStringLiteral("公司基本資料")), 1);
    EXPECT_EQ(column(QStringLiteral("公司名稱")), QStringLiteral("好印標籤社"));
    EXPECT_EQ(column(QStringLiteral("傳真")), QString());
    EXPECT_EQ(column(QStringLiteral("備份時間")), QStringLiteral("<null>"));

    // Plain SQL fills two columns this test never sets through CompanyData, so a save that
    // replaced the whole row would lose B and D.
    db::execute(QStringLiteral("update \"公司基本資料\" set 備份時間 = 'B', 刪除時間 = 'D'"));
    d.公司名稱 = QStringLiteral("新名稱");
    SaveCompanyData(d);
    EXPECT_EQ(countRows(QStringLiteral("公司基本資料")), 1);
    EXPECT_EQ(column(QStringLiteral("備份時間")), QStringLiteral("B"));
    EXPECT_EQ(column(QStringLiteral("刪除時間")), QStringLiteral("D"));

    const std::optional<CompanyData> back = LoadCompanyData();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->公司名稱, QStringLiteral("新名稱"));
    EXPECT_EQ(back->電話, QStringLiteral("02-1234"));
}

TEST(CompanyStore, AStartDateThatIsNoDateIsRefusedAndNothingWritten)
{
    TempDataFolder folder;
    CompanyData d;
    d.公司名稱 = QStringLiteral("好印");
    // Month 13, 30 February, five digits and letters must each throw before a row is written.
    for (const char *bad : {"1151340", "1130230", "11301", "abcdefg"}) {
        d.啟用日期 = QString::fromLatin1(bad);
        try {
            SaveCompanyData(d);
            ADD_FAILURE() << bad;
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), CompanyStartDateMessage()) << bad;
        }
    }
    EXPECT_EQ(countRows(QStringLiteral("公司基本資料")), 0);
    // Blanks are trimmed and a six-digit date gains a leading zero, so 990228 is stored as
    // 0990228.
    d.啟用日期 = QStringLiteral(" 990228 ");
    SaveCompanyData(d);
    EXPECT_EQ(column(QStringLiteral("啟用日期")), QStringLiteral("0990228"));
}

TEST(CompanyStore, OnlyTheFirstOfTwoRowsIsReadAndWritten)
{
    TempDataFolder folder;
    db::execute(QStringLiteral("insert into \"公司基本資料\" (公司名稱, 電話) values ('一', NULL)"));
    db::execute(QStringLiteral("insert into \"公司基本資料\" (公司名稱) values ('二')"));
    const std::optional<CompanyData> d = LoadCompanyData();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->公司名稱, QStringLiteral("一"));
    EXPECT_EQ(d->電話, QString());  // a NULL reads as empty
    CompanyData changed = *d;
    changed.公司名稱 = QStringLiteral("甲");
    SaveCompanyData(changed);
    EXPECT_EQ(countRows(QStringLiteral("公司基本資料"), QStringLiteral("公司名稱 = ?"), {QStringLiteral("甲")}), 1);
    EXPECT_EQ(countRows(QStringLiteral("公司基本資料"), QStringLiteral("公司名稱 = ?"), {QStringLiteral("二")}), 1);
}

TEST(StampStore, SaveReplacesTheRowAndKeepsEveryByte)
{
    TempDataFolder folder;
    EXPECT_FALSE(LoadStamp().hasRow);
    // Shrinking from 15000 to 10000 and from 512000 to 1 would expose a leftover tail. The factor
    // 7 runs through all 256 byte values, so data cut at a zero byte would not compare equal.
    for (int size : {15000, 10000, 512000, 1}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        SaveStamp(bytes);
        EXPECT_EQ(countRows(QStringLiteral("公司章")), 1);
        const StoredStamp s = LoadStamp();
        EXPECT_TRUE(s.hasRow);
        EXPECT_EQ(s.bytes, bytes) << size;
    }
    SaveStamp(QByteArray());
    EXPECT_EQ(countRows(QStringLiteral("公司章"), QStringLiteral("\"IMAGE\" is null")), 1);
    EXPECT_TRUE(LoadStamp().bytes.isEmpty());
}

TEST(StampStore, AFailedSaveKeepsThePreviousStamp)
{
    TempDataFolder folder;
    SaveStamp(QByteArray("old picture"));
    // The refusal hits the insert, so anything the save removed before it has to be undone for the
    // old picture to load again.
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("insert"), QStringLiteral("公司章"), QStringLiteral("refused"));
    EXPECT_THROW(SaveStamp(QByteArray("new")), DbError);
    EXPECT_EQ(LoadStamp().bytes, QByteArray("old picture"));
}

TEST(StampStore, ChosenFileIsCheckedForSizeAndPicture)
{
    TempDataFolder folder;
    QByteArray bytes;
    QString error;
    const QString exact = writeFile(folder, QStringLiteral("exact.bmp"), pictureOfSize(512000));
    EXPECT_EQ(ReadStampFile(exact, &bytes, &error), StampFileResult::Ok);
    EXPECT_EQ(bytes.size(), 512000);

    // Emptied so that bytes left by the accepted file cannot hide a refused read that fills the
    // buffer. 512000 is the last size accepted, 512001 the first refused.
    bytes.clear();
    const QString over = writeFile(folder, QStringLiteral("over.bmp"), pictureOfSize(512001));
    EXPECT_EQ(ReadStampFile(over, &bytes, &error), StampFileResult::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());

    const QString junk = writeFile(folder, QStringLiteral("junk.jpg"), QByteArray("not a picture"));
    EXPECT_EQ(ReadStampFile(junk, &bytes, &error), StampFileResult::Unreadable);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadStampFile(folder.file(QStringLiteral("missing.bmp")), &bytes, &error),
              StampFileResult::Unreadable);
    EXPECT_TRUE(bytes.isEmpty());
}
