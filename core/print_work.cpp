#include "core/print_work.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

#include "core/record_form.h"
#include "core/vb.h"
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

QString PrintSelectionWhere(const PrintSelection &s, QVariantList &params, const QString &column)
{
    params.clear();
    if (s.from == QLatin1String("-9"))
        return QString("");
    // One document: the number itself, never a pattern.
    if (s.from == QLatin1String("-8")) {
        params << vb::Trim(s.to);
        return QStringLiteral("where %1 = ? ").arg(column);
    }
    params << vb::Trim(s.from) << vb::Trim(s.to);
    return QStringLiteral("where %1 between ? and ? ").arg(column);
}

void InsertWorkRows(db::Connection &c, const QString &head, int width, const QVariantList &values, const QString &tail)
{
    const int perStatement = 200;
    const int rows = int(values.size()) / width;
    QStringList marks;
    for (int i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (int first = 0; first < rows; first += perStatement) {
        const int n = std::min(perStatement, rows - first);
        QStringList tuples;
        for (int i = 0; i < n; ++i)
            tuples << one;
        c.execute(head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')) + tail, values.mid(first * width, n * width));
    }
}

QString WorkTableText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString("");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::NumberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString PrintCellText(const RowArray &rows, int column, int row)
{
    if (column < 0 || row < 0 || column >= rows.columnCount() || row >= rows.rowCount())
        return QString("");
    return vb::Trim(WorkTableText(rows(column, row)));
}

int FillPagedLinesWork(db::Connection &c, const PagedLinesWork &w, const PrintSelection &selection)
{
    c.execute(QStringLiteral("delete from \"%1\"").arg(w.workTable));
    QVariantList params;
    QString where = PrintSelectionWhere(selection, params, w.keyColumn);
    if (!w.headerCondition.isEmpty())
        where += (where.isEmpty() ? QStringLiteral("where ") : QStringLiteral("and ")) + w.headerCondition + QLatin1Char(' ');
    QSqlQuery headers = c.exec(
        QStringLiteral("select \"%2\" from \"%1\" ").arg(w.headerTable, w.keyColumn) + where
            + QStringLiteral("order by \"%1\"").arg(w.keyColumn),
        params);
    QStringList numbers;
    while (headers.next())
        numbers << headers.value(0).toString();
    headers.finish();

    QStringList columns;
    for (const QString &col : w.lineColumns)
        columns << QStringLiteral("\"%1\"").arg(col);
    const QString lineSql = QStringLiteral("select %1 from \"%2\" where \"%3\" = ? order by 序")
                                .arg(columns.join(QStringLiteral(", ")), w.lineTable, w.keyColumn);
    const QString head = QStringLiteral("insert into \"%1\" (\"%2\", 序, %3)")
                             .arg(w.workTable, w.keyColumn, columns.join(QStringLiteral(", ")));
    const int width = int(w.lineColumns.size());
    for (const QString &number : numbers) {
        QSqlQuery lines = c.exec(lineSql, {number});
        QVariantList values;
        int count = 0;
        while (lines.next()) {
            values << number << ++count;
            for (int i = 0; i < width; ++i)
                values << WorkTableText(lines.value(i));
        }
        lines.finish();
        const int padded = PaddedRowCount(count, w.rowsPerPage);
        while (count < padded) {
            values << number << ++count;
            for (int i = 0; i < width; ++i)
                values << QVariant();
        }
        InsertWorkRows(c, head, 2 + width, values);
    }
    return int(numbers.size());
}

RowArray ReadPagedLinesWork(db::Connection &c, const QString &view, const QString &keyColumn,
                            const PrintSelection &selection)
{
    QVariantList params;
    const QString where = PrintSelectionWhere(selection, params, keyColumn);
    return c.select(QStringLiteral("select * from \"%1\" %2order by \"%3\", 序").arg(view, where, keyColumn), params);
}
