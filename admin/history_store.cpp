/*
 * Deletes old documents by walking one fixed table of steps on a single connection and
 * transaction. Dated steps remove the rows up to a cut-off text built from the typed month, and
 * orphan steps then remove the lines whose header row is gone. A stop or an error leaves before
 * the commit, which undoes the steps already run.
 */
#include "admin/history_store.h"

#include "admin/maintenance_store.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace {

// A dated step deletes the table's rows dated up to the cut-off; an orphan
// step (header set) the rows whose key no header row has.
struct Step {
    const char *table;
    const char *column;  // the date, or the key shared with the header
    const char *header;
    bool invoiceDate;
};

// Order matters: a header table's dated step must stand before the steps of its lines, which look
// for headers already gone. Placed earlier, a line step would leave its new orphans behind until
// the next run.
const Step kSteps[] = {
    {"訂單資料", "異動日期", nullptr, false},
    {"訂單資料1", "工單單號", "訂單資料", false},
    {"訂單加工", "工單單號", "訂單資料", false},
    {"訂單採購", "工單單號", "訂單資料", false},
    {"訂單外發", "工單單號", "訂單資料", false},
    {"訂單另計", "工單單號", "訂單資料", false},
    {"訂單合版", "工單單號", "訂單資料", false},
    {"訂單加工報表", "工單單號", "訂單資料", false},
    {"送貨資料", "送貨日期", nullptr, false},
    {"送貨明細資料", "送貨單號", "送貨資料", false},
    {"送貨資料報表", "送貨單號", "送貨資料", false},
    {"報價作業", "報價日期", nullptr, false},
    {"報價資料", "報價日期", nullptr, false},
    {"報價明細", "報價單號", "報價資料", false},
    {"報價明細報表", "報價單號", "報價資料", false},
    {"產品入庫資料", "入庫日期", nullptr, false},
    {"產品出庫資料", "出庫日期", nullptr, false},
    {"物料入庫資料", "入庫日期", nullptr, false},
    {"物料入庫明細", "入庫單號", "物料入庫資料", false},
    {"物料出庫資料", "出庫日期", nullptr, false},
    {"物料出庫明細", "出庫單號", "物料出庫資料", false},
    {"收款銷帳資料", "日期", nullptr, false},
    {"收款銷帳明細", "銷帳單號", "收款銷帳資料", false},
    {"付款銷帳資料", "日期", nullptr, false},
    {"付款銷帳明細", "付款單號", "付款銷帳資料", false},
    {"發票列印作業", "建檔日期", nullptr, true},
    {"發票明細", "發票號碼", "發票列印作業", false},
    {"客戶發票登錄", "發票日期", nullptr, false},
    {"廠商發票登錄", "發票日期", nullptr, false},
    {"間接收入資料", "日期", nullptr, false},
    {"間接收入明細", "單號", "間接收入資料", false},
    {"間接費用資料", "日期", nullptr, false},
    {"間接費用明細", "單號", "間接費用資料", false},
};
constexpr int kStepCount = int(sizeof kSteps / sizeof kSteps[0]);

} // namespace

// Day 31 serves every month because the comparison is textual: "11302" gives "1130231", above
// "1130229" and below "1130301".
QString HistoryCutOff(const QString &yearMonth) { return vb::Trim(yearMonth) + QStringLiteral("31"); }

QString InvoiceHistoryCutOff(const QString &yearMonth)
{
    const QString month = vb::Trim(yearMonth);
    // Relies on five characters after trimming: "11305" gives "113-05-31".
    return month.left(3) + QLatin1Char('-') + month.right(2) + QStringLiteral("-31");
}

bool DeleteHistory(const QString &yearMonth, const db::ProgressFn &progress)
{
    const QString cutOff = HistoryCutOff(yearMonth);
    const QString invoiceCutOff = InvoiceHistoryCutOff(yearMonth);
    // Other workstations' saves wait for it as long as it runs.
    const db::MaintenanceMark mark(QStringLiteral("歷史資料刪除"));
    // Declared after the mark, the connection and transaction are destroyed before it, so the mark
    // outlasts the commit or the undoing.
    db::Connection c;
    db::Transaction t(c);
    for (int i = 0; i < kStepCount; ++i) {
        const Step &s = kSteps[i];
        const QString table = QString::fromUtf8(s.table);
        if (!db::report(progress, {table, 0, 0, i + 1, kStepCount}))
            return false;
        if (s.header) {
            // One column name fills both sides of the comparison, so the key must be called the
            // same in the line table and its header.
            c.execute(QStringLiteral("delete from \"%1\" where not exists (select 1 from \"%2\" h where h.\"%3\" = \"%1\".\"%3\")")
                          .arg(table, QString::fromUtf8(s.header), QString::fromUtf8(s.column)));
        } else {
            // An empty date is no date: such a document is kept.
            c.execute(QStringLiteral("delete from \"%1\" where \"%2\" <= ? and trim(\"%2\") <> ''").arg(table, QString::fromUtf8(s.column)),
                      {s.invoiceDate ? invoiceCutOff : cutOff});
        }
    }
    t.commit();
    return true;
}

QString DeletionStamp(const QString &yearMonth)
{
    return MaintenanceStamp() + QStringLiteral("  (") + yearMonth + QLatin1Char(')');
}
