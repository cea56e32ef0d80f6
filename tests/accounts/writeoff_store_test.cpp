/*
 * Saves, edits, renames and deletes write-off documents, then compares the amounts left on the
 * notes with sums worked out by hand. The fixture seeds the same note numbers, months and totals
 * for a customer and a vendor, so one test body runs for both sides and takes its table and column
 * names from names(). A test typically builds a Document from the current open items, saves it and
 * reads the tables directly. Because doc() records the settlement shown at the moment it runs, the
 * order of doc() and save() calls decides whether a save is stale.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "accounts/writeoff_pickers.h"
#include "accounts/writeoff_store.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

using writeoffs::Side;

namespace {

// A customer with three open delivery notes and a vendor with two open
// material receipts made against a purchase order, as the write-offs meet them.
class WriteOffStore : public ::testing::TestWithParam<Side> {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // The numbers expected below depend on this day: 2024 − 1911 = 113, so 15 March gives the
        // prefix 1130315.
        setTodayForTests(QDate(2024, 3, 15));
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"A01", "甲印"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"B02", "乙印"});
        for (const auto &[no, month, total] : {std::tuple{"N1", "11301", 600}, {"N2", "11302", 3000}, {"N3", "11302", 400}})
            insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "總計", "已收金額"}, {no, "A01", month, total, 0});
        // A second customer with an open note, so the receivable picker has two parties to list
        // while the payable one has a single vendor.
        insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "總計", "已收金額"}, {"N9", "B02", "11302", 50, 0});
        insertRow("廠商資料", {"廠商代號", "廠商簡稱", "發票稅率"}, {"V01", "大紙", 0});
        // The receipts below name the purchase order and not the vendor; P1 is what ties them to
        // V01.
        insertRow("採購資料", {"採購單號", "廠商代號"}, {"P1", "V01"});
        for (const auto &[no, month, total] : {std::tuple{"N1", "11301", 600}, {"N2", "11302", 3000}, {"N3", "11302", 400}})
            insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {no, "P1", month, total, 0});
    }
    void TearDown() override { setTodayForTests(QDate()); }

    Side side() const { return GetParam(); }
    const writeoffs::Names &n() const { return writeoffs::names(side()); }
    QString party() const { return side() == Side::Receivable ? "A01" : "V01"; }

    // One more open note (receipt) of the party, billed in 11303.
    void addNote(const QString &no, double total) const
    {
        // Month 11303 is used by none of the seeded notes, so a test can ask for the open items of
        // that month and get just the notes it added.
        if (side() == Side::Receivable)
            insertRow("送貨資料", {"送貨單號", "客戶代號", "請款年月", "總計", "已收金額"}, {no, "A01", "11303", total, 0});
        else
            insertRow("物料入庫資料", {"入庫單號", "採購單號", "付款年月", "合計", "已付金額"}, {no, "P1", "11303", total, 0});
    }

    double settled(const QString &note) const
    {
        // Reads the note's own row rather than going through writeoffs, so a wrong figure there
        // cannot hide behind the code under test. Table and column names cannot be bound as
        // parameters and are put into the text; the note number is bound.
        return db::scalar(QStringLiteral("select %1 from %2 where %3 = ?").arg(n().settled, n().settledTable, n().noteKey),
                          {note})
            .toDouble();
    }

    // A document applying (note, 本次沖帳, 折讓金額) from the open items as
    // the form loads them, each line with the settlement it showed.
    Document doc(const QString &number, const std::vector<std::tuple<QString, QString, QString>> &applied,
                 const QString &cheque = "1000") const
    {
        Document d;
        d.header = {{n().key, number}, {n().partyKey, party()}, {"日期", "1130315"}, {"支票金額", cheque}, {"現金", ""}};
        // Loaded afresh on every call, with no month given so that notes of all months are found.
        // The document is therefore a snapshot: a save made after this call is not reflected in
        // it.
        const RowArray items = writeoffs::openItems(side(), party(), QString());
        for (const auto &[note, now, discount] : applied) {
            QVariantMap line;
            for (int r = 0; r < items.rowCount(); ++r)
                if (items.text(1, r) == note)
                    for (int c = 0; c < 5; ++c)
                        line.insert(writeoffs::lineColumns(side())[c], items(c, r));
            // Present just for a note found among the open items. A note that is fully settled or
            // deleted gets a line without a shown settlement, so the save has no such figure to
            // compare.
            if (line.contains(n().settled))
                line.insert(writeoffs::kShownSettled, line.value(n().settled));
            // Set after the copying loop, so a note missing from the open items still has its
            // number on the line.
            line.insert(n().noteKey, note);
            line.insert("本次沖帳", now);
            line.insert("折讓金額", discount);
            d.lines << line;
        }
        return d;
    }

    // Built with the fixture object, before SetUp runs, so the database folder is there for the
    // first insertRow. GoogleTest makes a new fixture object for each test, which keeps stored
    // documents from leaking between them.
    TempDataFolder data;
};

// Follows N2 (3000) through new, edit, unchanged save, rename and delete. The stored settlement
// has to equal the sum of the stored lines after every step, so each expected value builds on the
// one before it.
TEST_P(WriteOffStore, SettledAmountsFollowTheStoredLines)
{
    // New: 500 with 20 off raises the note by 520; a header without lines changes nothing.
    EXPECT_EQ(writeoffs::save(side(), doc("1130315001", {{"N2", "500", "20"}}), SaveRequest::forNew()), "1130315001");
    EXPECT_DOUBLE_EQ(settled("N2"), 520);
    writeoffs::save(side(), doc("1130315002", {}), SaveRequest::forNew());
    EXPECT_EQ(countRows(n().lineTable, n().key + " = '1130315002'"), 0);

    // Edit 3000 → 2000 on a second document: the note moves by the difference.
    writeoffs::save(side(), doc("1130315003", {{"N2", "2480", "0"}}), SaveRequest::forNew());
    // 520 from the first document plus 2480 from this one.
    EXPECT_DOUBLE_EQ(settled("N2"), 3000);
    EXPECT_EQ(writeoffs::openItems(side(), party(), "11302").rowCount(), 1);  // N3 left, N2 settled
    writeoffs::save(side(), doc("1130315003", {{"N2", "1480", "0"}}), SaveRequest::forEdit("1130315003"));
    // The edit takes back the 2480 stored before and applies 1480: 3000 − 2480 + 1480 = 2000. N2
    // was no longer an open item when doc() ran, so this line carries no shown settlement.
    EXPECT_DOUBLE_EQ(settled("N2"), 2000);
    // The same document saved again as read changes nothing.
    std::optional<Document> again = writeoffs::read(side(), "1130315003");
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->lines[0].value(n().settled).toDouble(), 520);  // the note less this document
    // Open before this document: 3000 − 520 = 2480. The header's figure on the next line is what
    // remains after its own 1480: 2480 − 1480 = 1000.
    EXPECT_DOUBLE_EQ(again->lines[0].value(n().open).toDouble(), 2480);
    EXPECT_DOUBLE_EQ(again->header.value(n().stillOpen).toDouble(), 1000);
    writeoffs::save(side(), *again, SaveRequest::forEdit("1130315003"));
    EXPECT_DOUBLE_EQ(settled("N2"), 2000);

    // A rename keeps one header and one set of lines, under the new number.
    again->header.insert(n().key, "1130315009");
    // The request names the stored number while the header already holds the new one; the old
    // lines are found by the former and written under the latter.
    writeoffs::save(side(), *again, SaveRequest::forEdit("1130315003", true));
    EXPECT_EQ(countRows(n().table, n().key + " = '1130315003'"), 0);
    EXPECT_EQ(countRows(n().lineTable, n().key + " = '1130315003'"), 0);
    EXPECT_EQ(countRows(n().lineTable, n().key + " = '1130315009'"), 1);
    EXPECT_DOUBLE_EQ(settled("N2"), 2000);

    // A delete takes back what is stored, whatever a screen shows.
    writeoffs::store(side()).remove("1130315009");
    // Removing the renamed document gives back its 1480, 2000 − 1480 = 520, which is the first
    // document's share.
    EXPECT_DOUBLE_EQ(settled("N2"), 520);
    writeoffs::store(side()).remove("1130315001");
    EXPECT_DOUBLE_EQ(settled("N2"), 0);
}

TEST_P(WriteOffStore, TotalsComeFromThePaymentAndTheNotes)
{
    // Applies 600 + 300 = 900 of a 1500 payment. The discount of 100 settles part of N2 but uses
    // none of the payment, so it lowers what is still open and not what is unapplied.
    writeoffs::save(side(), doc("1130315001", {{"N1", "600", "0"}, {"N2", "300", "100"}, {"N3", "", ""}}, "1500"),
                    SaveRequest::forNew());
    // Needs no where clause because this is the sole document in the table.
    const RowArray h = db::select(QStringLiteral("select 合計, %1, %2 from %3").arg(n().unapplied, n().stillOpen, n().table));
    EXPECT_DOUBLE_EQ(h(0, 0).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(h(1, 0).toDouble(), 600);   // 1500 − 900
    EXPECT_DOUBLE_EQ(h(2, 0).toDouble(), 3000);  // 0 + 2600 + 400
    // An empty line is stored with zeros and changes nothing.
    EXPECT_DOUBLE_EQ(settled("N3"), 0);
    EXPECT_EQ(db::scalar(QStringLiteral("select 本次沖帳 from %1 where 序 = 3").arg(n().lineTable)).toDouble(), 0);
}

TEST_P(WriteOffStore, ALineWhoseNoteIsGoneRefusesTheSave)
{
    writeoffs::save(side(), doc("1130315001", {{"N1", "100", "0"}}), SaveRequest::forNew());
    // Deletes the note behind the stored document, so the edit below has nothing to move its
    // settlement on.
    db::execute(QStringLiteral("delete from %1 where %2 = 'N1'").arg(n().settledTable, n().noteKey));
    try {
        writeoffs::save(side(), doc("1130315001", {{"N1", "200", "0"}}), SaveRequest::forEdit("1130315001"));
        FAIL() << "saved";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.text().contains("N1")) << e.text().toStdString();
    }
    // The stored line still holds 100 and not 200: a refused edit leaves the document as it was.
    EXPECT_DOUBLE_EQ(db::scalar(QStringLiteral("select 本次沖帳 from %1").arg(n().lineTable)).toDouble(), 100);
}

TEST_P(WriteOffStore, DuplicateAndEmptyNumbers)
{
    writeoffs::save(side(), doc("1130315001", {}), SaveRequest::forNew());
    try {
        writeoffs::save(side(), doc("1130315001", {{"N1", "100", "0"}}), SaveRequest::forNew());
        FAIL() << "saved twice";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), n().duplicateMessage);
    }
    // The refused document had a line of 100 for N1; zero here shows that none of it was applied.
    EXPECT_DOUBLE_EQ(settled("N1"), 0);
    // A proposal another workstation took moves on to the next free number.
    EXPECT_EQ(writeoffs::save(side(), doc("1130315001", {}), SaveRequest::forNew(true)), "1130315002");
}

TEST_P(WriteOffStore, DailyNumbers)
{
    EXPECT_EQ(writeoffs::nextNumber(side()), "1130315001");
    for (int i = 1; i <= 12; ++i)
        insertRow(n().table, {n().key}, {QStringLiteral("1130315%1").arg(i, 3, 10, QLatin1Char('0'))});
    // Neighbouring days with serials of their own. Neither 050 of the next day nor 999 of the day
    // before may influence the next number for the 15th.
    insertRow(n().table, {n().key}, {"1130316050"});
    insertRow(n().table, {n().key}, {"1130314999"});
    EXPECT_EQ(writeoffs::nextNumber(side()), "1130315013");
    insertRow(n().table, {n().key}, {"1130315999"});
    // After 999 the serial grows to four digits instead of wrapping, which makes the number eleven
    // characters long.
    EXPECT_EQ(writeoffs::nextNumber(side()), "11303151000");
    // The newest reads a day's serial by its value: the 1000th is newer than the 999th.
    EXPECT_EQ(writeoffs::newestNumber(side()), "1130316050");
    db::execute(QStringLiteral("delete from %1 where %2 = '1130316050'").arg(n().table, n().key));
    // Day and serial have to be compared separately. As text, 11303151000 sorts before 1130315999;
    // as one whole number it would be larger than 1130316050, which belongs to a later day.
    EXPECT_EQ(writeoffs::newestNumber(side()), "1130315999");
    insertRow(n().table, {n().key}, {"11303151000"});
    EXPECT_EQ(writeoffs::newestNumber(side()), "11303151000");
}

TEST_P(WriteOffStore, AnEditAndADeleteFindNotesWithNonAsciiLetters)
{
    // NOCASE folds ASCII only: ｎ2 is not Ｎ2, é3 not É3.
    addNote("ｎ2", 500);
    addNote("é3", 500);
    writeoffs::save(side(), doc("1130315001", {{"ｎ2", "100", "0"}, {"é3", "100", "0"}}), SaveRequest::forNew());
    // Each note now carries 100, all of it from this document, so the settlement read back without
    // its own share is 0. Changing the line to 50 must then give 100 − 100 + 50 = 50.
    std::optional<Document> shown = writeoffs::read(side(), "1130315001");
    ASSERT_TRUE(shown);
    for (QVariantMap &line : shown->lines) {
        EXPECT_EQ(line.value(n().settled).toDouble(), 0);
        line.insert("本次沖帳", 50);
    }
    writeoffs::save(side(), *shown, SaveRequest::forEdit("1130315001"));
    EXPECT_EQ(settled("ｎ2"), 50);
    EXPECT_EQ(settled("é3"), 50);
    writeoffs::store(side()).remove("1130315001");
    EXPECT_EQ(settled("ｎ2"), 0);
    EXPECT_EQ(settled("é3"), 0);
}

TEST_P(WriteOffStore, AmountsWithCentsSettleAtExactlyZero)
{
    // A payment applied exactly over notes with cents: nothing left unapplied
    // or open, as stored and as read again, and nothing on the not-fully-applied list.
    struct Case {
        std::vector<double> notes;
        const char *payment;
    };
    // Sums chosen because these decimals have no exact binary form: 0.1 + 0.2 − 0.3 in plain
    // doubles leaves about 5.6e-17. The checks use EXPECT_EQ, so even such a remainder fails.
    const Case cases[] = {{{100.1, 200.2, 0.3}, "300.6"}, {{0.1, 0.2}, "0.3"}, {{1234.56, 0.07, 99.99}, "1334.62"}};
    int k = 0;
    for (const Case &c : cases) {
        ++k;
        std::vector<std::tuple<QString, QString, QString>> lines;
        for (size_t i = 0; i < c.notes.size(); ++i) {
            // The case number is part of the note number because notes of earlier cases stay in
            // the table.
            const QString no = QStringLiteral("C%1-%2").arg(k).arg(i);
            addNote(no, c.notes[i]);
            lines.emplace_back(no, vb::NumberText(c.notes[i]), "0");
        }
        const QString number = QStringLiteral("113031500%1").arg(k);
        writeoffs::save(side(), doc(number, lines, c.payment), SaveRequest::forNew());
        const RowArray h = db::select(QStringLiteral("select %1, %2 from %3 where %4 = ?").arg(n().unapplied, n().stillOpen, n().table, n().key),
                                      {number});
        EXPECT_EQ(h(0, 0).toDouble(), 0) << c.payment;
        EXPECT_EQ(h(1, 0).toDouble(), 0) << c.payment;
        for (size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_EQ(settled(std::get<0>(lines[i])), c.notes[i]) << c.payment;
        const std::optional<Document> again = writeoffs::read(side(), number);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->header.value(n().stillOpen).toDouble(), 0) << c.payment;
        EXPECT_EQ(again->header.value(n().unapplied).toDouble(), 0) << c.payment;
        // The document's own application is left out of the figure it shows, so a fully settled
        // note reads as open for its whole amount.
        for (size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_EQ(again->lines[int(i)].value(n().open).toDouble(), c.notes[i]) << c.payment;
    }
    db::Connection conn;
    const db::Statement list = writeoffs::listStatement(side(), true, "1130301", "", "");
    EXPECT_EQ(conn.select(list.sql, list.params).rowCount(), 0);

    // Pay 1000, then 234.56 more, delete both: exactly nothing settled.
    addNote("D1", 1234.56);
    writeoffs::save(side(), doc("1130315011", {{"D1", "1000", "0"}}, "1000"), SaveRequest::forNew());
    writeoffs::save(side(), doc("1130315012", {{"D1", "234.56", "0"}}, "234.56"), SaveRequest::forNew());
    // The second doc() ran after the first save and so showed 1000 as settled, which keeps it from
    // being stale. The C notes share this month, so they have to be fully settled too.
    EXPECT_EQ(writeoffs::openItems(side(), party(), "11303").rowCount(), 0);
    // Subtracting 1000 from 1234.56 in doubles does not give exactly 234.56, so the second delete
    // reaches zero only if the amounts are rounded along the way.
    writeoffs::store(side()).remove("1130315011");
    writeoffs::store(side()).remove("1130315012");
    EXPECT_EQ(settled("D1"), 0);
}

TEST_P(WriteOffStore, AStaleScreenIsRefusedNamingTheNote)
{
    // Workstation A loads the open items; B writes off N1 first; A's save of
    // its batch would apply N1 again.
    const Document a = doc("1130315001", {{"N1", "600", "0"}, {"N2", "400", "0"}}, "1000");
    writeoffs::save(side(), doc("1130315002", {{"N1", "600", "0"}}, "600"), SaveRequest::forNew());
    try {
        writeoffs::save(side(), a, SaveRequest::forNew());
        FAIL() << "saved";
    } catch (const writeoffs::LineRefused &e) {
        // The message takes the line's position, counted from 1, and then the note number.
        EXPECT_EQ(e.text(), n().staleLine.arg(1).arg("N1"));
        EXPECT_TRUE(e.stale);
        EXPECT_EQ(e.row, 1);
    }
    // One header, the other workstation's. N2 was not stale, yet its 400 is not applied either:
    // one refused line refuses the whole document.
    EXPECT_EQ(countRows(n().table), 1);
    EXPECT_EQ(settled("N1"), 600);
    EXPECT_EQ(settled("N2"), 0);

    // A stored document edited on a screen shown before another document
    // wrote off its note; shown again, it saves.
    writeoffs::save(side(), doc("1130315003", {{"N2", "100", "0"}}), SaveRequest::forNew());
    // Reads a stored document and marks each line with the settlement it displays, which leaves
    // out the document's own share.
    const auto onScreen = [&](const QString &number) {
        Document d = *writeoffs::read(side(), number);
        for (QVariantMap &line : d.lines)
            line.insert(writeoffs::kShownSettled, line.value(n().settled));
        return d;
    };
    // Shows N2 at 100 − 100 = 0. The next save adds 200, so the same figure is now 300 − 100 = 200
    // and the screen is out of date.
    Document shown = onScreen("1130315003");
    writeoffs::save(side(), doc("1130315004", {{"N2", "200", "0"}}), SaveRequest::forNew());
    shown.lines[0].insert("本次沖帳", 150);
    try {
        writeoffs::save(side(), shown, SaveRequest::forEdit("1130315003"));
        FAIL() << "saved";
    } catch (const writeoffs::LineRefused &e) {
        EXPECT_EQ(e.text(), n().staleLine.arg(1).arg("N2"));
    }
    EXPECT_EQ(settled("N2"), 300);
    shown = onScreen("1130315003");
    shown.lines[0].insert("本次沖帳", 150);
    writeoffs::save(side(), shown, SaveRequest::forEdit("1130315003"));
    // Shown again, the line carries 200, which matches; the note becomes 200 + 150 = 350.
    EXPECT_EQ(settled("N2"), 350);
    // A line applying nothing does not care what the note shows.
    shown.lines[0].insert("本次沖帳", 0);
    shown.lines[0].insert(writeoffs::kShownSettled, 999);
    writeoffs::save(side(), shown, SaveRequest::forEdit("1130315003"));
    // The stale figure of 999 is ignored and the document's 150 is taken back: 350 − 150 = 200.
    EXPECT_EQ(settled("N2"), 200);
}

TEST_P(WriteOffStore, ALineNeverTakesItsNotePastSettled)
{
    struct Case {
        double total;
        std::vector<std::pair<const char *, const char *>> lines;  // (本次沖帳, 折讓金額), all on the one note
        // Position of the refused line, counted from 1.
        int refusedRow;  // 0: saved
    };
    const Case cases[] = {
        {1517, {{"2000", "0"}}, 1},
        {1517, {{"1500", "17"}}, 0},
        {1517, {{"1500", "18"}}, 1},
        {1517, {{"1000", "0"}, {"600", "0"}}, 2},
        {-100, {{"-150", "0"}}, 1},
        {-100, {{"-100", "0"}}, 0},
        {0.3, {{"0.3", "0"}}, 0},
    };
    int k = 0;
    for (const Case &c : cases) {
        const QString note = QStringLiteral("X%1").arg(++k);
        addNote(note, c.total);
        std::vector<std::tuple<QString, QString, QString>> lines;
        for (const auto &[now, off] : c.lines)
            lines.emplace_back(note, now, off);
        const QString number = QStringLiteral("11303150%1").arg(k, 2, 10, QLatin1Char('0'));
        try {
            // The cheque stays at 1000 even where 1500 is applied, so what is tested here is the
            // limit of the note, not that of the payment.
            writeoffs::save(side(), doc(number, lines), SaveRequest::forNew());
            EXPECT_EQ(c.refusedRow, 0) << k;
        } catch (const writeoffs::LineRefused &e) {
            EXPECT_EQ(e.row, c.refusedRow) << k;
            EXPECT_FALSE(e.stale);
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("第%1項").arg(c.refusedRow))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(note)) << e.text().toStdString();
            // Holds for the two-line case as well: the first line's 1000 fitted but must not
            // remain once the second is refused.
            EXPECT_EQ(settled(note), 0) << k;
        }
    }
    // Other documents' applications count: 1517 − 1500 leaves 17.
    addNote("Y1", 1517);
    writeoffs::save(side(), doc("1130315101", {{"Y1", "1500", "0"}}), SaveRequest::forNew());
    EXPECT_THROW(writeoffs::save(side(), doc("1130315102", {{"Y1", "18", "0"}}), SaveRequest::forNew()),
                 writeoffs::LineRefused);
    // The number 1130315102 is still free, since the refused save stored no header under it.
    writeoffs::save(side(), doc("1130315102", {{"Y1", "17", "0"}}), SaveRequest::forNew());
    EXPECT_EQ(settled("Y1"), 1517);
}

TEST_P(WriteOffStore, OpenPartyPicker)
{
    // One row a party with an open item; the fallback lists them all.
    insertRow("送貨資料", {"送貨單號", "客戶代號", "總計", "已收金額"}, {"N8", "A01", 100, 100});
    db::Connection c;
    const auto rows = [&](const db::Statement &s) { return c.select(s.sql, s.params); };
    // Step 0 is the search for the typed seed and step 1 the fallback, which ignores it. An
    // unmatched "ZZ" therefore finds nothing in the first and the full list in the second.
    const std::vector<db::Statement> steps = OpenPartyPickerSearches(side(), "");
    const RowArray all = rows(steps[0]);
    // A01 has three open notes but takes one row; B02 is the second receivable party.
    ASSERT_EQ(all.rowCount(), side() == Side::Receivable ? 2 : 1);
    EXPECT_EQ(all.text(0, 0), party());
    EXPECT_EQ(all.columnCount(), side() == Side::Receivable ? 12 : 6);
    EXPECT_EQ(rows(OpenPartyPickerSearches(side(), "ZZ")[0]).rowCount(), 0);
    EXPECT_EQ(rows(OpenPartyPickerSearches(side(), "ZZ")[1]).rowCount(), all.rowCount());
}

TEST_P(WriteOffStore, QueryConditions)
{
    writeoffs::save(side(), doc("1130315001", {}), SaveRequest::forNew());
    // doc() fills in neither the billing month nor the cheque number, so they are written directly
    // for conditions 3 and 4.
    db::execute(QStringLiteral("update %1 set %2 = '11302', 支票號碼 = 'AB123'").arg(n().table, n().month));
    db::Connection c;
    const auto count = [&](int condition, const QString &t0, const QString &t2, const QString &t3) {
        const db::Statement s = writeoffs::queryStatement(side(), condition, t0, t2, t3);
        return c.select(s.sql, s.params).rowCount();
    };
    // Condition 0 goes by the date range alone; the document is dated 1130315, inside March and
    // outside April.
    EXPECT_EQ(count(0, "", "1130301", "1130331"), 1);
    EXPECT_EQ(count(0, "", "1130401", "1130431"), 0);
    EXPECT_EQ(count(1, party().left(2), "1130301", "1130331"), 1);
    EXPECT_EQ(count(2, side() == Side::Receivable ? "甲" : "大", "1130301", "1130331"), 1);
    // "B12" stands in the middle of AB123, so the cheque number is matched on any part of it, here
    // without dates.
    EXPECT_EQ(count(4, "B12", "", ""), 1);
    // Condition 3: the month contains the text (receivable) or begins with it (payable).
    EXPECT_EQ(count(3, "", "1302", ""), side() == Side::Receivable ? 1 : 0);
    EXPECT_EQ(count(3, "", "113", ""), 1);
    // A quote typed into a box is searched for, not run.
    EXPECT_EQ(count(4, "'", "", ""), 0);
    // A document whose party row is gone is still listed (Mend 32).
    db::execute(QStringLiteral("delete from %1").arg(n().partyTable));
    EXPECT_EQ(count(0, "", "1130301", "1130331"), 1);
}

// Runs every TEST_P above once for each side; a failure names the side by its position in this
// list.
INSTANTIATE_TEST_SUITE_P(BothSides, WriteOffStore, ::testing::Values(Side::Receivable, Side::Payable));

}  // namespace
