// blobs.h: binary columns in pieces.
#include "platform/db/blobs.h"

#include "platform/db/connection.h"
#include "platform/db/dialect.h"

namespace db {

void writeBlob(Connection &c, const QString &table, const QString &column, const QString &where,
               const QVariantList &whereParams, const QByteArray &bytes)
{
    const QString quotedColumn = QStringLiteral("\"%1\"").arg(column);
    const QString head = QStringLiteral("update \"%1\" set %2 = ").arg(table, quotedColumn);
    c.exec(head + QStringLiteral("NULL where ") + where, whereParams);
    for (qsizetype at = 0; at < bytes.size(); at += kBlobChunk) {
        QVariantList p;
        p << QVariant(bytes.mid(at, kBlobChunk));
        p += whereParams;
        c.exec(head + c.dialect().appendBytes(quotedColumn) + QStringLiteral(" where ") + where, p);
    }
}

QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams)
{
    QVariant v = c.scalar(QStringLiteral("select \"%1\" from \"%2\" where %3 limit 1").arg(column, table, where),
                          whereParams);
    return v.isNull() ? QByteArray() : v.toByteArray();
}

} // namespace db
