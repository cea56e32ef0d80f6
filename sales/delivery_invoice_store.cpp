#include "sales/delivery_invoice_store.h"

#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace deliveries {

bool hasValidInvoice(const QString &number)
{
    // As written: a Null 作廢 is no valid invoice here (Mend 31), as only "N"
    // is to the invoice print; the column's own comparison (no case) decides
    // what is "Y".
    const RowArray rows =
        db::select(QStringLiteral("select 1 from \"發票列印作業\" where 送貨單號 = ? and 作廢 <> 'Y' limit 1"),
                   {number.trimmed()});
    return rows.rowCount() > 0;
}

db::Statement storedInvoiceNumberStatement(const QString &number)
{
    return {QStringLiteral("select 發票號碼 from \"送貨資料\" where 送貨單號 = ?"), {number.trimmed()}};
}

std::optional<QString> storedInvoiceNumber(const QString &number)
{
    const db::Statement s = storedInvoiceNumberStatement(number);
    const RowArray rows = db::select(s.sql, s.params);
    if (rows.rowCount() == 0)
        return std::nullopt;
    return TrimmedValueText(rows(0, 0));
}

}  // namespace deliveries
