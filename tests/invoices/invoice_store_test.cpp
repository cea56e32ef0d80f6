// The invoice store: saves and deletes with their lines in one transaction,
// the delivery note's link after every save and delete, the printed
// invoice's refusals, the checks made again, and the delivery save that
// keeps a number written meanwhile.

#include <gtest/gtest.h>

#include <functional>

#include "core/store_error.h"
#include "invoices/invoice_store.h"
#include "platform/db/db.h"
#include "sales/delivery_store.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

const QString kNote = S("1130500001");

Document invoiceDoc(const QString &number, const QString &note = kNote, const char *voided = "N", int lines = 1)
{
    Document d;
    d.header = {{S("發票號碼"), number},  {S("建檔日期"), S("113-05-10")}, {S("發票月份"), S("1130506")},
                {S("建檔時間"), S("09:00")}, {S("客戶代號"), S("C001")},    {S("統一編號"), S("12345678")},
                {S("課稅別"), S("應稅")},   {S("作廢"), S(voided)},       {S("合計"), S("100")},
                {S("稅額"), S("5")},        {S("總計"), S("105")},       {S("內稅"), S("0")},
                {S("送貨單號"), note}};
    for (int i = 0; i < lines; ++i)
        d.lines << QVariantMap{{S("品名代號"), S("P1")}, {S("發票品名"), S("貼紙")}, {S("數量"), S("10")},
                               {S("單價"), S("10")},     {S("金額"), S("100")}};
    return d;
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

class InvoiceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C001"), S("大華")});
        insertRow(S("送貨資料"), {S("送貨單號"), S("客戶代號")}, {kNote, S("C001")});
        insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130506"), S("AB10000000")});
    }
    static QVariant noteInvoice() { return db::scalar(S("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {kNote}); }
    static void setPrinted(const QString &number)
    {
        db::execute(S("update 發票列印作業 set 列印 = 'Y' where 發票號碼 = ?"), {number});
    }
    TempDataFolder data;
};

TEST_F(InvoiceStore, ANoteShowsItsHighestValidInvoiceThroughSavesVoidsAndDeletes)
{
    invoices::save(invoiceDoc(S("AB10000011")), SaveRequest::forNew());
    EXPECT_EQ(noteInvoice().toString(), S("AB10000011"));
    // A second valid one, as the several-invoice issue leaves a long note's.
    invoices::save(invoiceDoc(S("AB10000012"), kNote, "Y"), SaveRequest::forNew());
    db::execute(S("update 發票列印作業 set 作廢 = 'N' where 發票號碼 = 'AB10000012'"));
    invoices::save(invoiceDoc(S("AB10000012")), SaveRequest::forEdit(S("AB10000012")));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000012"));

    // Voiding one of the note's two invoices leaves the other on the note.
    invoices::save(invoiceDoc(S("AB10000012"), kNote, "Y"), SaveRequest::forEdit(S("AB10000012")));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000011"));
    // Saving the lower one again keeps the note on it.
    invoices::save(invoiceDoc(S("AB10000011")), SaveRequest::forEdit(S("AB10000011")));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000011"));
    // The last valid one voided: no number at all; valid again: back.
    invoices::save(invoiceDoc(S("AB10000011"), kNote, "Y"), SaveRequest::forEdit(S("AB10000011")));
    EXPECT_TRUE(noteInvoice().isNull());
    invoices::save(invoiceDoc(S("AB10000012")), SaveRequest::forEdit(S("AB10000012")));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000012"));

    // Deleting an unprinted invoice relinks the note to what remains (two
    // valid ones again, as the several-invoice issue leaves them).
    db::execute(S("update 發票列印作業 set 作廢 = 'N' where 發票號碼 = 'AB10000011'"));
    invoices::remove(S("AB10000012"));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000011"));
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000012'")), 0);
    // A printed one is refused, as a warning, and stays with its lines.
    setPrinted(S("AB10000011"));
    try {
        invoices::remove(S("AB10000011"));
        ADD_FAILURE() << "a printed invoice was deleted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), invoices::kPrintedDeleteRefusal);
        EXPECT_EQ(ErrorTitle(e, S("刪除錯誤")), S("警告"));
        EXPECT_EQ(ErrorIcon(e, vbCritical), vbExclamation);
    }
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000011'")), 1);
    EXPECT_EQ(noteInvoice().toString(), S("AB10000011"));
    // The last one deleted: the note names none.
    db::execute(S("update 發票列印作業 set 列印 = 'N'"));
    invoices::remove(S("AB10000011"));
    EXPECT_TRUE(noteInvoice().isNull());
}

// A note has one valid invoice of the invoice store: AB10000001 issued and
// voided, AB10000002 issued, AB10000001 made valid again (printed or not,
// renumbered too) is refused naming AB10000002, and so is a new one; with
// AB10000002 voided in turn, AB10000001 is valid again and the note's.
TEST_F(InvoiceStore, AVoidInvoiceMadeValidAgainWhileItsNoteHasAValidOneIsRefusedNamingIt)
{
    for (const bool printedFirst : {false, true}) {
        SCOPED_TRACE(printedFirst ? "printed" : "not printed");
        db::execute(S("delete from 發票明細"));
        db::execute(S("delete from 發票列印作業"));
        invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forNew());
        if (printedFirst)
            setPrinted(S("AB10000001"));
        invoices::save(invoiceDoc(S("AB10000001"), kNote, "Y"), SaveRequest::forEdit(S("AB10000001")));
        invoices::save(invoiceDoc(S("AB10000002")), SaveRequest::forNew());
        const QString refusal = invoices::noteInvoicedText(kNote, S("AB10000002"));
        EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forEdit(S("AB10000001"))); }),
                  refusal);
        if (!printedFirst)
            EXPECT_EQ(errorOf([] {
                          invoices::save(invoiceDoc(S("AB10000003")), SaveRequest::forEdit(S("AB10000001"), true));
                      }),
                      refusal);
        EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10000004")), SaveRequest::forNew()); }), refusal);
        EXPECT_EQ(countRows(S("發票列印作業"), S("作廢 = 'N'")), 1);
        EXPECT_EQ(countRows(S("發票列印作業")), 2);
        EXPECT_EQ(noteInvoice().toString(), S("AB10000002"));
        // Saved again as it stands, void or valid: stored.
        invoices::save(invoiceDoc(S("AB10000001"), kNote, "Y"), SaveRequest::forEdit(S("AB10000001")));
        invoices::save(invoiceDoc(S("AB10000002")), SaveRequest::forEdit(S("AB10000002")));

        invoices::save(invoiceDoc(S("AB10000002"), kNote, "Y"), SaveRequest::forEdit(S("AB10000002")));
        invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forEdit(S("AB10000001")));
        EXPECT_EQ(noteInvoice().toString(), S("AB10000001"));
    }
}

TEST_F(InvoiceStore, AnInvoiceWithoutANoteTouchesNoNote)
{
    db::execute(S("update 送貨資料 set 發票號碼 = 'HAND001'"));
    invoices::save(invoiceDoc(S("AB10000001"), QString()), SaveRequest::forNew());
    EXPECT_EQ(db::scalar(S("select 送貨單號 from 發票列印作業")).toString(), QString());
    EXPECT_EQ(noteInvoice().toString(), S("HAND001"));
}

TEST_F(InvoiceStore, AnInvoiceForANoteDeletedOrNowAnotherCustomersIsRefused)
{
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("C002"), S("小明")});
    insertRow(S("送貨資料"), {S("送貨單號"), S("客戶代號")}, {S("1130500002"), S("C002")});
    // The screen took the note; meanwhile it was deleted, or its number
    // reused by another customer's note.
    EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10000001"), S("1139999999")), SaveRequest::forNew()); }),
              invoices::kNoNoteMessage);
    EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10000001"), S("1130500002")), SaveRequest::forNew()); }),
              invoices::kNoNoteMessage);
    EXPECT_EQ(countRows(S("發票列印作業")), 0);
    EXPECT_EQ(countRows(S("發票明細")), 0);
    EXPECT_EQ(countRows(S("送貨資料"), S("發票號碼 <> ''")), 0);

    // An edit is checked against the note it names as stored.
    invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forNew());
    Document moved = invoiceDoc(S("AB10000001"));
    moved.header[S("客戶代號")] = S("C002");
    EXPECT_EQ(errorOf([&] { invoices::save(moved, SaveRequest::forEdit(S("AB10000001"))); }), invoices::kNoNoteMessage);
    EXPECT_EQ(db::scalar(S("select 客戶代號 from 發票列印作業")).toString(), S("C001"));
    // Voiding is never refused for the note.
    moved.header[S("作廢")] = S("Y");
    invoices::save(moved, SaveRequest::forEdit(S("AB10000001")));
    EXPECT_TRUE(noteInvoice().isNull());
}

TEST_F(InvoiceStore, AnEditKeepsTheNoteAsStoredWhenAnotherWorkstationRenumberedIt)
{
    invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forNew());
    // Workstation A shows the invoice; B renumbers its note.
    Document shown = *invoices::store().read(S("AB10000001"));
    Document note = *deliveries::store().read(kNote);
    note.header[S("送貨單號")] = S("1130500009");
    note.header[S("送貨日期")] = S("1130501");
    note.header[S("請款年月")] = S("11305");
    deliveries::save(note, SaveRequest::forEdit(kNote, true));
    ASSERT_EQ(db::scalar(S("select 送貨單號 from 發票列印作業")).toString(), S("1130500009"));

    shown.header[S("備註1")] = S("A's remark");
    invoices::save(shown, SaveRequest::forEdit(S("AB10000001")));
    EXPECT_EQ(db::scalar(S("select 送貨單號 || '/' || 備註1 from 發票列印作業")).toString(), S("1130500009/A's remark"));
    EXPECT_EQ(db::scalar(S("select 發票號碼 from 送貨資料 where 送貨單號 = '1130500009'")).toString(), S("AB10000001"));
    EXPECT_EQ(invoices::validInvoiceOf(S("1130500009")).value_or(QString()), S("AB10000001"));
}

TEST_F(InvoiceStore, AScreenShownBeforeThePrintMayOnlyVoidThePrintedInvoice)
{
    invoices::save(invoiceDoc(S("AB10000001"), kNote, "N", 2), SaveRequest::forNew());
    // A shows the invoice unprinted; B prints it.
    const Document shown = *invoices::store().read(S("AB10000001"));
    setPrinted(S("AB10000001"));
    const auto stored = [] {
        return joinedRows(S("select 客戶代號, '/', 總計, '/', 作廢, 列印, '/' from 發票列印作業"))
               + joinedRows(S("select 金額 from 發票明細 where 發票號碼 = 'AB10000001' order by 序"));
    };
    const QString before = stored();
    const struct {
        const char *what;
        std::function<void(Document &)> change;
    } changes[] = {
        {"another customer", [](Document &d) { d.header[S("客戶代號")] = S("C009"); }},
        {"another total", [](Document &d) { d.header[S("總計")] = S("999"); }},
        {"a remark", [](Document &d) { d.header[S("備註2")] = S("x"); }},
        {"a line's amount", [](Document &d) { d.lines[1][S("金額")] = S("250"); }},
        {"a line more", [](Document &d) { d.lines << d.lines.first(); }},
        {"a line less", [](Document &d) { d.lines.removeLast(); }},
        {"voided too", [](Document &d) {
             d.header[S("作廢")] = S("Y");
             d.header[S("備註1")] = S("x");
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        Document d = shown;
        c.change(d);
        EXPECT_EQ(errorOf([&] { invoices::save(d, SaveRequest::forEdit(S("AB10000001"))); }),
                  invoices::kPrintedChangeRefusal);
        EXPECT_EQ(stored(), before);
    }
    // Unchanged but for 作廢: voided, the paper's content kept.
    Document voided = shown;
    voided.header[S("作廢")] = S("Y");
    invoices::save(voided, SaveRequest::forEdit(S("AB10000001")));
    EXPECT_EQ(stored(), QString(before).replace(S("/NY/"), S("/YY/")));
}

TEST_F(InvoiceStore, ARenameMovesTheLinesAndThePrintedInvoiceKeepsItsNumberAndItsMark)
{
    invoices::save(invoiceDoc(S("AB10000001"), kNote, "N", 3), SaveRequest::forNew());
    Document d = *invoices::store().read(S("AB10000001"));
    d.header[S("發票號碼")] = S("AB10000005");
    EXPECT_EQ(invoices::save(d, SaveRequest::forEdit(S("AB10000001"), true)), S("AB10000005"));
    EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = 'AB10000001'")), 0);
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000001'")), 0);
    EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = 'AB10000005'")), 3);
    EXPECT_EQ(noteInvoice().toString(), S("AB10000005"));

    // Printed: no rename, and an edit keeps the mark.
    setPrinted(S("AB10000005"));
    d = *invoices::store().read(S("AB10000005"));
    d.header[S("發票號碼")] = S("AB10000009");
    EXPECT_EQ(errorOf([&] { invoices::save(d, SaveRequest::forEdit(S("AB10000005"), true)); }),
              invoices::kPrintedRenameRefusal);
    d.header[S("發票號碼")] = S("AB10000005");
    d.header[S("作廢")] = S("Y");
    invoices::save(d, SaveRequest::forEdit(S("AB10000005")));
    EXPECT_EQ(db::scalar(S("select 列印 || 作廢 from 發票列印作業 where 發票號碼 = 'AB10000005'")).toString(), S("YY"));
    EXPECT_TRUE(noteInvoice().isNull());
}

TEST_F(InvoiceStore, TheSaveMakesTheFormsChecksAgainAndWritesNothingWhenOneFails)
{
    const struct {
        const char *what, *column, *value;
        QString refusal;
    } cases[] = {
        {"no number", "發票號碼", "", invoices::kRequiredMessage},
        {"no customer", "客戶代號", "", invoices::kRequiredMessage},
        {"no tax id", "統一編號", " ", invoices::kRequiredMessage},
        {"slashes", "建檔日期", "113/05/10", invoices::kDateMessage},
        {"no such day", "建檔日期", "113-02-30", invoices::kDateMessage},
        {"a line without its price", "單價", "", invoices::kLinesMessage},
        {"a line without its description", "發票品名", " ", invoices::kLinesMessage},
    };
    // As seeded: a relink would have written null.
    ASSERT_FALSE(noteInvoice().isNull());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Document d = invoiceDoc(S("AB10000001"));
        if (d.header.contains(S(c.column)))
            d.header[S(c.column)] = S(c.value);
        else
            d.lines[0][S(c.column)] = S(c.value);
        EXPECT_EQ(errorOf([&] { invoices::save(d, SaveRequest::forNew()); }), c.refusal);
    }
    Document none = invoiceDoc(S("AB10000001"));
    none.lines.clear();
    EXPECT_EQ(errorOf([&] { invoices::save(none, SaveRequest::forNew()); }), invoices::kRequiredMessage);
    EXPECT_EQ(countRows(S("發票列印作業")), 0);
    EXPECT_EQ(countRows(S("發票明細")), 0);
    EXPECT_FALSE(noteInvoice().isNull());
}

TEST_F(InvoiceStore, ATypedNumberInUseIsRefusedAProposedOneMovesOnWithinTheRuns)
{
    // Invoices typed without a note, which any number of them may be.
    invoices::save(invoiceDoc(S("AB10000000"), QString()), SaveRequest::forNew());
    EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10000000"), QString()), SaveRequest::forNew()); }),
              invoices::kDuplicateMessage);
    // Another workstation took the proposal meanwhile: the next free one.
    EXPECT_EQ(invoices::save(invoiceDoc(S("AB10000000"), QString()), SaveRequest::forNew(true)), S("AB10000001"));
    EXPECT_EQ(countRows(S("發票明細")), 2);
}

// A number the tax office never gave is no invoice: a new or renumbered
// invoice's number lies in a run of its own period, or the save says which
// runs it has. One stored before such numbers were refused may still be
// edited (voided) under its number.
TEST_F(InvoiceStore, ANewOrRenumberedInvoiceOutsideItsPeriodsRunsIsRefusedNamingThem)
{
    const QString outside = S("發票號碼 AB10009999 不在本期的字軌範圍內 (AB10000000~AB10000249)!");
    invoices::save(invoiceDoc(S("AB10000249")), SaveRequest::forNew());
    const struct {
        const char *what, *number, *period;
        bool rename;
        QString refusal;
    } cases[] = {
        {"new, above the run", "AB10009999", "1130506", false, outside},
        {"new, just past its end", "AB10000250", "1130506", false,
         S("發票號碼 AB10000250 不在本期的字軌範圍內 (AB10000000~AB10000249)!")},
        {"new, below it", "AB09999999", "1130506", false,
         S("發票號碼 AB09999999 不在本期的字軌範圍內 (AB10000000~AB10000249)!")},
        {"new, other letters", "CD10000001", "1130506", false,
         S("發票號碼 CD10000001 不在本期的字軌範圍內 (AB10000000~AB10000249)!")},
        {"new, the digits not as the run writes them", "AB1000001", "1130506", false,
         S("發票號碼 AB1000001 不在本期的字軌範圍內 (AB10000000~AB10000249)!")},
        {"new, another period's run", "AB10000003", "1130304", false,
         S("發票號碼 AB10000003 不在本期的字軌範圍內, 請先輸入「發票月份資料」!")},
        {"renumbered", "AB10009999", "1130506", true, outside},
        {"new, in the run", "AB10000002", "1130506", false, QString()},
        {"new, in the run in lower case", "ab10000003", "1130506", false, QString()},
        {"renumbered into the run", "AB10000004", "1130506", true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Document d = invoiceDoc(S(c.number), QString());
        d.header[S("發票月份")] = S(c.period);
        QString refusal;
        try {
            invoices::save(d, c.rename ? SaveRequest::forEdit(S("AB10000249"), true) : SaveRequest::forNew());
        } catch (const FieldRefusal &e) {
            // The number's box takes the focus.
            EXPECT_EQ(e.column(), S("發票號碼"));
            refusal = e.text();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = ?"), {S(c.number)}), c.refusal.isEmpty() ? 1 : 0);
        EXPECT_EQ(countRows(S("發票明細"), S("發票號碼 = ?"), {S(c.number)}), c.refusal.isEmpty() ? 1 : 0);
    }
    // Renumbered into the run above: AB10000249 is AB10000004 now.
    EXPECT_EQ(countRows(S("發票列印作業"), S("發票號碼 = 'AB10000249'")), 0);
    // Moved under its number to a period whose runs do not hold it.
    Document moved = invoiceDoc(S("AB10000004"), QString());
    moved.header[S("發票月份")] = S("1130304");
    EXPECT_EQ(errorOf([&] { invoices::save(moved, SaveRequest::forEdit(S("AB10000004"))); }),
              S("發票號碼 AB10000004 不在本期的字軌範圍內, 請先輸入「發票月份資料」!"));
    EXPECT_EQ(db::scalar(S("select 發票月份 from 發票列印作業 where 發票號碼 = 'AB10000004'")).toString(), S("1130506"));

    // Two runs: both named, lowest first.
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S("1130506"), S("AB00000000")});
    EXPECT_EQ(errorOf([] { invoices::save(invoiceDoc(S("AB10009999")), SaveRequest::forNew()); }),
              S("發票號碼 AB10009999 不在本期的字軌範圍內 (AB00000000~AB00000249、AB10000000~AB10000249)!"));

    // Stored earlier outside every run: voided under its number, as the
    // screen shows it.
    insertRow(S("發票列印作業"),
              {S("發票號碼"), S("建檔日期"), S("建檔時間"), S("發票月份"), S("客戶代號"), S("統一編號"), S("課稅別"), S("作廢"),
               S("合計"), S("稅額"), S("總計"), S("內稅"), S("列印"), S("送貨單號")},
              {S("AB10009999"), S("113-05-10"), S("09:00"), S("1130506"), S("C001"), S("12345678"), S("應稅"), S("N"),
               100, 5, 105, S("0"), S("N"), S("")});
    invoices::save(invoiceDoc(S("AB10009999"), QString(), "Y"), SaveRequest::forEdit(S("AB10009999")));
    EXPECT_EQ(db::scalar(S("select 作廢 from 發票列印作業 where 發票號碼 = 'AB10009999'")).toString(), S("Y"));
    // A printed invoice renumbered anywhere meets its own refusal.
    setPrinted(S("AB10000004"));
    Document printed = *invoices::store().read(S("AB10000004"));
    printed.header[S("發票號碼")] = S("AB10009998");
    EXPECT_EQ(errorOf([&] { invoices::save(printed, SaveRequest::forEdit(S("AB10000004"), true)); }),
              invoices::kPrintedRenameRefusal);
}

TEST_F(InvoiceStore, ADeliverySaveKeepsTheInvoiceNumberWrittenWhileTheNoteWasOnScreen)
{
    Document note = *deliveries::store().read(kNote);
    note.header[S("請款年月")] = S("11305");
    // Invoice printing links an invoice meanwhile.
    invoices::save(invoiceDoc(S("AB10000001")), SaveRequest::forNew());
    deliveries::save(note, SaveRequest::forEdit(kNote));
    EXPECT_EQ(noteInvoice().toString(), S("AB10000001"));
    // A number typed into the note's box is the user's and is written.
    note.header[S("發票號碼")] = S("HAND002");
    deliveries::save(note, SaveRequest::forEdit(kNote));
    EXPECT_EQ(noteInvoice().toString(), S("HAND002"));
}

}  // namespace
