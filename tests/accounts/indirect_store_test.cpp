// The indirect documents' store: the daily number issued at save, the totals
// taken from the lines, edits and renames, the query list, the print rows
// and the summary's sums.

#include <gtest/gtest.h>

#include <QDate>

#include "accounts/indirect_store.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

using indirect::Kind;

namespace {

// The fixture stands on 3 May 2024, which is 1130503 in the ROC calendar (2024 - 1911 = 113), so
// the numbers issued in these tests begin with 1130503 unless a test moves the day.
class IndirectStore : public ::testing::Test {
protected:
    void SetUp() override { setTodayForTests(QDate(2024, 5, 3)); }
    // The pinned day is set through a free function and is not held in the fixture, so it is
    // handed back here with a null date; otherwise it could carry over into the tests that run
    // next.
    void TearDown() override { setTodayForTests(QDate()); }

    // Builds one line per amount, with the same subject and staff member on each. An empty list of
    // amounts gives a document with a header alone, which several tests rely on.
    static Document doc(const QString &number, const QString &date, const QList<int> &amounts,
                        const QString &subject = QStringLiteral("文具"))
    {
        Document d;
        d.header = {{indirect::kNumber, number}, {indirect::kDate, date}};
        for (int a : amounts)
            d.lines.append({{QStringLiteral("科目"), subject},
                            {QStringLiteral("金額"), QString::number(a)},
                            {QStringLiteral("經辦代號"), QStringLiteral("E01")},
                            {QStringLiteral("經辦"), QStringLiteral("王")},
                            {QStringLiteral("說明"), QString()}});
        return d;
    }
    // Returns the number the save really used, which can differ from the one in the document. The
    // proposed flag marks that number as one the program offered, not one a user typed.
    static QString saveNew(Kind kind, const Document &d, bool proposed = false)
    {
        return indirect::save(kind, d, SaveRequest::forNew(proposed));
    }
    // Column and table names cannot be bound as parameters, so they go into the SQL text, while
    // the number is bound. The result comes back as text, so a null column reads as an empty
    // string.
    static QString header(Kind kind, const QString &number, const QString &column)
    {
        return db::scalar(QStringLiteral("select \"%1\" from \"%2\" where 單號 = ?").arg(column, indirect::names(kind).headerTable),
                          {number})
            .toString();
    }
    // Takes one column of the result, top to bottom. A negative column counts from the right, so
    // -1 is the last one; text() takes the column before the row.
    static QStringList listed(const db::Statement &s, int column = 0)
    {
        const RowArray rows = db::select(s.sql, s.params);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(column < 0 ? rows.columnCount() + column : column, r);
        return out;
    }
    // As a member it is constructed before SetUp and destroyed after TearDown. GoogleTest makes a
    // new fixture object for each test, so no test sees another's data folder.
    TempDataFolder data;
};

}  // namespace

TEST_F(IndirectStore, NumbersAreIssuedPerDayOfSavingByNumericValue)
{
    struct Case {
        const char *what;
        QStringList stored;  // expense numbers already stored
        QString typed;       // the number box
        QString saved;       // the number the save used
    };
    // In the second case 007 is the highest serial, so 008 follows and the gap from 002 to 006
    // stays open. In the last case X12 has the day's prefix but no numeric serial; it would sort
    // after 004 as text, yet 005 is issued.
    const QList<Case> cases = {
        {"first of the day", {}, "", "1130503001"},
        {"after 007", {"1130503001", "1130503007"}, "", "1130503008"},
        {"yesterday's are another series", {"1130502009"}, "", "1130503001"},
        {"a typed number is kept, trimmed", {}, " A1 ", "A1"},
        {"a typed number outside the series leaves it alone", {"1130503X12", "1130503004"}, "", "1130503005"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the header table is enough between cases, because the documents saved in this
        // loop have no lines.
        db::execute(QStringLiteral("delete from 間接費用資料"));
        for (const QString &n : c.stored)
            insertRow(QStringLiteral("間接費用資料"), {QStringLiteral("單號")}, {n});
        // The document's own date does not number it.
        EXPECT_EQ(saveNew(Kind::Expense, doc(c.typed, QStringLiteral("1121231"), {})), c.saved);
        // The document keeps its date of 1121231 although its number comes from the day of saving.
        EXPECT_EQ(header(Kind::Expense, c.saved, QStringLiteral("日期")), QStringLiteral("1121231"));
    }

    // A deleted 008 is issued again; the income series is its own.
    indirect::store(Kind::Expense).remove(QStringLiteral("1130503005"));
    // The last case left 004 and 005 stored. With 005 removed, 004 is the highest serial again, so
    // the next save gets 005.
    EXPECT_EQ(saveNew(Kind::Expense, doc(QString(), QString(), {})), QStringLiteral("1130503005"));
    EXPECT_EQ(saveNew(Kind::Income, doc(QString(), QString(), {})), QStringLiteral("1130503001"));

    // Before ROC year 100 the year keeps three digits.
    setTodayForTests(QDate(2010, 12, 31));
    // 2010 - 1911 is 99, written 099. The income number already stored, 1130503001, is greater as
    // text but belongs to another day, so the serial starts at 001.
    EXPECT_EQ(saveNew(Kind::Income, doc(QString(), QString(), {})), QStringLiteral("0991231001"));
}

TEST_F(IndirectStore, ADayPastItsLastSerialStopsTheSaveAndWritesNothing)
{
    // 999 is the last serial of three digits. One more would make 1130503 plus 1000, eleven
    // characters where the series has ten.
    insertRow(QStringLiteral("間接費用資料"), {QStringLiteral("單號")}, {QStringLiteral("1130503999")});
    // Caught by hand and not with EXPECT_THROW, because the message and title inside the exception
    // are checked as well.
    try {
        saveNew(Kind::Expense, doc(QString(), QStringLiteral("1130503"), {100}));
        FAIL() << "an eleven-character number was issued";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), indirect::kDayFullMessage);
        EXPECT_EQ(ErrorTitle(e, QString()), indirect::kNumberingTitle);
    }
    // The one header is the row inserted above. The refused document had a line of 100, so an
    // empty detail table shows that its lines were not left behind.
    EXPECT_EQ(countRows(QStringLiteral("間接費用資料")), 1);
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細")), 0);
    // A number typed by hand is still taken.
    EXPECT_EQ(saveNew(Kind::Expense, doc(QStringLiteral("1130503A"), QString(), {100})), QStringLiteral("1130503A"));
}

TEST_F(IndirectStore, AProposedNumberTakenMeanwhileMovesOnAndATypedOneIsRefused)
{
    // Asking for the next number does not reserve it: the save below, with an empty number box,
    // takes the same 001.
    const QString proposed = indirect::nextNumber(Kind::Expense);
    EXPECT_EQ(proposed, QStringLiteral("1130503001"));
    // Another workstation saves it first.
    saveNew(Kind::Expense, doc(QString(), QString(), {1}));
    // The flag makes the difference here. The taken 001 moves on to 002 when it was proposed,
    // while the same number without the flag counts as typed and raises the duplicate message.
    EXPECT_EQ(saveNew(Kind::Expense, doc(proposed, QString(), {2}), true), QStringLiteral("1130503002"));
    try {
        saveNew(Kind::Expense, doc(proposed, QString(), {3}));
        FAIL() << "a typed number that exists was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), indirect::kDuplicateMessage);
    }
    // One line each from the saves of 1 and 2; the refused save of 3 added none.
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細")), 2);
}

TEST_F(IndirectStore, TotalsAreTakenFromTheLinesAtEverySave)
{
    // The lines add up to 1010. Five percent of that is 50.5, and the expected tax of 51 shows the
    // half rounded up, which gives 1061 in total.
    Document d = doc(QString(), QStringLiteral("1130503"), {1000, 10});
    // Whatever the boxes said.
    d.header.insert(QStringLiteral("合計"), 5);
    d.header.insert(QStringLiteral("稅額"), 999);
    const QString n = saveNew(Kind::Expense, d);
    EXPECT_EQ(header(Kind::Expense, n, QStringLiteral("合計")), QStringLiteral("1010"));
    EXPECT_EQ(header(Kind::Expense, n, QStringLiteral("稅額")), QStringLiteral("51"));
    EXPECT_EQ(header(Kind::Expense, n, QStringLiteral("總計")), QStringLiteral("1061"));

    // No lines: a header alone, totals 0.
    const QString empty = saveNew(Kind::Income, doc(QString(), QString(), {}));
    EXPECT_EQ(header(Kind::Income, empty, QStringLiteral("總計")), QStringLiteral("0"));
    // A date left empty is stored empty; the day of saving is not filled in for it.
    EXPECT_EQ(header(Kind::Income, empty, QStringLiteral("日期")), QString());
}

TEST_F(IndirectStore, AnEditRewritesTheLinesInOrderAndARenameTakesThemAlong)
{
    const QString a = saveNew(Kind::Expense, doc(QString(), QStringLiteral("1130503"), {10, 20, 30}));
    const QString b = saveNew(Kind::Expense, doc(QString(), QStringLiteral("1130503"), {5}));
    // The edit starts from the stored document, so what it does not change is written back as
    // read. Removing index 1 takes out the line of 20.
    Document d = *indirect::store(Kind::Expense).read(a);
    d.lines.removeAt(1);
    indirect::save(Kind::Expense, d, SaveRequest::forEdit(a));
    // The remaining lines are numbered afresh as 1 and 2; the line of 30 does not keep its old 3.
    EXPECT_EQ(joinedRows(QStringLiteral("select 序, ':', 金額 from 間接費用明細 where 單號 = ? order by 序"), {a}),
              QStringLiteral("1:10,2:30"));
    EXPECT_EQ(header(Kind::Expense, a, QStringLiteral("合計")), QStringLiteral("40"));

    // Renamed onto a number in use: nothing changes.
    d = *indirect::store(Kind::Expense).read(a);
    d.header.insert(indirect::kNumber, b);
    // The number b belongs to another document, so the rename must fail before it touches the two
    // lines stored under a.
    EXPECT_THROW(indirect::save(Kind::Expense, d, SaveRequest::forEdit(a, true)), DbError);
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細"), QStringLiteral("單號 = ?"), {a}), 2);

    d.header.insert(indirect::kNumber, QStringLiteral("X1"));
    EXPECT_EQ(indirect::save(Kind::Expense, d, SaveRequest::forEdit(a, true)), QStringLiteral("X1"));
    // Both counts are needed: none under the old number and two under X1 mean the lines were
    // moved, neither copied nor orphaned.
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細"), QStringLiteral("單號 = ?"), {a}), 0);
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細"), QStringLiteral("單號 = 'X1'")), 2);

    // Deleted elsewhere: the edit says so and writes nothing.
    indirect::store(Kind::Expense).remove(b);
    EXPECT_THROW(indirect::save(Kind::Expense, doc(b, QString(), {1}), SaveRequest::forEdit(b)), DbError);
    // The document b had one line of 5. A count of 0 covers both steps: the removal took that
    // line, and the refused edit did not write its own.
    EXPECT_EQ(countRows(QStringLiteral("間接費用明細"), QStringLiteral("單號 = ?"), {b}), 0);
}

TEST_F(IndirectStore, TheQueryListFindsByNumberSubjectOrStaffWithinTheDates)
{
    // Two lines with different staff tell a match by line from a match by document: a staff search
    // should return one row and a subject search two.
    Document d = doc(QStringLiteral("1130401001"), QStringLiteral("1130401"), {100, 200}, QStringLiteral("郵電費"));
    d.lines[1][QStringLiteral("經辦代號")] = QStringLiteral("E02");
    d.lines[1][QStringLiteral("經辦")] = QStringLiteral("李四");
    saveNew(Kind::Expense, d);
    saveNew(Kind::Expense, doc(QStringLiteral("1130402001"), QStringLiteral("1130402"), {}));
    saveNew(Kind::Expense, doc(QStringLiteral("1120101001"), QStringLiteral("1120101"), {7}, QStringLiteral("郵電費")));
    // The fixed range covers ROC year 113, so 1120101001 stays out even where its subject matches.
    // The document number is read from the last column, hence -1.
    const auto query = [](int option, const QString &text) {
        return listed(indirect::queryStatement(Kind::Expense, option, text, QStringLiteral("1130101"),
                                               QStringLiteral("1131231")),
                      -1);
    };
    // Newest first, lines in order; a document without lines as one row.
    EXPECT_EQ(query(0, QString()), (QStringList{"1130402001", "1130401001", "1130401001"}));
    // Part of a number is enough to match: 0401 occurs inside 1130401001 but not inside
    // 1130402001.
    EXPECT_EQ(query(0, QStringLiteral("0401")), (QStringList{"1130401001", "1130401001"}));
    EXPECT_EQ(query(1, QStringLiteral("電")), (QStringList{"1130401001", "1130401001"}));
    // Lower case finds E02, and the next check finds the same line by part of the staff name.
    EXPECT_EQ(query(2, QStringLiteral("e02")), QStringList{"1130401001"});
    EXPECT_EQ(query(2, QStringLiteral("李")), QStringList{"1130401001"});
    // A percent sign is searched for as a plain character. As a LIKE wildcard it would have
    // matched the lines of 1130401001.
    EXPECT_EQ(query(1, QStringLiteral("%")), QStringList());
    // Another kind's tables are not read.
    EXPECT_EQ(listed(indirect::queryStatement(Kind::Income, 0, QString(), QString(), QStringLiteral("9999999"))),
              QStringList());
}

TEST_F(IndirectStore, PrintRowsFollowTheScopeAndTheOrderOfTheList)
{
    // Saved out of date order on purpose, so the expected lists cannot come from the order of
    // insertion.
    saveNew(Kind::Income, doc(QStringLiteral("1130402001"), QStringLiteral("1130402"), {1}, QStringLiteral("利息")));
    saveNew(Kind::Income, doc(QStringLiteral("1130401001"), QStringLiteral("1130401"), {2, 3}, QStringLiteral("租金")));
    saveNew(Kind::Income, doc(QStringLiteral("1130403001"), QStringLiteral("1130403"), {4}, QStringLiteral("利息")));
    using Scope = indirect::ListSelection::Scope;
    indirect::ListSelection s;
    s.scope = Scope::All;
    // One subject's rows together whatever their documents' order.
    EXPECT_EQ(listed(indirect::listRows(Kind::Income, s), 2), (QStringList{"利息", "利息", "租金", "租金"}));
    s.bySubject = false;
    EXPECT_EQ(listed(indirect::listRows(Kind::Income, s)),
              (QStringList{"1130401001", "1130401001", "1130402001", "1130403001"}));
    s.scope = Scope::One;
    s.number = QStringLiteral("1130402001");
    EXPECT_EQ(listed(indirect::listRows(Kind::Income, s)), QStringList{"1130402001"});
    // The single number set for the previous scope is still in the selection; 1130403001 is listed
    // below, so a range does not look at it.
    s.scope = Scope::Range;
    s.dateFrom = QStringLiteral("1130402");
    EXPECT_EQ(listed(indirect::listRows(Kind::Income, s)), (QStringList{"1130402001", "1130403001"}));
    // The limits work together: the date cuts off 1130401001 and the number cuts off 1130403001.
    s.numberTo = QStringLiteral("1130402999");
    EXPECT_EQ(listed(indirect::listRows(Kind::Income, s)), QStringList{"1130402001"});
    // The view's first three columns are read by position.
    const RowArray rows = db::select(QStringLiteral("select * from 間接收入明細表"));
    // Column order matters here, since the number is taken from column 0 and the subject from
    // column 2 in the checks above.
    EXPECT_EQ(rows.columns.mid(0, 3).join(QString()), QStringLiteral("單號日期科目"));
}

TEST_F(IndirectStore, TheSummarySumsHeadersForTotalsAndLinesPerSubject)
{
    // The statement gives one row with income in column 0 and expense in column 1, joined here as
    // income/expense.
    const auto totals = [](const QString &from, const QString &to) {
        const db::Statement s = indirect::summaryTotals(from, to);
        const RowArray r = db::select(s.sql, s.params);
        return r.text(0, 0) + QLatin1Char('/') + r.text(1, 0);
    };
    // With no documents at all both sums come back empty, not 0, so a caller has to handle the
    // blank.
    EXPECT_EQ(totals(QString(), QString()), QStringLiteral("/"));
    saveNew(Kind::Income, doc(QString(), QStringLiteral("1130502"), {100, 50}, QStringLiteral("租金")));
    saveNew(Kind::Income, doc(QString(), QStringLiteral("1130601"), {7}, QStringLiteral("租金")));
    EXPECT_EQ(totals(QStringLiteral("1130501"), QStringLiteral("1130531")), QStringLiteral("150/"));
    // A header whose 合計 was written apart from its lines (another program).
    insertRow(QStringLiteral("間接費用資料"), {QStringLiteral("單號"), QStringLiteral("日期"), QStringLiteral("合計")},
              {QStringLiteral("E1"), QStringLiteral("1130510"), 80});
    insertRow(QStringLiteral("間接費用明細"), {QStringLiteral("單號"), QStringLiteral("序"), QStringLiteral("科目"), QStringLiteral("金額")},
              {QStringLiteral("E1"), 1, QStringLiteral("運費"), 30});
    // An open end date brings in June as well: 150 + 7 = 157. The expense is 80 from the header,
    // not the 30 of its line.
    EXPECT_EQ(totals(QStringLiteral("1130501"), QString()), QStringLiteral("157/80"));
    const db::Statement sums = indirect::subjectSums(Kind::Expense, QStringLiteral("1130501"), QString());
    // The same document gives 30 here because the sums per subject read the lines, so the two
    // figures may differ when header and lines disagree.
    EXPECT_EQ(listed(sums, 1), QStringList{"30"});
}
