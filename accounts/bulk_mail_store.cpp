/*
 * Builds the SQL of a mailing list from a Side, so one set of statements serves both parties, and
 * saves the list and reads it back. Table and column names are spliced in from the Side's fixed
 * strings, while codes, months and contacts go as values. The first two statements are left to the
 * caller to run; SaveList runs its own, a write step and then a read step.
 */
#include "accounts/bulk_mail_store.h"

#include "core/print_work.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace bulkmail {

Side Customers()
{
    return {QStringLiteral("客戶"), QStringLiteral("大宗郵件"), QStringLiteral("每月請款"), QStringLiteral("請款年月")};
}

Side Vendors()
{
    return {QStringLiteral("廠商"), QStringLiteral("大宗郵件1"), QStringLiteral("每月付款"), QStringLiteral("付款年月")};
}

db::Statement LookupRows(const Side &side)
{
    return {QStringLiteral("Select %1, %2, 電話1, 聯絡人 From %3 Order By %1").arg(side.code(), side.shortName(), side.master()),
            {}};
}

db::Statement CandidateRows(const Side &side, const QString &from, const QString &to, const QString &month)
{
    // Both branches give the same five columns in the same order, so the caller reads either
    // alike. The month is bound first below because its placeholder stands first.
    if (month.isEmpty())
        return {QStringLiteral("Select %1, %2, 電話1, 聯絡人, 'Y' From %3 Where %1 between ? And ? Order By %1")
                    .arg(side.code(), side.shortName(), side.master()),
                {from, to}};
    return {QStringLiteral("Select distinct %1, %2, 電話1, 聯絡人, 'Y' From %3 Where %4 = ? And %1 between ? And ? "
                           "Order By %1")
                .arg(side.code(), side.shortName(), side.monthView, side.monthColumn),
            {month, from, to}};
}

RowArray SaveList(const Side &side, const QList<Entry> &entries)
{
    return RunPrintWork(
        [&](db::Connection &c) {
            c.execute(QStringLiteral("delete from \"%1\"").arg(side.workTable));
            QVariantList values;
            for (const Entry &e : entries)
                values << StorableText(e.code) << StorableText(e.contact);
            InsertWorkRows(c, QStringLiteral("insert into \"%1\" (%2, 聯絡人)").arg(side.workTable, side.code()),
                           2, values, QStringLiteral(" on conflict do nothing"));
        },
        [&](db::Connection &c) {
            // The contact comes from the work table, not the master, so a correction made for this
            // list is what gets printed.
            return c.select(QStringLiteral("SELECT w.%1, m.%2, m.%3, m.通訊地址, w.聯絡人 FROM %4 m "
                                           "INNER JOIN %5 w ON m.%1 = w.%1 ORDER BY w.%1")
                                .arg(side.code(), side.shortName(), side.fullName(), side.master(), side.workTable));
        });
}

} // namespace bulkmail
