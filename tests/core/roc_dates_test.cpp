/*
 * Pins the helpers that write dates with the Republic of China year, which is the Gregorian year
 * minus 1911, so 2024 is 113. What depends on the current day (today, month end, days ago, invoice
 * period, billing month) is tested by setting a day first and then comparing the text. Checking,
 * parsing and padding take their input directly, so those tests need no set day. Most of the cases
 * sit at leap days, month ends and the turn of the year.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "core/roc_dates.h"

namespace {
// Every test sets its own day and gives the real clock back.
class RocDates : public ::testing::Test {
protected:
    // A null QDate is what hands the clock back. gtest runs TearDown after a failed assertion too,
    // so a set day cannot reach the next test.
    void TearDown() override { setTodayForTests(QDate()); }
    static void on(int y, int m, int d) { setTodayForTests(QDate(y, m, d)); }
};
} // namespace

TEST_F(RocDates, TodayForms)
{
    on(2024, 3, 5);
    EXPECT_EQ(TodayRoc(), "1130305");
    EXPECT_EQ(TodayRocSlashed(), "113/3/5");
    on(2005, 3, 5);
    // 2005 - 1911 = 94: the compact form pads the year to three digits, the slashed form pads
    // nothing.
    EXPECT_EQ(TodayRoc(), "0940305");
    on(2005, 11, 20);
    EXPECT_EQ(TodayRocSlashed(), "94/11/20");
    on(2024, 1, 1);
    EXPECT_EQ(TodayRocSlashed(), "113/1/1");
    setTodayForTests(QDate());
    EXPECT_EQ(Today(), QDate::currentDate());
}

TEST_F(RocDates, MonthEndAndDaysAgo)
{
    const struct {
        QDate today;
        // Both look back by calendar days, not by months: 30 days before 5 March 2024 is 4
        // February, because that February has 29 days, and 60 days before is 5 January.
        const char *monthEnd, *ago30, *ago60;
    } cases[] = {
        {QDate(2024, 3, 5), "1130331", "1130204", "1130105"},
        {QDate(2024, 2, 10), "1130229", "1130111", "1121212"},
        {QDate(2023, 2, 10), "1120228", "1120111", "1111212"},
        {QDate(2024, 3, 15), "1130331", "1130214", "1130115"},
        {QDate(2023, 3, 1), "1120331", "1120130", "1111231"},
        {QDate(2024, 3, 1), "1130331", "1130131", "1130101"},
        {QDate(2023, 12, 31), "1121231", "1121201", "1121101"},
    };
    for (const auto &c : cases) {
        setTodayForTests(c.today);
        const std::string day = c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(MonthEndRoc(), c.monthEnd) << day;
        EXPECT_EQ(RocDaysAgo30(), c.ago30) << day;
        EXPECT_EQ(RocDaysAgo60(), c.ago60) << day;
    }
}

TEST(CheckRocDate, Table)
{
    const struct {
        const char *text;
        // 0 accepts and 9 refuses. Empty text is accepted, and so are six digits for a year below
        // 100. 0890229 passes because 89 + 1911 = 2000 is a leap year; 1120229 fails because 2023
        // is not.
        short result;
    } cases[] = {
        {"", 0},         {"1130229", 0},  {"1120229", 9},   {"0890229", 0},  {"1891301", 9},
        {"1130431", 9},  {"950101", 0},   {"11303", 9},     {"11303051", 9}, {"1130300", 9},
        {"1130001", 9},  {"1121231", 0},  {"1130132", 9},   {"113/3/5", 9},  {"113/3/05", 9},
        {"11303a5", 9},  {"A130305", 9},  {"1890229", 9} /* 2100 is no leap year */,
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckRocDate(QString::fromLatin1(c.text)), c.result) << c.text;
}

TEST(DateOfRoc, OnlyASevenCharacterDateThatExists)
{
    EXPECT_EQ(DateOfRoc(QStringLiteral("1130229")), QDate(2024, 2, 29));
    EXPECT_EQ(DateOfRoc(QStringLiteral("0950101")), QDate(2006, 1, 1));
    // Stricter than CheckRocDate: empty text and the six-digit 950101 pass there but give no valid
    // date here.
    for (const char *text : {"", "950101", "1120229", "113/3/5", "11303"})
        EXPECT_FALSE(DateOfRoc(QString::fromLatin1(text)).isValid()) << text;
    EXPECT_EQ(RocDate(DateOfRoc(QStringLiteral("1131231"))), QStringLiteral("1131231"));
}

TEST(PadRocDate, OneDigitShortGetsItsLeadingZero)
{
    const struct {
        const char *text;
        // n is the full width, and 0 works like 7. Only text of digits exactly one short of it
        // gains a zero: 95011 is two short, and 95/1/1 and -50101 have the right length but hold
        // other characters.
        int n;
        const char *result;
    } cases[] = {
        {"950101", 7, "0950101"}, {"1130305", 7, "1130305"}, {"95011", 7, "95011"}, {"", 7, ""},
        {"9503", 5, "09503"},     {"950101", 0, "0950101"},  {"95/1/1", 7, "95/1/1"}, {"-50101", 7, "-50101"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadRocDateText(QString::fromLatin1(c.text), c.n), QString::fromLatin1(c.result))
            << c.text << " " << c.n;

    // The box version rewrites the text in place, and the result must still pass the check.
    QLineEdit box;
    box.setText("950101");
    PadRocDate(&box, 7);
    EXPECT_EQ(box.text(), "0950101");
    EXPECT_EQ(CheckRocDate(box.text()), 0);
}

TEST_F(RocDates, InvoicePeriods)
{
    // Two months share a period, named by both: April is index 3 and gives 0304.
    const char *expected[] = {"0102", "0102", "0304", "0304", "0506", "0506",
                              "0708", "0708", "0910", "0910", "1112", "1112"};
    for (int m = 1; m <= 12; ++m) {
        on(2024, m, 15);
        EXPECT_EQ(CurrentInvoicePeriod(), QStringLiteral("113") + expected[m - 1]) << m;
    }
    on(2024, 12, 31);
    EXPECT_EQ(CurrentInvoicePeriod(), "1131112");
    on(2025, 1, 1);
    EXPECT_EQ(CurrentInvoicePeriod(), "1140102");

    // Dashes and slashes are both read; the compact form and a day that does not exist give empty
    // text.
    EXPECT_EQ(InvoicePeriodOf("113-04-30"), "1130304");
    EXPECT_EQ(InvoicePeriodOf("113/01/31"), "1130102");
    EXPECT_EQ(InvoicePeriodOf("113-02-29"), "1130102");
    EXPECT_EQ(InvoicePeriodOf("112-12-31"), "1121112");
    EXPECT_EQ(InvoicePeriodOf("112-02-29"), "");  // no such day
    EXPECT_EQ(InvoicePeriodOf("1130430"), "");
}

TEST_F(RocDates, DashedDatesNeedTheirDashesAndADayThatExists)
{
    EXPECT_EQ(DashedRocDate("1090510"), "109-05-10");
    EXPECT_EQ(DashedRocDate("109051"), "109051");
    const struct {
        // The dashes must stand in their exact places: 109-0510- has the right length and still
        // fails. 109 is the leap year 2020, but it has no 30 February.
        const char *text;
        short result;
    } cases[] = {{"", 0},           {"109-05-10", 0}, {"113-02-29", 0}, {"109-02-30", 9}, {"109/05/10", 9},
                 {"109-5-10", 9},   {"109-05-10 ", 9}, {"10a-05-10", 9}, {"1090510", 9},  {"109-0510-", 9}};
    for (const auto &c : cases)
        EXPECT_EQ(CheckDashedRocDate(QString::fromUtf8(c.text)), c.result) << c.text;
}

TEST_F(RocDates, BillingMonthFollowsTheClosingDay)
{
    const struct {
        QDate today;
        // A day up to and including the closing day bills to its own month, a later one to the
        // next: 26 December with closing day 25 gives January of 114. Without a usable number the
        // month stays the current one, and " 25日" still reads as 25.
        const char *closing;
        const char *month;
    } cases[] = {
        {QDate(2024, 3, 25), "25", "11303"},  {QDate(2024, 3, 26), "25", "11304"},
        {QDate(2024, 12, 26), "25", "11401"}, {QDate(2024, 3, 10), "10", "11303"},
        {QDate(2024, 3, 11), "10", "11304"},  {QDate(2024, 12, 31), "10", "11401"},
        {QDate(2024, 3, 31), "31", "11303"},  {QDate(2024, 3, 31), "0", "11303"},
        {QDate(2024, 3, 31), "", "11303"},    {QDate(2024, 3, 31), "abc", "11303"},
        {QDate(2024, 2, 29), "28", "11303"},  {QDate(2024, 3, 26), " 25日", "11304"},
    };
    for (const auto &c : cases) {
        setTodayForTests(c.today);
        EXPECT_EQ(BillingMonth(QString::fromUtf8(c.closing)), QString::fromLatin1(c.month))
            << c.today.toString(Qt::ISODate).toStdString() << " " << c.closing;
    }
}
