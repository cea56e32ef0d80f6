#pragma once
// The query list of the work-order screen without widgets: what each of the
// eight search conditions asks of its input panel, the default date range,
// and the list's statement with its values bound for a condition, its input
// texts and one of the five sort orders. Typed text is always matched as
// itself: a typed % or ' is a character, never part of the statement.

#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/db/statement.h"

namespace orderquery {

// The conditions by number, as the option group lists them.
enum Condition {
    kNumber = 0,       // 工單單號: by prefix
    kCustomer = 1,     // 客戶: code by prefix or short name anywhere
    kProduct = 2,      // 產品代號: anywhere
    kName = 3,         // 品名: anywhere
    kSize = 4,         // 成品尺寸: both sizes by prefix
    kCustomerRef = 5,  // 客戶單號: anywhere, every date
    kDieStore = 6,     // 刀模儲位: anywhere
    kSampleStore = 7,  // 樣品儲位: anywhere
    kConditionCount = 8
};

// The sort orders by number: 工單單號, 客戶代號, 成品規格, 刀模儲位, 樣品儲位.
constexpr int kSortCount = 5;

// Which input a condition reads.
enum class Input { SearchBox, SizeBoxes, DieStoreList, SampleStoreList };

// What choosing a condition sets up on the panel.
struct ConditionSetup {
    QString caption;     // of lbl查詢名稱(0)
    Input input = Input::SearchBox;
    int maxLength = 0;   // of the search box; 0 leaves it as it was
    bool datesShown = true;
    // The order dates limit the search. Condition 品名 hides the date boxes
    // and still applies their range, so the form shows that range beside it.
    bool datesApplied = true;
};
const ConditionSetup &conditionSetup(int condition);

// The range each choice of a condition resets the date boxes to: the first
// day of the month that holds the day 60 days ago, and the last day of the
// current month.
QString defaultFirstDate();
QString defaultLastDate();

// The text the form shows for a range applied while its boxes are hidden:
// "訂單日期：115/10/01～115/12/31".
QString appliedRangeText(const QString &first, const QString &last);

// The panel's state when a query runs; texts as typed (they are trimmed).
struct Query {
    int condition = kNumber;
    int sort = 0;
    QString text;                  // txt查詢內容(0)
    QString firstDate, lastDate;   // txt查詢內容(2), (3)
    QString size1, size2;          // txt查詢內容(4), (5)
    QString location;              // the condition's storage-location list
};

// The list's statement: 工單單號, 開單日, 客戶, 產品代號, 品名, 刀模儲位,
// 樣品儲位, 數量, 單價, 合計, 成品規格, 交貨日, 客戶單號, and hidden what the
// sorts order by that is not shown (客戶代號, 尺寸一, 尺寸二, 小寫單號) and
// H工單單號 by which a row is opened; in the sort's order
// (db::Statement::order). Orders whose customer is missing from
// 客戶資料 are never listed. A condition outside 0..7 filters nothing.
db::Statement queryStatement(const Query &q);

// Widths of the eighteen columns in twips (the last five hidden), and the
// columns aligned right (數量, 單價, 合計).
const QList<int> &columnWidths();
const QList<int> &rightAlignedColumns();

}  // namespace orderquery
