/*
 * Prepares the data of the delivery-note printout and keeps its four default remarks. For a print,
 * the work table is filled and then read back through the saved query, both on the connection that
 * RunPrintWork supplies. The remarks are handled apart from that, each call on a connection of its
 * own.
 */
#include "sales/delivery_print.h"

#include <QStringList>

#include "core/print_work.h"
#include "core/stored_record_check.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace deliveryprint {

// The listed line columns are those left Null in the padding rows. With ten rows a page, a note of
// 12 lines takes 20 rows.
void fillWorkTable(db::Connection &c, const PrintSelection &selection)
{
    FillPagedLinesWork(c,
                       {QStringLiteral("送貨資料報表"), QStringLiteral("送貨資料"), QStringLiteral("送貨單號"),
                        QStringLiteral("送貨明細資料"),
                        {QStringLiteral("工單單號"), QStringLiteral("印件代號"), QStringLiteral("印件名稱"),
                         QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("備品"), QStringLiteral("單價"),
                         QStringLiteral("小計"), QStringLiteral("送清"), QStringLiteral("備註")},
                        kRowsPerPage},
                       selection);
}

RowArray readRows(db::Connection &c, const PrintSelection &selection)
{
    return ReadPagedLinesWork(c, QStringLiteral("送貨單"), QStringLiteral("送貨單號"), selection);
}

RowArray printRows(const PrintSelection &selection)
{
    return RunPrintWork([&](db::Connection &c) { fillWorkTable(c, selection); },
                        [&](db::Connection &c) { return readRows(c, selection); });
}

std::array<QString, 4> storedDeliveryRemarks()
{
    db::Connection c;
    const RowArray r = c.select(QStringLiteral("select 備註1, 備註2, 備註3, 備註4 from 送貨備註預設 order by rowid limit 1"));
    // Empty texts rather than null ones, so an empty table reads like a row of blank remarks.
    std::array<QString, 4> out{QString(""), QString(""), QString(""), QString("")};
    if (r.rowCount() == 0)
        return out;
    // The column index comes first in r(i, 0): the loop runs across the four columns of a single
    // row.
    for (int i = 0; i < 4; ++i)
        out[i] = WorkTableText(r(i, 0));
    return out;
}

std::array<QString, 4> readDeliveryRemarks()
{
    std::array<QString, 4> out = storedDeliveryRemarks();
    // Only trailing blanks go; leading ones stay, so an indented remark keeps its place.
    for (QString &remark : out)
        remark = vb::RTrim(remark);
    return out;
}

void saveDeliveryRemarks(const std::array<QString, 4> &remarks, const std::array<QString, 4> *shown)
{
    db::Connection c;
    db::Transaction t(c);
    // Checked inside the transaction and before the delete, while the stored row is still there to
    // compare. Without `shown` the remarks are replaced unconditionally.
    if (shown)
        recordcheck::refuseIfRowOvertaken(c, QStringLiteral("送貨備註預設"),
                                          {QStringLiteral("備註1"), QStringLiteral("備註2"), QStringLiteral("備註3"),
                                           QStringLiteral("備註4")},
                                          QVariantList(shown->begin(), shown->end()));
    c.execute(QStringLiteral("delete from 送貨備註預設"));
    QVariantList values;
    // A null string is stored as empty text.
    for (const QString &remark : remarks)
        values << (remark.isNull() ? QString("") : remark);
    c.execute(QStringLiteral("insert into 送貨備註預設 (備註1, 備註2, 備註3, 備註4) values (?, ?, ?, ?)"), values);
    t.commit();
}

}  // namespace deliveryprint
