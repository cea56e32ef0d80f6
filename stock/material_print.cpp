/*
 * Builds what the slips and lists of receipts and issues read, with query, tables and columns
 * chosen by kind. Slip rows pass through a work table that is filled and read back in one run,
 * while a list is only a statement with its bound values for the caller to run.
 */
#include "stock/material_print.h"

#include "core/print_work.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace materialprint {

// The issue's positions follow the struct's field order, receiver 2 and clerk 3 up to unit 9; the
// receipt keeps the defaults, where receiver -1 means no such column.
SlipColumns slipColumns(Kind kind)
{
    if (kind == Kind::Receipt)
        return {};
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

QString slipQuery(Kind kind)
{
    return kind == Kind::Receipt ? QStringLiteral("物料入庫單") : QStringLiteral("物料出庫單");
}

RowArray slipRows(Kind kind, const PrintSelection &selection)
{
    const materialdocs::Names &n = materialdocs::names(kind);
    const PagedLinesWork work{n.slipTable, n.table, n.number, n.lineTable,
                              {QStringLiteral("物料代號"), QStringLiteral("物料名稱"), QStringLiteral("規格"),
                               QStringLiteral("數量"), QStringLiteral("單位")},
                              kSlipLines};
    // The fill goes first, since the read returns what it put in the work table.
    return RunPrintWork([&](db::Connection &c) { FillPagedLinesWork(c, work, selection); },
                        [&](db::Connection &c) { return ReadPagedLinesWork(c, slipQuery(kind), n.number, selection); });
}

QString ListChoice::dateToText() const { return dateTo.isEmpty() ? QStringLiteral("9999999") : dateTo; }

QString ListChoice::codeToText() const { return codeTo.isEmpty() ? QString(15, QLatin1Char('z')) : codeTo; }

QString listQuery(Kind kind)
{
    return kind == Kind::Receipt ? QStringLiteral("物料入庫明細表") : QStringLiteral("物料出庫明細表");
}

db::Statement listStatement(Kind kind, const ListChoice &choice)
{
    const materialdocs::Names &n = materialdocs::names(kind);
    db::Statement s;
    // The material range runs from end to end unless narrowed: marked
    // likely, it leaves the date index to read only the dates asked.
    s.sql = QStringLiteral("select * from \"%1\" where %2 between ? and ? and likelihood(物料代號 between ? and ?, 0.9) and "
                           "(經辦代號 like ?%3 or 經辦名稱 like ?%3) order by %2, %4, 序")
                .arg(listQuery(kind), n.date, kLikeEscape, n.number);
    const QString clerk = LikeContaining(choice.clerk);
    // Values bind by position: two dates, two codes, then the clerk pattern twice, for code and
    // name.
    s.params = {choice.dateFrom, choice.dateToText(), choice.codeFrom, choice.codeToText(), clerk, clerk};
    return s;
}

}  // namespace materialprint
