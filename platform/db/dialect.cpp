// dialect.h's engine-neutral part; each engine's own is in its room.
#include "platform/db/dialect.h"

#include "platform/db/connection.h"
#include "platform/db/file/dialect.h"
#include "platform/db/server/dialect.h"

namespace db {

QStringList Dialect::columns(Connection &c, const QString &table) const
{
    QStringList out;
    for (const ColumnInfo &col : columnInfo(c, table))
        out << col.name;
    return out;
}

const Dialect &dialectOf(Engine engine) { return engine == Engine::Server ? serverDialect() : fileDialect(); }

} // namespace db
