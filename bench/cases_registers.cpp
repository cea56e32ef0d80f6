// The invoice registers: each register's query list as its form runs it
// (the default condition, and a party's short name over every date), a move
// in 發票日期, 發票號碼 order through the form, its list printout over the
// shop's last year (the rows read once, laid out, written to PDF), and the
// saves of a customer register row (new, edit, renumbered). The shop's
// today is the day of its newest customer register row.

#include "bench/cases.h"

#include <QApplication>
#include <QDate>

#include <memory>

#include "core/roc_dates.h"
#include "invoices/invoice_register_form.h"
#include "invoices/invoice_register_report.h"
#include "invoices/invoice_register_store.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"

namespace bench {

namespace {

using registers::Party;

// Appends the results of two searches for one party, both shown in the grid the caller has already
// put on screen.
void queryLists(const Context &c, std::vector<Row> &out, ListGrid *grid, Party party)
{
    const registers::Names &n = registers::names(party);
    const auto one = [&](const QString &label, int condition, const QString &text, const QString &from,
                         const QString &to) {
        const db::Statement s = registers::queryStatement(party, condition, text, from, to);
        queryListRows(c, out, grid, n.form + QStringLiteral(" query list, ") + label, s,
                      registers::queryWidthsTwips());
    };
    one(QStringLiteral("default"), 0, QString(), RocDaysAgo60().left(5) + QStringLiteral("01"), MonthEndRoc());
    // The short name of the newest row's party, every date.
    const QString name =
        db::scalar(QStringLiteral("select \"%1\" from \"%2\" order by 發票日期 desc limit 1").arg(n.shortName, n.table))
            .toString()
            .trimmed();
    // No lower date is given, and no date of seven digits lies above 9999999, so the dates shut
    // nothing out and the name alone decides.
    one(QStringLiteral("%1 %2 over every date").arg(n.shortName, name), 2, name, QString(), QStringLiteral("9999999"));
    // The result appended last by the search above. The reference holds only until something more
    // is added to out, which may move the elements.
    Row &r = out.back();
    // On the server libpq walks them as well: the list's own note holds.
    if (!r.met() && !serverBaseline())
        r.note = r.operation + QStringLiteral(": a text matched anywhere in a short name can use no index, so the "
                                              "search walks every row");
}

// A step back from the newest row through the form: the number from the
// store in date order, the row and its party from their tables.
void move(const Context &c, std::vector<Row> &out, Party party)
{
    // The form is shown and its events handled before it is activated and sent to the newest row,
    // whose number is then the fixed starting point of the timed steps.
    const registers::Names &n = registers::names(party);
    auto f = std::make_unique<InvoiceRegisterForm>(party);
    f->show();
    QApplication::processEvents();
    f->FirstActivation();
    f->ShowNewest();
    const QString newest = f->CurrentCode();
    Sample moved = timeRuns(c.runs, [&] {
        // Going back to the newest row first makes each run the same single step; without it the
        // runs would wander further into the past. This reload is part of the time, so the raw
        // side reads that row too.
        f->ShowForEdit(newest);
        f->ToolbarClick(QStringLiteral("previous"));
        paint(f.get());
    });
    const QString place = QStringLiteral("select 發票日期, 發票號碼 from \"%1\" where 發票號碼 = ?").arg(n.table);
    // The pair is compared by date first and by number within a date. From (1130415, AB2) the row
    // before is (1130415, AB1) if there is one, otherwise the highest number of the nearest
    // earlier date.
    const QString before = QStringLiteral("select 發票號碼 from \"%1\" where (發票日期, 發票號碼) < (?, ?) "
                                          "order by 發票日期 desc, 發票號碼 desc limit 1")
                               .arg(n.table);
    const QString row = QStringLiteral("select * from \"%1\" where 發票號碼 = ?").arg(n.table);
    // After the timed runs the form stands on the previous row, so this is the number that the raw
    // side must read last. It has to be taken before the form closes.
    const QString shown = f->CurrentCode();
    // Fetched ahead and untimed, because the search for the previous row needs the date as a
    // value. The raw run still reads the place itself, so that this query is counted.
    const QString date = db::scalar(QStringLiteral("select 發票日期 from \"%1\" where 發票號碼 = ?").arg(n.table), {newest})
                             .toString();
    out.push_back({n.form + QStringLiteral(" move to the previous row (date, number order)"), 1, moved,
                   timeRuns(c.runs,
                            [&] {
                                rawSelect(c.dbFile, row, {newest});
                                rawSelect(c.dbFile, place, {newest});
                                rawSelect(c.dbFile, before, {date, newest});
                                rawSelect(c.dbFile, row, {shown});
                            }),
                   Budget::Absolute, kFirstScreenMs, {}});
    if (out.back().ratio() > 5)
        out.back().note = n.form + QStringLiteral(": the move also clears, fills and paints every box and reads the "
                                                  "party from its master");
    f->close();
}

// Only the two dates are set; the rest of the selection keeps its defaults.
void list(const Context &c, std::vector<Row> &out, Party party, const QString &from, const QString &to)
{
    registers::ListSelection s;
    s.dateFrom = from;
    s.dateTo = to;
    const db::Statement st = registers::listStatement(party, s);
    // The lambda captures by value and does its own select, so each report it makes is built from
    // freshly read rows.
    roster(c, out, registers::names(party).listTitle + QStringLiteral(" (一年)"),
           [=] { return std::make_unique<InvoiceRegisterReport>(party, s, db::select(st.sql, st.params)); }, st.sql,
           st.params);
}

// Works on rows numbered BN..., dated today and written for one customer, whichever the database
// returns first. Without a customer it adds no result.
void saves(const Context &c, std::vector<Row> &out, const QString &today)
{
    const DocumentStore &store = registers::store(Party::Customer);
    const RowArray party = db::select(QStringLiteral("select 客戶代號, 客戶簡稱 from 客戶資料 limit 1"));
    if (party.rowCount() == 0)
        return;
    const QStringList columns = registers::columns(Party::Customer);
    // Tax is a twentieth of the amount and the total is the amount plus 5%: 1000 gives 50 and
    // 1050.
    const auto doc = [&](const QString &number, double amount) {
        return Document{{{registers::kNumber, number},
                         {registers::kDate, today},
                         {QStringLiteral("客戶代號"), party.text(0, 0)},
                         {QStringLiteral("客戶簡稱"), party.text(1, 0)},
                         {registers::kAmount, amount},
                         {registers::kTax, amount / 20},
                         {registers::kTotal, amount * 1.05},
                         {registers::kRemark, QStringLiteral("bench")}},
                        {}};
    };
    // The eight marks are filled by position, so the store's column list and the values below must
    // agree in number and order; a column added to the register has to be added to both.
    const QString insert = QStringLiteral("insert into \"客戶發票登錄\" (%1) values (?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(columns.join(QLatin1Char(',')));
    const auto values = [&](const QString &number, double amount) {
        return QVariantList{number, today, party.text(0, 0), party.text(1, 0), amount, amount / 20, amount * 1.05,
                            QStringLiteral("bench")};
    };
    const QString drop = QStringLiteral("delete from \"客戶發票登錄\" where 發票號碼 = ?");

    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        // Numbers run BN00000000, BN00000001 and so on. Each row is removed once its time is
        // taken, which leaves BN00000001 free for the edits below.
        const QString number = QStringLiteral("BN%1").arg(i, 8, 10, QLatin1Char('0'));
        const double t0 = now();
        store.save(doc(number, 1000), SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        store.remove(number);
    }
    Sample addedRaw = timeRuns(c.runs, [&] {
        rawWrite(c.dbFile, {{insert, values(QStringLiteral("BNRAW"), 1000)}});
        rawWrite(c.dbFile, {{drop, {QStringLiteral("BNRAW")}}});
    });
    out.push_back({QStringLiteral("frm客戶發票登錄 save (new, typed number)"), 1, added, addedRaw, Budget::Absolute,
                   kSaveMs, {}});

    // Edited in place, then renumbered back and forth.
    QString number = QStringLiteral("BN00000001");
    store.save(doc(number, 1000), SaveRequest::forNew());
    ScreenEdit screen(*store.read(number));
    int run = 0;
    // The amount changes with each run (1001, 1002, ...), so a save is never given the values of
    // the one before it.
    Sample edit = timeRuns(c.runs, [&] { store.save(doc(number, 1000 + ++run), screen.request(number)); });
    const QString update =
        QStringLiteral("update \"客戶發票登錄\" set 金額 = ?, 發票稅額 = ?, 發票總額 = ? where 發票號碼 = ?");
    out.push_back({QStringLiteral("frm客戶發票登錄 save (edit)"), 1, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, {{update, {1001, 50, 1051, number}}}); }),
                   Budget::Absolute, kSaveMs, {}});
    // Renumbered back and forth between two numbers, from a screen that read
    // what the raw update stored.
    screen = ScreenEdit(*store.read(number));
    // Switches between two numbers by the last digit: one ending in 1 gives BN00000002, anything
    // else gives BN00000001.
    const auto other = [](const QString &n) {
        return n.endsWith(QLatin1Char('1')) ? QStringLiteral("BN00000002") : QStringLiteral("BN00000001");
    };
    Sample renumbered = timeRuns(c.runs, [&] {
        // The number returned by the save is where the next run starts. After an odd count of runs
        // the row is BN00000002, after an even count BN00000001.
        number = store.save(doc(other(number), 1000), screen.request(number, true));
    });
    const QString renumber = QStringLiteral("update \"客戶發票登錄\" set 發票號碼 = ? where 發票號碼 = ?");
    Sample renumberedRaw = timeRuns(c.runs, [&] {
        // Carries on from the number the store's runs ended with. The variable moves on only after
        // the write, as the where clause still needs the old number.
        rawWrite(c.dbFile, {{renumber, {other(number), number}}});
        number = other(number);
    });
    out.push_back({QStringLiteral("frm客戶發票登錄 save (renumbered)"), 1, renumbered, renumberedRaw, Budget::Absolute,
                   kSaveMs, {}});
    // By now number names whichever of the two the row ended with, so the right row is removed
    // after any count of runs.
    store.remove(number);
}

}  // namespace

// The grid cases come first, then the forms, the printouts and last the saves, whose rows carry
// today's date and would fall within the year that the printouts cover.
void benchRegisters(const Context &c, std::vector<Row> &out)
{
    // Dates of seven digits sort as text in calendar order, so max finds the newest. An empty
    // register gives an empty string and ends the case here, before today is changed.
    const QString today = db::scalar(QStringLiteral("select max(發票日期) from 客戶發票登錄")).toString();
    if (today.size() != 7)
        return;
    setTodayForTests(QDate(today.left(3).toInt() + 1911, today.mid(3, 2).toInt(), today.mid(5, 2).toInt()));

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();
    for (const Party party : {Party::Customer, Party::Vendor})
        queryLists(c, out, &grid, party);
    // One grid serves both parties and is closed before the forms open.
    grid.close();
    for (const Party party : {Party::Customer, Party::Vendor})
        move(c, out, party);

    // The day after the same date last year, so that both ends together make one year: for 1130415
    // the range starts at 1120416.
    const QString yearAgo = RocDate(Today().addYears(-1).addDays(1));
    for (const Party party : {Party::Customer, Party::Vendor})
        list(c, out, party, yearAgo, today);
    saves(c, out, today);
    setTodayForTests(QDate());
}

}  // namespace bench
