// The work-order screen: opened on the newest stored order (the form built,
// its phrase lists read and the order shown), and a stored order with lines
// shown again as a move or the query list's choice shows it. Raw SQLite reads
// the rows the show reads: the order, its three side records, both line
// lists, its customer, its ganged items and its newest delivery note.

#include "bench/cases.h"

#include <QApplication>

#include <memory>

#include "core/shared_values.h"
#include "platform/db/db.h"
#include "sales/workorder_form.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("訂單作業系統");

std::vector<std::pair<QString, QVariantList>> showStatements(const QString &number, const QString &customer)
{
    std::vector<std::pair<QString, QVariantList>> st;
    for (const char *table : {"訂單資料", "訂單資料1", "訂單另計", "訂單外發"})
        st.push_back({QStringLiteral("select * from \"%1\" where 工單單號 = ?").arg(QString::fromUtf8(table)), {number}});
    for (const char *table : {"訂單加工", "訂單採購"})
        st.push_back({QStringLiteral("select * from \"%1\" where 工單單號 = ? order by 序").arg(QString::fromUtf8(table)),
                      {number}});
    st.push_back({QStringLiteral("select 客戶代號, 客戶簡稱, 發票稅率, 結帳日 from \"客戶資料\" where 客戶代號 = ?"),
                  {customer}});
    st.push_back({QStringLiteral("select 1 from \"訂單合版\" where 工單單號 = ? limit 1"), {number}});
    st.push_back({QStringLiteral("select 送貨資料.送貨單號 from 送貨資料 inner join 送貨明細資料 on 送貨資料.送貨單號 = "
                                 "送貨明細資料.送貨單號 where 送貨明細資料.工單單號 = ? order by 送貨資料.送貨日期 desc, "
                                 "送貨資料.送貨單號 desc limit 1"),
                  {number}});
    return st;
}

Sample rawShow(const Context &c, int runs, const std::vector<std::pair<QString, QVariantList>> &st)
{
    return timeRuns(runs, [&] {
        for (const auto &[sql, params] : st)
            rawSelect(c.dbFile, sql, params);
    });
}

}  // namespace

void benchWorkOrderScreen(const Context &c, std::vector<Row> &out)
{
    // The order with the most lines: the most the show fills.
    const RowArray busiest = db::select(QStringLiteral(
        "select 工單單號, count(*) from 訂單加工 group by 工單單號 order by count(*) desc, 工單單號 desc limit 1"));
    const QString newest = db::scalar(QStringLiteral("select max(工單單號) from 訂單資料")).toString();
    if (newest.isEmpty())
        return;
    const QString busy = busiest.rowCount() > 0 ? busiest(0, 0).toString() : newest;
    auto customerOf = [](const QString &n) {
        return db::scalar(QStringLiteral("select 客戶代號 from 訂單資料 where 工單單號 = ?"), {n}).toString();
    };
    auto linesOf = [](const QString &n) {
        return db::scalar(QStringLiteral("select (select count(*) from 訂單加工 where 工單單號 = ?) + "
                                         "(select count(*) from 訂單採購 where 工單單號 = ?)"),
                          {n, n})
            .toLongLong();
    };

    Sample opened = timeRuns(c.runs, [&] {
        auto f = std::make_unique<frm訂單作業系統>();
        f->show();
        f->FirstActivation();
        paint(f.get());
    });
    Row r1{kCaption + QStringLiteral(" opened on the newest order"), linesOf(newest), opened,
           rawShow(c, c.runs, showStatements(newest, customerOf(newest))), Budget::Absolute, 300, {}};
    r1.note = r1.operation + QStringLiteral(": builds the form's 200 boxes, lists and tabs with two sheets, reads the "
                                            "phrase lists once and paints; ")
              + baselineName() + QStringLiteral(" reads only the order's rows");
    out.push_back(r1);

    auto f = std::make_unique<frm訂單作業系統>();
    f->show();
    f->FirstActivation();
    QApplication::processEvents();
    Sample shown = timeRuns(c.runs, [&] {
        f->ShowForEdit(busy);
        paint(f.get());
    });
    Row r2{kCaption + QStringLiteral(" order shown (header, side records, lines)"), linesOf(busy), shown,
           rawShow(c, c.runs, showStatements(busy, customerOf(busy))), Budget::Absolute, kFirstScreenMs, {}};
    if (r2.ratio() > 5)
        r2.note = r2.operation + QStringLiteral(": clears and unlocks some 600 controls, fills 200 boxes, lists, "
                                                "ticks and both sheets and paints the screen; ")
                  + baselineName() + QStringLiteral(" only reads the rows");
    out.push_back(r2);
}

}  // namespace bench
