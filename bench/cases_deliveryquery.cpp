// Delivery notes: the query list of the delivery form as it runs (its
// statement into the list grid, first screen painted, then the whole list)
// for the condition it opens with, the busiest customer over every date, the
// billing month of every customer, a product name, and every note of the
// shop. The shop's today is the day of its newest note.

#include "bench/cases.h"

#include <QApplication>
#include <QDate>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "sales/delivery_query.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("送貨作業系統");

void queryList(const Context &c, std::vector<Row> &out, ListGrid *grid, const QString &label,
               const deliveryquery::Query &q)
{
    const db::Statement s = deliveryquery::queryStatement(q);
    queryListRows(c, out, grid, kCaption + QStringLiteral(" query list, ") + label, s,
                  deliveryquery::columnWidths());
}

deliveryquery::Query query(int condition, const QString &text)
{
    deliveryquery::Query q;
    q.condition = condition;
    q.text = text;
    q.box2 = deliveryquery::defaultFirstDate();
    q.box3 = deliveryquery::defaultLastDate();
    return q;
}

}  // namespace

void benchDeliveryQuery(const Context &c, std::vector<Row> &out)
{
    const QString newest = db::scalar(QStringLiteral("select max(送貨日期) from 送貨資料")).toString();
    if (newest.size() != 7)
        return;
    setTodayForTests(QDate(newest.left(3).toInt() + 1911, newest.mid(3, 2).toInt(), newest.mid(5, 2).toInt()));

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();

    // The condition the panel opens with: 送貨單號 starting with nothing in
    // the default range.
    const deliveryquery::Query opening = query(deliveryquery::kNumber, QString());
    const qsizetype firstRow = qsizetype(out.size());
    queryList(c, out, &grid, QStringLiteral("default"), opening);
    out[firstRow].note = kCaption + QStringLiteral(" query list: the default condition is 送貨單號 starting with "
                                                   "nothing from %1 to %2")
                                        .arg(opening.box2, opening.box3);

    // The customer with the most notes, over every date.
    const QString busiest =
        db::scalar(QStringLiteral("select 客戶代號 from 送貨資料 group by 客戶代號 order by count(*) desc limit 1"))
            .toString();
    deliveryquery::Query customer = query(deliveryquery::kCustomer, busiest);
    customer.box2.clear();
    customer.box3 = QStringLiteral("9999999");
    queryList(c, out, &grid, QStringLiteral("客戶代號 %1 over every date").arg(busiest), customer);

    // This month's billing of every customer: no index on the month.
    deliveryquery::Query month = query(deliveryquery::kBillingMonth, QString());
    month.box2 = deliveryquery::defaultBillingMonth();
    month.box3.clear();
    queryList(c, out, &grid, QStringLiteral("請款年月 %1, every customer").arg(month.box2), month);

    // A product name anywhere, as a user looks one up (that of the newest line).
    const QString name = db::scalar(QStringLiteral("select 印件名稱 from 送貨明細資料 order by 送貨單號 desc, 序 "
                                                   "limit 1"))
                             .toString();
    queryList(c, out, &grid, QStringLiteral("品名 %1").arg(name), query(deliveryquery::kName, name));
    if (Row &r = out[out.size() - 2]; !r.met())
        r.note = r.operation + QStringLiteral(": a name matched anywhere can use no index: each note of the month "
                                              "(about 1250) has its lines looked up by its number and their names "
                                              "tested, the floor libpq's figure shows");

    // The oldest month of notes: the walk from the newest note passes every
    // later one before its first row.
    const QString oldest = db::scalar(QStringLiteral("select min(送貨日期) from 送貨資料")).toString();
    deliveryquery::Query old = query(deliveryquery::kNumber, QString());
    old.box2 = oldest.left(5) + QStringLiteral("01");
    old.box3 = oldest.left(5) + QStringLiteral("31");
    queryList(c, out, &grid, QStringLiteral("送貨單號 from %1 to %2").arg(old.box2, old.box3), old);

    // The widest: every note of the shop.
    deliveryquery::Query all = query(deliveryquery::kNumber, QString());
    all.box2.clear();
    all.box3 = QStringLiteral("9999999");
    queryList(c, out, &grid, QStringLiteral("every note"), all);
    if (Row &r = out.back(); !r.met() && serverBaseline())
        r.note += QStringLiteral("; a cursor's plan never shares its work among the server's parallel workers, "
                                 "where libpq's statement gathers and sorts these 499,803 rows with two of them");

    grid.close();
    setTodayForTests(QDate());
}

}  // namespace bench
