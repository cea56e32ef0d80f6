/*
 * Builds the invoice list's SQL and its bound values as one db::Statement. A fixed select gets a
 * where clause chosen by the condition, then the optional date and void filters, then the order.
 * Values are appended in the sequence of their question marks, and the sort is given a second time
 * as column positions.
 */
#include "invoices/invoice_query.h"

#include "core/text_helpers.h"

namespace invoices {

namespace {

// The order list below counts 總計 as 8 from zero and the last three columns from the end, so an
// added or moved column shifts those positions.
const QString kHead = QStringLiteral(
    "select 發票列印作業.發票號碼, 發票列印作業.建檔日期, 發票列印作業.發票月份, 客戶資料.客戶簡稱 as 客戶, "
    "發票列印作業.課稅別, case when 發票列印作業.作廢 = 'Y' then 'Y' else '' end as 作廢, "
    "發票列印作業.合計, 發票列印作業.稅額, 發票列印作業.總計, 發票列印作業.建檔時間 as 建檔時間, "
    "發票列印作業.客戶代號 as 客戶代號, 發票列印作業.發票號碼 as \"H發票號碼\" "
    "from 發票列印作業 left join 客戶資料 on 客戶資料.客戶代號 = 發票列印作業.客戶代號 ");

const char *const kOrders[] = {
    "order by 發票列印作業.發票號碼 desc",
    "order by 發票列印作業.建檔日期 desc, 發票列印作業.建檔時間 desc, 發票列印作業.發票號碼 desc",
    "order by 發票列印作業.客戶代號 desc, 發票列印作業.發票號碼 desc",
    // The total from the smallest up.
    "order by 發票列印作業.總計, 發票列印作業.發票號碼 desc",
};

}  // namespace

db::Statement InvoiceListStatement(const InvoiceListQuery &q)
{
    db::Statement s{kHead, {}};
    const QString like = QStringLiteral("like ?") + kLikeEscape + QLatin1Char(' ');
    const QString pattern = LikeContaining(q.text.trimmed());
    const auto column = [&](const char *name) {
        s.sql += QStringLiteral("where 發票列印作業.") + QString::fromUtf8(name) + QLatin1Char(' ') + like;
        s.params << pattern;
    };
    switch (q.condition) {
    case InvoiceListQuery::ByCustomer:
        // Without the parentheses the date and void conditions would bind only to the short name
        // half of the or. Two question marks need the pattern twice.
        s.sql += QStringLiteral("where (發票列印作業.客戶代號 ") + like + QStringLiteral("or 客戶資料.客戶簡稱 ") + like +
                 QStringLiteral(") ");
        s.params << pattern << pattern;
        break;
    case InvoiceListQuery::ByTaxId: column("統一編號"); break;
    case InvoiceListQuery::ByPeriod: column("發票月份"); break;
    case InvoiceListQuery::ByTaxKind: column("課稅別"); break;
    default: column("發票號碼"); break;
    }
    // The period alone ignores the dates.
    if (q.condition != InvoiceListQuery::ByPeriod) {
        s.sql += QStringLiteral("and 發票列印作業.建檔日期 between ? and ? ");
        s.params << q.dateFrom.trimmed() << q.dateTo.trimmed();
    }
    if (q.voidOnly)
        s.sql += QStringLiteral("and 發票列印作業.作廢 = 'Y' ");
    // q.order indexes kOrders here and orders below, so both must keep the sequence of the enum:
    // TotalUp is 3, the last entry in each.
    s.sql += QString::fromUtf8(kOrders[q.order]);
    // From the last: the key, the hidden 客戶代號 and 建檔時間.
    const QList<db::OrderColumn> orders[] = {
        {db::descending(-1)},
        {db::descending(1), db::descending(-3), db::descending(-1)},
        {db::descending(-2), db::descending(-1)},
        {db::ascending(8), db::descending(-1)},
    };
    s.order = orders[q.order];
    return s;
}

}  // namespace invoices
