// Invoice printing: the work table's blocks of four, the printed mark set
// only once invoices went to paper or to a file, the settings kept in one
// transaction, and the layout's sheets.

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>

#include "core/record_form.h"
#include "core/shared_values.h"
#include "invoices/invoice_print.h"
#include "invoices/invoice_report.h"
#include "sales/delivery_store.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "platform/ui/msgbox.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/print_fixture.h"

namespace {

// These tests put invoice rows straight into the database, run the print code on them, then
// compare its return values with what the tables, the recorded messages and the laid-out pages
// hold. Printing opens modal dialogs, so a test hands over a callback that answers them while
// PrintInvoices is still running. That callback is also where another workstation's edits are
// made, between the reading of the rows and the setting of the printed mark. The last two tests
// skip the dialogs and build the report object from the rows directly, to check its pages and its
// controls.
QString S(const char *t) { return QString::fromUtf8(t); }

// Stores one unprinted invoice (列印 = "N") with the given number of lines; 0 stores the header
// alone. The header amounts are fixed at 1000, 50 and 1050 whatever the line count, while each
// line carries 1234, so a test can tell a printed total from a printed line amount.
void addInvoice(const QString &number, int lines, const char *voided = "N", const char *customer = "C001")
{
    insertRow(S("發票列印作業"),
              {S("發票號碼"), S("建檔日期"), S("建檔時間"), S("發票月份"), S("客戶代號"), S("統一編號"), S("課稅別"),
               S("作廢"), S("合計"), S("稅額"), S("總計"), S("備註1"), S("列印")},
              {number, S("113-05-10"), S("09:30"), S("1130506"), S(customer), S("87654321"), S("應稅"), S(voided), 1000,
               50, 1050, S("請款"), S("N")});
    // 序 runs from 1 and is also part of the item name (貼紙1, 貼紙2), so a row found later shows which
    // line it came from.
    for (int i = 1; i <= lines; ++i)
        insertRow(S("發票明細"), {S("發票號碼"), S("序"), S("品名代號"), S("發票品名"), S("數量"), S("單價"), S("金額")},
                  {number, i, S("P1"), S("貼紙%1").arg(i), 1.5, 12.3456, 1234});
}

// Reads the mark back from the table, so tests can check it apart from the list PrintInvoices
// returns.
QString printedMark(const QString &number)
{
    return db::scalar(S("select 列印 from 發票列印作業 where 發票號碼 = ?"), {number}).toString();
}

// A from-to range wide enough for the invoice numbers used in these tests, which all begin with
// "AB".
const PrintSelection kAll{S("AA00000000"), S("zzzzzzzzzz")};

class InvoicePrint : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        // The short name and the full name differ on purpose: the tests look for 大華印刷有限公司 as the
        // buyer, which the short name 大華 would not satisfy.
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("客戶全銜")}, {S("C001"), S("大華"), S("大華印刷有限公司")});
        addCompany({.name = S("好印標籤社"), .address = S("台北市中山路1號"), .phone = S("02-1234567"), .taxId = S("12345678")});
    }
};

TEST_F(InvoicePrint, EachValidInvoiceTakesWholeBlocksOfFourRows)
{
    addInvoice(S("AB00000001"), 0);
    addInvoice(S("AB00000002"), 1);
    addInvoice(S("AB00000003"), 4);
    addInvoice(S("AB00000004"), 5);
    addInvoice(S("AB00000005"), 2, "Y");  // void: never printed
    addInvoice(S("AB00000006"), 2, "");   // only "N" is valid
    // A customer row gone: the invoice still prints, without the buyer's name.
    addInvoice(S("AB00000007"), 1, "N", "GONE");

    const invoiceprint::PrintRows found = invoiceprint::printRows(kAll);
    EXPECT_EQ(found.invoices, 5);
    // In the order stored, 0, 1, 4, 5 and 1 lines give 4, 4, 4, 8 and 4 rows. An invoice without
    // lines still takes one block, and a fifth line opens a second one.
    ASSERT_EQ(found.rows.rowCount(), 4 + 4 + 4 + 8 + 4);
    EXPECT_EQ(found.rows.columnCount(), invoiceprint::kColumnCount + 1);
    // The number is repeated on the rows of a block, yet numbersOf lists it once, in printing
    // order.
    EXPECT_EQ(invoiceprint::numbersOf(found.rows),
              (QStringList{S("AB00000001"), S("AB00000002"), S("AB00000003"), S("AB00000004"), S("AB00000007")}));
    // Counts in the work table itself, because printRows must leave there the same rows it
    // returns.
    const auto count = [](const char *number) {
        return countRows(S("發票明細報表"), S("發票號碼 = ?"), {S(number)});
    };
    EXPECT_EQ(count("AB00000001"), 4);
    EXPECT_EQ(count("AB00000002"), 4);
    EXPECT_EQ(count("AB00000003"), 4);
    EXPECT_EQ(count("AB00000004"), 8);
    EXPECT_EQ(count("AB00000005"), 0);
    // The 1-line invoice: its line, then three blank rows numbered on.
    EXPECT_EQ(found.rows(invoiceprint::kItem, 4).toString(), S("貼紙1"));
    EXPECT_EQ(found.rows(invoiceprint::kQuantity, 4).toString(), S("1.5"));
    // Rows count from 0 and the first invoice takes 0 to 3, so the 1-line invoice starts at row 4
    // and row 5 is its first blank.
    EXPECT_TRUE(found.rows(invoiceprint::kItem, 5).toString().isEmpty());
    EXPECT_EQ(found.rows(invoiceprint::kBuyerName, 4).toString(), S("大華印刷有限公司"));
    EXPECT_EQ(found.rows(invoiceprint::kBuyerTaxId, 4).toString(), S("87654321"));
    EXPECT_EQ(found.rows(invoiceprint::kPeriod, 4).toString(), S("1130506"));
    // Row 20 follows the 4 + 4 + 4 + 8 rows of the first four valid invoices, so the invoice
    // without a customer row starts there.
    EXPECT_EQ(found.rows(invoiceprint::kNumber, 20).toString(), S("AB00000007"));
    EXPECT_TRUE(found.rows(invoiceprint::kBuyerName, 20).toString().isEmpty());

    // Nothing valid in the selection: the work table keeps the last print's rows.
    const invoiceprint::PrintRows none = invoiceprint::printRows({S("-8"), S("AB00000005")});
    // With "-8" in the first field the second names a single invoice. Read as a from-to range, the
    // selection would also take in the valid invoices before AB00000005 and the count would not be
    // 0.
    EXPECT_EQ(none.invoices, 0);
    // 24 is the total of the first call, so the empty selection neither cleared nor replaced the
    // work table.
    EXPECT_EQ(countRows(S("發票明細報表")), 24);
}

// How the print's windows are answered: the preview closed, printed from or
// saved from as a PDF (or its file dialog cancelled), the printer dialog
// cancelled or accepted (printing to a file).
enum class Answer { Close, PrintFromPreview, PdfFromPreview, PdfCancelled, Cancel, Accept };

// One way of ending a print and what it must leave behind.
struct PrintCase {
    const char *name;
    // Handed to PrintInvoices: true opens the preview first, false goes to the printer dialog.
    bool preview;
    Answer answer;
    // Stands for three results that must agree: the number is returned, the stored mark turns to
    // "Y", and the PDF file exists.
    bool marked;
};

TEST_F(InvoicePrint, InvoicesAreMarkedOnlyOnceTheyWentToPaperOrToAFile)
{
    QTemporaryDir dir;
    const PrintCase cases[] = {{"preview closed", true, Answer::Close, false},
                               {"printed from the preview", true, Answer::PrintFromPreview, true},
                               {"saved from the preview as a PDF", true, Answer::PdfFromPreview, true},
                               {"the preview's PDF file dialog cancelled", true, Answer::PdfCancelled, false},
                               {"printer dialog cancelled", false, Answer::Cancel, false},
                               {"printer dialog accepted", false, Answer::Accept, true}};
    int n = 0;
    for (const PrintCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The increment here also serves the void twin below, so case 1 uses AB00000101 and
        // AB00000201. The pattern leaves one digit for the case; a tenth case would make the
        // number eleven characters long.
        const QString number = S("AB0000010%1").arg(++n);
        addInvoice(number, 2);
        addInvoice(S("AB0000020%1").arg(n), 2, "Y");
        MessageRecorder messages;
        QStringList marked;
        // The first callback runs the print, the second answers the dialogs it opens. The second
        // is entered again for a dialog opened from within the preview, before the outer call has
        // returned.
        const Printed printed = printedBy([&] { marked = PrintInvoices(nullptr, c.preview, {S("-8"), number}); },
                                          [&](QDialog *d) {
                                              // Printing or saving from the preview opens a
                                              // further dialog, which one of the branches below
                                              // answers. The preview is accepted after that, in
                                              // every case, so closing it must not count as
                                              // printing.
                                              if (auto *p = dynamic_cast<report::PreviewDialog *>(d)) {
                                                  if (c.answer == Answer::PrintFromPreview)
                                                      p->printPages();
                                                  else if (c.answer == Answer::PdfFromPreview
                                                           || c.answer == Answer::PdfCancelled)
                                                      p->savePdf();
                                                  p->accept();
                                              } else if (auto *file = qobject_cast<QFileDialog *>(d)) {
                                                  if (c.answer == Answer::PdfCancelled) {
                                                      file->reject();
                                                      return;
                                                  }
                                                  // fileNameEdit is the object name inside Qt's own
                                                  // file dialog. A native system dialog has no such
                                                  // child, and the lookup would give null.
                                                  file->findChild<QLineEdit *>(S("fileNameEdit"))
                                                      ->setText(dir.filePath(number + S(".pdf")));
                                                  // QFileDialog declares accept() protected, while
                                                  // QDialog has it public. The call is virtual, so the
                                                  // file dialog's own version still runs.
                                                  static_cast<QDialog *>(file)->accept();
                                              } else if (auto *printDialog = qobject_cast<QPrintDialog *>(d)) {
                                                  // Reached from the preview's print command as well
                                                  // as directly. Any answer but Cancel prints to a PDF
                                                  // file, so the case can be checked by that file.
                                                  if (c.answer == Answer::Cancel)
                                                      printDialog->reject();
                                                  else
                                                      printToPdf(printDialog, dir.filePath(number + S(".pdf")));
                                              }
                                          });
        EXPECT_TRUE(messages.shown().empty()) << messages.last().toStdString();
        EXPECT_EQ(marked, c.marked ? QStringList{number} : QStringList{});
        EXPECT_EQ(printedMark(number), c.marked ? S("Y") : S("N"));
        // Two lines fit one block of four, hence one page. The -1 stands for no preview shown, so
        // a preview opened in a case without one fails as well.
        EXPECT_EQ(printed.previewed ? printed.pages() : -1, c.preview ? 1 : -1);
        EXPECT_EQ(QFile::exists(dir.filePath(number + S(".pdf"))), c.marked);
        // A void invoice is never marked, even named alone.
        const QStringList voidOne = PrintInvoices(nullptr, c.preview, {S("-8"), S("AB0000020%1").arg(n)});
        // This call runs outside printedBy, so nothing is set up here to answer a dialog. The
        // print has to stop at the message before it opens one.
        EXPECT_TRUE(voidOne.isEmpty());
        EXPECT_TRUE(messages.saw(invoiceprint::kNoInvoiceMessage, S("訊息")));
        EXPECT_EQ(printedMark(S("AB0000020%1").arg(n)), S("N"));
    }
}

// The mark depends on the stored invoice still matching the printed rows, so the test changes two
// of three invoices after the rows were read and before the pages are printed.
TEST_F(InvoicePrint, AnInvoiceChangedWhileThePreviewWasOpenIsNotMarked)
{
    for (const char *number : {"AB00000301", "AB00000302", "AB00000303"})
        addInvoice(S(number), 2);
    QTemporaryDir dir;
    MessageRecorder messages;
    // Must exist before PrintInvoices is called below, since that call does not return until its
    // dialogs are answered.
    ModalAnswerer modal([&](QDialog *d) {
        // printPages() below opens this dialog while the preview's own call is still running.
        // Answering it first and returning keeps the updates from running a second time.
        if (auto *printDialog = qobject_cast<QPrintDialog *>(d)) {
            printToPdf(printDialog, dir.filePath(S("three.pdf")));
            return;
        }
        auto *p = dynamic_cast<report::PreviewDialog *>(d);
        if (!p)
            return;
        // Another workstation saves two of them while the pages are shown.
        db::execute(S("update 發票明細 set 金額 = 999 where 發票號碼 = 'AB00000302' and 序 = 2"));
        // The other update touches a line amount, this one a header field. Either kind of change
        // must keep the mark off.
        db::execute(S("update 發票列印作業 set 客戶代號 = 'C002' where 發票號碼 = 'AB00000303'"));
        p->printPages();
        p->accept();
    });
    // Here the selection is a real range: its ends are 301 and 303, and 302 is taken in between
    // them.
    const QStringList marked = PrintInvoices(nullptr, true, {S("AB00000301"), S("AB00000303")});
    EXPECT_EQ(marked, QStringList{S("AB00000301")});
    EXPECT_EQ(printedMark(S("AB00000301")), S("Y"));
    EXPECT_EQ(printedMark(S("AB00000302")), S("N"));
    EXPECT_EQ(printedMark(S("AB00000303")), S("N"));
}

// Another workstation saves the notes while their invoices print (accepted:
// an invoice not yet marked holds no note). The mark is set over a note
// whose lines and amounts are still those printed, its remarks changed or
// not; an invoice whose note changed is left unmarked and named, and the
// note stays free to be mended.
TEST_F(InvoicePrint, AnInvoiceWhoseNoteChangedWhileItPrintedIsNotMarked)
{
    insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S("P1"), S("100")});
    // Saves a new delivery note with one line, 10 at 100 making 1000, and returns the number it
    // was stored under. The number is passed in empty, so the store has to assign it.
    const auto newNote = [] {
        Document d;
        d.header = {{deliveries::kNumber, QString()}, {deliveries::kDate, S("1130510")}, {S("客戶代號"), S("C001")},
                    {S("請款年月"), S("11305")}};
        d.lines = {{{S("印件代號"), S("P1")}, {S("數量"), S("10")}, {S("單價"), S("100")}, {S("小計"), S("1000")},
                    {S("送清"), S("N")}}};
        return deliveries::save(d, SaveRequest::forNew());
    };
    // The two notes start out alike. One will have a line changed during the print, the other its
    // remark alone.
    const QString changed = newNote(), remarked = newNote();
    addInvoice(S("AB00000401"), 1);
    addInvoice(S("AB00000402"), 1);
    // addInvoice leaves 送貨單號 unset, so the invoices are tied to their notes here, before the print
    // reads them.
    db::execute(S("update 發票列印作業 set 送貨單號 = ? where 發票號碼 = 'AB00000401'"), {changed});
    db::execute(S("update 發票列印作業 set 送貨單號 = ? where 發票號碼 = 'AB00000402'"), {remarked});
    // A save of the other workstation, on its own connection.
    const auto elsewhere = [](const QString &note, const std::function<void(Document &)> &change) {
        // An exception that leaves a thread's function ends the program. It is kept here and
        // thrown again on the calling thread after the join, where EXPECT_THROW can see it.
        std::exception_ptr refused;
        std::thread([&] {
            try {
                // The note is read afresh each time, so a change builds on what was last saved.
                // The note must exist, as the result is dereferenced unchecked.
                Document d = *deliveries::store().read(note);
                change(d);
                deliveries::save(d, SaveRequest::forEdit(note));
            } catch (...) {
                refused = std::current_exception();
            }
        }).join();
        // Comes after the join, so the save has either finished or failed before the caller goes
        // on.
        if (refused)
            std::rethrow_exception(refused);
    };

    QTemporaryDir dir;
    MessageRecorder messages;
    ModalAnswerer modal([&](QDialog *d) {
        if (auto *printDialog = qobject_cast<QPrintDialog *>(d)) {
            printToPdf(printDialog, dir.filePath(S("two.pdf")));
            return;
        }
        auto *p = dynamic_cast<report::PreviewDialog *>(d);
        if (!p)
            return;
        // Both saves must go through at this point, as neither invoice is marked yet. The first
        // raises the quantity from 10 to 12, the second leaves the lines as printed.
        elsewhere(changed, [](Document &d) { d.lines[0].insert(S("數量"), S("12")); });
        elsewhere(remarked, [](Document &d) { d.header.insert(S("備註1"), S("下午送")); });
        p->printPages();
        p->accept();
    });
    const QStringList marked = PrintInvoices(nullptr, true, {S("AB00000401"), S("AB00000402")});
    EXPECT_EQ(marked, QStringList{S("AB00000402")});
    EXPECT_EQ(printedMark(S("AB00000401")), S("N"));
    EXPECT_EQ(printedMark(S("AB00000402")), S("Y"));
    // One message in all: the invoice whose note changed merely in its remark must not raise a
    // warning of its own.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, S("警告"));
    EXPECT_EQ(messages.shown()[0].text,
              S("下列發票與印出的內容已不相符, 未標記為已列印, 請核對後重新列印!\n發票 AB00000401: 其送貨單 %1 "
                "列印期間已被其他工作站修改")
                  .arg(changed));

    // The unmarked invoice's note is mended again; the marked one's lines stand.
    EXPECT_NO_THROW(elsewhere(changed, [](Document &d) { d.lines[0].insert(S("數量"), S("10")); }));
    // Once its invoice is marked, the note's lines are held: a quantity of 9 is refused with
    // DbError.
    EXPECT_THROW(elsewhere(remarked, [](Document &d) { d.lines[0].insert(S("數量"), S("9")); }), DbError);
}

TEST_F(InvoicePrint, SettingsAreReplacedWholeOrNotAtAll)
{
    // Several rows left by earlier programs: a save leaves exactly one.
    insertRow(S("發票設定"), {S("上邊界"), S("左邊界"), S("作業系統"), S("不印時間")}, {S("500"), S(""), S("2"), S("1")});
    insertRow(S("發票設定"), {S("上邊界")}, {S("600")});
    // Of the two stored rows the first is the one read, so the top margin is "500" and not "600".
    // An empty left margin comes back empty; the default is applied later by marginTwips.
    const invoiceprint::Settings first = invoiceprint::printSettings();
    EXPECT_EQ(first.top, S("500"));
    EXPECT_EQ(first.left, S(""));
    EXPECT_EQ(first.family, S("2"));
    EXPECT_TRUE(first.omitTime);
    // The family "x" is not kept as given: it is stored as "1". The false flag is stored as "0",
    // which gives the "1/0" checked below.
    invoiceprint::saveSettings({S("300"), S("150"), S("x"), false});
    EXPECT_EQ(countRows(S("發票設定")), 1);
    EXPECT_EQ(db::scalar(S("select 作業系統 || '/' || 不印時間 from 發票設定")).toString(), S("1/0"));

    // The insert refused after the delete ran: the stored row stays.
    refuseWrites(S("refuse"), S("insert"), S("發票設定"), S("disk full"));
    EXPECT_THROW(invoiceprint::saveSettings({S("1"), S("2"), S("2"), true}), DbError);
    // A save deletes and then inserts. The failed insert must take the delete back with it, or no
    // settings row would be left at all.
    EXPECT_EQ(countRows(S("發票設定")), 1);
    EXPECT_EQ(invoiceprint::printSettings().top, S("300"));

    // Empty or not a number: the print's default margin.
    EXPECT_EQ(invoiceprint::marginTwips(S(""), 450), 450);
    EXPECT_EQ(invoiceprint::marginTwips(S("abc"), 200), 200);
    // Blanks around a number are ignored, so the stored 380 wins over the default of 450.
    EXPECT_EQ(invoiceprint::marginTwips(S(" 380 "), 450), 380);
}

TEST_F(InvoicePrint, ThreeInvoicesPrintOnThreeHalfSheetsWithTheirTotalsUnderTheFourthSlot)
{
    addInvoice(S("AB00000001"), 1);
    addInvoice(S("AB00000002"), 4);
    addInvoice(S("AB00000003"), 3);
    const invoiceprint::PrintRows found = invoiceprint::printRows(kAll);
    // After the company's name, address, phone and tax number come the top and left margins in
    // twips, then the flags secondFamily, longName and omitTime.
    InvoiceLayoutOptions options{S("好印標籤社"), S("台北市"), S("02-1234567"), S("12345678"), 300, 150, false, false, true};
    rpt發票列印作業 report(found.rows, options);
    const report::Document doc = report.layout();
    ASSERT_EQ(doc.pages.size(), 3u);
    // At 1440 twips to the inch this is 8.5 by 5.5 inches, half a letter sheet.
    EXPECT_EQ(doc.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(doc.layout.topMargin, 300);
    EXPECT_EQ(doc.layout.leftMargin, 150);
    const report::Page &first = doc.pages[0];
    // One line and three empty slots: the captions print once, the totals once.
    EXPECT_EQ(first.all(S("fld發票品名")).size(), 4u);
    // The item field is laid out for all four slots, but the caption appears just for the slot
    // that holds a line. The second page, with four lines, shows it four times.
    EXPECT_EQ(first.all(S("lbl數量")).size(), 1u);
    EXPECT_EQ(first.all(S("fld合計")).size(), 1u);
    EXPECT_TRUE(first.hasText(S("$ 1,234")));
    // The unit price keeps its four decimals, while the line amount and the totals print whole
    // with a "$" and a thousands comma.
    EXPECT_TRUE(first.hasText(S("12.3456")));
    EXPECT_TRUE(first.hasText(S("$ 1,050")));
    EXPECT_TRUE(first.hasText(S("大華印刷有限公司")));
    // The time is left out; the number itself never prints.
    EXPECT_FALSE(first.hasText(S("09:30")));
    EXPECT_TRUE(first.hasText(S("113-05-10")));
    EXPECT_FALSE(first.hasText(S("AB00000001")));
    EXPECT_EQ(doc.pages[1].all(S("lbl數量")).size(), 4u);

    // 版式2 adds "元" after the unit price; a long name takes two lines.
    const QString longName = S("好印標籤社股份有限公司台北分公司第一營業部門");
    ASSERT_TRUE(IsLongInvoiceCompanyName(longName));
    // The name has 22 characters, so it is split after the 19th and 業部門 goes behind the space. A
    // name of exactly 19 still counts as short.
    EXPECT_EQ(InvoiceCompanyNameText(longName), longName.left(19) + S(" ") + longName.mid(19));
    EXPECT_FALSE(IsLongInvoiceCompanyName(longName.left(19)));
    // The same rows are laid out again, so the differences checked below come from the options
    // alone.
    options.secondFamily = true;
    options.longName = true;
    options.omitTime = false;
    options.companyName = InvoiceCompanyNameText(longName);
    rpt發票列印作業 second(found.rows, options);
    const report::Document doc2 = second.layout();
    ASSERT_EQ(doc2.pages.size(), 3u);
    EXPECT_EQ(doc2.pages[0].all(S("lblTXTZ")).size(), 1u);
    EXPECT_TRUE(doc2.pages[0].hasText(S("09:30")));
    EXPECT_TRUE(doc2.pages[0].hasText(S("統號:")));
}

}  // namespace

// Every box of the four layouts where its layout writes it: left, top,
// width, height, size and alignment. Each row names the layouts it holds
// for. An amount whose box would end where its "元" starts is 45 twips
// narrower (the unit price of 版式2, the line amount, the three totals); a
// box that lies over its neighbour's start as written (the date over the
// time) stays as written.
TEST_F(InvoicePrint, EveryBoxOfTheFourLayoutsStandsAsWritten)
{
    // Each layout has its own bit, so a row can name several at once: Older is 1 | 4 = 5, Newer is
    // 2 | 8 = 10, Short is 3 and Both is 12.
    enum : unsigned { Base = 1, Xp = 2, Long = 4, LongXp = 8, Older = Base | Long, Newer = Xp | LongXp,
                      Short = Base | Xp, Both = Long | LongXp, All = 15 };
    struct Box {
        unsigned layouts;
        // A name may stand in several rows as long as their layouts do not overlap. Label11 is a
        // page header caption in the Older layouts but sits beside the last total in the Newer
        // ones.
        const char *name;
        int left, top, width, height;
        double points;
        char align;  // L, C, R
    };
    // Positions are in twips. The unit price shows the narrowing: 2160 + 1080 = 3240 is where
    // lblTXTZ starts, so the Newer width is 1035. The Older layouts have no lblTXTZ there and keep
    // 1080. For the totals, 1710 + 1530 ends at 3240 in the same way.
    const Box boxes[] = {
        // page header
        {Short, "fld公司名稱", 90, 495, 3600, 255, 11, 'C'},
        {Both, "fld公司名稱", 90, 495, 3600, 435, 9, 'C'},
        {Base, "lbl公司統編", 630, 735, 720, 225, 9, 'L'},
        {Xp, "Label1", 630, 750, 720, 225, 9, 'L'},
        {Long, "lbl公司統編", 630, 915, 720, 225, 9, 'L'},
        {LongXp, "Label1", 630, 915, 720, 225, 9, 'L'},
        {Base, "fld統一編號", 1080, 735, 900, 225, 9, 'L'},
        {Xp, "fld統一編號", 1080, 750, 900, 225, 9, 'L'},
        {Both, "fld統一編號", 1080, 915, 900, 225, 9, 'L'},
        {Base, "Label11", 1870, 735, 630, 225, 9, 'L'},
        {Xp, "Label2", 1875, 750, 630, 225, 9, 'L'},
        {Long, "Label11", 1870, 915, 630, 225, 9, 'L'},
        {LongXp, "Label2", 1875, 915, 630, 225, 9, 'L'},
        {Base, "fld電話", 2295, 735, 1395, 225, 9, 'L'},
        {Xp, "fld電話", 2295, 750, 1395, 225, 9, 'L'},
        {Both, "fld電話", 2295, 915, 1395, 225, 9, 'L'},
        {Short, "fld公司地址", 90, 960, 3600, 255, 9, 'C'},
        {Both, "fld公司地址", 90, 1140, 3600, 255, 9, 'C'},
        {Short, "fld建檔日期", 630, 1170, 855, 225, 9, 'L'},
        {Both, "fld建檔日期", 630, 1365, 855, 225, 9, 'L'},
        {Short, "fld建檔時間", 1440, 1170, 480, 225, 9, 'L'},
        {Long, "fld建檔時間", 1440, 1365, 480, 225, 9, 'L'},
        {LongXp, "fld建檔時間", 1395, 1365, 480, 225, 9, 'L'},
        {Base, "Label13", 630, 1360, 900, 225, 9, 'L'},
        {Xp, "Label3", 630, 1375, 900, 225, 9, 'L'},
        {Long, "Label13", 1845, 1365, 570, 225, 9, 'L'},
        {LongXp, "Label3", 1845, 1365, 570, 225, 9, 'L'},
        {Base, "fld客戶統一編號", 1440, 1360, 855, 225, 9, 'L'},
        {Xp, "fld客戶統一編號", 1440, 1375, 900, 225, 9, 'L'},
        {Both, "fld客戶統一編號", 2295, 1365, 855, 225, 9, 'L'},
        {Base, "fld課稅別", 2340, 1360, 870, 225, 9, 'L'},
        {Xp, "fld課稅別", 2340, 1375, 870, 225, 9, 'L'},
        {Both, "fld課稅別", 3070, 1365, 615, 225, 9, 'L'},
        {All, "fld客戶全銜", 630, 1575, 3060, 225, 9, 'L'},
        // detail band
        {All, "fld發票品名", 180, 0, 3330, 225, 10, 'L'},
        {All, "lbl數量", 180, 210, 630, 225, 10, 'L'},
        {All, "fld數量", 720, 210, 900, 225, 10, 'R'},
        {Older, "lbl單價", 1710, 210, 645, 225, 10, 'L'},
        {Newer, "lbl單價", 1710, 210, 630, 225, 10, 'L'},
        {Older, "fld單價", 2160, 210, 1080, 225, 10, 'R'},
        {Newer, "fld單價", 2160, 210, 1080 - 45, 225, 10, 'R'},
        {Newer, "lblTXTZ", 3240, 210, 270, 225, 10, 'C'},
        {Older, "lbl金額", 1710, 420, 645, 225, 10, 'L'},
        {Newer, "lbl金額", 1710, 420, 630, 225, 10, 'L'},
        {All, "fld金額", 2160, 420, 1080 - 45, 225, 10, 'R'},
        {All, "lbl元", 3240, 420, 270, 225, 10, 'C'},
        {All, "Label8", 180, 810, 630, 225, 10, 'L'},
        {All, "fld備註1", 720, 810, 2790, 225, 10, 'L'},
        {All, "fld備註2", 720, 1020, 2790, 225, 10, 'L'},
        {All, "fld備註3", 720, 1230, 2790, 225, 10, 'L'},
        {All, "fld合計", 1710, 1575, 1530 - 45, 225, 11, 'R'},
        {All, "fld稅額", 1710, 1785, 1530 - 45, 225, 11, 'R'},
        {All, "fld總計", 1710, 1995, 1530 - 45, 225, 11, 'R'},
        {Older, "Label5", 3240, 1575, 270, 225, 11, 'C'},
        {Older, "Label6", 3240, 1785, 270, 225, 11, 'C'},
        {Older, "Label7", 3240, 1995, 270, 225, 11, 'C'},
        {Newer, "Label9", 3240, 1575, 270, 225, 11, 'C'},
        {Newer, "Label10", 3240, 1785, 270, 225, 11, 'C'},
        {Newer, "Label11", 3240, 1995, 270, 225, 11, 'C'},
    };
    const auto alignOf = [](report::Align a) { return a == report::Align::Left ? 'L' : a == report::Align::Center ? 'C' : 'R'; };

    // Four lines fill all the slots of one sheet, so a layout gives one page with no blank slot.
    addInvoice(S("AB00000001"), 4);
    const invoiceprint::PrintRows found = invoiceprint::printRows(kAll);
    const QString longName = S("好印標籤社股份有限公司台北分公司第一營業部門");
    for (const unsigned layout : {Base, Xp, Long, LongXp}) {
        SCOPED_TRACE(layout);
        // The two flags are taken from the layout's bit: 2 gives the second family with a short
        // name, 4 the first family with a long one, 8 both.
        const bool two = layout & Both;
        // The braces forbid a narrowing conversion, so the masked bits need the explicit bool. The
        // name must be split by InvoiceCompanyNameText first, as the long layouts expect two
        // lines.
        InvoiceLayoutOptions options{two ? InvoiceCompanyNameText(longName) : S("好印標籤社"), S("台北市中山路1號"),
                                     S("02-1234567"), S("12345678"), 450, 200, bool(layout & Newer), two, false};
        rpt發票列印作業 report(found.rows, options);
        for (const Box &b : boxes) {
            if (!(b.layouts & layout))
                continue;
            // Compared on the report's controls before layout() runs, so this checks the boxes as
            // they are defined; the loop over the page items checks what was placed on the sheet.
            const report::Control &c = report.control(S(b.name));
            EXPECT_EQ(QList<int>({c.left, c.top, c.width, c.height}), QList<int>({b.left, b.top, b.width, b.height}))
                << b.name;
            EXPECT_TRUE(c.font == report::ming(b.points)) << b.name << " at " << c.font.points << " pt";
            EXPECT_EQ(alignOf(c.align), b.align) << b.name;
        }
        // On the sheet every text prints at its written size: the amounts
        // and totals too, in boxes shorter than the face's line.
        const report::Document doc = report.layout();
        keepPdfIfAsked(doc, S("發票版式%1").arg(layout));
        ASSERT_EQ(doc.pages.size(), 1u);
        for (const report::Item &i : doc.pages[0].items) {
            if (i.kind != report::ItemKind::Text || i.text.isEmpty())
                continue;
            // An item carries the name of its control, so its size on the page can be held against
            // the size the control was given.
            EXPECT_EQ(i.font.points, report.control(i.name).font.points) << i.name.toStdString() << " " << i.text.toStdString();
        }
        EXPECT_EQ(doc.pages[0].all(S("fld金額")).size(), 4u);
        EXPECT_TRUE(doc.pages[0].hasText(S("$ 1,050")));
        EXPECT_TRUE(doc.pages[0].hasText(S("113-05-10")));
    }
}
