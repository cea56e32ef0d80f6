/*
 * Exercises the memo store against a temporary data folder with today fixed at ROC 1130517. Rows
 * are seeded directly or written through SaveMemo, then read back by LoadMemo, a single-column
 * select or the statements that the query and the printouts run. The tests cover the daily code,
 * the date check, the edit and delete keys, and the moves between memos. A new code is the day
 * plus a serial issued inside the save, so the tests depend on the fixed date.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "masters/memo_store.h"
#include "platform/db/db.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

class MemoStore : public ::testing::Test {
protected:
    void SetUp() override { setTodayForTests(QDate(2024, 5, 17)); }  // ROC 1130517
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder folder;
};

// Inserts past the store's checks and numbering, so a test can plant any code, including another
// day's.
void addMemo(const QString &code, const QString &date = QStringLiteral("1130501"))
{
    insertRow(QStringLiteral("備忘錄"), {QStringLiteral("代號"), QStringLiteral("日期")}, {code, date});
}

MemoRecord memo(const QString &date, const QString &to = QStringLiteral("全體同仁"))
{
    MemoRecord m;
    m.日期 = date;
    m.對象 = to;
    m.摘要[0] = QStringLiteral("週六停機保養");
    return m;
}

// A column name cannot be a bound parameter, so it goes into the text in quotes; the code is
// bound. A missing row and an empty value both read as an empty string.
QString stored(const QString &column, const QString &code)
{
    return db::scalar(QStringLiteral("select \"%1\" from 備忘錄 where 代號 = ?").arg(column), {code}).toString();
}

} // namespace

TEST_F(MemoStore, CodesAreIssuedAtSaveFromTodayWhateverTheBoxOrDateHolds)
{
    EXPECT_EQ(NextMemoCode(), QStringLiteral("113051701"));
    // Neither the typed code nor the date of another year may influence the number issued.
    MemoRecord m = memo(QStringLiteral("1120101"));
    m.代號 = QStringLiteral("XYZ");
    EXPECT_EQ(SaveMemo(m, true, {}), QStringLiteral("113051701"));

    // Yesterday's memos and other days do not count; today's serials do.
    addMemo(QStringLiteral("113051699"));
    addMemo(QStringLiteral("113051703"));
    // The serial follows the greatest of the day, 03, and does not fill the gap at 02. 113051699
    // belongs to the 16th and is passed over.
    EXPECT_EQ(SaveMemo(m, true, {}), QStringLiteral("113051704"));

    // A second save of the same form contents is a new memo with a fresh code.
    EXPECT_EQ(SaveMemo(m, true, {}), QStringLiteral("113051705"));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 5);
    EXPECT_EQ(countRows(QStringLiteral("備忘錄"), QStringLiteral("代號 = 'XYZ'")), 0);
}

TEST_F(MemoStore, TheHundredthMemoOfADayWidensInsteadOfRepeating)
{
    addMemo(QStringLiteral("113051799"));
    EXPECT_EQ(SaveMemo(memo(QString()), true, {}), QStringLiteral("1130517100"));
    // As text 1130517100 sorts before 113051799, so a plain text maximum would still find 99 and
    // issue 100 twice. The second save proves that the serials compare as numbers.
    EXPECT_EQ(SaveMemo(memo(QString()), true, {}), QStringLiteral("1130517101"));
}

TEST_F(MemoStore, ACodeTakenMeanwhileIsReplacedByTheNextFreeOne)
{
    // Another workstation's insert of the issued code lands between the
    // serial read and this insert.
    refuseWrites(QStringLiteral("clash"), QStringLiteral("insert"), QStringLiteral("備忘錄"),
                 QStringLiteral("UNIQUE constraint failed: 備忘錄.代號"), QStringLiteral("new.代號 = '113051701'"), true);
    // The table is empty apart from the refused insert, so reading the greatest serial again would
    // give 01 once more. The save has to step past the refused code to reach 02.
    EXPECT_EQ(SaveMemo(memo(QStringLiteral("1130517")), true, {}), QStringLiteral("113051702"));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 1);
}

TEST_F(MemoStore, DatesArePaddedAndCheckedAtSave)
{
    // Six digits get a leading zero, and an empty date is allowed and stays empty. 1130230 and
    // 1131301 have the right length but no such day or month, and 11305 is too short. 1130229
    // passes because ROC 113 is 2024, a leap year.
    const struct {
        const char *typed;
        const char *saved;  // null: refused
    } cases[] = {
        {"950101", "0950101"}, {" 1130230 ", nullptr}, {"1131301", nullptr}, {"11305", nullptr},
        {"", ""},              {"1130229", "1130229"},
    };
    for (const auto &c : cases) {
        MemoRecord m = memo(QString::fromUtf8(c.typed));
        if (!c.saved) {
            // The check gets a copy, so that SaveMemo below starts from the text exactly as typed.
            MemoRecord checked = m;
            const MemoCheck check = CheckMemo(checked, true);
            EXPECT_EQ(check.message, QStringLiteral("「日期」輸入錯誤!")) << c.typed;
            EXPECT_TRUE(check.dateBox);
            const int before = countRows(QStringLiteral("備忘錄"));
            // SaveMemo must refuse the date by itself, without relying on a caller that ran
            // CheckMemo first, and must leave no row behind.
            EXPECT_THROW(SaveMemo(m, true, {}), DbError) << c.typed;
            EXPECT_EQ(countRows(QStringLiteral("備忘錄")), before);
        } else {
            const QString code = SaveMemo(m, true, {});
            EXPECT_EQ(stored(QStringLiteral("日期"), code), QString::fromUtf8(c.saved)) << c.typed;
        }
    }
}

// Only the addressee is trimmed; the lines come back blank for blank. The quotes would break any
// statement that pasted the values into its text.
TEST_F(MemoStore, LinesKeepTheirBlanksAndEveryFieldTakesAQuote)
{
    MemoRecord m = memo(QStringLiteral("1130517"), QStringLiteral(" 王's 小組 "));
    for (int i = 0; i < kMemoLines; ++i)
        m.摘要[size_t(i)] = QStringLiteral("  第%1行 it's ").arg(i + 1);
    const QString code = SaveMemo(m, true, {});

    const auto back = LoadMemo(code);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->對象, QStringLiteral("王's 小組"));
    EXPECT_EQ(back->摘要[0], QStringLiteral("  第1行 it's "));
    EXPECT_EQ(back->摘要[10], QStringLiteral("  第11行 it's "));

    // An edit under a typed code with a quote.
    MemoRecord edit = *back;
    edit.代號 = QStringLiteral("O'1");
    // The third argument is the code the memo was loaded under, the record holds the new one. The
    // row moves from one to the other, so the old code no longer loads.
    EXPECT_EQ(SaveMemo(edit, false, code), QStringLiteral("O'1"));
    EXPECT_FALSE(LoadMemo(code).has_value());
    EXPECT_EQ(stored(QStringLiteral("摘要2"), QStringLiteral("O'1")), QStringLiteral("  第2行 it's "));
}

TEST_F(MemoStore, EditsReplaceTheRowAndRefuseAnotherMemosCode)
{
    addMemo(QStringLiteral("113051701"));
    addMemo(QStringLiteral("113051702"));

    MemoRecord m = memo(QStringLiteral("1130520"));
    m.代號 = QStringLiteral("113051701");
    EXPECT_EQ(SaveMemo(m, false, QStringLiteral("113051701")), QStringLiteral("113051701"));
    EXPECT_EQ(stored(QStringLiteral("日期"), QStringLiteral("113051701")), QStringLiteral("1130520"));

    m.代號 = QStringLiteral("113051702");
    try {
        // 113051702 belongs to the other memo, so the rename fails as a whole: the first keeps its
        // date of 1130520 and the second its 1130501.
        SaveMemo(m, false, QStringLiteral("113051701"));
        FAIL() << "renamed onto another memo";
    } catch (const DbError &e) {
        EXPECT_EQ(MemoSaveErrorText(e), QStringLiteral("代號重複!"));
    }
    EXPECT_EQ(stored(QStringLiteral("日期"), QStringLiteral("113051701")), QStringLiteral("1130520"));
    EXPECT_EQ(stored(QStringLiteral("日期"), QStringLiteral("113051702")), QStringLiteral("1130501"));
}

TEST_F(MemoStore, BlankKeysAreNeverSavedOrDeleted)
{
    addMemo(QStringLiteral("113051701"));
    MemoRecord m = memo(QStringLiteral("1130517"));
    m.代號 = QStringLiteral("  ");
    EXPECT_EQ(CheckMemo(m, false).message, QStringLiteral("「代號」欄位不可為空白!"));
    // An edit needs both keys. A blank new code is refused here, and an empty original code below,
    // where no row would be named to replace.
    EXPECT_THROW(SaveMemo(m, false, QStringLiteral("113051701")), DbError);
    m.代號 = QStringLiteral("113051709");
    EXPECT_THROW(SaveMemo(m, false, QString()), DbError);
    // A blank key deletes nothing and answers false, so the caller can tell it from a real delete.
    EXPECT_FALSE(DeleteMemo(QStringLiteral(" ")));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 1);
    EXPECT_TRUE(DeleteMemo(QStringLiteral("113051701")));
    EXPECT_EQ(countRows(QStringLiteral("備忘錄")), 0);
    EXPECT_FALSE(NewestMemoCode().has_value());
}

TEST_F(MemoStore, QueryCombinesTheTextWithTheDateRangeNewestFirst)
{
    insertRow(QStringLiteral("備忘錄"), {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")},
              {QStringLiteral("113030101"), QStringLiteral("1130301"), QStringLiteral("王's 小組")});
    insertRow(QStringLiteral("備忘錄"), {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")},
              {QStringLiteral("113051701"), QStringLiteral("1130517"), QStringLiteral("王先生")});
    insertRow(QStringLiteral("備忘錄"), {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")},
              {QStringLiteral("113010101"), QStringLiteral("1130101"), QStringLiteral("王太太")});

    EXPECT_EQ(MemoQueryDefaultFrom(), QStringLiteral("1130301"));
    EXPECT_EQ(MemoQueryDefaultTo(), QStringLiteral("1130531"));

    auto run = [](int condition, const char *text, const QString &from, const QString &to) {
        const db::Statement s = MemoQuerySql(condition, QString::fromUtf8(text), from, to);
        return db::select(s.sql, s.params);
    };
    // The text is trimmed and matches part of the addressee. The default range drops 王太太 of
    // 1130101, which leaves two, newest first.
    const RowArray r = run(1, " 王 ", MemoQueryDefaultFrom(), MemoQueryDefaultTo());
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.text(0, 0), QStringLiteral("113051701"));
    // The last column repeats the code for the program's use; its width of 0 in the list of widths
    // keeps it out of sight.
    EXPECT_EQ(r.columns.last(), QStringLiteral("H代號"));
    // Dates compare as text, so 1139999 works as an upper end although it is no real date.
    EXPECT_EQ(run(1, "王's", QString(), QStringLiteral("1139999")).rowCount(), 1);
    EXPECT_EQ(run(1, "_", QString(), QStringLiteral("1139999")).rowCount(), 0);  // typed _ is itself
    EXPECT_EQ(run(0, "", QString(), QStringLiteral("1139999")).rowCount(), 3);
    // An empty end date finds only dateless memos.
    EXPECT_EQ(run(0, "", QString(), QString()).rowCount(), 0);
    EXPECT_EQ(MemoQueryColumnWidths(), (std::vector<int>{1400, 1200, 3100, 4200, 0}));
}

TEST_F(MemoStore, PrintChoicesAndMoves)
{
    for (const char *c : {"113051701", "113051702", "113051801"})
        addMemo(QString::fromUtf8(c));
    auto count = [](const char *from, const char *to) {
        const db::Statement s = MemoListSql(QString::fromUtf8(from), QString::fromUtf8(to));
        return db::select(s.sql, s.params).rowCount();
    };
    // -8 takes only the memo named second and -9 takes them all. Other values form a range that
    // includes both ends, so 113051702 onward gives two, and a reversed range gives none.
    EXPECT_EQ(count("-8", "113051702"), 1);
    EXPECT_EQ(count("-9", ""), 3);
    EXPECT_EQ(count("113051702", "zzzzzzzzz"), 2);
    EXPECT_EQ(count("113051801", "113051701"), 0);

    QString current = QStringLiteral("113051702");
    // The move writes the new code into its first argument and returns 0, or returns 1 when there
    // is no memo further that way. From 113051702 the next is 113051801, across the change of day.
    EXPECT_EQ(MoveMemoCode(current, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("113051801"));
    EXPECT_EQ(MoveMemoCode(current, QStringLiteral("下一筆")), 1);
    EXPECT_EQ(MoveMemoCode(current, QStringLiteral("第一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("113051701"));
    EXPECT_EQ(MoveMemoCode(current, QStringLiteral("上一筆")), 1);
    EXPECT_EQ(NewestMemoCode().value(), QStringLiteral("113051801"));
}
