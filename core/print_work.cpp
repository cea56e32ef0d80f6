#include "core/print_work.h"

#include "platform/db/db.h"

RowArray RunPrintWork(const std::function<void(db::Connection &)> &fill,
                      const std::function<RowArray(db::Connection &)> &read)
{
    db::Connection c;
    db::Transaction t(c);
    fill(c);
    RowArray rows = read(c);
    t.commit();
    return rows;
}

int PaddedRowCount(int lines, int perPage)
{
    if (perPage <= 0)
        return lines;
    if (lines <= 0)
        return perPage;
    return (lines + perPage - 1) / perPage * perPage;
}
