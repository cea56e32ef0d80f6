#include "sales/workorder_pickers.h"

#include "core/shared_values.h"
#include "core/text_helpers.h"

PickerDefinition ExtraChargePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm訂單輔助視窗_另計");
    d.caption = QStringLiteral("訂單輔助視窗_另計");
    d.widthTwips = 6000;
    d.heightTwips = 6660;
    // The customer code matches exactly: a seed of A01 never lists the
    // charges of A010 or BA01, so no other customer's charge is billed
    // (MENDS 28).
    d.listSql = QStringLiteral(
        "select 工單單號, 內容, 數量, 單價, 金額 from 訂單另計1 "
        "where 客戶代號 = ? "
        "order by 工單單號 desc, 序");
    d.seedInLike = false;
    d.columnWidthsTwips = {1200, 1200, 1000, 1000, 1100};
    d.columnLooks = {{2, Qt::AlignRight}, {3, Qt::AlignRight}, {4, Qt::AlignRight}};  // 數量, 單價, 金額
    d.errorTitle = QStringLiteral("取得所有訂單資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = true;
    return d;
}

PickerDefinition DeliveryOrderPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm訂單輔助視窗_送貨");
    d.caption = QStringLiteral("訂單輔助視窗(送貨)");
    d.widthTwips = 10500;
    d.heightTwips = 6660;
    d.listSql = QStringLiteral(
        "select 訂單資料.工單單號, 訂單資料.異動日期 as 開單日期, 訂單資料.產品代號, "
        "case when (訂單資料.刀模尺寸1 = '' and 訂單資料.刀模尺寸2 = '') "
        "or (訂單資料.刀模尺寸1 = '0' and 訂單資料.刀模尺寸2 = '0') then '' "
        "else 訂單資料.刀模尺寸1 || ' * ' || 訂單資料.刀模尺寸2 end as 成品規格, "
        "訂單資料.品名, 訂單資料.交貨日期, 訂單資料.數量 as 訂單數量, 產品資料.庫存 as 庫存數量, "
        "訂單資料.單價, 訂單資料.單位, 訂單資料.已出數量, 訂單資料.印刷車數 "
        "from 訂單資料 left join 產品資料 on 訂單資料.產品代號 = 產品資料.產品代號 "
        "where 訂單資料.客戶代號 = ? and ( "
        "訂單資料.送清 = 'N' or 訂單資料.送清 = '' or 訂單資料.送清 is null ) "
        "order by 訂單資料.工單單號 desc");
    d.seedInLike = false;
    d.columnWidthsTwips = {1000, 1000, 1500, 1000, 2600, 0, 1000, 1000, 0, 0, 0, 0};
    d.columnLooks = {{6, Qt::AlignRight}, {7, Qt::AlignRight}};  // 訂單數量, 庫存數量
    d.errorTitle = QStringLiteral("取得所有訂單資料錯誤");
    d.referenceDistance = 2;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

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
    // Every number starts with an empty seed: the fall-back alone, read once.
    if (seed.isEmpty())
        return {{select + QStringLiteral("where ") + none + order, {}}};
    return {
        {select + QStringLiteral("where v.工單單號 like ?") + kLikeEscape + QStringLiteral(" and ") + none + order,
         {LikeStartingWith(seed)}},
        {select + QStringLiteral("where ") + none + order, {}},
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

frm訂單輔助視窗_另計::frm訂單輔助視窗_另計(QWidget *parent) : PickerForm(ExtraChargePickerDefinition(), parent) {}
frm訂單輔助視窗_送貨::frm訂單輔助視窗_送貨(QWidget *parent) : PickerForm(DeliveryOrderPickerDefinition(), parent) {}
frm訂單輔助視窗::frm訂單輔助視窗(QWidget *parent) : PickerForm(StockOrderPickerDefinition(), parent) {}

bool PickExtraCharge(const QString &customerCode, QWidget *parent)
{
    return RunPicker(customerCode, parent, [](QWidget *p) { return new frm訂單輔助視窗_另計(p); });
}

bool PickDeliveryOrder(const QString &customerCode, QWidget *parent)
{
    return RunPicker(customerCode, parent, [](QWidget *p) { return new frm訂單輔助視窗_送貨(p); });
}

bool PickStockOrder(const QString &kind, const QString &orderNoStart, QWidget *parent)
{
    shared().HandoffKind = kind;
    return RunPicker(orderNoStart, parent, [](QWidget *p) { return new frm訂單輔助視窗(p); });
}
