#include "platform/db/single_statements.h"

#include "platform/db/connection.h"
#include "platform/db/file/statements.h"
#include "platform/db/server/reads.h"

namespace db {

RowArray select(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.select(sql, params);
}

CellRows selectCells(const QString &sql, const QVariantList &params)
{
    Connection c;
    if (c.engine() == Engine::Server) {
        const server::Rows all = server::readAll(c, sql, params);
        CellRows out(all.names());
        server::take(all, 0, -1, nullptr, &out);
        return out;
    }
    return file::selectCells(c, sql, params);
}

QVariant scalar(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.scalar(sql, params);
}

int execute(const QString &sql, const QVariantList &params)
{
    Connection c;
    return c.execute(sql, params);
}

void readTexts(const QString &sql, const QVariantList &params,
               const std::function<void(const char *utf8, int bytes)> &take)
{
    Connection c;
    if (c.engine() == Engine::Server) {
        const server::Rows all = server::readAll(c, sql, params);
        for (int row = 0; row < all.count(); ++row)
            all.textOf(row, [&take](const char *utf8, int bytes) { take(utf8, bytes); });
        return;
    }
    file::readTexts(c, sql, params, take);
}

} // namespace db
