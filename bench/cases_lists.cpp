// The lists a user waits for: the record forms' query lists, the pickers and
// the user list, and with the record forms their move to the last record and
// an edit save. Each is driven the way a click drives it, and the time runs
// until the rows are painted.

#include "bench/cases.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlRecord>

#include <memory>
#include <numeric>

#include "admin/company_store.h"
#include "admin/user_list_form.h"
#include "core/picker_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "masters/bank_form.h"
#include "masters/bank_picker.h"
#include "masters/customer_form.h"
#include "masters/customer_picker.h"
#include "masters/die_form.h"
#include "masters/die_picker.h"
#include "masters/employee_form.h"
#include "masters/employee_picker.h"
#include "masters/material_form.h"
#include "masters/material_picker.h"
#include "masters/memo_form.h"
#include "masters/phrase_form.h"
#include "masters/phrase_picker.h"
#include "masters/product_form.h"
#include "masters/product_picker.h"
#include "masters/product_store.h"
#include "masters/subject_form.h"
#include "masters/subject_picker.h"
#include "masters/vendor_form.h"
#include "masters/vendor_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/modal.h"
#include "sales/delivery_pickers.h"
#include "sales/workorder_pickers.h"
#include "stock/stock_order_picker.h"

namespace bench {

qint64 visibleRows(ListGrid *g)
{
    const int loaded = g->gridModel()->rowCount();
    const int last = g->rowAt(g->viewport()->height() - 1);
    return last < 0 ? loaded : last + 1;
}

void paint(QWidget *w) { (void)w->grab(); }

// A whole list read and the baseline's, each right after an untimed paint
// of `w` (read after the screen before it, not straight after the last
// read: on the server the last read's letting go is then answered, as in
// use), taken in turn so that both meet the same machine. A few reads of a
// few milliseconds are mostly the scheduler's wake-ups: where budgets are
// judged, reads are taken until they add up to kSampleMs, up to ten times
// as many.
constexpr double kSampleMs = 200;
constexpr int kMostSamples = 10;

double sumMs(const Sample &s) { return std::accumulate(s.ms.begin(), s.ms.end(), 0.0); }

std::pair<Sample, Sample> wholeReads(const Context &c, QWidget *w, const std::function<void()> &ours,
                                     const std::function<void()> &raw)
{
    Sample a, b;
    auto one = [&] {
        paint(w);
        double t0 = now();
        ours();
        a.ms.push_back(now() - t0);
        paint(w);
        t0 = now();
        raw();
        b.ms.push_back(now() - t0);
    };
    for (int i = 0; i < c.runs; ++i)
        one();
    while (c.fullScale && int(a.ms.size()) < c.runs * kMostSamples && sumMs(a) + sumMs(b) < kSampleMs)
        one();
    return {a, b};
}

// On the server, what libpq itself takes to read the statement into one
// result, as each FETCH of a cursor gives its rows (the baseline streams
// them a row at a time instead), and through a cursor as the list reads it,
// kept in the row as the engine's own cursor: a note for a whole list read
// over its budget.
QString wholeResultNote(const Context &c, Row &r, const QString &sql, const QVariantList &params, int screenRows)
{
    if (!serverBaseline())
        return {};
    const Sample whole = timeRuns(c.runs, [&] { serverSelectWhole(sql, params); });
    r.engineCursor = timeRuns(c.runs, [&] { serverSelectPages(sql, params, screenRows); });
    return QStringLiteral(" (libpq reading the statement into one result takes %1 ms; libpq reading it as a "
                          "list does, a screen's rows from a cursor with the rest of 256 behind them, a page of "
                          "1024, then the statement alone for what remains, %2 ms)")
        .arg(whole.median(), 0, 'f', 2)
        .arg(r.engineCursor.median(), 0, 'f', 2);
}

QString wholeListNote(const QString &name, qint64 rows, int columns, bool shortList)
{
    if (serverBaseline() && shortList)
        return name + QStringLiteral(": on the server the list is read whole by its statement alone, as libpq's "
                                     "is (both on the program's own connection), and the grid fills its model "
                                     "and places its current row, which libpq does not do");
    if (serverBaseline()) {
        // The list's server reads (platform/db's Cursor): a screen's rows
        // from a cursor planned for the first screen and the rest of a short
        // list behind them in one round trip, a page of 1024 rows from the
        // same cursor, then what remains as the statement alone.
        if (rows <= 256)
            return name + QStringLiteral(": on the server the list reads its rows through a cursor in a "
                                         "read-only transaction in one round trip (begin, declare, a screen's "
                                         "fetch and the rest's; the rollback goes unanswered), planned for its "
                                         "first screen (a tenth of the rows the planner expects): where few rows "
                                         "match, it may walk the list's order index over the whole table, where "
                                         "libpq's statement, planned for every row, scans it and sorts the few; "
                                         "and the grid fills its model and places its current row, which libpq "
                                         "does not do");
        if (rows <= 1280)
            return name + QStringLiteral(": on the server the list's cursor is planned for its first screen (a "
                                         "tenth of the rows the planner expects) and the rest is fetched from it; "
                                         "libpq's statement is planned for every row");
        return name + QStringLiteral(": on the server the list's first 1280 rows come from its cursor, planned for "
                                     "its first screen, and what remains from its statement run once more for the "
                                     "rows after them, planned for every row as libpq's is: the first rows cost a "
                                     "second plan and run of the statement, and the place it goes on from is "
                                     "compared on every row it reads");
    }
    return name + QStringLiteral(": %1 cells, each made a Qt string (an allocation apiece) where raw SQLite reads "
                                 "the engine's bytes in place")
                      .arg(rows * columns);
}

// The whole list read by the grid, beside the baseline's read, with the
// note on a miss under `name`.
Row wholeListRow(const Context &c, ListGrid *grid, const QString &name, const QString &operation,
                 const db::Statement &list)
{
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    qint64 total = 0;
    auto [whole, raw] = wholeReads(
        c, grid->viewport(),
        [&] {
            grid->fill(list);
            total = grid->rowCount();
        },
        [&] { rawSelect(c.dbFile, sql, params); });
    Row r{operation, total, whole, raw, Budget::Ratio, kWholeListRatio, {}};
    if (!r.met())
        r.note = wholeListNote(name, total, grid->columnCount())
                 + wholeResultNote(c, r, sql, params, grid->firstReadRows());
    return r;
}

void queryListRows(const Context &c, std::vector<Row> &out, ListGrid *grid, const QString &name,
                   const db::Statement &list, const QList<int> &widthsTwips)
{
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    Sample first;
    qint64 shown = 0;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        grid->fill(list);
        grid->setColumnWidthsTwips(widthsTwips);
        paint(grid->viewport());
        first.ms.push_back(now() - t0);
        shown = visibleRows(grid);
    }
    Row r2 = wholeListRow(c, grid, name, name + QStringLiteral(", whole list read"), list);
    QApplication::processEvents();

    Row r1{name + QStringLiteral(", first screen"), shown, first,
           timeRuns(c.runs, [&] { rawSelect(c.dbFile, sql, params, shown); }), Budget::Absolute, kFirstScreenMs, {}};
    if (r1.ratio() > 5)
        r1.note = name + QStringLiteral(": the first read takes %1 rows (those a grid on screen shows, 200 where "
                                        "it is not shown, and one more to tell the list's end) and the list is "
                                        "painted; ")
                             .arg(grid->firstReadRows() + 1)
                  + baselineName() + QStringLiteral(" reads only the rows shown");
    out.push_back(r1);
    out.push_back(r2);
}

db::Statement asPickerLists(db::Statement q, const PickerDefinition &d)
{
    if (q.keyColumns.isEmpty())
        q.keyColumns = {0};
    if (q.order.isEmpty())
        q.order = d.order;
    return q;
}

namespace {

// The server's own row key, which the baseline's update leaves alone.
bool serverRowKey(const QString &column) { return column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0; }

template <class Form>
void recordForm(const Context &c, std::vector<Row> &out, const QString &table, const QString &key)
{
    auto f = std::make_unique<Form>();
    f->show();
    f->FirstActivation();
    QApplication::processEvents();
    const QString caption = f->windowTitle();
    ListGrid *grid = f->MSHFlexGrid1;

    auto search = [&] { f->ToolbarClick(QStringLiteral("search")); };
    auto back = [&] {
        f->GoBack();
        QApplication::processEvents();
    };

    // The first screen: from the click on 查詢 to the rows painted.
    Sample first;
    qint64 shown = 0;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        search();
        paint(grid->viewport());
        first.ms.push_back(now() - t0);
        shown = visibleRows(grid);
        back();
    }
    // The whole list: the list's own read of every row of the statement the
    // query ran (its first screen, then the rest).
    const QString sql = f->QueryStatement.sql;
    const QVariantList params = f->QueryStatement.params;
    Row r2 = wholeListRow(c, grid, caption, caption + QStringLiteral(" query list, whole list read"), f->QueryStatement);

    Row r1{caption + QStringLiteral(" query list, first screen"), shown, first,
           timeRuns(c.runs, [&] { rawSelect(c.dbFile, sql, params, shown); }), Budget::Absolute, kFirstScreenMs, {}};
    if (r1.ratio() > 5)
        r1.note = caption + QStringLiteral(": the first screen also switches panels and paints the form; ")
                  + baselineName() + QStringLiteral(" reads only the rows");
    out.push_back(r1);
    out.push_back(r2);

    // The move to the last record, painted.
    Sample last = timeRuns(c.runs, [&] {
        f->ToolbarClick(QStringLiteral("last"));
        paint(f.get());
    });
    const QString lastSql = QStringLiteral("select \"%2\" from \"%1\" order by \"%2\" desc limit 1").arg(table, key);
    const QString readSql = QStringLiteral("select * from \"%1\" where \"%2\" = ?").arg(table, key);
    const QString code = f->CurrentCode();
    Sample lastRaw = timeRuns(c.runs, [&] {
        rawSelect(c.dbFile, lastSql);
        rawSelect(c.dbFile, readSql, {code});
    });
    Row r3{caption + QStringLiteral(" move to last record"), 1, last, lastRaw, Budget::Absolute, kFirstScreenMs, {}};
    if (r3.ratio() > 5)
        r3.note = caption + QStringLiteral(": the move also clears every box of the form, fills and paints them");
    out.push_back(r3);

    // An edit save of the record on screen (its question answered yes).
    Sample save = timeRuns(c.runs, [&] { f->ToolbarClick(QStringLiteral("save")); });
    RowArray row = db::select(readSql, {code});
    QStringList sets;
    QVariantList values;
    for (int col = 0; col < row.columnCount(); ++col) {
        if (serverRowKey(row.columns.at(col)))
            continue;
        sets << QStringLiteral("\"%1\" = ?").arg(row.columns.at(col));
        values << row(col, 0);
    }
    values << code;
    const QString update = QStringLiteral("update \"%1\" set %2 where \"%3\" = ?").arg(table, sets.join(QLatin1Char(',')), key);
    Row r4{caption + QStringLiteral(" save (edit)"), 1, save,
           timeRuns(c.runs, [&] { rawWrite(c.dbFile, {{update, values}}); }), Budget::Absolute, kSaveMs, {}};
    if (r4.ratio() > 5 || !r4.met())
        r4.note = caption + QStringLiteral(": the save also checks the boxes and the copies of the record's code "
                                           "and name kept in other tables (the employee's in eleven, thousands "
                                           "of work-order and delivery rows at full scale; only rows that "
                                           "differ are rewritten), then shows the record again");
    out.push_back(r4);
    f->close();
}

// The statement a picker lists for a seed: its list statement with every
// "?" bound to the seed, or the first of its searches that finds a row.
db::Statement pickerList(const Context &c, const PickerDefinition &d, const QString &seed,
                         const std::vector<db::Statement> &searches = {})
{
    for (const db::Statement &q : searches)
        if (rawSelect(c.dbFile, q.sql, q.params, 1) > 0)
            return asPickerLists(q, d);
    if (!searches.empty())
        return asPickerLists(searches.back(), d);
    db::Statement q{d.listSql, {}, d.shortList};
    for (int i = 0; i < d.listSql.count(QLatin1Char('?')); ++i)
        q.params << seed;
    return asPickerLists(q, d);
}

// Why a picker's first screen may be over on the server: what the server
// does for the rows of the first round trip.
struct OverNotes {
    QString firstCall;    // the first call in the process
    QString firstScreen;  // both rows, where the first call has none
    QString wholeList;    // the whole list read, where the usual note does not say it
};

// A picker opened the way a form opens it, answered once the list shows.
void picker(const Context &c, std::vector<Row> &out, const QString &name,
            const std::function<bool()> &pick, const PickerDefinition &d, const db::Statement &list,
            const OverNotes &over = {})
{
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    Sample first, whole, wholeRaw;
    qint64 shown = 0, total = 0;
    int screenRows = 0;
    for (int i = 0; i < c.runs; ++i) {
        double t0 = 0;
        ModalHandler previous = setModalHandler([&](QDialog *dialog) {
            auto *p = static_cast<PickerForm *>(dialog);
            paint(p->MSHFlexGrid1->viewport());
            first.ms.push_back(now() - t0);
            shown = visibleRows(p->MSHFlexGrid1);
            screenRows = p->MSHFlexGrid1->firstReadRows();
            // The whole list: the picker list's own read of every row, and
            // the baseline's under the same conditions, right after a paint
            // (read back to back, both come out faster).
            auto wholeRead = [&] {
                const double t1 = now();
                p->MSHFlexGrid1->fill(list);
                total = p->MSHFlexGrid1->rowCount();
                whole.ms.push_back(now() - t1);
                paint(p->MSHFlexGrid1->viewport());
                const double t2 = now();
                rawSelectList(c.dbFile, list);
                wholeRaw.ms.push_back(now() - t2);
            };
            // Sampled as wholeReads does, this open's share.
            const double before = sumMs(whole) + sumMs(wholeRaw);
            int reads = 0;
            do {
                if (reads > 0)
                    paint(p->MSHFlexGrid1->viewport());
                wholeRead();
            } while (c.fullScale && ++reads < kMostSamples
                     && sumMs(whole) + sumMs(wholeRaw) - before < kSampleMs / c.runs);
            dialog->reject();
        });
        t0 = now();
        pick();
        setModalHandler(previous);
    }
    // Its first call in the process (the program's windows already shown),
    // beside libpq's first run of the statement on a server connection.
    Sample once;
    once.ms.push_back(first.ms.front());
    Row r0{name + QStringLiteral(" picker, first call in the process"), shown, once,
           serverBaseline() ? serverFirstRuns(c.runs, sql, params, shown)
                            : timeRuns(1, [&] { rawSelect(c.dbFile, sql, params, shown); }),
           Budget::Absolute, kFirstScreenMs, {}};
    const QString firstCallNote = over.firstCall.isEmpty() ? over.firstScreen : over.firstCall;
    if (!r0.met() && !firstCallNote.isEmpty())
        r0.note = name + QStringLiteral(" picker, first call: ") + firstCallNote;
    else if (!r0.met() && !r0.rawOver())
        r0.note = name + QStringLiteral(" picker: the first call builds, shows and paints the window and pays once "
                                        "for what later calls reuse (its texts' glyphs, its statement's value types); ")
                  + baselineName() + QStringLiteral(" reads only the rows");
    out.push_back(r0);
    Row r1{name + QStringLiteral(" picker, first screen"), shown, first,
           timeRuns(c.runs, [&] { rawSelect(c.dbFile, sql, params, shown); }), Budget::Absolute,
           kFirstScreenMs, {}};
    if (!r1.met() && !over.firstScreen.isEmpty())
        r1.note = name + QStringLiteral(" picker: ") + over.firstScreen;
    else if (r1.ratio() > 5 || !r1.met())
        r1.note = name + QStringLiteral(" picker: the first screen builds and shows the window and paints it");
    out.push_back(r1);
    Row r2{name + QStringLiteral(" picker, whole list read"), total, whole, wholeRaw, Budget::Ratio, kWholeListRatio,
           {}};
    if (!r2.met() && !over.wholeList.isEmpty())
        r2.note = name + QStringLiteral(" picker: ") + over.wholeList;
    else if (!r2.met())
        r2.note = wholeListNote(name + QStringLiteral(" picker"), total, int(d.columnWidthsTwips.size()),
                                list.shortList);
    if (!r2.met())
        r2.note += wholeResultNote(c, r2, sql, params, screenRows);
    out.push_back(r2);
}

} // namespace

void benchFirstCall(const Context &c, std::vector<Row> &out)
{
    const PickerDefinition d = CustomerPickerDefinition();
    auto firstPick = [&](qint64 &shown) {
        double t0 = 0, t1 = 0;
        ModalHandler previous = setModalHandler([&](QDialog *dialog) {
            auto *p = static_cast<PickerForm *>(dialog);
            paint(p->MSHFlexGrid1->viewport());
            t1 = now();
            shown = visibleRows(p->MSHFlexGrid1);
            dialog->reject();
        });
        t0 = now();
        PickCustomer(QString());
        setModalHandler(previous);
        Sample s;
        s.ms.push_back(t1 - t0);
        return s;
    };
    qint64 shown = 0;

    // Nothing shown before it: the first window of a bare process pays for
    // loading fonts, styles and the SQL driver (in the program, start-up
    // pays for them before the login window). Reported, not judged.
    Sample cold = firstPick(shown);
    Row r0{QStringLiteral("客戶輔助視窗 picker, first window of a bare process"), shown, cold,
           timeRuns(1, [&] { rawSelect(c.dbFile, d.listSql, {QString(), QString()}, shown); }), Budget::None, 0, {}};
    r0.note = QStringLiteral("bare process: the first window loads fonts, styles and the SQL driver, which the "
                             "program loads at start-up (the last row)");
    out.push_back(r0);
}

void benchRecordForms(const Context &c, std::vector<Row> &out)
{
    recordForm<frm客戶管理系統>(c, out, QStringLiteral("客戶資料"), QStringLiteral("客戶代號"));
    recordForm<frm廠商管理系統>(c, out, QStringLiteral("廠商資料"), QStringLiteral("廠商代號"));
    recordForm<frm員工管理系統>(c, out, QStringLiteral("員工資料"), QStringLiteral("員工代號"));
    recordForm<frm片語基本資料>(c, out, QStringLiteral("片語資料"), QStringLiteral("代號"));
    recordForm<frm備忘錄及公告>(c, out, QStringLiteral("備忘錄"), QStringLiteral("代號"));
    recordForm<frm產品管理系統>(c, out, QStringLiteral("產品資料"), QStringLiteral("產品代號"));
    recordForm<frm刀模管理系統>(c, out, QStringLiteral("刀模資料"), QStringLiteral("刀模編號"));
    recordForm<frm銀行基本資料>(c, out, QStringLiteral("銀行資料"), QStringLiteral("銀行代號"));
    recordForm<frm科目管理系統>(c, out, QStringLiteral("科目資料"), QStringLiteral("代號"));
    recordForm<frm物料管理系統>(c, out, QStringLiteral("物料資料"), QStringLiteral("物料號碼"));
}

void benchPickers(const Context &c, std::vector<Row> &out)
{
    auto plain = [&](const PickerDefinition &d) { return pickerList(c, d, QString()); };
    picker(c, out, QStringLiteral("客戶輔助視窗"), [] { return PickCustomer(QString()); }, CustomerPickerDefinition(),
           plain(CustomerPickerDefinition()));
    picker(c, out, QStringLiteral("廠商輔助視窗"), [] { return PickVendor(QString()); }, VendorPickerDefinition(),
           plain(VendorPickerDefinition()));
    picker(c, out, QStringLiteral("員工輔助視窗"), [] { return PickEmployee(QString()); }, EmployeePickerDefinition(),
           plain(EmployeePickerDefinition()));
    picker(c, out, QStringLiteral("片語輔助視窗"), [] { return PickPhrase(QString()); }, PhrasePickerDefinition(),
           plain(PhrasePickerDefinition()));
    const PickerDefinition pd = ProductPickerDefinition();
    picker(c, out, QStringLiteral("產品輔助視窗"), [] { return PickProduct(QString(), QString(), QString()); }, pd,
           pickerList(c, pd, QString(), products::pickerStatements(QString(), std::nullopt)));
    // From a document of the customer with the most products.
    const QString customer =
        db::scalar(QStringLiteral("select 客戶代號 from 產品資料 group by 客戶代號 order by count(*) desc limit 1"))
            .toString();
    const QString mode = QStringLiteral("客戶");
    picker(c, out, QStringLiteral("產品輔助視窗 (客戶 %1)").arg(customer),
           [&] { return PickProduct(QString(), mode, customer); }, pd,
           pickerList(c, pd, QString(), products::pickerStatements(QString(), customer)));
    picker(c, out, QStringLiteral("刀模輔助視窗"), [] { return PickDie(QString()); }, DiePickerDefinition(),
           plain(DiePickerDefinition()));
    picker(c, out, QStringLiteral("銀行輔助視窗"), [] { return PickBank(); }, BankPickerDefinition(),
           plain(BankPickerDefinition()));
    picker(c, out, QStringLiteral("科目輔助視窗"), [] { return PickSubject(QString()); }, SubjectPickerDefinition(),
           plain(SubjectPickerDefinition()));
    // From a material document (no vendor) and from a purchase order of the
    // vendor with the most materials.
    const PickerDefinition md = MaterialPickerDefinition();
    shared().HandoffText.clear();
    picker(c, out, QStringLiteral("物料輔助視窗"), [] { return PickMaterial(QString(), QString()); }, md,
           pickerList(c, md, QString(), md.searchSteps(QString())));
    const QString supplier =
        db::scalar(QStringLiteral("select min(廠商簡稱) from 物料資料 group by 廠商代號 order by count(*) desc, 廠商代號 limit 1"))
            .toString();
    shared().HandoffText = supplier;
    picker(c, out, QStringLiteral("物料輔助視窗 (廠商 %1)").arg(supplier),
           [&] { return PickMaterial(QString(), supplier); }, md, pickerList(c, md, QString(), md.searchSteps(QString())));

    // The work-order pickers of a delivery note of the customer with the most
    // charges or open orders, and of the finished-goods forms with no seed.
    const QString charged =
        db::scalar(QStringLiteral("select 客戶代號 from 訂單另計1 group by 客戶代號 order by count(*) desc limit 1"))
            .toString();
    const PickerDefinition ed = ExtraChargePickerDefinition();
    const QString charges = QStringLiteral("on the server each charge of the screen is found from one of the "
                                           "customer's orders by its number");
    picker(c, out, QStringLiteral("訂單輔助視窗_另計 (客戶 %1)").arg(charged), [&] { return PickExtraCharge(charged); },
           ed, pickerList(c, ed, charged, ed.searchSteps(charged)),
           {charges + QStringLiteral(", and the reader's connection plans its first statement over the order table "
                                     "(its catalog of 105 columns, nine indexes and six triggers read once, as ")
                + baselineName() + QStringLiteral("'s first run reads it)"),
            charges, {}});
    const QString open = db::scalar(QStringLiteral("select 客戶代號 from 訂單資料 where 送清 = 'N' or 送清 = '' or "
                                                   "送清 is null group by 客戶代號 order by count(*) desc limit 1"))
                             .toString();
    const PickerDefinition dd = DeliveryOrderPickerDefinition();
    picker(c, out, QStringLiteral("訂單輔助視窗(送貨) (客戶 %1)").arg(open), [&] { return PickDeliveryOrder(open); }, dd,
           pickerList(c, dd, open),
           {QStringLiteral("on the server each order of the screen is on a page of the order table the reader's "
                           "connection has not read before (about 0.2 ms an order on a first read in the server's "
                           "log, as in ")
                + baselineName() + QStringLiteral("'s first run), and its product looked up by its code"),
            QStringLiteral("on the server each order's product is looked up by its code"), {}});
    // The delivery note's customer picker: an empty code box (customers with
    // work orders, a join over every order) and a direct delivery.
    const PickerDefinition cd = DeliveryCustomerPickerDefinition();
    for (const QString &seed : {QString(), kDirectDeliverySeed})
        picker(c, out, QStringLiteral("客戶輔助視窗(送貨)%1").arg(seed.isEmpty() ? QString() : " (" + seed + ")"),
               [&] { return PickDeliveryCustomer(seed); }, cd,
               pickerList(c, cd, seed, DeliveryCustomerPickerSearches(seed)),
               {{}, QStringLiteral("on the server each customer's code is looked up in the order index"),
                seed.isEmpty() ? QString()
                               : QStringLiteral("on the server the rest of the list comes from the cursor in pages that "
                                                "grow from 1024 rows (the next asked for while the whole rest is "
                                                "read), each made whole by the server before it is sent; for these "
                                                "short rows in "
                                                "key order libpq's own streaming of the statement a row at a time is "
                                                "quicker than the cursor's pages, as libpq's own reads of them show")});
    const PickerDefinition sd = StockOrderPickerDefinition();
    for (const QString &kind : {QStringLiteral("入庫"), QStringLiteral("出庫")})
        picker(c, out, QStringLiteral("訂單輔助視窗 (%1)").arg(kind), [&] { return PickStockOrder(kind, QString()); },
               sd, pickerList(c, sd, QString(), StockOrderPickerSearches(QString(), kind)));
}

void benchAdmin(const Context &c, std::vector<Row> &out)
{
    qint64 users = 0;
    Sample list = timeRuns(c.runs, [&] {
        frm系統權限管理 f;
        f.show();
        paint(&f);
        users = shared().UserRows.rowCount();
    });
    out.push_back({QStringLiteral("系統權限管理 user list, first screen"), users, list,
                   timeRuns(c.runs, [&] { rawSelect(c.dbFile, QStringLiteral("select * from 使用者資料")); }),
                   Budget::Absolute, kFirstScreenMs, {}});

    const std::optional<CompanyData> company = LoadCompanyData();
    if (company) {
        Sample save = timeRuns(c.runs, [&] { SaveCompanyData(*company); });
        const RowArray row = db::select(QStringLiteral("select * from 公司基本資料 limit 1"));
        QStringList sets;
        QVariantList values;
        for (int col = 0; col < row.columnCount(); ++col) {
            if (serverRowKey(row.columns.at(col)))
                continue;
            sets << QStringLiteral("\"%1\" = ?").arg(row.columns.at(col));
            values << row(col, 0);
        }
        // The shop has the one row.
        const QString update = QStringLiteral("update 公司基本資料 set %1").arg(sets.join(QLatin1Char(',')));
        out.push_back({QStringLiteral("公司基本資料 save"), 1, save,
                       timeRuns(c.runs, [&] { rawWrite(c.dbFile, {{update, values}}); }), Budget::Absolute, kSaveMs,
                       {}});
    }
}

}  // namespace bench
