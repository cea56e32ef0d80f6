/*
 * Turns a print selection into the rows of the quotation printout and, when asked, into a CSV
 * file. The selected quotations go into the work table as padded lines and come back through the
 * saved query, and print and export both start from that row set. Columns are then addressed by
 * position, so the query, the Column enum and the order array must change together.
 */
#include "sales/quotation_print.h"

#include <QStringList>

#include "core/print_work.h"
#include "core/roster_heading.h"
#include "core/stamp_store.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/text/table_file.h"

namespace quoteprint {

void fillWorkTable(db::Connection &c, const PrintSelection &selection)
{
    FillPagedLinesWork(c,
                       {QStringLiteral("報價明細報表"), QStringLiteral("報價資料"), QStringLiteral("報價單號"),
                        QStringLiteral("報價明細"),
                        {QStringLiteral("項目"), QStringLiteral("材質"), QStringLiteral("顏色"), QStringLiteral("規格"),
                         QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("單價"), QStringLiteral("小計"),
                         QStringLiteral("備註")},
                        kRowsPerPage},
                       selection);
}

RowArray readRows(db::Connection &c, const PrintSelection &selection)
{
    return ReadPagedLinesWork(c, QStringLiteral("報價單"), QStringLiteral("報價單號"), selection);
}

RowArray printRows(const PrintSelection &selection)
{
    return RunPrintWork([&](db::Connection &c) { fillWorkTable(c, selection); },
                        [&](db::Connection &c) { return readRows(c, selection); });
}

QByteArray stampPicture() { return LoadStamp().bytes; }

int writeCsv(const QString &path, const RowArray &rows)
{
    // Quotation first, then its customer, then the line.
    static const int order[] = {kNumber, kDate, kCustomerCode, kCustomerName, kPhone, kFax, kContact,
                                kProduct, kLineNo, kItem, kMaterial, kColour, kSize, kQuantity,
                                kUnit, kPrice, kAmount, kRemark, kTotal, kTax, kGrandTotal};
    TableFileWriter file(path);
    QStringList heading;
    for (int col : order)
        heading << (col < rows.columns.size() ? rows.columns.at(col) : QString());
    file.writeRow(heading);

    int written = 0;
    // With fewer than the 21 expected columns no data row is written, since the positions would
    // reach past the end.
    const int n = rows.columnCount() >= kColumnCount ? rows.rowCount() : 0;
    for (int r = 0; r < n; ++r) {
        const bool blank = rows(kItem, r).isNull();
        const QString number = rows(kNumber, r).toString();
        // Rows arrive grouped by number. A quotation of 12 lines fills 20 rows, of which the last
        // 8 are skipped; one without lines fills ten and keeps the first.
        const bool firstOfQuote = r == 0 || rows(kNumber, r - 1).toString() != number;
        // A padding row; only a quotation without any line keeps one, for its header.
        if (blank && !(firstOfQuote))
            continue;
        QStringList fields;
        for (int col : order)
            fields << (blank && col == kLineNo ? QString() : vb::Trim(WorkTableText(rows(col, r))));
        file.writeRow(fields);
        ++written;
    }
    // Comes last, so an error while writing rows leaves before the file is put in place.
    file.commit();
    return written;
}

int exportCsv(const QString &path, const PrintSelection &selection)
{
    const RowArray rows = printRows(selection);
    if (rows.rowCount() == 0)
        return 0;
    return writeCsv(path, rows);
}

}  // namespace quoteprint
