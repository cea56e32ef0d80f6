#include "sales/workorder_query.h"

#include <QStringList>

#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "masters/memo_reports.h"

namespace orderquery {

namespace {

// The statement's text up to its condition.
const QString kSelect = QStringLiteral(
    "select 訂單資料.工單單號 as 工單單號, 訂單資料.異動日期 as 開單日, 客戶資料.客戶簡稱 as 客戶, "
    "訂單資料.產品代號 as 產品代號, 訂單資料.品名 as 品名, 訂單資料1.刀模儲位 as 刀模儲位, "
    "訂單資料1.樣品儲位 as 樣品儲位, 訂單資料.數量 as 數量, 訂單資料.單價 as 單價, 訂單資料.合計 as 合計, "
    "case when (coalesce(訂單資料.刀模尺寸1, '') = '' and coalesce(訂單資料.刀模尺寸2, '') = '') "
    "or (訂單資料.刀模尺寸1 = '0' and 訂單資料.刀模尺寸2 = '0') then '' "
    "else coalesce(訂單資料.刀模尺寸1, '') || ' * ' || coalesce(訂單資料.刀模尺寸2, '') end as 成品規格, "
    "訂單資料.交貨日期 as 交貨日, 訂單資料1.客戶單號 as 客戶單號, "
    // What the sorts order by that the list does not show, hidden.
    "訂單資料.客戶代號 as 客戶代號, val(訂單資料.刀模尺寸1) as 尺寸一, val(訂單資料.刀模尺寸2) as 尺寸二, "
    "lower(訂單資料.工單單號) as 小寫單號, 訂單資料.工單單號 as \"H工單單號\" ");
// An order whose customer row is gone is still listed, with an empty name (MENDS 32).
const QString kFrom = QStringLiteral(
    "from (訂單資料 left join 客戶資料 on 客戶資料.客戶代號 = 訂單資料.客戶代號) "
    "left join 訂單資料1 on 訂單資料.工單單號 = 訂單資料1.工單單號 ");
// A typed customer is found among the customers first and their orders
// through the customer index: walking every order newest first to find the
// few of one customer reads the whole table. Only orders of a stored
// customer can match a customer's code or name, so nothing listed is lost.
// The cross join keeps the customers the outer loop; its condition is the
// where clause's first (kCustomerOrders).
const QString kFromCustomers = QStringLiteral(
    "from (客戶資料 cross join 訂單資料) "
    "left join 訂單資料1 on 訂單資料.工單單號 = 訂單資料1.工單單號 ");
const QString kCustomerOrders = QStringLiteral("客戶資料.客戶代號 = 訂單資料.客戶代號 and ");

const QString kDates = QStringLiteral("訂單資料.異動日期 between ? and ?");
// The same range kept off the date index: a list by number or customer
// finds its first screen sooner walking the numbers newest first than
// sorting every order of the range.
const QString kDatesByNumber = QStringLiteral("(訂單資料.異動日期 || '') between ? and ?");

QString like(const QString &column) { return column + QStringLiteral(" like ?") + kLikeEscape; }

}  // namespace

const ConditionSetup &conditionSetup(int condition)
{
    static const ConditionSetup setups[kConditionCount] = {
        {QStringLiteral("工  單  單  號:"), Input::SearchBox, 9, true, true},
        {QStringLiteral("客  　  　  戶:"), Input::SearchBox, 10, true, true},
        {QStringLiteral("產  品  代  號:"), Input::SearchBox, 15, true, true},
        {QStringLiteral("品  　  　  名:"), Input::SearchBox, 40, false, true},
        {QStringLiteral("成  品  尺  寸:"), Input::SizeBoxes, 0, true, true},
        {QStringLiteral("客  戶  單  號:"), Input::SearchBox, 10, false, false},
        {QStringLiteral("刀  模  儲  位:"), Input::DieStoreList, 0, true, true},
        {QStringLiteral("樣  品  儲  位:"), Input::SampleStoreList, 0, true, true},
    };
    static const ConditionSetup none{};
    if (condition < 0 || condition >= kConditionCount)
        return none;
    return setups[condition];
}

QString defaultFirstDate() { return RocDaysAgo60().left(5) + QStringLiteral("01"); }

QString defaultLastDate() { return MonthEndRoc(); }

QString appliedRangeText(const QString &first, const QString &last)
{
    return QStringLiteral("訂單日期：") + MemoListDate(first.trimmed()) + QStringLiteral("～") +
           MemoListDate(last.trimmed());
}

db::Statement queryStatement(const Query &q)
{
    db::Statement s;
    const QString text = q.text.trimmed();
    const QString first = q.firstDate.trimmed();
    const QString last = q.lastDate.trimmed();
    const bool viaCustomers = q.condition == kCustomer && !text.isEmpty();
    s.sql = kSelect + (viaCustomers ? kFromCustomers : kFrom);
    switch (q.condition) {
    case kNumber:
        s.sql += QStringLiteral("where %1 and %2 ").arg(like(QStringLiteral("訂單資料.工單單號")), kDatesByNumber);
        s.params << LikeStartingWith(text) << first << last;
        break;
    case kCustomer:
        s.sql += QStringLiteral("where %4(%1 or %2) and %3 ")
                     .arg(like(QStringLiteral("客戶資料.客戶代號")), like(QStringLiteral("客戶資料.客戶簡稱")), kDatesByNumber,
                          viaCustomers ? kCustomerOrders : QString());
        s.params << LikeStartingWith(text) << LikeContaining(text) << first << last;
        break;
    case kProduct:
        s.sql += QStringLiteral("where (%1) and (%2) ").arg(like(QStringLiteral("訂單資料.產品代號")), kDates);
        s.params << LikeContaining(text) << first << last;
        break;
    case kName:
        s.sql += QStringLiteral("where (%1) and (%2) ").arg(like(QStringLiteral("訂單資料.品名")), kDates);
        s.params << LikeContaining(text) << first << last;
        break;
    case kSize:
        s.sql += QStringLiteral("where (%1 and %2) and (%3) ")
                     .arg(like(QStringLiteral("訂單資料.刀模尺寸1")), like(QStringLiteral("訂單資料.刀模尺寸2")), kDates);
        s.params << LikeStartingWith(q.size1.trimmed()) << LikeStartingWith(q.size2.trimmed()) << first << last;
        break;
    case kCustomerRef:
        s.sql += QStringLiteral("where %1 ").arg(like(QStringLiteral("訂單資料1.客戶單號")));
        s.params << LikeContaining(text);
        break;
    case kDieStore:
    case kSampleStore:
        s.sql += QStringLiteral("where %1 and (%2) ")
                     .arg(like(q.condition == kDieStore ? QStringLiteral("訂單資料1.刀模儲位")
                                                        : QStringLiteral("訂單資料1.樣品儲位")),
                          kDates);
        s.params << LikeContaining(q.location.trimmed()) << first << last;
        break;
    default:
        break;
    }
    static const QString orders[kSortCount] = {
        QStringLiteral("order by 訂單資料.工單單號 desc"),
        QStringLiteral("order by 訂單資料.客戶代號, 訂單資料.工單單號 desc"),
        // The sizes by their leading numbers, as the shop reads them.
        QStringLiteral("order by val(訂單資料.刀模尺寸1), val(訂單資料.刀模尺寸2), "
                       "訂單資料.工單單號 desc"),
        // An order without a side row first, as the file sorts a Null.
        QStringLiteral("order by 訂單資料1.刀模儲位 nulls first, 訂單資料.工單單號 desc"),
        QStringLiteral("order by 訂單資料1.樣品儲位 nulls first, 訂單資料.工單單號 desc"),
    };
    const int sort = q.sort >= 0 && q.sort < kSortCount ? q.sort : 0;
    QString order = orders[sort];
    // A customer's orders are found from the customer and then sorted; kept
    // off the number index, the number gives the server no walk of every
    // order newest first that it would take for a quick first screen.
    // lower() sorts as the column's own case-blind order does on both engines.
    if (viaCustomers)
        order.replace(QStringLiteral("訂單資料.工單單號 desc"), QStringLiteral("lower(訂單資料.工單單號) desc"));
    s.sql += order;
    // The hidden columns from the last: the key, 小寫單號, 尺寸二, 尺寸一, 客戶代號.
    const db::OrderColumn number = db::descending(viaCustomers ? -2 : -1);
    constexpr auto nullsFirst = db::OrderColumn::Nulls::First;
    const QList<db::OrderColumn> orderColumns[kSortCount] = {
        {number},
        {db::ascending(-5), number},
        {db::ascending(-4), db::ascending(-3), number},
        {db::ascending(5, nullsFirst), number},
        {db::ascending(6, nullsFirst), number},
    };
    s.order = orderColumns[sort];
    return s;
}

const QList<int> &columnWidths()
{
    static const QList<int> widths{1000, 800, 900, 1400, 2500, 1200, 1200, 800, 800, 900, 1200, 800, 1200, 0, 0, 0, 0, 0};
    return widths;
}

const QList<int> &rightAlignedColumns()
{
    static const QList<int> columns{7, 8, 9};
    return columns;
}

}  // namespace orderquery
