#include "sales/delivery_query.h"

#include <QDate>

#include "core/roc_dates.h"
#include "core/text_helpers.h"

namespace deliveryquery {

namespace {

// The statement's text up to its condition. A note whose customer is gone
// is listed with an empty name (Mend 32). A missing line or order reads as
// empty text, so its size shows "*".
const QString kSelect = QStringLiteral(
    "select 送貨資料.送貨單號 as 送貨單號, 送貨資料.送貨日期 as 送貨日, 客戶資料.客戶簡稱 as 客戶, "
    "送貨明細資料.工單單號 as 工單單號, 送貨明細資料.印件代號 as 印件代號, "
    "coalesce(訂單資料.刀模尺寸1, '') || '*' || coalesce(訂單資料.刀模尺寸2, '') as 成品規格, "
    "送貨明細資料.印件名稱 as 印件名稱, 送貨明細資料.數量 as 數量, 送貨明細資料.單價 as 單價, "
    "送貨明細資料.小計 as 小計, 送貨明細資料.序 as 序, 送貨資料.送貨單號 as \"H送貨單號\" "
    "from ((送貨資料 left join 客戶資料 on 送貨資料.客戶代號 = 客戶資料.客戶代號) "
    "left join 送貨明細資料 on 送貨資料.送貨單號 = 送貨明細資料.送貨單號) "
    "left join 訂單資料 on 送貨明細資料.工單單號 = 訂單資料.工單單號 ");

const QString kDates = QStringLiteral("送貨資料.送貨日期 between ? and ?");
// A column wrapped so no index serves it; reads alike on both engines.
QString offIndex(const QString &column) { return QStringLiteral("(%1 || '')").arg(column); }
const QString kDatesOffIndex = QStringLiteral("(送貨資料.送貨日期 || '') between ? and ?");
const QString kOrderBy = QStringLiteral("order by 送貨資料.送貨單號 desc, 送貨明細資料.序");

QString like(const QString &column) { return column + QStringLiteral(" like ?") + kLikeEscape; }

// The notes that `condition` (on 送貨資料, and 客戶資料 when it names it) selects, picked from
// the date index, which carries customer and billing month: their lines are
// then read note by note in number order, so no sort of the lines runs and
// the first screen never waits for every line of a wide range.
QString notesWhere(const QString &condition, bool namesCustomer = false)
{
    return QStringLiteral("where 送貨資料.送貨單號 in (select 送貨資料.送貨單號 from 送貨資料 %1where %2) ")
        .arg(namesCustomer ? QStringLiteral("inner join 客戶資料 on 送貨資料.客戶代號 = 客戶資料.客戶代號 ") : QString(),
             condition);
}

// The notes of a few months before the last few, picked from the date index
// and put in list order before their lines are read. A planner that sorts
// only whole joins would otherwise reach list order by walking the number
// index from the newest note and testing each date, past every later note (a
// month years back waits for all of them); the distinct pick is sorted on its
// own. Recent months are met at once by that walk, quicker than a sort of
// their case-blind numbers.
QString datedNotesWhere(const QString &condition, const QString &last)
{
    const QDate to = DateOfRoc(last);
    if (!to.isValid() || to >= Today().addDays(-92))
        return notesWhere(condition);
    return QStringLiteral("where 送貨資料.送貨單號 in (select distinct 送貨資料.送貨單號 from 送貨資料 where %1 "
                          "order by 送貨資料.送貨單號 desc) ")
        .arg(condition);
}

// More than a few months of notes (or an open range).
bool wideRange(const QString &first, const QString &last)
{
    const QDate from = DateOfRoc(first), to = DateOfRoc(last);
    return !from.isValid() || !to.isValid() || from.daysTo(to) > 92;
}

// Nearly every note: nothing typed over a wide range. Picking them first
// would gather them all before the first row; walking the notes newest
// first fills the first screen at once.
bool nearlyEveryNote(const QString &text, const QString &first, const QString &last)
{
    return text.isEmpty() && wideRange(first, last);
}

}  // namespace

const ConditionSetup &conditionSetup(int condition)
{
    static const ConditionSetup setups[kConditionCount] = {
        {QStringLiteral("送貨單號"), QStringLiteral("送貨單號:"), 10, false, false},
        {QStringLiteral("客戶代號"), QStringLiteral("客戶代號:"), 10, false, false},
        {QStringLiteral("客戶簡稱"), QStringLiteral("客戶簡稱:"), 20, false, false},
        {QStringLiteral("請款年月"), QStringLiteral("客戶名稱:"), 50, false, true},
        {QStringLiteral("產品代號"), QStringLiteral("產品代號:"), 15, false, false},
        {QStringLiteral("品　　名"), QStringLiteral("品　　名:"), 50, false, false},
        {QStringLiteral("工單單號"), QStringLiteral("工單單號:"), 10, false, false},
        {QStringLiteral("成品尺寸"), QStringLiteral("成品尺寸:"), 0, true, false},
    };
    static const ConditionSetup none{};
    if (condition < 0 || condition >= kConditionCount)
        return none;
    return setups[condition];
}

QString defaultFirstDate() { return RocDaysAgo30().left(5) + QStringLiteral("01"); }

QString defaultLastDate() { return MonthEndRoc(); }

QString defaultBillingMonth() { return TodayRoc().left(5); }

db::Statement queryStatement(const Query &q)
{
    db::Statement s;
    s.sql = kSelect;
    // A note's lines by 序, the hidden column before its number.
    s.order = {db::descending(-1), db::ascending(-2)};
    const QString text = q.text.trimmed();
    const QString box2 = q.box2.trimmed();
    const QString box3 = q.box3.trimmed();
    auto byText = [&](const QString &column, bool anywhere) {
        const QString pattern = anywhere ? LikeContaining(text) : LikeStartingWith(text);
        // A text found anywhere in a name can use no index: over a few
        // months the range's notes are gathered first, from the date index
        // that carries all the note's columns the list shows, and only their
        // lines are tested, where walking the notes in list order would pass
        // every note of other dates before the list is whole.
        if (anywhere && !wideRange(box2, box3)) {
            s.sql = QStringLiteral("with 範圍 as materialized (select 送貨單號, 送貨日期, 客戶代號 from 送貨資料 "
                                   "where %1) ")
                        .arg(kDates) +
                    QString(kSelect).replace(QStringLiteral("from ((送貨資料 left join"),
                                             QStringLiteral("from ((範圍 as 送貨資料 left join"));
            s.sql += QStringLiteral("where %1 ").arg(like(column));
            s.params << box2 << box3 << pattern;
            return;
        }
        s.sql += QStringLiteral("where %1 and (%2) ").arg(like(column), kDates);
        s.params << pattern << box2 << box3;
    };
    // By number or customer code: the date range kept off its index when
    // the notes are walked, and when a wide range would lead the pick
    // through every note of it rather than through the typed number's or
    // customer's own.
    // Nothing typed picks every stored value: stated so rather than as a
    // pattern, the server counts the range's notes instead of guessing that a
    // pattern keeps few of them, and walks the notes newest first.
    auto byNote = [&](const QString &column) {
        if (nearlyEveryNote(text, box2, box3)) {
            s.sql += QStringLiteral("where %1 and %2 ").arg(like(offIndex(column)), kDatesOffIndex);
            s.params << LikeStartingWith(text);
        } else {
            const QString typed = text.isEmpty() ? column + QStringLiteral(" is not null") : like(column);
            if (wideRange(box2, box3))
                s.sql += notesWhere(QStringLiteral("%1 and %2").arg(typed, kDatesOffIndex));
            else
                s.sql += datedNotesWhere(QStringLiteral("%1 and (%2)").arg(typed, kDates), box3);
            if (!text.isEmpty())
                s.params << LikeStartingWith(text);
        }
        s.params << box2 << box3;
    };
    switch (q.condition) {
    case kNumber: byNote(QStringLiteral("送貨資料.送貨單號")); break;
    case kCustomer: byNote(QStringLiteral("送貨資料.客戶代號")); break;
    case kShortName: byText(QStringLiteral("客戶資料.客戶簡稱"), true); break;
    case kBillingMonth: {
        const QString c = QStringLiteral("(%1 or %2) and %3")
                              .arg(like(QStringLiteral("送貨資料.客戶代號")), like(QStringLiteral("客戶資料.客戶簡稱")),
                                   like(QStringLiteral("送貨資料.請款年月")));
        // Every month of every customer: walked as every note is.
        s.sql += text.isEmpty() && box2.isEmpty() ? QStringLiteral("where %1 ").arg(c) : notesWhere(c, true);
        s.params << LikeStartingWith(text) << LikeContaining(text) << LikeStartingWith(box2);
        break;
    }
    case kProduct: byText(QStringLiteral("送貨明細資料.印件代號"), false); break;
    case kName: byText(QStringLiteral("送貨明細資料.印件名稱"), true); break;
    case kOrder: byText(QStringLiteral("送貨明細資料.工單單號"), false); break;
    case kSize:
        // A line without a work order has no sizes (Null), so even empty
        // boxes leave it out; an order's empty sizes still match them.
        s.sql += QStringLiteral("where (%1 and %2) and (%3) ")
                     .arg(like(QStringLiteral("訂單資料.刀模尺寸1")), like(QStringLiteral("訂單資料.刀模尺寸2")), kDates);
        s.params << LikeStartingWith(q.size1.trimmed()) << LikeStartingWith(q.size2.trimmed()) << box2 << box3;
        break;
    default:
        return s;
    }
    s.sql += kOrderBy;
    return s;
}

const QList<int> &columnWidths()
{
    static const QList<int> widths{1000, 800, 1000, 1000, 1400, 1000, 2500, 1000, 1000, 1000, 0, 0};
    return widths;
}

const QList<int> &rightAlignedColumns()
{
    static const QList<int> columns{7, 8, 9};
    return columns;
}

const QList<int> &centredColumns()
{
    static const QList<int> columns{11};
    return columns;
}

}  // namespace deliveryquery
