// Delivery notes: the save of a note of ten lines delivering five work
// orders, new and edited, with its stock, stock-out rows and delivered
// flags. The shop's today is the day of its newest note.

#include "bench/cases.h"

#include <QDate>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "sales/delivery_store.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("送貨作業系統");

using Statements = std::vector<std::pair<QString, QVariantList>>;

// What a save of the note writes, as plain statements under `number`.
Statements rawNote(const Document &doc, const QString &number)
{
    Statements st;
    const QStringList &hc = deliveries::headerColumns();
    QStringList marks;
    QVariantList hv;
    for (const QString &col : hc) {
        marks << QStringLiteral("?");
        // A value the note leaves out goes in as Null: '' is no number on the server.
        hv << (col == deliveries::kNumber ? QVariant(number) : doc.header.value(col));
    }
    st.push_back({QStringLiteral("insert into \"送貨資料\" (%1) values (%2)").arg(hc.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), hv});
    int seq = 0;
    for (const QVariantMap &l : doc.lines) {
        ++seq;
        const QString out = number + QStringLiteral("-%1").arg(seq);
        st.push_back({QStringLiteral("insert into \"送貨明細資料\" (工單單號, 印件代號, 印件名稱, 數量, 備品, 送清, 原資料, "
                                     "原數量, 出庫單號, 送貨單號, 序) values (?,?,?,?,?,?,'Y',?,?,?,?)"),
                      {l.value(QStringLiteral("工單單號")), l.value(QStringLiteral("印件代號")), l.value(QStringLiteral("印件名稱")),
                       l.value(QStringLiteral("數量")), 0, QStringLiteral("Y"), l.value(QStringLiteral("數量")), out, number, seq}});
        st.push_back({QStringLiteral("insert into \"產品出庫資料\" (出庫單號, 產品代號, 出庫數量, 原出庫數量, 送貨單號) "
                                     "values (?,?,?,?,?)"),
                      {out, l.value(QStringLiteral("印件代號")), l.value(QStringLiteral("數量")), l.value(QStringLiteral("數量")), number}});
        st.push_back({QStringLiteral("update \"產品資料\" set 庫存 = val(庫存) - ? where 產品代號 = ?"),
                      {l.value(QStringLiteral("數量")), l.value(QStringLiteral("印件代號"))}});
        st.push_back({QStringLiteral("update \"訂單資料\" set 送清 = 'Y' where 工單單號 = ?"), {l.value(QStringLiteral("工單單號"))}});
    }
    return st;
}

// The note taken back: its stock given back to each product, then its rows
// deleted, so runs after runs leave the products' stock as generated.
Statements rawDrop(const QString &number)
{
    Statements st{{QStringLiteral("update \"產品資料\" set 庫存 = val(庫存) + (select sum(o.出庫數量) from \"產品出庫資料\" o "
                                  "where o.送貨單號 = ? and o.產品代號 = \"產品資料\".產品代號) "
                                  "where 產品代號 in (select 產品代號 from \"產品出庫資料\" where 送貨單號 = ?)"),
                   {number, number}}};
    for (const char *t : {"送貨資料", "送貨明細資料", "產品出庫資料"})
        st.push_back({QStringLiteral("delete from \"%1\" where 送貨單號 = ?").arg(QString::fromUtf8(t)), {number}});
    return st;
}

}  // namespace

void benchDeliverySaves(const Context &c, std::vector<Row> &out)
{
    // Five recent work orders that name a product and one customer's note.
    const RowArray picked = db::select(QStringLiteral(
        "select 工單單號, 產品代號, 品名, 客戶代號 from 訂單資料 where trim(產品代號) <> '' "
        "and 產品代號 in (select 產品代號 from 產品資料) order by 工單單號 desc limit 5"));
    if (picked.rowCount() < 5)
        return;
    const QString newestDate = db::scalar(QStringLiteral("select max(送貨日期) from 送貨資料")).toString();
    if (newestDate.size() == 7)
        setTodayForTests(QDate(newestDate.left(3).toInt() + 1911, newestDate.mid(3, 2).toInt(), newestDate.mid(5, 2).toInt()));

    Document doc;
    doc.header = {{deliveries::kNumber, QString()},
                  {deliveries::kDate, TodayRoc()},
                  {QStringLiteral("客戶代號"), picked(3, 0).toString()},
                  {QStringLiteral("請款年月"), TodayRoc().left(5)},
                  {QStringLiteral("合計"), 12500.0}};
    for (int i = 0; i < 10; ++i) {
        const int r = i % 5;
        doc.lines << QVariantMap{{QStringLiteral("工單單號"), picked(0, r)},
                                 {QStringLiteral("印件代號"), picked(1, r)},
                                 {QStringLiteral("印件名稱"), picked(2, r)},
                                 {QStringLiteral("數量"), 500.0},
                                 {QStringLiteral("備品"), 10.0},
                                 {QStringLiteral("單價"), 2.5},
                                 {QStringLiteral("小計"), 1250.0},
                                 {QStringLiteral("送清"), i < 5 ? QStringLiteral("N") : QStringLiteral("Y")}};
    }
    const qint64 lines = 10;

    // New, the number issued at save; each one deleted again untimed.
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        const QString number = deliveries::save(doc, SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        deliveries::remove(number);
    }
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        const QString number = QStringLiteral("RAW%1").arg(i);
        const Statements st = rawNote(doc, number);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, rawDrop(number));
    }
    out.push_back({kCaption + QStringLiteral(" save (new, 10 lines, 5 work orders, number issued)"), lines, added, addedRaw,
                   Budget::Absolute, kSaveMs, {}});

    // An edit: the stored note undone and applied again with one quantity changed.
    const QString number = deliveries::save(doc, SaveRequest::forNew());
    Document edited = *deliveries::store().read(number);
    ScreenEdit screen(edited);
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        edited.lines[0][QStringLiteral("數量")] = 400 + ++run;
        deliveries::save(edited, screen.request(number));
    });
    Statements st = rawDrop(QStringLiteral("RAWE"));
    for (const auto &s : rawNote(doc, QStringLiteral("RAWE")))
        st.push_back(s);
    out.push_back({kCaption + QStringLiteral(" save (edit, 10 lines undone and applied again)"), lines, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, st); }), Budget::Absolute, kSaveMs, {}});
    rawWrite(c.dbFile, rawDrop(QStringLiteral("RAWE")));
    deliveries::remove(number);
    for (Row *r : {&out[out.size() - 2], &out.back()})
        if (r->ratio() > 5 || !r->met())
            r->note = r->operation + QStringLiteral(": the save also issues the note's number and its stock-out rows' "
                                                    "after the month's greatest (a read of its longest and greatest "
                                                    "keys each), and recomputes its orders' flags from all their "
                                                    "delivery lines");
    setTodayForTests(QDate());
}

}  // namespace bench
