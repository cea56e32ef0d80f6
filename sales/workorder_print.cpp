/*
 * Gathers the rows that the work-order tickets and the purchase sheets print. The print ticket and
 * the purchase sheets go through a work table: a fill function empties it, collects the selected
 * lines plus filler rows in one flat value list and inserts them, and RunPrintWork then runs the
 * read-back. The work ticket reads its tables directly. All of them narrow their rows with the
 * condition from selectionWhere, whose bound values must go with it into each statement.
 */
#include "sales/workorder_print.h"

#include <QStringList>

#include "core/print_work.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace ticketprint {

namespace {

// A stored value as the work tables take a line's text: trimmed, numbers in
// their plain text, a missing value as the empty text.
QString lineText(const QVariant &v) { return vb::Trim(WorkTableText(v)); }

}  // namespace

// Callers append "and ..." or "order by ..." straight to the returned text, so it must be empty or
// a full where clause ending in a blank.
QString selectionWhere(const PrintSelection &s, QVariantList &params, const QString &column)
{
    return PrintSelectionWhere(s, params, column);
}

void fillStepTable(db::Connection &c, const PrintSelection &selection)
{
    c.execute(QStringLiteral("delete from 訂單加工報表"));
    QVariantList params;
    // The number is qualified because the join below brings in two tables that both have a 工單單號.
    const QString where = selectionWhere(selection, params, QStringLiteral("o.工單單號"));
    // Every selected order with its lines, an order without lines as one row of NULLs.
    QSqlQuery q = c.exec(QStringLiteral("select o.工單單號, l.序, l.種類, l.廠商代號, l.廠商簡稱, l.內容, l.費用, l.付款年月 "
                                        "from 訂單資料 o left join 訂單加工 l on l.工單單號 = o.工單單號 ") +
                             where + QStringLiteral("order by o.工單單號, l.序"),
                         params);
    // Must equal the number of columns in the insert below, since the flat list is cut into rows
    // by this width.
    const int width = 8;
    QVariantList values;
    QString order;
    int count = 0;
    // Completes the page of the order in hand: 3 lines get fillers numbered 4 to 16, 17 lines get
    // fillers 18 to 32. It reads order and count, so it has to run before either is set for the
    // next order.
    const auto pad = [&] {
        const int padded = PaddedRowCount(count, kStepsPerPage);
        while (count < padded) {
            values << order << ++count;
            for (int i = 2; i < width; ++i)
                values << QVariant();
        }
    };
    bool any = false;
    while (q.next()) {
        const QString number = vb::Trim(q.value(0).toString());
        if (!any || number != order) {
            if (any)
                pad();
            order = number;
            count = 0;
            any = true;
        }
        // The order's block has been opened above, so pad still runs for an order that has no
        // lines.
        if (q.value(1).isNull())
            continue;  // no line
        // Every line is kept: those past the sixteenth go on over further pages.
        values << order << ++count;
        // Starts at 2 because the number and the new 序 are already in; stored 序 values 2, 5, 9
        // thus become 1, 2, 3.
        for (int i = 2; i < width; ++i)
            values << lineText(q.value(i));
    }
    q.finish();
    // The last order has no following row to trigger its padding.
    if (any)
        pad();
    InsertWorkRows(c, QStringLiteral("insert into 訂單加工報表 (工單單號, 序, 種類, 廠商代號, 廠商簡稱, 內容, 費用, 付款年月)"),
               width, values);
}

TicketRows ticketRows(Ticket ticket, const PrintSelection &selection)
{
    QVariantList params;
    const QString where = selectionWhere(selection, params);
    const auto readOrders = [&](db::Connection &c) {
        return c.select(QStringLiteral("select * from 工作傳票查詢 ") + where + QStringLiteral("order by 工單單號"),
                        params);
    };
    TicketRows rows;
    if (ticket == Ticket::Print) {
        // The orders come back as the result of the read step, while the steps are stored from
        // inside it, so both are read after the fill.
        rows.orders = RunPrintWork([&](db::Connection &c) { fillStepTable(c, selection); },
                                   [&](db::Connection &c) {
                                       rows.steps = c.select(QStringLiteral(
                                           "select 工單單號, 序, 種類, 廠商簡稱, 內容, 費用 from 訂單加工報表 "
                                           "order by 工單單號, 序"));
                                       return readOrders(c);
                                   });
        return rows;
    }
    db::Connection c;
    db::Transaction t(c);
    rows.orders = readOrders(c);
    // The same condition and values serve here because 訂單合版 also calls its order number 工單單號.
    rows.ganged = c.select(QStringLiteral("select 產品代號, 品名, 數量, 單位, 工單單號, 序 from 訂單合版 ") + where +
                               QStringLiteral("order by 工單單號, 序"),
                           params);
    t.commit();
    return rows;
}

// ---- the finished-product purchase sheets ----

namespace {

// The choice has to stay in step with the saved query picked in purchaseSheetRows.
QString purchaseTable(PurchaseSheet sheet)
{
    return sheet == PurchaseSheet::Full ? QStringLiteral("訂單採購報表") : QStringLiteral("訂單採購報表2");
}

}  // namespace

void fillPurchaseTable(db::Connection &c, PurchaseSheet sheet, const PrintSelection &selection, int linesPerPage)
{
    const QString table = purchaseTable(sheet);
    c.execute(QStringLiteral("delete from ") + table);
    QVariantList params;
    QString where = selectionWhere(selection, params);
    // A line without a vendor belongs to no sheet.
    where += (where.isEmpty() ? QStringLiteral("where ") : QStringLiteral("and ")) +
             QStringLiteral("trim(coalesce(廠商代號, '')) <> '' ");
    QSqlQuery q = c.exec(QStringLiteral("select 廠商代號, 廠商簡稱, 產品代號, 成品尺寸, 產品名稱, 數量, 單位, 單價, 小計, "
                                        "備註, 付款年月, 交貨日期, 工單單號 from 訂單採購 ") +
                             where + QStringLiteral("order by 工單單號, 廠商代號, 序"),
                         params);
    const int width = 14;
    QVariantList values;
    QString vendor, order, delivery;
    int count = 0;
    // A filler row is the vendor, ten NULLs for 廠商簡稱 to 付款年月, then delivery date, order number and
    // 序: fourteen values, as width demands.
    const auto pad = [&] {
        const int padded = PaddedRowCount(count, linesPerPage);
        while (count < padded) {
            values << vendor;
            for (int i = 1; i <= 10; ++i)
                values << QVariant();
            values << delivery << order << ++count;
        }
    };
    bool any = false;
    while (q.next()) {
        const QString v = vb::Trim(q.value(0).toString());
        const QString o = q.value(12).toString();
        // A block ends when order or vendor changes, which relies on the sort by both above.
        // Adjacent vendor codes differing only in case stay in one block.
        if (!any || o != order || v.compare(vendor, Qt::CaseInsensitive) != 0) {
            if (any)
                pad();
            vendor = v;
            order = o;
            delivery = lineText(q.value(11));  // the block's first line's
            count = 0;
            any = true;
        }
        values << vendor;
        for (int i = 1; i <= 4; ++i)
            values << lineText(q.value(i));
        // Quantity, price and subtotal go in as numbers; the columns around them stay text.
        values << vb::Val(lineText(q.value(5))) << lineText(q.value(6)) << vb::Val(lineText(q.value(7)))
               << vb::Val(lineText(q.value(8))) << lineText(q.value(9)) << lineText(q.value(10));
        values << delivery << order << ++count;
    }
    q.finish();
    if (any)
        pad();
    InsertWorkRows(c,
               QStringLiteral("insert into %1 (廠商代號, 廠商簡稱, 產品代號, 成品尺寸, 產品名稱, 數量, 單位, 單價, 小計, 備註, "
                              "付款年月, 交貨日期, 工單單號, 序)")
                   .arg(table),
               width, values);
}

RowArray purchaseSheetRows(PurchaseSheet sheet, const PrintSelection &selection, int linesPerPage)
{
    const QString query = sheet == PurchaseSheet::Full ? QStringLiteral("產品採購單") : QStringLiteral("產品採購單2");
    return RunPrintWork([&](db::Connection &c) { fillPurchaseTable(c, sheet, selection, linesPerPage); },
                        [&](db::Connection &c) {
                            // The fill kept its own bound values, so condition and values are
                            // built afresh for the read.
                            QVariantList params;
                            const QString where = selectionWhere(selection, params);
                            return c.select(QStringLiteral("select * from ") + query + QLatin1Char(' ') + where +
                                                QStringLiteral("order by 採購單號, 序"),
                                            params);
                        });
}

}  // namespace ticketprint
