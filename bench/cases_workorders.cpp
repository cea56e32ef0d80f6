// Work orders: the query list of the work-order screen as it runs (its
// statement into the list grid, first screen painted, then the whole list)
// for the condition it opens with and two searches, and a range of 100
// tickets of each kind read (the print ticket's work table filled), laid
// out and written to PDF. The shop's today is the day of its newest order.

#include "bench/cases.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/render.h"
#include "sales/workorder_query.h"
#include "sales/workorder_tickets.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("訂單作業系統");

void queryList(const Context &c, std::vector<Row> &out, ListGrid *grid, const QString &label,
               const orderquery::Query &q)
{
    const db::Statement s = orderquery::queryStatement(q);
    queryListRows(c, out, grid, kCaption + QStringLiteral(" query list, ") + label, s,
                  orderquery::columnWidths());
}

QDate fromRoc(const QString &roc)
{
    return QDate(roc.left(3).toInt() + 1911, roc.mid(3, 2).toInt(), roc.mid(5, 2).toInt());
}


void tickets(const Context &c, std::vector<Row> &out, ticketprint::Ticket ticket, const PrintSelection &range,
             int count)
{
    const QString name = (ticket == ticketprint::Ticket::Print ? QStringLiteral("印刷傳票 %1 orders")
                                                               : QStringLiteral("工作傳票 %1 orders"))
                             .arg(count);
    ticketprint::TicketRows rows;
    Sample read = timeRuns(c.runs, [&] { rows = ticketprint::ticketRows(ticket, range); });
    QVariantList params{range.from, range.to};
    Row r1{name + (ticket == ticketprint::Ticket::Print ? QStringLiteral(": work table filled and read")
                                                        : QStringLiteral(": rows read")),
           rows.orders.rowCount() + rows.steps.rowCount() + rows.ganged.rowCount(), read,
           timeRuns(c.runs,
                    [&] {
                        rawSelect(c.dbFile,
                                  QStringLiteral("select * from 工作傳票查詢 where 工單單號 between ? and ? "
                                                 "order by 工單單號"),
                                  params);
                    }),
           Budget::Absolute, 500, {}};
    if (ticket == ticketprint::Ticket::Print)
        r1.note = QStringLiteral("印刷傳票: ") + baselineName()
                  + QStringLiteral(" reads the saved query alone; ours also empties and refills the outsourcing work "
                                   "table (16 rows an order) and reads it back in one transaction");
    out.push_back(r1);

    const CompanyHeading company{QStringLiteral("測試公司"), QStringLiteral("台北市"), QString(), QString()};
    report::Document doc;
    Sample layout = timeRuns(c.runs, [&] {
        std::unique_ptr<report::Report> r;
        if (ticket == ticketprint::Ticket::Print)
            r = std::make_unique<rpt印刷傳票>(rows.orders, rows.steps, company, false);
        else
            r = std::make_unique<rpt工作傳票>(rows.orders, rows.ganged);
        doc = r->layout();
    });
    const size_t pages = doc.pages.size();
    dumpLayout(c, name, doc);
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows.orders.rowCount(), layout, {},
                   Budget::Absolute, perPage(1.0, pages), {}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tickets.pdf"));
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    Row pdfRow{QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows.orders.rowCount(), write, {},
               Budget::Absolute, perPage(2.0, pages), {}};
    if (!pdfRow.met())
        pdfRow.note = pdfRow.operation + QStringLiteral(": a ticket page is a ruled form of some 215 texts, "
                                                        "lines and boxes, several times a roster page");
    out.push_back(pdfRow);
}

}  // namespace

void benchWorkOrders(const Context &c, std::vector<Row> &out)
{
    const QString newest = db::scalar(QStringLiteral("select max(異動日期) from 訂單資料")).toString();
    if (newest.size() != 7)
        return;
    setTodayForTests(fromRoc(newest));

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();

    // The condition the panel opens with: 工單單號 starting with nothing in
    // the default range; a customer over every date and a product name in
    // the default range, as a user looks them up (those of the newest order).
    orderquery::Query q;
    q.firstDate = orderquery::defaultFirstDate();
    q.lastDate = orderquery::defaultLastDate();
    const qsizetype firstRow = qsizetype(out.size());
    queryList(c, out, &grid, QStringLiteral("default"), q);
    out[firstRow].note = kCaption + QStringLiteral(" query list: the default condition is 工單單號 starting with "
                                                   "nothing from %1 to %2; the 客戶 search runs over every date")
                                        .arg(q.firstDate, q.lastDate);
    const RowArray latest = db::select(
        QStringLiteral("select c.客戶簡稱, o.品名 from 訂單資料 o join 客戶資料 c on c.客戶代號 = o.客戶代號 "
                       "order by o.工單單號 desc limit 1"));
    if (latest.rowCount() > 0) {
        orderquery::Query customer;
        customer.condition = orderquery::kCustomer;
        customer.text = latest.text(0, 0);
        customer.lastDate = QStringLiteral("9999999");
        queryList(c, out, &grid, QStringLiteral("客戶 %1").arg(customer.text), customer);
        // 品名 always searches the default range: choosing it sets the range
        // and hides the date boxes.
        orderquery::Query name = q;
        name.condition = orderquery::kName;
        name.text = latest.text(1, 0);
        queryList(c, out, &grid, QStringLiteral("品名 %1").arg(name.text), name);
        Row &r = out[out.size() - 2];
        if (!r.met())
            r.note = r.operation + QStringLiteral(": a text matched anywhere in a name can use no index: the "
                                                  "search walks every order of the date range before its first "
                                                  "screen is full; ")
                     + baselineName() + QStringLiteral(" walks them as well");
    }
    grid.close();

    // A range of 100 orders from the middle of the numbers.
    const RowArray numbers = db::select(QStringLiteral("select 工單單號 from 訂單資料 order by 工單單號"));
    if (numbers.rowCount() > 0) {
        const int count = std::min(100, numbers.rowCount());
        const int first = (numbers.rowCount() - count) / 2;
        const PrintSelection range{numbers.text(0, first), numbers.text(0, first + count - 1)};
        tickets(c, out, ticketprint::Ticket::Print, range, count);
        tickets(c, out, ticketprint::Ticket::Work, range, count);
    }
    setTodayForTests(QDate());
}

}  // namespace bench
