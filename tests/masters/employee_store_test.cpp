/*
 * Checks how employees are saved, validated, deleted, numbered, stepped through and listed,
 * against a temporary database. A test makes a TempDataFolder before it touches the database,
 * seeds rows with plain inserts, calls the store and reads the tables back. The tests of copied
 * codes and names loop over the store's own lists of EmployeeCopy entries, and addCopyRow builds a
 * fitting row from each entry, so the loops follow those lists. Refusals are expected as DbError,
 * with the stored rows left as they were.
 */
#include <gtest/gtest.h>

#include "masters/employee_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Sets only the two fields that may not be blank. The dates and the percentage stay empty, which
// CheckEmployee accepts, so a test adds just the field it is about.
EmployeeRecord employee(const QString &code, const QString &name)
{
    EmployeeRecord r;
    r.員工代號 = code;
    r.員工姓名 = name;
    return r;
}

// Inserts straight into the table, past SaveEmployee, so seeding depends neither on its checks nor
// on its numbering.
void addEmployee(const QString &code, const QString &name = QStringLiteral("王小明"))
{
    insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")}, {code, name});
}

QString cell(const QString &table, const QString &column, const QString &where, const QVariantList &params = {})
{
    // The three-argument arg() fills all places in one pass, so a % sign inside `where` is not
    // replaced again. `where` goes in as written; values belong in `params`.
    return db::scalar(QStringLiteral("select \"%1\" from \"%2\" where %3").arg(column, table, where), params).toString();
}

// One row of a table that keeps a copy of an employee, holding `code` and
// `name` in the copy's columns; `key` makes the row's own key.
bool isLineTable(const QString &t) { return t == QStringLiteral("間接收入明細") || t == QStringLiteral("間接費用明細"); }

// The column that tells a copy table's rows apart.
QString keyColumnOf(const QString &t)
{
    // A table not named here falls through to 工單單號. A new copy table with another key needs its
    // own branch, or addCopyRow names the wrong column.
    return isLineTable(t)                     ? QStringLiteral("單號")
           : t == QStringLiteral("客戶資料")     ? QStringLiteral("客戶代號")
           : t == QStringLiteral("送貨資料")     ? QStringLiteral("送貨單號")
           : t == QStringLiteral("採購資料")     ? QStringLiteral("採購單號")
           : t == QStringLiteral("物料入庫資料") ? QStringLiteral("入庫單號")
           : t == QStringLiteral("物料出庫資料") ? QStringLiteral("出庫單號")
                                                 : QStringLiteral("工單單號");
}

// Every name column of the copy gets the same `name`, so a test can compare them all with one
// value. The columns and values must be appended in step, since insertRow pairs them by position.
void addCopyRow(const EmployeeCopy &cp, const QString &key, const QString &code, const QString &name)
{
    QStringList cols{cp.codeColumn, keyColumnOf(cp.table)};
    QVariantList values{code, key};
    for (const QString &n : cp.nameColumns) {
        cols << n;
        values << name;
    }
    // Lines are numbered within their 單號, so these tables take a 序 too. It can stay 1 because the
    // tests tell their rows apart by `key`.
    if (isLineTable(cp.table)) {
        cols << QStringLiteral("序");
        values << 1;
    }
    insertRow(cp.table, cols, values);
}

QString copyLabel(const EmployeeCopy &cp) { return cp.table + QLatin1Char('.') + cp.codeColumn; }

} // namespace

TEST(EmployeeStore, EveryColumnRoundTripsAQuoteAndTheDatesArePadded)
{
    TempDataFolder folder;
    EmployeeRecord r;
    // Each column's text ends in its own index, so a value saved or loaded under the wrong column
    // shows up. The dates and the percentage are overwritten below because they must pass their
    // own checks.
    for (int i = 0; i < int(EmployeeColumns().size()); ++i)
        EmployeeField(r, i) = QStringLiteral(" O'Neil 林'%1 ").arg(i);
    r.到職日期 = QStringLiteral("950101");
    r.離職日期 = QString();
    r.出生日期 = QStringLiteral("0700228");
    r.百分比 = QStringLiteral("12.5");

    // The returned code is the trimmed one, without the blanks typed around it, and it is the key
    // to load by.
    EXPECT_EQ(SaveEmployee(r, true, QString()), QStringLiteral("O'Neil 林'0"));
    const auto back = LoadEmployee(QStringLiteral("O'Neil 林'0"));
    ASSERT_TRUE(back.has_value());
    // Columns 2, 5 and 8 are the dates. They and the percentage are compared on their own below.
    for (int i : {0, 1, 3, 4, 6, 7, 9, 10})
        EXPECT_EQ(EmployeeField(*back, i), QStringLiteral("O'Neil 林'%1").arg(i)) << EmployeeColumns().at(i).toStdString();
    // Six digits gain a leading zero: 950101 is stored as 0950101. An empty date stays empty.
    EXPECT_EQ(back->到職日期, QStringLiteral("0950101"));
    EXPECT_EQ(back->離職日期, QString());
    EXPECT_EQ(back->出生日期, QStringLiteral("0700228"));
    EXPECT_EQ(back->百分比, QStringLiteral("12.5"));

    // Condition 1 searches the name, here O'Neil 林'1. Both quotes in the search text must reach
    // the database as data for the row to be found.
    const db::Statement q = EmployeeQuerySql(1, QStringLiteral("'Neil 林'"));
    EXPECT_EQ(db::select(q.sql, q.params).rowCount(), 1);
}

TEST(EmployeeStore, BonusPercentageIsANumberOrRefused)
{
    TempDataFolder folder;
    // nullptr: refused, nothing stored.
    const std::pair<const char *, const char *> cases[] = {{"12.5", "12.5"}, {"", "0"},        {" 7 ", "7"},
                                                           {"7%", nullptr},  {"abc", nullptr}, {"1e309", nullptr}};
    int n = 0;
    for (auto [typed, shown] : cases) {
        // The codes run E1, E2 and so on in the order of the cases, so E1 is the row typed as 12.5
        // that the last check reads. 1e309 is refused because it is beyond the range of a double.
        EmployeeRecord r = employee(QStringLiteral("E%1").arg(++n), QStringLiteral("甲"));
        r.百分比 = QString::fromUtf8(typed);
        if (!shown) {
            EXPECT_EQ(CheckEmployee(r).message, QStringLiteral("「百分比」輸入錯誤!")) << typed;
            EXPECT_THROW(SaveEmployee(r, true, QString()), DbError) << typed;
            EXPECT_FALSE(LoadEmployee(r.員工代號)) << typed;
            continue;
        }
        SaveEmployee(r, true, QString());
        EXPECT_EQ(LoadEmployee(r.員工代號)->百分比, QString::fromUtf8(shown)) << typed;
    }
    // Stored as a number, not as the typed text.
    EXPECT_EQ(db::scalar(QStringLiteral("select 百分比 from 員工資料 where 員工代號='E1'")).metaType().id(),
              QMetaType::Double);
}

// The first case has both a blank name and an impossible date, 1130230, and must report the blank.
// The fourth has a bad 離職日期 and a bad 出生日期 and must report the former.
TEST(EmployeeStore, ChecksBlankKeyAndDatesInTheWrittenOrder)
{
    // `column` is the index of the field at fault. It is -1 when the message names two fields or
    // when nothing is wrong.
    struct Case {
        const char *code, *name, *hired, *left, *born;
        const char *message;
        int column;
    };
    const Case cases[] = {
        {"E1", "", "1130230", "", "", "「員工代號」、「員工姓名」欄位不可為空白!", -1},
        {"  ", "甲", "", "", "", "「員工代號」、「員工姓名」欄位不可為空白!", -1},
        {"E1", "甲", "1130230", "1130231", "", "「到職日期」輸入錯誤!", 2},
        {"E1", "甲", "1130228", "1131301", "991332", "「離職日期」輸入錯誤!", 5},
        {"E1", "甲", "", "", "12345", "「出生日期」輸入錯誤!", 8},
        {"E1", "甲", "", "", "700230", "「出生日期」輸入錯誤!", 8},  // padded to 0700230, no such day
        {"E1", "甲", "1130229", "", "700101", "", -1},              // 113 is a leap year
    };
    for (const Case &c : cases) {
        EmployeeRecord r = employee(QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        r.到職日期 = QString::fromUtf8(c.hired);
        r.離職日期 = QString::fromUtf8(c.left);
        r.出生日期 = QString::fromUtf8(c.born);
        const EmployeeCheck check = CheckEmployee(r);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.code << c.hired << c.left << c.born;
        EXPECT_EQ(check.column, c.column);
        if (!check.ok()) {
            EXPECT_EQ(check.title, QStringLiteral("錯誤"));
        }
        // CheckEmployee pads the record it is given, even when it refuses it. In the fourth case
        // 991332 becomes 0991332 although the check has already failed on 離職日期. Five digits, as in
        // 12345, are not padded.
        if (QString::fromUtf8(c.born).size() == 6) {
            EXPECT_EQ(r.出生日期, QStringLiteral("0") + QString::fromUtf8(c.born));
        }
    }

    TempDataFolder folder;
    // SaveEmployee applies the check itself, so a caller that skips CheckEmployee still cannot
    // store a blank code.
    EXPECT_THROW(SaveEmployee(employee(QStringLiteral(" "), QStringLiteral("甲")), true, QString()), DbError);
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 0);
}

// Every copy of an employee's code and name follows an edit save: the code
// to the new one, every name column to the new name. Rows of other
// employees stay as they were.
TEST(EmployeeStore, EditSaveRewritesEveryCopy)
{
    // Pins the length of the list. Without it, a copy dropped from the list would only make the
    // loop shorter and the test would still pass.
    ASSERT_EQ(EmployeeCopiesRewriteOrder().size(), 11u);
    // With the code unchanged the new name must still reach the copies, so both kinds of edit are
    // run.
    for (bool changeCode : {true, false}) {
        for (const EmployeeCopy &cp : EmployeeCopiesRewriteOrder()) {
            SCOPED_TRACE(copyLabel(cp).toStdString() + (changeCode ? " new code" : " same code"));
            // A fresh database for each of the 22 rounds, so that K1 and K2 are the only rows in
            // the copy table.
            TempDataFolder folder;
            addEmployee(QStringLiteral("E01"), QStringLiteral("舊名"));
            addEmployee(QStringLiteral("E02"), QStringLiteral("別人"));
            addCopyRow(cp, QStringLiteral("K1"), QStringLiteral("E01"), QStringLiteral("舊名"));
            addCopyRow(cp, QStringLiteral("K2"), QStringLiteral("E02"), QStringLiteral("別人"));

            const QString newCode = changeCode ? QStringLiteral("E09") : QStringLiteral("E01");
            EXPECT_EQ(SaveEmployee(employee(newCode, QStringLiteral("新名'")), false, QStringLiteral("E01")), newCode);

            const QString mine = QStringLiteral("\"%1\" = 'K1'").arg(keyColumnOf(cp.table));
            const QString other = QStringLiteral("\"%1\" = 'K2'").arg(keyColumnOf(cp.table));
            EXPECT_EQ(cell(cp.table, cp.codeColumn, mine), newCode);
            for (const QString &n : cp.nameColumns)
                EXPECT_EQ(cell(cp.table, n, mine), QStringLiteral("新名'")) << n.toStdString();
            EXPECT_EQ(cell(cp.table, cp.codeColumn, other), QStringLiteral("E02"));
            for (const QString &n : cp.nameColumns)
                EXPECT_EQ(cell(cp.table, n, other), QStringLiteral("別人"));
            // Still two employees: the edit moved E01 to its new code and did not add a row beside
            // it.
            EXPECT_EQ(countRows(QStringLiteral("員工資料")), 2);
            EXPECT_EQ(LoadEmployee(newCode)->員工姓名, QStringLiteral("新名'"));
        }
    }
}

TEST(EmployeeStore, EditSaveOntoAnotherEmployeesCodeChangesNothing)
{
    TempDataFolder folder;
    addEmployee(QStringLiteral("E01"), QStringLiteral("舊名"));
    addEmployee(QStringLiteral("E02"), QStringLiteral("別人"));
    // Copies in one table differ by their code column, so putting that column into the key keeps
    // their rows from clashing.
    for (const EmployeeCopy &cp : EmployeeCopiesRewriteOrder())
        addCopyRow(cp, QStringLiteral("K") + cp.codeColumn, QStringLiteral("E01"), QStringLiteral("舊名"));

    try {
        SaveEmployee(employee(QStringLiteral("E02"), QStringLiteral("新名")), false, QStringLiteral("E01"));
        FAIL() << "saved onto another employee's code";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_EQ(EmployeeSaveErrorText(e), QStringLiteral("員工代號重複!"));
    }
    EXPECT_EQ(LoadEmployee(QStringLiteral("E01"))->員工姓名, QStringLiteral("舊名"));
    EXPECT_EQ(LoadEmployee(QStringLiteral("E02"))->員工姓名, QStringLiteral("別人"));
    // Each code column must still hold E01 exactly once. A save that rewrote some copies before
    // meeting the duplicate key, and did not undo them, would fail here.
    for (const EmployeeCopy &cp : EmployeeCopiesRewriteOrder())
        EXPECT_EQ(countRows(cp.table, QStringLiteral("\"%1\" = 'E01'").arg(cp.codeColumn)), 1) << copyLabel(cp).toStdString();
}

TEST(EmployeeStore, EditSaveWithoutAShownEmployeeTouchesNoBlankCopy)
{
    TempDataFolder folder;
    const EmployeeCopy &cp = EmployeeCopiesRewriteOrder().front();
    // A copy with no employee holds a blank code. A rewrite that looked for the trimmed shown code
    // would match this row and assign it to E01.
    addCopyRow(cp, QStringLiteral("C1"), QString(), QString());
    EXPECT_THROW(SaveEmployee(employee(QStringLiteral("E01"), QStringLiteral("甲")), false, QStringLiteral(" ")), DbError);
    EXPECT_EQ(countRows(cp.table, QStringLiteral("\"%1\" = ''").arg(cp.codeColumn)), 1);
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 0);
}

TEST(EmployeeStore, DeleteIsRefusedWhileAnyCopyHoldsTheCode)
{
    const std::vector<EmployeeCopy> &guards = EmployeeCopiesGuardOrder();
    ASSERT_EQ(guards.size(), 11u);
    // Fixes the order at these two places, where the guards pass from 訂單資料 to 訂單資料1.
    EXPECT_EQ(copyLabel(guards[4]), QStringLiteral("訂單資料.印刷技師代號"));
    EXPECT_EQ(copyLabel(guards[5]), QStringLiteral("訂單資料1.開單人員"));
    for (const EmployeeCopy &cp : guards) {
        SCOPED_TRACE(copyLabel(cp).toStdString());
        TempDataFolder folder;
        // The quote in the code makes sure that the look-up in every guarded table takes it as
        // data.
        addEmployee(QStringLiteral("E'1"));
        addCopyRow(cp, QStringLiteral("K1"), QStringLiteral("E'1"), QStringLiteral("王小明"));
        try {
            DeleteEmployee(QStringLiteral("E'1"));
            FAIL() << "deleted an employee still in use";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), EmployeeInUseText());
            EXPECT_EQ(e.nativeCode(), -999);
        }
        EXPECT_EQ(countRows(QStringLiteral("員工資料")), 1);
    }

    TempDataFolder folder;
    addEmployee(QStringLiteral("E'1"));
    addEmployee(QStringLiteral("E2"));
    // This copy belongs to E2, so it must not hold back the delete of E'1.
    addCopyRow(guards.front(), QStringLiteral("C1"), QStringLiteral("E2"), QStringLiteral("王小明"));
    EXPECT_TRUE(DeleteEmployee(QStringLiteral(" E'1 ")));
    EXPECT_FALSE(DeleteEmployee(QStringLiteral("E'1")));  // gone meanwhile: nothing deleted
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 1);
    // A blank code deletes nothing and returns false, and does not throw.
    EXPECT_FALSE(DeleteEmployee(QStringLiteral("  ")));
    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 1);
}

TEST(EmployeeStore, ProposalsCountByNumberAndWidenOnlyOnOverflow)
{
    // The highest number counts, not the last text: E99 sorts after E100, yet the proposal is
    // E101. The width is kept, as in E0099 to E0100, until the digits run out, as in A999 to
    // A1000. ABC has no digits and gives no proposal. A null and an empty QString compare equal,
    // so the first case accepts either.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, QString()},
        {{"E0099"}, "E0100"},
        {{"E98", "E99"}, "E100"},
        {{"E99", "E100"}, "E101"},
        {{"A999"}, "A1000"},
        {{"A999", "A1000"}, "A1001"},
        {{"A9", "A10"}, "A11"},
        {{"0012"}, "0013"},
        {{"A1B2"}, "A002"},
        {{"ABC"}, ""},
    };
    for (const auto &[codes, expected] : cases) {
        TempDataFolder folder;
        for (const QString &c : codes)
            addEmployee(c);
        EXPECT_EQ(NextEmployeeCode(), expected) << codes.join(',').toStdString();
    }
}

TEST(EmployeeStore, ProposedCodeTakenMeanwhileGoesToTheNextFreeTypedOneIsRefused)
{
    TempDataFolder folder;
    addEmployee(QStringLiteral("E0099"));
    const QString proposed = NextEmployeeCode();
    ASSERT_EQ(proposed, QStringLiteral("E0100"));
    addEmployee(QStringLiteral("E0100"), QStringLiteral("另一台"));  // another workstation

    // The last argument says the code was proposed and not typed, which lets the save move on to
    // E0101. The caller must go on with the returned code, since it can differ from the one passed
    // in.
    EXPECT_EQ(SaveEmployee(employee(proposed, QStringLiteral("甲")), true, QString(), true), QStringLiteral("E0101"));
    EXPECT_EQ(LoadEmployee(QStringLiteral("E0101"))->員工姓名, QStringLiteral("甲"));
    EXPECT_EQ(LoadEmployee(QStringLiteral("E0100"))->員工姓名, QStringLiteral("另一台"));

    try {
        // Differing only in case does not make a code new: e0100 collides with E0100, and a typed
        // code is refused, not replaced.
        SaveEmployee(employee(QStringLiteral("e0100"), QStringLiteral("乙")), true, QString(), false);
        FAIL() << "a typed duplicate was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(EmployeeSaveErrorText(e), QStringLiteral("員工代號重複!"));
    }

    EXPECT_EQ(countRows(QStringLiteral("員工資料")), 3);
}

TEST(EmployeeStore, ACodeWithoutDigitsSortingLastDoesNotStopTheProposals)
{
    TempDataFolder folder;
    addEmployee(QStringLiteral("E0007"));
    // ZZZ is the last code in text order but holds no number, so the count must go on from E0007.
    addEmployee(QStringLiteral("ZZZ"));
    const QString proposed = NextEmployeeCode();
    ASSERT_EQ(proposed, QStringLiteral("E0008"));
    EXPECT_EQ(SaveEmployee(employee(proposed, QStringLiteral("丙")), true, QString(), true), proposed);
    EXPECT_EQ(NextEmployeeCode(), QStringLiteral("E0009"));
}

// The return value is 1 only when a step meets the first or last employee. An empty table and an
// unknown word give 0 as well, so 0 alone does not prove a move; `current` has to be compared.
TEST(EmployeeStore, MovesStepInCodeOrder)
{
    TempDataFolder folder;
    QString current = QStringLiteral("X");
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("第一筆")), 0);
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("X"));
    EXPECT_FALSE(NewestEmployeeCode().has_value());

    for (const char *c : {"E03", "E01", "E10", "E02"})
        addEmployee(QString::fromUtf8(c));
    EXPECT_EQ(NewestEmployeeCode(), QStringLiteral("E10"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("第一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("E01"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("上一筆")), 1);
    EXPECT_EQ(current, QStringLiteral("E01"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("E02"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("最末筆")), 0);
    EXPECT_EQ(current, QStringLiteral("E10"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("下一筆")), 1);
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("其他")), 0);
    EXPECT_EQ(current, QStringLiteral("E10"));

    // The employee on screen removed by another workstation: its neighbours.
    current = QStringLiteral("E02");
    db::execute(QStringLiteral("delete from 員工資料 where 員工代號 = 'E02'"));
    // MoveEmployeeCode writes the code it reaches into its argument. The copy lets both directions
    // start from the removed E02.
    QString back = current;
    EXPECT_EQ(MoveEmployeeCode(back, QStringLiteral("上一筆")), 0);
    EXPECT_EQ(back, QStringLiteral("E01"));
    EXPECT_EQ(MoveEmployeeCode(current, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("E03"));
}

TEST(EmployeeStore, QueryMatchesTheChosenColumnInCodeOrder)
{
    TempDataFolder folder;
    const QStringList cols = {"員工代號", "員工姓名", "身份證號", "聯絡電話", "行動電話", "通訊地址"};
    insertRow("員工資料", cols, {"E2", "陳大文", "A123456789", "02-2222", "0912", "台北市中山路"});
    insertRow("員工資料", cols, {"E1", "林一", "B2A1234", "03-1111", "0933", "桃園市"});
    insertRow("員工資料", cols, {"E3", "王%", "C1", "04", "0955", "台中市中山路"});

    // The text is trimmed and matched anywhere in the column, whatever its case: a12 finds
    // A123456789 and also B2A1234. An empty text selects everyone, and the text with a quote and
    // `or 1=1` is only searched for, so it finds nobody.
    const std::vector<std::tuple<int, QString, QStringList>> cases = {
        {0, "E", {"E1", "E2", "E3"}},
        {1, "", {"E1", "E2", "E3"}},
        {1, " 大 ", {"E2"}},
        {2, "a12", {"E1", "E2"}},
        {3, "-2", {"E2"}},
        {4, "09", {"E1", "E2", "E3"}},
        {5, "中山路", {"E2", "E3"}},
        {1, "' or 1=1 --", {}},
    };
    for (const auto &[condition, text, expected] : cases) {
        const db::Statement q = EmployeeQuerySql(condition, text);
        const RowArray rows = db::select(q.sql, q.params);
        QStringList got;
        // RowArray::text takes the column first and then the row. Column 7 is H員工代號, the code used
        // to identify the row.
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.text(7, r);
        EXPECT_EQ(got, expected) << condition << ' ' << text.toStdString();
        EXPECT_EQ(rows.columns.size(), 8);
        EXPECT_EQ(rows.columns.last(), QStringLiteral("H員工代號"));
    }
    // One width for each of the eight query columns. The 0 at the end keeps H員工代號 out of sight.
    EXPECT_EQ(EmployeeQueryColumnWidths(), (std::vector<int>{1500, 1600, 1600, 2000, 2000, 0, 1200, 0}));
}

TEST(EmployeeStore, RosterSelectionsOneAllAndInclusiveRange)
{
    TempDataFolder folder;
    for (const char *c : {"E03", "E01", "E02", "E'4"})
        addEmployee(QString::fromUtf8(c));
    // A `from` of -8 selects the single code in `to`, -9 selects everyone, and anything else is a
    // range with both ends included. A range given backwards is empty. E'4 comes first because a
    // quote sorts before the digits.
    const std::vector<std::tuple<QString, QString, QStringList>> cases = {
        {"-8", "E02", {"E02"}},
        {"-8", "E'4", {"E'4"}},
        {"-8", "", {}},
        {"-9", "", {"E'4", "E01", "E02", "E03"}},
        {"E01", "E02", {"E01", "E02"}},
        {"E03", "E01", {}},
    };
    for (const auto &[from, to, expected] : cases) {
        const db::Statement q = EmployeeRosterSql(from, to);
        const RowArray rows = db::select(q.sql, q.params);
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.text(0, r);
        EXPECT_EQ(got, expected) << from.toStdString() << ".." << to.toStdString();
    }
}
