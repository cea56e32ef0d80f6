// The indirect lists (subtotals on each run's last row by looking ahead,
// heading on every page, count and sum) and the monthly summary run from
// its form (income only, expense only, neither, its date check).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/indirect_list_report.h"
#include "accounts/indirect_store.h"
#include "accounts/monthly_summary_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "tests/support/print_fixture.h"

using indirect::Kind;

namespace {

class IndirectReports : public PrintTest {
protected:
    IndirectReports() : PrintTest(QDate(2024, 5, 17)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        addCompany({.name = "好印標籤"});
    }

    // A document of (subject, amount) lines.
    static void stored(Kind kind, const QString &number, const QString &date,
                       const QList<std::pair<QString, int>> &lines)
    {
        Document d;
        d.header = {{indirect::kNumber, number}, {indirect::kDate, date}};
        for (const auto &[subject, amount] : lines)
            d.lines.append({{QStringLiteral("科目"), subject}, {QStringLiteral("金額"), amount}});
        indirect::save(kind, d, SaveRequest::forNew());
    }
    static report::Document list(Kind kind, indirect::ListSelection s)
    {
        const db::Statement st = indirect::listRows(kind, s);
        IndirectListReport r(kind, s, db::select(st.sql, st.params));
        return r.layout();
    }
    // Each row's key and its subtotal when it shows one.
    static QString subtotals(const report::Document &doc, const QString &key)
    {
        QStringList out;
        for (const report::Page &p : doc.pages) {
            const auto keys = p.all(key);
            for (const report::Item *k : keys) {
                QString sub;
                for (const report::Item *s : p.all(QStringLiteral("txt小計")))
                    if (s->rect.top() == k->rect.top())
                        sub = QLatin1Char('=') + s->text;
                out << k->text + sub;
            }
        }
        return out.join(QLatin1Char(','));
    }
    static report::Document previewed(frm每月收支明細 &f) { return PreviewedBy(f.ssc預覽列印); }
};

}  // namespace

TEST_F(IndirectReports, TheListBySubjectClosesEachSubjectWithItsSubtotal)
{
    // One subject's lines stored apart, in documents between others.
    stored(Kind::Expense, "A1", "1130501", {{"郵電費", 100}, {"文具", 5}});
    stored(Kind::Expense, "A2", "1130502", {{"運費", 30}});
    stored(Kind::Expense, "A3", "1130503", {{"郵電費", 1200}});
    indirect::ListSelection s;
    s.scope = indirect::ListSelection::Scope::All;
    const report::Document doc = list(Kind::Expense, s);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(subtotals(doc, QStringLiteral("txt科目")), QStringLiteral("文具=5,運費=30,郵電費,郵電費=1,300"));
    EXPECT_EQ(doc.texts(QStringLiteral("Field2")), QStringList{"4"});
    EXPECT_EQ(doc.texts(QStringLiteral("Field4")), QStringList{"1,335"});
    EXPECT_EQ(doc.texts(QStringLiteral("Label1")), QStringList{"間接費用明細表"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt日期")).first(), QStringLiteral("113/05/01"));
    // Open ends as the heading prints them.
    EXPECT_EQ(doc.texts(QStringLiteral("txt日期迄")), QStringList{"999/99/99"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt單號迄")), QStringList{"zzzzzzzzzz"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt日期起")), QStringList{""});

    // A list of one row: its subtotal, the total and a count of one.
    s.scope = indirect::ListSelection::Scope::One;
    s.number = QStringLiteral("A2");
    const report::Document one = list(Kind::Expense, s);
    EXPECT_EQ(subtotals(one, QStringLiteral("txt科目")), QStringLiteral("運費=30"));
    EXPECT_EQ(one.texts(QStringLiteral("Field2")), QStringList{"1"});
}

TEST_F(IndirectReports, TheListByDateSharesOneSubtotalPerDayAndRepeatsItsHeading)
{
    for (int i = 1; i <= 70; ++i)
        stored(Kind::Income, QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')),
               RocDate(QDate(2024, 5, 1).addDays((i - 1) / 2)), {{"利息", i}});
    indirect::ListSelection s;
    s.scope = indirect::ListSelection::Scope::Range;
    s.bySubject = false;
    s.dateFrom = QStringLiteral("1130501");
    const report::Document doc = list(Kind::Income, s);
    ASSERT_GE(doc.pages.size(), 3u);
    EXPECT_EQ(doc.pages[2].find(QStringLiteral("txt頁次"))->text, QStringLiteral("3"));
    EXPECT_EQ(doc.texts(QStringLiteral("Label1")).size(), doc.pages.size());
    // Two documents a day: the day's second row carries both amounts.
    EXPECT_TRUE(subtotals(doc, QStringLiteral("txt單號")).startsWith(QStringLiteral("B01,B02=3,B03,B04=7,")));
    EXPECT_EQ(doc.texts(QStringLiteral("Label1")).first(), QStringLiteral("間接收入明細表"));
    EXPECT_EQ(doc.texts(QStringLiteral("Field4")), QStringList{"2,485"});
}

TEST_F(IndirectReports, TheSummarySetsIncomeAgainstExpenseAndSaysWhenThereIsNothing)
{
    MessageRecorder msgs;
    frm每月收支明細 f;
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("每月收支明細"));
    EXPECT_EQ(f.txt日期_起->text(), QStringLiteral("1130501"));
    EXPECT_EQ(f.txt日期_末->text(), QStringLiteral("1130531"));

    // Neither.
    EXPECT_TRUE(previewed(f).pages.empty());
    EXPECT_TRUE(msgs.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));

    // Income only: an expense total of 0 and a net equal to the income.
    stored(Kind::Income, "I1", "1130502", {{"租金收入", 1000}, {"利息收入", 20}});
    stored(Kind::Income, "I2", "1130520", {{"租金收入", 500}});
    stored(Kind::Income, "I3", "1130601", {{"租金收入", 9}});
    report::Document doc = previewed(f);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.texts(QStringLiteral("txt科目")), (QStringList{"利息收入", "租金收入"}));
    EXPECT_EQ(doc.texts(QStringLiteral("txt金額")), (QStringList{"20", "1,500"}));
    EXPECT_EQ(doc.texts(QStringLiteral("txt收入金額")), QStringList{"1,520"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt費用金額")), QStringList{"0"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt合計")), QStringList{"1,520"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt日期1")), QStringList{"113/05/01"});
    // The subjects push the total below them down.
    const report::Page &p = doc.pages.front();
    EXPECT_GT(p.find(QStringLiteral("txt收入金額"))->rect.top(), p.all(QStringLiteral("txt科目")).back()->rect.bottom());

    // Expense only (another month), the last date left open: a negative net.
    stored(Kind::Expense, "E1", "1130710", {{"運費", 300}});
    f.txt日期_起->setText(QStringLiteral("1130701"));
    f.txt日期_末->clear();
    doc = previewed(f);
    EXPECT_EQ(doc.texts(QStringLiteral("txt科目")), QStringList{"運費"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt收入金額")), QStringList{"0"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt合計")), QStringList{"-300"});
    EXPECT_EQ(doc.texts(QStringLiteral("txt日期2")), QStringList{"999/99/99"});

    // A date that is no date stops the run with its own message.
    msgs.clear();
    f.txt日期_末->setText(QStringLiteral("1131340"));
    EXPECT_TRUE(previewed(f).pages.empty());
    EXPECT_TRUE(msgs.saw(QStringLiteral("「日期」輸入錯誤!"), QStringLiteral("錯誤")));
}
