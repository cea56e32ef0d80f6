/*
 * Exercises the phrase store against a temporary data folder: proposing codes, saving, renaming,
 * deleting, moving between records, and building the lists and queries that forms and reports
 * read. Rows are mostly planted directly in the table, so a test can set up states the store
 * itself would not propose, and then read back either through the store or by plain SQL. Saving
 * ties the parts together: a proposed code may give way to the next free one, while a typed
 * duplicate raises DbError and leaves the table as it was.
 */
#include <gtest/gtest.h>

#include "masters/phrase_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Bypasses SavePhrase, so neither trimming nor the checks for blank or duplicate codes in the
// store apply to these rows.
void addPhrase(const QString &code, const QString &category, const QString &text = QStringLiteral("x"))
{
    insertRow(QStringLiteral("片語資料"), {QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容")},
              {code, category, text});
}

QString stored(const QString &column, const QString &code)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text and must be a
    // literal from the tests; the code is bound.
    return db::scalar(QStringLiteral("select \"%1\" from 片語資料 where 代號 = ?").arg(column), {code}).toString();
}

PhraseRecord phrase(const QString &code, const QString &category, const QString &text, const QString &remark = {})
{
    return PhraseRecord{code, category, text, remark};
}

} // namespace

TEST(PhraseCategories, SixteenEntriesInListOrderWithTheirPrefixes)
{
    const QStringList &c = PhraseCategories();
    ASSERT_EQ(c.size(), 16);
    EXPECT_EQ(c.first(), QStringLiteral("01-單位"));
    EXPECT_EQ(c.at(3), QStringLiteral("04-刀模型狀"));
    EXPECT_EQ(c.at(9), QStringLiteral("10-加工內容"));
    EXPECT_EQ(c.last(), QStringLiteral("16-規格"));
    // Ties position to prefix: index 0 gives 01- and index 9 gives 10-. The form tests rely on
    // this when they choose a category by index.
    for (int i = 0; i < c.size(); ++i)
        EXPECT_EQ(PhraseCodePrefix(c.at(i)), QStringLiteral("%1-").arg(i + 1, 2, 10, QLatin1Char('0')));
}

TEST(PhraseStore, ProposalsCountWithinTheCategoryByNumber)
{
    TempDataFolder folder;
    // An empty category starts at 001, with the prefix taken from the category's own name.
    EXPECT_EQ(NextPhraseCode(QStringLiteral("10-加工內容")), QStringLiteral("10-001"));

    addPhrase(QStringLiteral("01-007"), QStringLiteral("01-單位"));
    // Codes of another category that merely share the prefix do not count,
    // nor do hand-typed codes that are no serial.
    addPhrase(QStringLiteral("01-050"), QStringLiteral("02-上光"));
    addPhrase(QStringLiteral("01-XYZ"), QStringLiteral("01-單位"));
    // The highest serial that counts is 7. Had the 01-050 of category 02 been included, the
    // proposal would be 01-051.
    EXPECT_EQ(NextPhraseCode(QStringLiteral("01-單位")), QStringLiteral("01-008"));

    addPhrase(QStringLiteral("01-099"), QStringLiteral("01-單位"));
    // 99 + 1 gives 100, still three digits; the padding is a minimum width and not a limit.
    EXPECT_EQ(NextPhraseCode(QStringLiteral("01-單位")), QStringLiteral("01-100"));
    addPhrase(QStringLiteral("01-100"), QStringLiteral("01-單位"));
    EXPECT_EQ(NextPhraseCode(QStringLiteral("01-單位")), QStringLiteral("01-101"));

    // Past 999 the serial widens, and 01-1000 counts above 01-999 although
    // it sorts below it as text.
    addPhrase(QStringLiteral("01-999"), QStringLiteral("01-單位"));
    EXPECT_EQ(NextPhraseCode(QStringLiteral("01-單位")), QStringLiteral("01-1000"));
    // The last argument marks the code as a proposal. 01-1000 is still free, so it is stored as it
    // stands.
    SavePhrase(phrase(QStringLiteral("01-1000"), QStringLiteral("01-單位"), QStringLiteral("捲")), true, {}, true);
    // Taking the highest code as text would find 01-999 and propose 01-1000 again, which is now in
    // use.
    EXPECT_EQ(NextPhraseCode(QStringLiteral("01-單位")), QStringLiteral("01-1001"));

    // Other categories are untouched.
    EXPECT_EQ(NextPhraseCode(QStringLiteral("02-上光")), QStringLiteral("02-001"));
}

TEST(PhraseStore, SaveNewTrimsAndKeepsAQuoteInEveryTypedField)
{
    TempDataFolder folder;
    // Blanks around each field go and those inside stay. The returned code is the trimmed one,
    // which is what the row is found under afterwards.
    const QString code = SavePhrase(phrase(QStringLiteral(" 05-O'1 "), QStringLiteral(" 05-機台 "),
                                           QStringLiteral(" 海德堡 'SM' "), QStringLiteral("it's ")),
                                    true, {});
    EXPECT_EQ(code, QStringLiteral("05-O'1"));
    const auto p = LoadPhrase(QStringLiteral("05-O'1"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->類別, QStringLiteral("05-機台"));
    EXPECT_EQ(p->內容, QStringLiteral("海德堡 'SM'"));
    EXPECT_EQ(p->備註, QStringLiteral("it's"));
    EXPECT_EQ(countRows(QStringLiteral("片語資料")), 1);
}

TEST(PhraseStore, TypedDuplicateIsRefusedProposedOneTakesTheNextFree)
{
    TempDataFolder folder;
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));
    const QString proposal = NextPhraseCode(QStringLiteral("01-單位"));
    ASSERT_EQ(proposal, QStringLiteral("01-002"));

    // Typed: refused, nothing written.
    try {
        // Without the last argument the code counts as typed by hand, so a clash is reported and
        // not worked around.
        SavePhrase(phrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("捲")), true, {});
        FAIL() << "a typed duplicate must be refused";
    } catch (const DbError &e) {
        // The error has to be recognisable as a duplicate key, because the text shown to the user
        // is chosen from it.
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_EQ(PhraseSaveErrorText(e), QStringLiteral("代號重複!"));
    }
    // The row that was there first keeps its text.
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("01-001")), QStringLiteral("張"));

    // Another workstation saves the proposed code first, and a phrase of
    // another category already holds the one after it.
    addPhrase(QStringLiteral("01-002"), QStringLiteral("01-單位"), QStringLiteral("個"));
    addPhrase(QStringLiteral("01-003"), QStringLiteral("07-其他費用"), QStringLiteral("運費"));
    // Counting within category 01 alone gives 01-003 after 01-002, but a code must be unique
    // across all categories. The search therefore goes on to 01-004, and the caller learns the
    // code really used from the return value.
    EXPECT_EQ(SavePhrase(phrase(proposal, QStringLiteral("01-單位"), QStringLiteral("捲")), true, {}, true),
              QStringLiteral("01-004"));
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("01-004")), QStringLiteral("捲"));
    // Neither of the rows in the way was overwritten.
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("01-002")), QStringLiteral("個"));
    EXPECT_EQ(stored(QStringLiteral("類別"), QStringLiteral("01-003")), QStringLiteral("07-其他費用"));
}

TEST(PhraseStore, EditKeepsTheCategoryOfTheStoredCode)
{
    TempDataFolder folder;
    addPhrase(QStringLiteral("05-001"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));

    // Same code, another category chosen: the category stays.
    EXPECT_EQ(SavePhrase(phrase(QStringLiteral("05-001"), QStringLiteral("06-用紙"), QStringLiteral("小森")), false,
                         QStringLiteral("05-001")),
              QStringLiteral("05-001"));
    EXPECT_EQ(stored(QStringLiteral("類別"), QStringLiteral("05-001")), QStringLiteral("05-機台"));
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("05-001")), QStringLiteral("小森"));

    // A rename keeps it too; the old row goes.
    SavePhrase(phrase(QStringLiteral("05-009"), QStringLiteral("06-用紙"), QStringLiteral("小森")), false,
               QStringLiteral("05-001"));
    EXPECT_EQ(countRows(QStringLiteral("片語資料")), 1);
    EXPECT_EQ(stored(QStringLiteral("類別"), QStringLiteral("05-009")), QStringLiteral("05-機台"));
}

TEST(PhraseStore, RenameOntoAnExistingCodeChangesNothing)
{
    TempDataFolder folder;
    addPhrase(QStringLiteral("05-001"), QStringLiteral("05-機台"), QStringLiteral("海德堡"));
    addPhrase(QStringLiteral("05-002"), QStringLiteral("05-機台"), QStringLiteral("小森"));
    // The target code belongs to another row, so the rename must fail as a whole: neither the row
    // being renamed nor the one in its way may change.
    EXPECT_THROW(SavePhrase(phrase(QStringLiteral("05-002"), QStringLiteral("05-機台"), QStringLiteral("新")), false,
                            QStringLiteral("05-001")),
                 DbError);
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("05-001")), QStringLiteral("海德堡"));
    EXPECT_EQ(stored(QStringLiteral("內容"), QStringLiteral("05-002")), QStringLiteral("小森"));
}

TEST(PhraseStore, BlankKeysAreNeverSavedOrDeleted)
{
    TempDataFolder folder;
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"));
    // Three ways to be blank: the code of a new phrase, the category of a new phrase, and the old
    // code of an edit. In the last one the record itself is complete, so only the check on the old
    // code can stop it.
    const struct {
        PhraseRecord record;
        bool isNew;
        const char *oldCode;
    } cases[] = {
        {phrase(QStringLiteral("  "), QStringLiteral("01-單位"), QStringLiteral("x")), true, ""},
        {phrase(QStringLiteral("01-002"), QStringLiteral(" "), QStringLiteral("x")), true, ""},
        {phrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("x")), false, " "},
    };
    for (const auto &c : cases) {
        try {
            SavePhrase(c.record, c.isNew, QString::fromUtf8(c.oldCode));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "saved a blank key";
        } catch (const DbError &e) {
            // One text serves all three cases; the message does not say which key was blank.
            EXPECT_EQ(e.text(), PhraseBlankText());
        }
    }
    // A blank code is answered with false and no exception. The single row left also shows that
    // none of the saves above wrote anything.
    EXPECT_FALSE(DeletePhrase(QStringLiteral(" ")));
    EXPECT_EQ(countRows(QStringLiteral("片語資料")), 1);
    EXPECT_TRUE(DeletePhrase(QStringLiteral("01-001")));
    EXPECT_EQ(countRows(QStringLiteral("片語資料")), 0);
}

TEST(PhraseStore, NewestAndMovesFollowTextOrder)
{
    TempDataFolder folder;
    QString current;
    EXPECT_FALSE(NewestPhraseCode().has_value());
    // On an empty table the move returns 0 and leaves the code empty, so 0 alone does not mean
    // that a phrase was found.
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("第一筆")), 0);
    EXPECT_TRUE(current.isEmpty());

    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"));
    addPhrase(QStringLiteral("02-001"), QStringLiteral("02-上光"));
    // Inserted last although it sorts in the middle, which separates text order from the order of
    // insertion: the newest code is still 02-001.
    addPhrase(QStringLiteral("01-002"), QStringLiteral("01-單位"));
    EXPECT_EQ(NewestPhraseCode().value(), QStringLiteral("02-001"));

    current = QStringLiteral("01-002");
    // The code is passed by reference and moved in place. 0 comes back when the move was made.
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("下一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("02-001"));
    // At the end of the table the result is 1 and the code stays where it was.
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("下一筆")), 1);
    EXPECT_EQ(current, QStringLiteral("02-001"));
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("第一筆")), 0);
    EXPECT_EQ(current, QStringLiteral("01-001"));
    // The same holds at the front; from 01-001 there is nothing before it.
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("上一筆")), 1);
    EXPECT_EQ(MovePhraseCode(current, QStringLiteral("最末筆")), 0);
    EXPECT_EQ(current, QStringLiteral("02-001"));
}

TEST(PhraseStore, ListsForTheOtherFormsComeInTheShapesTheyRead)
{
    TempDataFolder folder;
    EXPECT_TRUE(AllPhraseRows().holdsNoRows());
    EXPECT_TRUE(UnitPhraseRows().holdsNoRows());

    // Inserted out of code order and with blanks around one text, so the lists below have to sort
    // and the text lists have to trim.
    addPhrase(QStringLiteral("01-002"), QStringLiteral("01-單位"), QStringLiteral(" 捲 "));
    addPhrase(QStringLiteral("09-001"), QStringLiteral("09-加工種類"), QStringLiteral("模切"));
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));

    const RowArray all = AllPhraseRows();
    ASSERT_EQ(all.columnCount(), 4);
    EXPECT_EQ(all.columns, (QStringList{QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容"),
                                        QStringLiteral("備註")}));
    ASSERT_EQ(all.rowCount(), 3);
    // RowArray is read by column and then row. Row 2 is 09-001, since both codes of category 01
    // sort before it.
    EXPECT_EQ(all.text(0, 0), QStringLiteral("01-001"));
    EXPECT_EQ(all.text(1, 2), QStringLiteral("09-加工種類"));

    const RowArray units = UnitPhraseRows();
    ASSERT_EQ(units.columnCount(), 2);
    ASSERT_EQ(units.rowCount(), 2);
    // Column 1 holds the text, in code order: 張 belongs to 01-001 and comes first although it was
    // inserted last.
    EXPECT_EQ(units.text(1, 0), QStringLiteral("張"));
    EXPECT_EQ(units.text(1, 1), QStringLiteral("捲"));

    EXPECT_EQ(PhraseRows(QStringLiteral("09-加工種類")).rowCount(), 1);
    EXPECT_TRUE(PhraseRows(QStringLiteral("16-規格")).holdsNoRows());
    EXPECT_EQ(PhraseTexts(QStringLiteral("01-單位")), (QStringList{QStringLiteral("張"), QStringLiteral("捲")}));
}

TEST(PhraseStore, QueryFindsTheTextAnywhereAndAQuoteIsJustText)
{
    TempDataFolder folder;
    addPhrase(QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("張"));
    addPhrase(QStringLiteral("13-001"), QStringLiteral("13-項目"), QStringLiteral("O'Neil 貼紙"));
    addPhrase(QStringLiteral("13-002"), QStringLiteral("13-項目"), QStringLiteral("吊牌"));

    // The query comes as SQL text and separate parameters, and both must be handed on together.
    // Condition 0 looks at the category, 1 at the code and 2 at the text.
    auto run = [](int condition, const QString &text) {
        const db::Statement s = PhraseQuerySql(condition, text);
        return db::select(s.sql, s.params);
    };
    // The blanks around the typed text are dropped before the search, otherwise no code would
    // contain it.
    const RowArray byCode = run(1, QStringLiteral("  13- "));
    EXPECT_EQ(byCode.rowCount(), 2);
    EXPECT_EQ(byCode.columns.last(), QStringLiteral("H代號"));
    EXPECT_EQ(byCode.text(4, 0), QStringLiteral("13-001"));
    // An empty category means no restriction, which is what the form gets when nothing is chosen
    // in its list.
    EXPECT_EQ(run(0, QString()).rowCount(), 3);
    EXPECT_EQ(run(0, QStringLiteral("13-項目")).rowCount(), 2);
    EXPECT_EQ(run(2, QStringLiteral("O'Neil")).rowCount(), 1);
    // The whole input, quotes included, is searched for as it stands, and no phrase contains it.
    EXPECT_EQ(run(2, QStringLiteral("' or '1'='1")).rowCount(), 0);
    EXPECT_EQ(run(1, QStringLiteral("_")).rowCount(), 0);  // typed wildcards are themselves
    // As LIKE wildcards _ and % would each have matched all three phrases.
    EXPECT_EQ(run(2, QStringLiteral("%")).rowCount(), 0);
    // Five widths for five columns. The last is 0 and hides H代號, from which the form still reads
    // the code of a row.
    EXPECT_EQ(PhraseQueryColumnWidths(), (std::vector<int>{1500, 1300, 3800, 3300, 0}));
}

TEST(PhraseStore, PrintChoicesSelectOneAllOrARange)
{
    TempDataFolder folder;
    for (const char *c : {"01-001", "01-002", "02-001", "03-001"})
        addPhrase(QString::fromUtf8(c), QStringLiteral("01-單位"));
    auto count = [](const char *from, const char *to) {
        const db::Statement s = PhraseListSql(QString::fromUtf8(from), QString::fromUtf8(to));
        return db::select(s.sql, s.params).rowCount();
    };
    // With -8 the second value is the one code wanted, and without it nothing matches. With -9 the
    // second value is not used.
    EXPECT_EQ(count("-8", "02-001"), 1);
    EXPECT_EQ(count("-8", ""), 0);
    EXPECT_EQ(count("-9", ""), 4);
    // Both ends are compared as text: 01-002, 02-001 and 03-001 lie between them. In the next line
    // the ends are reversed, which gives an empty range.
    EXPECT_EQ(count("01-002", "zzzzzzz"), 3);
    EXPECT_EQ(count("03-001", "01-001"), 0);
    // The upper end is compared as plain text. It sorts after 01-001 and before 01-002, so exactly
    // one phrase falls in the range.
    EXPECT_EQ(count("01-001", "01-001' or '1'='1"), 1);
}
