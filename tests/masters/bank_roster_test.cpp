// The bank list: its page, the heading on every page and the count after
// the last bank, for one, all or a range of banks.

#include <gtest/gtest.h>

#include <QDate>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/bank_roster_report.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Lays out the bank list report from rows in the test database and reads it back as pages of named
// items. addBanks stores as many banks as a test needs, the report takes its selection as a pair
// of strings, and layout() returns the document the checks search by item name. The fixture's date
// and the company name set in SetUp appear in the page heading, so both must be in place before
// layout() runs.
struct BankRoster : PrintTest {
    BankRoster() : PrintTest(QDate(2024, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
    }

    static void addBanks(int n)
    {
        // Goes from the highest code down, so a report printing rows as they were stored would
        // fail the order check. Fax and address both contain 不印, so one search over the items
        // covers both columns.
        for (int i = n; i >= 1; --i)
            insertRow(QStringLiteral("銀行資料"),
                      {QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"), QStringLiteral("戶名"), QStringLiteral("帳號"),
                       QStringLiteral("聯絡電話"), QStringLiteral("傳真號碼"), QStringLiteral("通訊地址")},
                      {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("銀行%1").arg(i),
                       QStringLiteral("好印標籤社"), QStringLiteral("123-%1").arg(i), QStringLiteral("02-2345"),
                       QStringLiteral("傳真不印"), QStringLiteral("地址不印")});
    }
};

}  // namespace

TEST_F(BankRoster, EveryBankInCodeOrderTheHeadingOnEveryPageAndTheCountAfterTheLast)
{
    addBanks(40);
    rpt銀行名冊資料表 r({QStringLiteral("-9"), QString()});
    const Document d = r.layout();
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(d.layout.leftMargin, 400);
    EXPECT_EQ(d.layout.topMargin, 300);
    EXPECT_EQ(d.layout.rightMargin, 400);
    EXPECT_EQ(d.layout.bottomMargin, 1000);

    // Letter 15840 high: (15840 - 300 - 1000 - 2280) / 465 gives 26 banks a page.
    ASSERT_EQ(d.pages.size(), 2u);
    for (const Page &p : d.pages) {
        EXPECT_EQ(p.find("txt公司名稱")->text, QStringLiteral("好印標籤社"));
        EXPECT_EQ(p.find("Label1")->text, QStringLiteral("銀行名冊資料表"));
        // The fixture's date in the ROC calendar: 2024 - 1911 = 113, month and day without
        // padding.
        EXPECT_EQ(p.find("txt印表日期")->text, QStringLiteral("113/3/5"));
        EXPECT_EQ(p.find("Label5")->text, QStringLiteral("帳　　　號"));
        EXPECT_EQ(p.find("txt頁次"), nullptr);
    }
    // 12260 / 465 is a little over 26, so a 27th bank does not fit; the other 14 go on page two.
    EXPECT_EQ(d.pages[0].all("txt銀行代號").size(), 26u);
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(d.texts("txt銀行代號"), expected);
    EXPECT_EQ(d.texts("tx戶名").first(), QStringLiteral("好印標籤社"));
    EXPECT_EQ(d.texts("txt帳號").first(), QStringLiteral("123-1"));
    // The fax and the address are not printed.
    for (const Page &p : d.pages)
        for (const Item &i : p.items)
            EXPECT_FALSE(i.text.contains(QStringLiteral("不印"))) << i.name.toStdString();

    // Page one has no count and the whole document has one, so it stands on page two.
    EXPECT_EQ(d.pages[0].find("txt筆數"), nullptr);
    EXPECT_EQ(d.texts("Label7"), QStringList{"合　　計："});
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"40"});
    EXPECT_EQ(d.texts("Label8"), QStringList{"件"});
}

TEST_F(BankRoster, OneBankOrARangeOfCodes)
{
    addBanks(12);
    rpt銀行名冊資料表 one({QStringLiteral("-8"), QStringLiteral("0007")});
    const Document d1 = one.layout();
    EXPECT_EQ(d1.texts("txt銀行代號"), QStringList{"0007"});
    EXPECT_EQ(d1.texts("txt筆數"), QStringList{"1"});

    // Without -8 or -9 in front the pair is a lower and an upper bound; zzzz sorts after the
    // digits, so the range runs to the last bank.
    rpt銀行名冊資料表 range({QStringLiteral("0010"), QStringLiteral("zzzz")});
    const Document d2 = range.layout();
    EXPECT_EQ(d2.texts("txt銀行代號"), (QStringList{"0010", "0011", "0012"}));
    EXPECT_EQ(d2.texts("txt筆數"), QStringList{"3"});
}
