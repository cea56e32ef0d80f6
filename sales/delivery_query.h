#pragma once
// The query list of the delivery-note form without widgets: what each of
// the eight search conditions asks of the condition frame, the defaults the
// boxes take when a condition is chosen, and the list's statement with its
// values bound for a condition and its box texts. Typed text is always
// matched as itself: a typed % or ' is a character, never part of the
// statement.

#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/db/statement.h"

namespace deliveryquery {

// The conditions by number, as the option group lists them.
enum Condition {
    kNumber = 0,        // 送貨單號: by prefix
    kCustomer = 1,      // 客戶代號: by prefix
    kShortName = 2,     // 客戶簡稱: anywhere
    kBillingMonth = 3,  // 請款年月: customer code by prefix or short name anywhere, month by prefix
    kProduct = 4,       // 產品代號: by prefix
    kName = 5,          // 品　　名: anywhere
    kOrder = 6,         // 工單單號: by prefix
    kSize = 7,          // 成品尺寸: both sizes of the line's work order by prefix
    kConditionCount = 8
};

// What choosing a condition sets up on the frame.
struct ConditionSetup {
    QString option;      // caption of sopt查詢條件
    QString caption;     // of lbl查詢名稱(0)
    int maxLength = 0;   // of the search box (0: the box is hidden)
    bool sizeBoxes = false;
    // Box 2 takes the billing month alone; otherwise boxes 2 and 3 the range
    // of delivery dates.
    bool billingMonth = false;
};
const ConditionSetup &conditionSetup(int condition);

// The range each choice of a condition resets the date boxes to: the first
// day of the month that holds the day 30 days ago, and the last day of the
// current month.
QString defaultFirstDate();
QString defaultLastDate();
// The month box of the billing-month condition: the current ROC month.
QString defaultBillingMonth();

// The frame's state when a query runs; texts as typed (they are trimmed).
struct Query {
    int condition = kNumber;
    QString text;          // txt查詢內容(0)
    QString box2, box3;    // the dates, or box 2 the billing month
    QString size1, size2;  // txt查詢內容(4), (5)
};

// The list's statement, one row per delivery line (a note without lines
// gives one row with empty line columns): 送貨單號, 送貨日, 客戶, 工單單號,
// 印件代號, 成品規格, 印件名稱, 數量, 單價, 小計, and hidden the line's 序
// and H送貨單號 by which a row is opened; newest note first, a note's lines
// in their order (db::Statement::order). Notes whose customer is missing from 客戶資料 are never listed. A
// condition outside 0..7 filters nothing and sorts nothing.
db::Statement queryStatement(const Query &q);

// Widths of the twelve columns in twips (the last two hidden), the columns
// aligned right (數量, 單價, 小計) and centred (H送貨單號).
const QList<int> &columnWidths();
const QList<int> &rightAlignedColumns();
const QList<int> &centredColumns();

}  // namespace deliveryquery
