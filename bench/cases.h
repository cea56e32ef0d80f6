#pragma once
// The benchmark's operations, each timed through the program's own code.

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "core/document.h"
#include "bench/measure.h"
#include "core/record_form.h"

class ListGrid;
struct PickerDefinition;
class QWidget;

namespace report {
struct Document;
class Report;
}

namespace bench {

// An edit saved as its screen saves it: the store compares the stored record
// with what the screen read, and from then on with what it saved last.
struct ScreenEdit {
    explicit ScreenEdit(Document read) : shown(std::move(read)) {}
    SaveRequest request(const QString &number, bool rename = false)
    {
        SaveRequest r = SaveRequest::forEdit(number, rename);
        r.shown = &shown;
        r.written = &shown;
        return r;
    }
    Document shown;
};

// Budgets, judged at full scale.
inline constexpr double kFirstScreenMs = 16;   // first screen of a list or picker, a move: one screen frame
inline constexpr double kWholeListRatio = 1.5;  // whole list read, times raw SQLite
inline constexpr double kSaveMs = 10;           // a master or document save
inline constexpr double kPictureMsPerMB = 100;  // a picture saved or read, per MB of its bytes

// The rows a list shows without scrolling (the rows already read when fewer).
qint64 visibleRows(ListGrid *g);
// Paints the widget as the screen would.
void paint(QWidget *w);
// Why a whole list read of `rows` rows stays above the floor, for the engine
// the run is on (`shortList`: read whole by its statement alone).
QString wholeListNote(const QString &name, qint64 rows, int columns, bool shortList = false);

struct Context {
    QString dataFolder;  // holds Marovel.db
    QString dbFile;
    QString marovel;     // the built program, for the start-up time
    int runs = 5;
    bool fullScale = false;  // budgets enforced
    QString dumpFolder;      // set: every printout's laid-out items are written there
};

// Writes the laid-out items of `doc`, page by page, into the dump folder as
// `name`.txt (nothing without a folder), so two builds' printouts can be
// compared item by item.
void dumpLayout(const Context &c, const QString &name, const report::Document &doc);

// A document form's query list as the form runs it: the statement into the
// list grid with the form's widths, the first screen painted, then the whole
// list as the grid reads it, each beside raw SQLite.
void queryListRows(const Context &c, std::vector<Row> &out, ListGrid *grid, const QString &name,
                   const db::Statement &list, const QList<int> &widthsTwips);
// A picker's statement as the picker lists it: its record's code named in
// its first cell, in the order the definition gives where it names none.
db::Statement asPickerLists(db::Statement q, const PickerDefinition &d);

// A thousand pages laid out within 1 s and written within 2 s; shorter
// reports get the same time per page, with a floor for the fixed costs.
double perPage(double msPerPage, size_t pages);
// A printout `make` builds, laid out and written to PDF, beside raw SQLite
// reading its rows (`sql`); `overNote` says why when a budget is not met.
void roster(const Context &c, std::vector<Row> &out, const QString &name,
            const std::function<std::unique_ptr<report::Report>()> &make, const QString &sql,
            const QVariantList &params, const QString &overNote = {});

// The first list a process shows, once (fonts, styles and the engine load).
void benchFirstCall(const Context &c, std::vector<Row> &out);
// Per record form: its query list (first screen, whole list), the move to
// the last record and an edit save.
void benchRecordForms(const Context &c, std::vector<Row> &out);
// Per picker: the first screen and the whole list.
void benchPickers(const Context &c, std::vector<Row> &out);
// The quotation query list (first screen, whole list) for the default
// condition and two searches, and the quotation saves (new, edit).
void benchQuotations(const Context &c, std::vector<Row> &out);
// The work-order query list (first screen, whole list) for the default
// condition and two searches, and a range of 100 tickets of each kind read,
// laid out and written to PDF.
void benchWorkOrders(const Context &c, std::vector<Row> &out);
// The work-order saves (new, edit) with side records and both line lists.
void benchWorkOrderSaves(const Context &c, std::vector<Row> &out);
// The delivery-note saves (new, edit) of ten lines over five work orders.
void benchDeliverySaves(const Context &c, std::vector<Row> &out);
// The delivery query list (first screen, whole list) for the default
// condition, a customer over every date, a billing month, a product name and
// every note.
void benchDeliveryQuery(const Context &c, std::vector<Row> &out);
// The invoice number's proposal, the invoice form's moves over every
// invoice and the invoice saves (new, edit) with the note's link.
void benchInvoices(const Context &c, std::vector<Row> &out);
// The invoice query list over every invoice (first screen, whole list), 100
// invoices printed (work table filled and read, laid out, PDF), the period
// list of the period with the most runs (ten added when it has fewer) and
// the two issued lists over the newest month.
void benchInvoiceLists(const Context &c, std::vector<Row> &out);
// The work-order screen opened on the newest order, and a stored order shown.
void benchWorkOrderScreen(const Context &c, std::vector<Row> &out);
// Indirect expenses and income: each kind's query list (the default
// condition, a subject over every date), its lists by subject and by date
// over the last year, the monthly summary of a month and of a year, and the
// saves (new, edit) of an expense document of twenty lines.
void benchIndirect(const Context &c, std::vector<Row> &out);
// The user list and the company record.
void benchAdmin(const Context &c, std::vector<Row> &out);
// Per roster: the layout of the whole table and the PDF.
void benchRosters(const Context &c, std::vector<Row> &out);
// The document printouts: a range of quotations filled, read, laid out,
// written to PDF and exported as CSV.
void benchDocumentPrints(const Context &c, std::vector<Row> &out);
// The work-order screen's die and paper layout, as many keystrokes.
void benchWorkOrderLayout(const Context &c, std::vector<Row> &out);
// The work-order lists by date and by customer over the shop's last year.
void benchWorkOrderLists(const Context &c, std::vector<Row> &out);
// The daily delivery list over a month and the undelivered list of every
// open order.
void benchDeliveryLists(const Context &c, std::vector<Row> &out);
// The maintenance tools on copies of the shop: clean-up, reorganise,
// backup, the three exports, the conversion, the clearing, the history
// deletion.
void benchMaintenance(const Context &c, std::vector<Row> &out);
// The finished-goods forms opened, moved and queried; the issue saves.
void benchFinishedGoods(const Context &c, std::vector<Row> &out);
// The receivable and payable lists over the shop's last year.
void benchReceivableLists(const Context &c, std::vector<Row> &out);
// The receipt and payment write-offs: query lists, open items, pickers,
// 30-line saves and the two lists of each side.
void benchWriteOffs(const Context &c, std::vector<Row> &out);
// Purchase orders: the query list, the open-line picker's list, a save of
// thirty lines (new, edit) and a range of 100 orders printed on full pages.
void benchPurchases(const Context &c, std::vector<Row> &out);
// Material receipts and issues: both query lists, a range of 100 slips of
// each filled, read, laid out and written to PDF, a month's list of each, and
// the receipt and issue saves (new, edit).
void benchMaterialDocuments(const Context &c, std::vector<Row> &out);
// The invoice registers: query lists, a move, the year's lists and the
// saves (new, edit, renumbered).
void benchRegisters(const Context &c, std::vector<Row> &out);
// A product's picture of 3 MB saved with its product and read back with it.
void benchPictures(const Context &c, std::vector<Row> &out);
// Program start to the login window.
void benchStartup(const Context &c, std::vector<Row> &out);
// The month's billing: statements of every customer, the monthly summary,
// the bulk-mail candidates and the postal list of every customer.
void benchBilling(const Context &c, std::vector<Row> &out);

}  // namespace bench
