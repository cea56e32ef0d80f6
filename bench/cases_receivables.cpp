// The receivable and payable lists as their forms run them over the shop's
// last twelve billing (payment) months, every party and document, settled
// items included: the rows read once, laid out (the layout time holds the
// read) and written to PDF.

#include "bench/cases.h"

#include <memory>

#include "accounts/receivable_list_reports.h"
#include "platform/db/db.h"

namespace bench {

namespace {

// The twelve months up to the last month of `column` in `table`.
ListRanges lastYear(const QString &table, const QString &column)
{
    const QString last = db::scalar(QStringLiteral("select max(%1) from %2").arg(column, table)).toString();
    if (last.size() != 5)
        return {};
    const int months = last.left(3).toInt() * 12 + last.mid(3, 2).toInt() - 1 - 11;
    const QString first = QStringLiteral("%1%2").arg(months / 12, 3, 10, QLatin1Char('0')).arg(months % 12 + 1, 2, 10, QLatin1Char('0'));
    return {first, last, QString(), QString(10, QLatin1Char('z')), QString(), QString(9, QLatin1Char('z'))};
}

}  // namespace

void benchReceivableLists(const Context &c, std::vector<Row> &out)
{
    const struct {
        AccountSide side;
        const char *table, *column, *name;
    } sides[] = {{AccountSide::Receivable, "送貨資料", "請款年月", "未收"},
                 {AccountSide::Payable, "物料入庫資料", "付款年月", "未付"}};
    for (const auto &side : sides) {
        const ListRanges s = lastYear(QString::fromUtf8(side.table), QString::fromUtf8(side.column));
        if (s.dateTo.isEmpty())
            continue;
        for (const OpenItemsList list : {OpenItemsList::Outstanding, OpenItemsList::Ageing}) {
            const db::Statement st = OpenItemsRows(list, side.side, s, true);
            const QString name = QString::fromUtf8(side.name) +
                                 (list == OpenItemsList::Outstanding ? QStringLiteral("款明細表") : QStringLiteral("帳齡分析"));
            roster(c, out, name + QStringLiteral(" (一年)"),
                   [=] { return std::make_unique<OpenItemsReport>(list, side.side, db::select(st.sql, st.params), s); },
                   st.sql, st.params);
        }
        if (side.side != AccountSide::Payable)
            continue;
        const db::Statement summary = MonthlyPaymentRows(s);
        roster(c, out, QStringLiteral("每月付款總表 (一年)"),
               [=] { return std::make_unique<rpt每月付款總表>(db::select(summary.sql, summary.params)); }, summary.sql,
               summary.params);
        const db::Statement sheet = ReconciliationRows(s);
        roster(c, out, QStringLiteral("應付帳款核對單 (一年)"),
               [=] { return std::make_unique<rpt應付帳款核對單>(db::select(sheet.sql, sheet.params)); }, sheet.sql,
               sheet.params);
    }
}

}  // namespace bench
