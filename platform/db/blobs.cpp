// blobs.h: binary columns in one statement.
#include "platform/db/blobs.h"

#include "platform/db/connection.h"

namespace db {

void writeBlob(Connection &c, const QString &table, const QString &column, const QString &where,
               const QVariantList &whereParams, const QByteArray &bytes)
{
    // Both engines take values far larger than any picture: one statement
    // keeps the writers' turn as short as the value's own transfer.
    const QString head = QStringLiteral("update \"%1\" set \"%2\" = ").arg(table, column);
    if (bytes.isEmpty()) {
        c.execute(head + QStringLiteral("NULL where ") + where, whereParams);
        return;
    }
    c.execute(head + QStringLiteral("? where ") + where, QVariantList{QVariant(bytes)} + whereParams);
}

QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams)
{
    const RowArray r = c.select(QStringLiteral("select \"%1\" from \"%2\" where %3 limit 1").arg(column, table, where),
                                whereParams, ValuesAs::Binary);
    if (r.rowCount() == 0 || r(0, 0).isNull())
        return {};
    return r(0, 0).toByteArray();
}

} // namespace db
