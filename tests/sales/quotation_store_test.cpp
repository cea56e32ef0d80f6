/*
 * Exercises the quotation store against a temporary database: issuing numbers, saving, renaming,
 * copying, deleting, stepping between records and the list query. Most tests build a document with
 * quote() and line(), save it with a SaveRequest that says whether it is new, an edit or a
 * confirmed rename, and read it back through items(). Refusals arrive as DbError, whose text
 * errorOf() turns into a value to compare. After a refusal the tests also count rows or read the
 * quotations again, because a failed save must leave the stored data as it was. The day is fixed
 * in SetUp, since the number proposed for a copy depends on the current month.
 */
#include <gtest/gtest.h>

#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "sales/quotation_store.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

// A fresh database with one customer, on 2024-05-03 (113/05/03).
class QuoteStore : public ::testing::Test {
protected:
    // The temporary data folder is a member, so it exists before this runs and the customer can be
    // inserted. The tax rate is stored as a percentage: the 5 here is read back as 0.05.
    void SetUp() override
    {
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("發票稅率")},
                  {QStringLiteral("C001"), QStringLiteral("大華"), 5});
    }
    // The fixed day is global state, so a null date is passed to keep it from reaching later
    // tests.
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder data;
};

// Numbers are passed as text, the form in which the store also receives the unusable input of the
// refusal test. The subtotal is quantity times price, so line(QString(), 0, 0) makes a row without
// an item and with zero amounts.
QVariantMap line(const QString &item, double qty = 1, double price = 10)
{
    return {{QStringLiteral("項目"), item},
            {QStringLiteral("數量"), QString::number(qty)},
            {QStringLiteral("單位"), QStringLiteral("張")},
            {QStringLiteral("單價"), QString::number(price)},
            {QStringLiteral("小計"), QString::number(qty * price)}};
}

// Builds an unsaved document. An empty number asks the store to issue one. The totals are always
// 100, 5 and 105, whatever the lines add up to, and 聯絡人 is left out on purpose so that a test can
// see what is stored for it.
Document quote(const QString &number, const QString &date, const QList<QVariantMap> &lines = {})
{
    Document d;
    d.header = {{quotes::kNumber, number},
                {quotes::kDate, date},
                {quotes::kWon, QStringLiteral("N")},
                {QStringLiteral("客戶代號"), QStringLiteral("C001")},
                {QStringLiteral("品名"), QStringLiteral("貼紙")},
                {QStringLiteral("合計"), QStringLiteral("100")},
                {QStringLiteral("稅額"), QStringLiteral("5")},
                {QStringLiteral("總計"), QStringLiteral("105")}};
    d.lines = lines;
    return d;
}

QStringList items(const QString &number)
{
    QStringList out;
    const std::optional<Document> d = quotes::store().read(number);
    if (!d)
        return {QStringLiteral("<none>")};
    int expected = 0;
    for (const QVariantMap &l : d->lines) {
        EXPECT_EQ(l.value(QStringLiteral("序")).toInt(), ++expected);
        out << l.value(QStringLiteral("項目")).toString();
    }
    return out;
}

// An empty result means that no DbError was thrown. Other exceptions are not caught here and go on
// to fail the test.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

}  // namespace

TEST_F(QuoteStore, NewQuoteIsNumberedInTheMonthOfItsDateWithItsLines)
{
    // An empty number is issued from the quotation's own month, not today's.
    const QString first = quotes::store().save(quote(QString(), QStringLiteral("1130210"),
                                             {line(QStringLiteral("A")), line(QString(), 0, 0), line(QStringLiteral("C"))}),
                                       SaveRequest::forNew());
    // The number is the first five digits of the date followed by a four-digit serial: 1130210
    // gives 11302 and 0001, although today lies in month 11305.
    EXPECT_EQ(first, QStringLiteral("113020001"));
    // A counted row emptied by the user is a blank line, not a gap.
    EXPECT_EQ(items(first), (QStringList{QStringLiteral("A"), QString(), QStringLiteral("C")}));

    // A number put straight into the table counts as well: after 0012 the next save in that month
    // gets 0013.
    insertRow(quotes::kTable, {quotes::kNumber}, {QStringLiteral("113050012")});
    EXPECT_EQ(quotes::store().save(quote(QString(), QStringLiteral("1130520")), SaveRequest::forNew()), QStringLiteral("113050013"));
    // A date one digit short is padded before it names the month.
    EXPECT_EQ(quotes::store().save(quote(QString(), QStringLiteral("990101")), SaveRequest::forNew()), QStringLiteral("099010001"));
    // A copy is numbered by today's month, 11305, where 0013 is the highest so far. The two calls
    // below go by the date they are given, and 990105 is padded to 0990105 first.
    EXPECT_EQ(quotes::nextCopyNumber(), QStringLiteral("113050014"));
    EXPECT_EQ(quotes::nextNumber(QStringLiteral("1130211")), QStringLiteral("113020002"));
    EXPECT_EQ(quotes::nextNumber(QStringLiteral("990105")), QStringLiteral("099010002"));

    // Totals are stored as given, not recomputed from the lines.
    const std::optional<Document> d = quotes::store().read(first);
    ASSERT_TRUE(d);
    // The lines add up to only 20 (10 + 0 + 10), so a stored 100 shows that the given total was
    // kept.
    EXPECT_DOUBLE_EQ(d->header.value(QStringLiteral("合計")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(d->lines.at(0).value(QStringLiteral("小計")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(d->lines.at(1).value(QStringLiteral("數量")).toDouble(), 0.0);
    EXPECT_EQ(d->header.value(QStringLiteral("聯絡人")).toString(), QString());  // empty text, not missing

    // The customer is found through the quotation's number, not through a customer code.
    const std::optional<quotes::Customer> cust = quotes::customerOf(first);
    ASSERT_TRUE(cust);
    EXPECT_EQ(cust->shortName, QStringLiteral("大華"));
    EXPECT_DOUBLE_EQ(cust->taxRate, 0.05);
}

TEST_F(QuoteStore, SerialWidensOnlyPastTheLastFourDigitOne)
{
    // Starts two below the limit: the next saves give 9999 and then 10000, which makes the number
    // ten digits long. Compared as text, 1130510000 comes before 113059999, so taking the greatest
    // text as the newest would issue 1130510000 a second time.
    insertRow(quotes::kTable, {quotes::kNumber}, {QStringLiteral("113059998")});
    EXPECT_EQ(quotes::store().save(quote(QString(), QStringLiteral("1130501")), SaveRequest::forNew()), QStringLiteral("113059999"));
    EXPECT_EQ(quotes::store().save(quote(QString(), QStringLiteral("1130501")), SaveRequest::forNew()), QStringLiteral("1130510000"));
    // 1130510000 sorts before 113059999, yet numbering goes on from it.
    EXPECT_EQ(quotes::store().save(quote(QString(), QStringLiteral("1130501")), SaveRequest::forNew()), QStringLiteral("1130510001"));
    // The wider serial concerns its own month only; June begins again at 0001 with four digits.
    EXPECT_EQ(quotes::nextNumber(QStringLiteral("1130601")), QStringLiteral("113060001"));
}

TEST_F(QuoteStore, ChecksRefuseBeforeAnythingIsWritten)
{
    struct Case {
        const char *what;
        Document doc;
        QString message;
    };
    Document noCustomer = quote(QString(), QStringLiteral("1130501"));
    // A customer code made of blanks counts as missing.
    noCustomer.header[QStringLiteral("客戶代號")] = QStringLiteral("  ");
    Document badTotal = quote(QString(), QStringLiteral("1130501"));
    // A thousands separator already makes the total invalid; it is not stripped and read as 1000.
    badTotal.header[QStringLiteral("合計")] = QStringLiteral("1,000");
    Document badLine = quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A"))});
    badLine.lines[0][QStringLiteral("單價")] = QStringLiteral("abc");
    const std::vector<Case> cases = {
        {"no customer", noCustomer, quotes::kBlankMessage},
        {"no date", quote(QString(), QString()), quotes::kBlankMessage},
        {"impossible date", quote(QString(), QStringLiteral("1130230")), quotes::kDateMessage},
        {"total not a number", badTotal, NumberInputMessage(QStringLiteral("合計"))},
        {"line price not a number", badLine, NumberInputMessage(QStringLiteral("單價"))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf([&] { quotes::store().save(c.doc, SaveRequest::forNew()); }), c.message) << c.what;
    // Both tables must still be empty after all five refusals, so no header was written ahead of a
    // failing line.
    EXPECT_EQ(countRows(quotes::kTable), 0);
    EXPECT_EQ(countRows(quotes::kLineTable), 0);
}

TEST_F(QuoteStore, EditRewritesTheLinesInSheetOrder)
{
    const QString n = quotes::store().save(
        quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A")), line(QStringLiteral("B")), line(QStringLiteral("C"))}),
        SaveRequest::forNew());
    // B is taken out and D and E are added at the end. items() then expects 序 1 to 4, so C must
    // have moved up from 3 to 2.
    Document edited = quote(n, QStringLiteral("1130502"), {line(QStringLiteral("A")), line(QStringLiteral("C")),
                                                           line(QStringLiteral("D")), line(QStringLiteral("E"))});
    edited.header[QStringLiteral("品名")] = QStringLiteral("標籤");
    EXPECT_EQ(quotes::store().save(edited, SaveRequest::forEdit(n)), n);
    EXPECT_EQ(items(n), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
    EXPECT_EQ(quotes::store().read(n)->header.value(QStringLiteral("品名")).toString(), QStringLiteral("標籤"));

    // All lines removed: the header stays, without lines.
    EXPECT_EQ(quotes::store().save(quote(n, QStringLiteral("1130502")), SaveRequest::forEdit(n)), n);
    EXPECT_EQ(items(n), QStringList());
    EXPECT_EQ(countRows(quotes::kTable), 1);

    // A number box that differs without a confirmed rename changes nothing of the key.
    EXPECT_EQ(quotes::store().save(quote(QStringLiteral("113059999"), QStringLiteral("1130502")), SaveRequest::forEdit(n)), n);

    // Deleted by another workstation meanwhile: reported, not re-created.
    db::execute(QStringLiteral("delete from \"報價資料\""));
    // The edited document still holds four lines. Because the header is gone the save must stop
    // before writing them, or they would be left without a quotation.
    EXPECT_EQ(errorOf([&] { quotes::store().save(edited, SaveRequest::forEdit(n)); }), masterstore::notFoundText(n));
    EXPECT_EQ(countRows(quotes::kTable), 0);
    EXPECT_EQ(countRows(quotes::kLineTable), 0);
}

TEST_F(QuoteStore, RenameMovesTheLinesOrIsRefusedWhole)
{
    const QString n = quotes::store().save(quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A")), line(QStringLiteral("B"))}),
                                           SaveRequest::forNew());
    const QString other = quotes::store().save(quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("X"))}), SaveRequest::forNew());

    // To a number in use: refused as a duplicate, both quotations as they were.
    const Document clash = quote(other, QStringLiteral("1130501"), {line(QStringLiteral("Z"))});
    // The true in forEdit marks the rename as confirmed, so the number in the document becomes the
    // wanted new key. Here it belongs to the other quotation, which must not be overwritten.
    EXPECT_EQ(errorOf([&] { quotes::store().save(clash, SaveRequest::forEdit(n, true)); }), quotes::kDuplicateMessage);
    EXPECT_EQ(items(n), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(items(other), (QStringList{QStringLiteral("X")}));

    // An emptied number box in a rename is refused, never issued afresh.
    EXPECT_EQ(errorOf([&] { quotes::store().save(quote(QStringLiteral(" "), QStringLiteral("1130501")), SaveRequest::forEdit(n, true)); }),
              quotes::kBlankNumberMessage);

    // The new number names month 11304 while the date lies in 11305; a typed number does not have
    // to match the date.
    const QString renamed = QStringLiteral("113040077");
    EXPECT_EQ(quotes::store().save(quote(renamed, QStringLiteral("1130501"), {line(QStringLiteral("A")), line(QStringLiteral("B2"))}),
                                   SaveRequest::forEdit(n, true)),
              renamed);
    EXPECT_FALSE(quotes::store().read(n));
    // No line may stay behind under the old number, since the lines are tied to their header only
    // by 報價單號.
    EXPECT_EQ(countRows(quotes::kLineTable, QStringLiteral("\"報價單號\" = ?"), {n}), 0);
    EXPECT_EQ(items(renamed), (QStringList{QStringLiteral("A"), QStringLiteral("B2")}));

    // A won quotation keeps its number.
    ASSERT_TRUE(quotes::setWon(renamed, true));
    EXPECT_EQ(errorOf([&] { quotes::store().save(quote(QStringLiteral("113040078"), QStringLiteral("1130501")), SaveRequest::forEdit(renamed, true)); }),
              quotes::kWonRenameRefusal);
    EXPECT_TRUE(quotes::store().read(renamed));
    EXPECT_FALSE(quotes::setWon(QStringLiteral("999999999"), true));
}

TEST_F(QuoteStore, TypedDuplicateIsRefusedButATakenProposalMovesOn)
{
    const QString n = quotes::store().save(quote(QString(), QStringLiteral("1130501")), SaveRequest::forNew());
    // forNew() treats a filled-in number as the user's own choice, so a clash is reported and no
    // other number is put in its place.
    const QString typed = errorOf([&] { quotes::store().save(quote(n, QStringLiteral("1130501"), {line(QStringLiteral("A"))}), SaveRequest::forNew()); });
    EXPECT_EQ(typed, quotes::kDuplicateMessage);
    EXPECT_EQ(countRows(quotes::kLineTable), 0);

    // The number proposed to this workstation is taken by another one before the save.
    const QString proposed = quotes::nextNumber(QStringLiteral("1130501"));
    {
        // A second connection plays the other workstation. It takes the proposed number between
        // the proposal and the save, and the block closes it before the save begins.
        db::Connection other;
        other.execute(QStringLiteral("insert into \"報價資料\" (\"報價單號\") values (?)"), {proposed});
    }
    // forNew(true) marks the number as a mere proposal, which may be replaced when it is taken.
    // 113050001 and 113050002 are in use, so the save goes on to 113050003.
    const QString used = quotes::store().save(quote(proposed, QStringLiteral("1130501"), {line(QStringLiteral("A"))}), SaveRequest::forNew(true));
    EXPECT_EQ(used, QStringLiteral("113050003"));
    EXPECT_EQ(items(used), QStringList{QStringLiteral("A")});
    // The line must follow the number that was finally used; none may hang on the other
    // workstation's quotation.
    EXPECT_EQ(countRows(quotes::kLineTable, QStringLiteral("\"報價單號\" = ?"), {proposed}), 0);
}

TEST_F(QuoteStore, AFailureAfterTheHeaderLeavesNeitherHeaderNorLines)
{
    // A line the database refuses half-way through the lines.
    refuseWrites(QStringLiteral("refuse_line"), QStringLiteral("insert"), QStringLiteral("報價明細"),
                 QStringLiteral("line refused"), QStringLiteral("new.\"項目\" = 'boom'"));
    // Line A is accepted before the second line is refused, so the header and one line are already
    // written when the error comes. Both must be rolled back.
    const Document bad = quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A")), line(QStringLiteral("boom"))});
    EXPECT_EQ(errorOf([&] { quotes::store().save(bad, SaveRequest::forNew()); }), QStringLiteral("line refused"));
    EXPECT_EQ(countRows(quotes::kTable), 0);
    EXPECT_EQ(countRows(quotes::kLineTable), 0);

    // An edit and a rename that fail keep the stored quotation whole.
    const QString n = quotes::store().save(quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A"))}), SaveRequest::forNew());
    Document renamed = bad;
    renamed.header[quotes::kNumber] = QStringLiteral("113050099");
    // An edit rewrites the lines, so by the time of the refusal the old ones may be gone. Finding
    // line A again afterwards shows that they came back with the rollback.
    EXPECT_FALSE(errorOf([&] { quotes::store().save(bad, SaveRequest::forEdit(n)); }).isEmpty());
    EXPECT_FALSE(errorOf([&] { quotes::store().save(renamed, SaveRequest::forEdit(n, true)); }).isEmpty());
    EXPECT_EQ(items(n), QStringList{QStringLiteral("A")});
    EXPECT_EQ(countRows(quotes::kTable), 1);

    // A hook that throws after header and lines were written.
    DocumentStoreSpec def = quotes::store().definition();
    def.applyEffects = [](db::Connection &, const QString &) { throw DbError(QStringLiteral("effect failed")); };
    EXPECT_EQ(errorOf([&] { docstore::save(def, quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("B"))}), SaveRequest::forNew()); }),
              QStringLiteral("effect failed"));
    // The 1 in each table is the quotation saved earlier in this test; the failed save has added
    // nothing.
    EXPECT_EQ(countRows(quotes::kTable), 1);
    EXPECT_EQ(countRows(quotes::kLineTable), 1);
}

TEST_F(QuoteStore, CopyChecksNumberAndDateAndStartsNotWon)
{
    const QString n = quotes::store().save(quote(QString(), QStringLiteral("1130201"), {line(QStringLiteral("A"))}), SaveRequest::forNew());
    // The source is marked as won first, so that the N expected in the copy cannot simply have
    // been taken over from it.
    ASSERT_TRUE(quotes::setWon(n, true));

    struct Case {
        const char *what;
        QString number, date, refusal;
    };
    // Each case has one fault, so the message shows which check answered. A copy takes at most 9
    // characters, and the ten-digit number is refused for its width.
    const std::vector<Case> cases = {
        {"empty number", QStringLiteral("  "), QStringLiteral("1130503"), quotes::kBlankNumberMessage},
        {"too wide", QStringLiteral("1130500011"), QStringLiteral("1130503"), QStringLiteral("最多只可輸入9個字元!")},
        {"in use", n, QStringLiteral("1130503"), quotes::kDuplicateMessage},
        {"empty date", QStringLiteral("113050001"), QString(), quotes::kDateMessage},
        {"impossible date", QStringLiteral("113050001"), QStringLiteral("1130231"), quotes::kDateMessage},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(quotes::copyRefusal(c.number, c.date), c.refusal) << c.what;
        // copy() must refuse by itself with the same text as copyRefusal(), so a caller that skips
        // the question beforehand still cannot store a bad copy.
        EXPECT_EQ(errorOf([&] { quotes::copy(*quotes::store().read(n), c.number, c.date); }), c.refusal) << c.what;
    }
    EXPECT_EQ(countRows(quotes::kTable), 1);

    // The copy takes what the screen shows (an unsaved line included).
    Document shown = *quotes::store().read(n);
    shown.lines << line(QStringLiteral("unsaved"));
    // An empty text from copyRefusal means that the copy is allowed.
    EXPECT_EQ(quotes::copyRefusal(quotes::nextCopyNumber(), TodayRoc()), QString());
    const QString copied = quotes::copy(shown, quotes::nextCopyNumber(), QStringLiteral("1130503"));
    // The source is numbered in month 11302, so month 11305 is still unused and the copy gets its
    // first serial.
    EXPECT_EQ(copied, QStringLiteral("113050001"));
    const Document d = *quotes::store().read(copied);
    EXPECT_EQ(d.header.value(quotes::kWon).toString(), QStringLiteral("N"));
    EXPECT_EQ(d.header.value(quotes::kDate).toString(), QStringLiteral("1130503"));
    EXPECT_EQ(items(copied), (QStringList{QStringLiteral("A"), QStringLiteral("unsaved")}));
    // The unsaved line goes into the copy only. The source keeps its single line and its won mark.
    EXPECT_EQ(items(n), QStringList{QStringLiteral("A")});
    EXPECT_EQ(quotes::store().read(n)->header.value(quotes::kWon).toString(), QStringLiteral("Y"));
}

TEST_F(QuoteStore, DeleteTakesLinesAndPrintRowsOfThatQuotationOnly)
{
    const QString a = quotes::store().save(quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("A"))}), SaveRequest::forNew());
    const QString b = quotes::store().save(quote(QString(), QStringLiteral("1130501"), {line(QStringLiteral("B"))}), SaveRequest::forNew());
    // Gives both quotations a row in the print work table, so the delete can be seen to remove the
    // rows of a and keep those of b.
    for (const QString &n : {a, b})
        insertRow(QStringLiteral("報價明細報表"), {quotes::kNumber, QStringLiteral("序")}, {n, 1});
    quotes::store().remove(a);
    EXPECT_FALSE(quotes::store().read(a));
    EXPECT_EQ(countRows(quotes::kLineTable), 1);
    EXPECT_EQ(countRows(QStringLiteral("報價明細報表")), 1);
    EXPECT_EQ(quotes::store().newestNumber(), b);
    QString current = b;
    // At the newest quotation a step forward returns 1 and leaves the current number as it was.
    EXPECT_EQ(quotes::store().moveNumber(current, kMoveNext), 1);
    EXPECT_EQ(current, b);
    // With a deleted, b is the only quotation left: nothing comes before it, and it is also the
    // first. Moving to the first needs no current number.
    EXPECT_EQ(quotes::store().move(kMovePrevious, b), std::nullopt);
    EXPECT_EQ(quotes::store().move(kMoveFirst, QString()), b);
    // Deleting the same quotation twice reports that it was not found, and a blank number is
    // refused with its own message.
    EXPECT_EQ(errorOf([&] { quotes::store().remove(a); }), masterstore::notFoundText(a));
    EXPECT_EQ(errorOf([&] { quotes::store().remove(QStringLiteral(" ")); }), quotes::kBlankNumberMessage);
}

TEST_F(QuoteStore, CustomerMissingAndDefaultRemark)
{
    // The header names a customer that does not exist. customerOf then returns nothing, not a
    // customer with empty fields, so callers must test the result before using it.
    insertRow(quotes::kTable, {quotes::kNumber, QStringLiteral("客戶代號")}, {QStringLiteral("113050001"), QStringLiteral("GONE")});
    EXPECT_FALSE(quotes::customerOf(QStringLiteral("113050001")));
    // An empty table of default remarks gives an empty text and no error. Once a row exists, its
    // text is returned trimmed.
    EXPECT_EQ(quotes::defaultRemark(), QString());
    insertRow(QStringLiteral("備註預設值1"), {QStringLiteral("備註")}, {QStringLiteral("  報價有效期限30天 ")});
    EXPECT_EQ(quotes::defaultRemark(), QStringLiteral("報價有效期限30天"));
}

TEST_F(QuoteStore, QueryListsEveryLineAndQuotationsWithoutCustomerButNoneWithoutLines)
{
    // Three quotations: one with three lines, one without lines, and one older one whose customer
    // code is in no customer row.
    quotes::store().save(quote(QStringLiteral("113050001"), QStringLiteral("1130501"),
                       {line(QStringLiteral("A")), line(QStringLiteral("B")), line(QStringLiteral("C"))}),
                 SaveRequest::forNew());
    quotes::store().save(quote(QStringLiteral("113050002"), QStringLiteral("1130502")), SaveRequest::forNew());
    Document gone = quote(QStringLiteral("113040001"), QStringLiteral("1130420"), {line(QStringLiteral("X"))});
    gone.header[QStringLiteral("客戶代號")] = QStringLiteral("ZZ9");
    gone.header[QStringLiteral("品名")] = QStringLiteral("50%折扣");
    quotes::store().save(gone, SaveRequest::forNew());

    // Runs the list query and writes each row as number/item, joined by spaces. The number is
    // taken from the last result column and the item from column 4, so a change in the query's
    // column order must be followed here.
    auto rows = [](int option, const char *text, const char *from = "1130101", const char *to = "1131231") {
        const db::Statement s = quotes::queryStatement(option, QString::fromUtf8(text), QString::fromUtf8(from),
                                                           QString::fromUtf8(to));
        const RowArray r = db::select(s.sql, s.params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(r.columnCount() - 1, i).toString() + QLatin1Char('/') + r(4, i).toString();
        return out.join(QLatin1Char(' '));
    };
    // Newest number first, lines in 序 order; a vanished customer's still
    // listed, one without lines never (under any option).
    EXPECT_EQ(rows(0, ""), QStringLiteral("113050001/A 113050001/B 113050001/C 113040001/X"));
    // Option 0 looks for the text anywhere in the number: 0500 occurs in 113050001 but not in
    // 113040001.
    EXPECT_EQ(rows(0, "0500"), QStringLiteral("113050001/A 113050001/B 113050001/C"));
    // Option 1 searches the customer code without regard to case, so c0 finds C001. Option 2
    // searches the customer's short name and option 3 the 品名.
    EXPECT_EQ(rows(1, "c0"), QStringLiteral("113050001/A 113050001/B 113050001/C"));
    EXPECT_EQ(rows(2, "華"), QStringLiteral("113050001/A 113050001/B 113050001/C"));
    EXPECT_EQ(rows(3, "%"), QStringLiteral("113040001/X"));  // a typed % is a character, not a wildcard
    // A lone quote mark finds nothing and causes no error, because the text is bound as a
    // parameter.
    EXPECT_EQ(rows(3, "'"), QString());
    EXPECT_EQ(rows(0, "", "1130501", "1130531"), QStringLiteral("113050001/A 113050001/B 113050001/C"));
    // An option number outside the four used above is accepted too, and with an empty text it
    // lists all four rows.
    EXPECT_EQ(rows(7, "").split(QLatin1Char(' ')).size(), 4);

    // A name few customers bear is picked through them, one many bear is
    // walked: the same rows either way, in the same order.
    for (int i = 0; i < 40; ++i) {
        const QString code = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                  {code, QStringLiteral("多家%1").arg(i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"))});
        Document q = quote(QStringLiteral("1130601%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("1130601"),
                           {line(QStringLiteral("L"))});
        q.header[QStringLiteral("客戶代號")] = code;
        quotes::store().save(q, SaveRequest::forNew());
    }
    // The reference answer: one plain join with the same name filter, date range and order.
    // Whichever way the store's query takes, it must give these rows. The inner join leaves out
    // quotations without lines, as the list does.
    const auto written = [](const char *name) {
        const RowArray r = db::select(QStringLiteral(
            "select 報價資料.報價單號 from 報價資料 left join 客戶資料 on 客戶資料.客戶代號 = 報價資料.客戶代號 "
            "inner join 報價明細 on 報價明細.報價單號 = 報價資料.報價單號 where coalesce(客戶資料.客戶簡稱, '') like ? "
            "and 報價資料.報價日期 between '1130101' and '1131231' order by 報價資料.報價單號 desc, 報價明細.序"),
                                      {QStringLiteral("%%1%").arg(QString::fromUtf8(name))});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    };
    const auto numbers = [&](const char *name) {
        QStringList out;
        for (const QString &row : rows(2, name).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out << row.section(QLatin1Char('/'), 0, 0);
        return out;
    };
    for (const char *name : {"多家甲", "多家", "華"}) {
        EXPECT_EQ(numbers(name), written(name)) << name;
        // Guards the comparison above, which would also hold if both sides were empty.
        EXPECT_FALSE(numbers(name).isEmpty()) << name;
    }
    EXPECT_EQ(numbers("多家").size(), 40);
    EXPECT_EQ(rows(2, "無此客戶"), QString());
    // A bearer renamed since is no longer listed under the name.
    db::execute(QStringLiteral("update 客戶資料 set 客戶簡稱 = '改名' where 客戶代號 = 'M01'"));
    // M01 was one of the 20 bearers of 多家甲, so both sides must now leave its quotation out. A list
    // that remembered the former names would still show it.
    EXPECT_EQ(numbers("多家甲"), written("多家甲"));
}
