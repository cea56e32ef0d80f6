// Finished-goods receipts and issues: each form opened on its newest
// document (its numbers read into memory), a move, its query list as the
// form runs it (first screen, whole list) for the condition it opens with
// and a product name, and the issue saves (new, edit) with their stock
// check and stock move. The shop's today is the day of its newest issue.

#include "bench/cases.h"

#include <QApplication>
#include <QDate>

#include <memory>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "stock/finished_goods_form.h"
#include "stock/finished_goods_store.h"

namespace bench {

namespace {

using finishedgoods::Kind;

void formRows(const Context &c, std::vector<Row> &out, Kind kind)
{
    const finishedgoods::Names &n = finishedgoods::names(kind);
    auto f = std::make_unique<FinishedGoodsForm>(kind);
    const QString caption = f->windowTitle();
    const QString keys = QStringLiteral("select \"%1\" from \"%2\" order by \"%1\"").arg(n.number, n.table);
    const QString readSql = QStringLiteral("select * from \"%1\" where \"%2\" = ?").arg(n.table, n.number);

    // Opened: every number read, the newest shown.
    f->show();
    QApplication::processEvents();
    Sample opened = timeRuns(c.runs, [&] {
        f->ShowNewest();
        paint(f.get());
    });
    const QString newest = f->CurrentCode();
    const qint64 count = f->keyList().count();
    Row open{caption + QStringLiteral(" opened on the newest (its numbers read)"), count, opened,
             timeRuns(c.runs, [&] {
                 rawSelect(c.dbFile, keys);
                 rawSelect(c.dbFile, readSql, {newest});
             }),
             Budget::Ratio, 2, {}};
    out.push_back(open);

    // A move: the number comes from memory, the document from the table.
    Sample moved = timeRuns(c.runs, [&] {
        f->ToolbarClick(QStringLiteral("previous"));
        paint(f.get());
    });
    const QString shown = f->CurrentCode();
    Row move{caption + QStringLiteral(" move to the previous document"), 1, moved,
             timeRuns(c.runs, [&] { rawSelect(c.dbFile, readSql, {shown}); }), Budget::Absolute, kFirstScreenMs, {}};
    if (move.ratio() > 5)
        move.note = caption + QStringLiteral(": the move also clears, fills and paints every box and looks the "
                                             "customer's name up");
    out.push_back(move);

    ListGrid grid;
    grid.resize(1000, 560);
    grid.show();
    QApplication::processEvents();
    const QString first = TodayRoc().left(5) + QStringLiteral("01");
    const db::Statement opening = finishedgoods::queryStatement(kind, 0, QString(), first, MonthEndRoc());
    queryListRows(c, out, &grid, caption + QStringLiteral(" query list, default"), opening,
                  finishedgoods::queryWidthsTwips());
    // A product name anywhere, over every date: that of the newest document.
    const QString name = db::scalar(QStringLiteral("select 產品名稱 from \"%1\" where \"%2\" = ?").arg(n.table, n.number), {newest})
                             .toString()
                             .left(2);
    const db::Statement byName = finishedgoods::queryStatement(kind, 2, name, QString(), QStringLiteral("9999999"));
    queryListRows(c, out, &grid, caption + QStringLiteral(" query list, 產品名稱 %1 over every date").arg(name),
                  byName, finishedgoods::queryWidthsTwips());
    f->close();
}

// An issue of one unit of the product with the most stock, new and edited,
// beside the plain insert (update) and stock move.
void issueSaves(const Context &c, std::vector<Row> &out)
{
    const QString product = db::scalar(QStringLiteral("select 產品代號 from 產品資料 order by val(庫存) desc limit 1"))
                                .toString();
    const finishedgoods::Names &n = finishedgoods::names(Kind::Issue);
    const QVariantMap values{{n.date, TodayRoc()}, {QStringLiteral("產品代號"), product}, {n.quantity, 1}};
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        QVariantMap v = values;
        v[n.number] = finishedgoods::nextNumber(Kind::Issue);
        const double t0 = now();
        const QString number = finishedgoods::save(Kind::Issue, v, SaveRequest::forNew(true));
        added.ms.push_back(now() - t0);
        finishedgoods::store(Kind::Issue).remove(number);
    }
    const QString insert = QStringLiteral("insert into \"產品出庫資料\" (出庫單號, 出庫日期, 產品代號, 出庫數量, 原出庫數量) "
                                          "values (?, ?, ?, 1, 1)");
    const QString move = QStringLiteral("update \"產品資料\" set 庫存 = val(庫存) - ? where 產品代號 = ?");
    const QString drop = QStringLiteral("delete from \"產品出庫資料\" where 出庫單號 = 'RAW'");
    Sample addedRaw = timeRuns(c.runs, [&] {
        rawWrite(c.dbFile, {{insert, {QStringLiteral("RAW"), TodayRoc(), product}}, {move, {1, product}}});
        rawWrite(c.dbFile, {{drop, {}}, {move, {-1, product}}});
    });
    out.push_back({QStringLiteral("出庫作業系統 save (new, number proposed, stock checked and moved)"), 1, added,
                   addedRaw, Budget::Absolute, kSaveMs, {}});

    QVariantMap v = values;
    v[n.number] = finishedgoods::nextNumber(Kind::Issue);
    const QString number = finishedgoods::save(Kind::Issue, v, SaveRequest::forNew(true));
    v[n.number] = number;
    ScreenEdit screen(*finishedgoods::store(Kind::Issue).read(number));
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        v[n.quantity] = 1 + (++run % 2);
        finishedgoods::save(Kind::Issue, v, screen.request(number));
    });
    const QString update = QStringLiteral("update \"產品出庫資料\" set 出庫數量 = 2, 原出庫數量 = 2 where 出庫單號 = ?");
    out.push_back({QStringLiteral("出庫作業系統 save (edit, the stored row undone and applied again)"), 1, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, {{move, {1, product}}, {update, {number}}, {move, {-1, product}}}); }),
                   Budget::Absolute, kSaveMs, {}});
    finishedgoods::store(Kind::Issue).remove(number);
}

}  // namespace

void benchFinishedGoods(const Context &c, std::vector<Row> &out)
{
    const QString newest = db::scalar(QStringLiteral("select max(出庫日期) from 產品出庫資料")).toString();
    if (newest.size() != 7)
        return;
    setTodayForTests(QDate(newest.left(3).toInt() + 1911, newest.mid(3, 2).toInt(), newest.mid(5, 2).toInt()));
    formRows(c, out, Kind::Receipt);
    formRows(c, out, Kind::Issue);
    issueSaves(c, out);
    setTodayForTests(QDate());
}

}  // namespace bench
