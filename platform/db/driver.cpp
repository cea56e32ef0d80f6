// driver.h's engine-neutral part; each engine's driver is in its room.
#include "platform/db/driver.h"

#include "platform/db/connection.h"
#include "platform/db/file/driver.h"
#include "platform/db/server/driver.h"

namespace db {

QStringList Driver::columns(Connection &c, const QString &table) const
{
    QStringList out;
    for (const ColumnInfo &col : columnInfo(c, table))
        out << col.name;
    return out;
}

// Skip 0 and count -1 ask selectRange for every row, and the null pointer says nobody wants to
// know whether more remain. An engine without a binary form keeps this default.
RowArray Driver::selectBinary(Connection &c, const QString &sql, const QVariantList &params) const
{
    return selectRange(c, sql, params, 0, -1, nullptr);
}

ConnectionLink &Driver::link(Connection &c) { return c.m_link; }

const ConnectionLink &Driver::link(const Connection &c) { return c.m_link; }

// Every value other than Engine::Server gets the file's driver.
const Driver &driverOf(Engine engine) { return engine == Engine::Server ? serverDriver() : fileDriver(); }

const std::vector<const Driver *> &allDrivers()
{
    // Built at the first call, so no driver is asked for during static initialisation on its
    // account.
    static const std::vector<const Driver *> all{&fileDriver(), &serverDriver()};
    return all;
}

} // namespace db
