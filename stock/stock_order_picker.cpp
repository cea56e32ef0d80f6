#include "stock/stock_order_picker.h"

#include "core/shared_values.h"
#include "core/text_helpers.h"

std::vector<db::Statement> StockOrderPickerSearches(const QString &seed, const QString &kind)
{
    const bool receipts = kind == QStringLiteral("入庫");
    const QString from = receipts ? QStringLiteral("篩選未入庫的工單單號") : QStringLiteral("篩選未出庫的工單單號");
    const QString none = receipts ? QStringLiteral("v.已入庫單號 is null ") : QStringLiteral("v.已出庫單號 is null ");
    // The saved query's rows, walked from the orders still open (kept by the
    // schema's triggers) newest first: the first screen never waits on the
    // orders long received or issued, nor an empty list on all of them.
    const QString open = receipts ? QStringLiteral("未入庫工單") : QStringLiteral("未出庫工單");
    const QString select = QStringLiteral("select v.工單單號, v.開單日, v.產品代號, v.品名, v.數量, v.客戶代號, v.客戶簡稱 "
                                          "from %1 u join %2 v on v.工單單號 = u.工單單號 ")
                               .arg(open, from);
    const QString order = QStringLiteral("order by u.工單單號 desc");
    // The number shown is the one it orders by.
    const QList<db::OrderColumn> byNumber{db::descending(0)};
    // Every number starts with an empty seed: the fall-back alone, read once.
    if (seed.isEmpty())
        return {{select + QStringLiteral("where ") + none + order, {}, false, {}, byNumber}};
    return {
        {select + QStringLiteral("where v.工單單號 like ?") + kLikeEscape + QStringLiteral(" and ") + none + order,
         {LikeStartingWith(seed)}, false, {}, byNumber},
        {select + QStringLiteral("where ") + none + order, {}, false, {}, byNumber},
    };
}

PickerDefinition StockOrderPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm訂單輔助視窗");
    d.caption = QStringLiteral("訂單輔助視窗");
    d.widthTwips = 9600;
    d.heightTwips = 6660;
    d.searchSteps = [](const QString &seed) { return StockOrderPickerSearches(seed, shared().HandoffKind); };
    d.columnWidthsTwips = {1000, 800, 1400, 2800, 900, 1000, 1000};
    d.columnLooks = {{4, Qt::AlignRight}};  // 數量
    d.errorTitle = QStringLiteral("取得所有訂單資料錯誤");
    d.referenceDistance = 2;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

frm訂單輔助視窗::frm訂單輔助視窗(QWidget *parent) : PickerForm(StockOrderPickerDefinition(), parent) {}

bool PickStockOrder(const QString &kind, const QString &orderNoStart, QWidget *parent)
{
    shared().HandoffKind = kind;
    return RunPicker(orderNoStart, parent, [](QWidget *p) { return new frm訂單輔助視窗(p); });
}
