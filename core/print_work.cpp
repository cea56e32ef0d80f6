/*
 * Fills the shared work tables and reads printouts back from them. RunPrintWork supplies the
 * transaction; FillPagedLinesWork and ReadPagedLinesWork open none and work on the connection they
 * are given, so they belong in its two steps, fill before read. Both turn the print selection into
 * SQL through PrintSelectionWhere. The fill gathers the lines in memory by document, pads them to
 * whole pages and hands one flat value list to InsertWorkRows.
 */
#include "core/print_work.h"

#include <QHash>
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
    // Declared after the connection and so destroyed before it, also when fill or read throws
    // ahead of the commit.
    db::Transaction t(c);
    fill(c);
    RowArray rows = read(c);
    t.commit();
    return rows;
}

int PaddedRowCount(int lines, int perPage)
{
    // Tested first: it keeps zero out of the division below, and without a page size a document
    // with no lines takes no rows.
    if (perPage <= 0)
        return lines;
    if (lines <= 0)
        return perPage;
    // Rounds up by integer division: 11 lines at 10 a page give 20 / 10 * 10 = 20, while 10 lines
    // give 19 / 10 * 10 = 10.
    return (lines + perPage - 1) / perPage * perPage;
}

// The text is either empty or ends in a space, so callers append "and" or "order by" directly.
// Clearing params keeps the bound values in step with the placeholders.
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
    // The width must be above zero, and values left over from an incomplete last row are not
    // inserted.
    const int rows = int(values.size()) / width;
    QStringList marks;
    for (int i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // 450 rows go out as 200, 200 and 50; an empty list runs no statement.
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

namespace {

// A document number as the key columns compare it: without regard to case.
QString foldedNumber(const QString &number) { return number.toLower(); }

}  // namespace

int FillPagedLinesWork(db::Connection &c, const PagedLinesWork &w, const PrintSelection &selection)
{
    c.execute(QStringLiteral("delete from \"%1\"").arg(w.workTable));
    QVariantList params;
    // The same condition and values serve the header query and the subquery of the lines, so both
    // cover the same documents; headerCondition must therefore bring no placeholders of its own.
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
    const int width = int(w.lineColumns.size());
    // Every selected document's lines in one statement (a statement a
    // document costs a round trip each on a server), kept by number.
    struct Lines {
        int count = 0;
        QVariantList values;
    };
    QHash<QString, Lines> linesOf;
    if (!numbers.isEmpty()) {
        const RowArray lines = c.select(
            QStringLiteral("select \"%3\", %1 from \"%2\" where \"%3\" in (select \"%3\" from \"%4\" ")
                    .arg(columns.join(QStringLiteral(", ")), w.lineTable, w.keyColumn, w.headerTable)
                + where + QStringLiteral(") order by \"%1\", 序").arg(w.keyColumn),
            params);
        for (int r = 0; r < lines.rowCount(); ++r) {
            // Lines filed under "a01" are found for header "A01"; the work rows carry the header's
            // spelling.
            Lines &of = linesOf[foldedNumber(lines(0, r).toString())];
            ++of.count;
            for (int i = 0; i < width; ++i)
                of.values << WorkTableText(lines(1 + i, r));
        }
    }
    const QString head = QStringLiteral("insert into \"%1\" (\"%2\", 序, %3)")
                             .arg(w.workTable, w.keyColumn, columns.join(QStringLiteral(", ")));
    QVariantList values;
    for (const QString &number : numbers) {
        // A document without lines gets a default entry with count 0, hence one blank page.
        const Lines lines = linesOf.value(foldedNumber(number));
        const int padded = PaddedRowCount(lines.count, w.rowsPerPage);
        for (int count = 0; count < padded; ++count) {
            values << number << count + 1;
            // Values lie flat, row after row: with width 4, the second line takes 4 to 7. Blank
            // rows still carry number and 序.
            for (int i = 0; i < width; ++i)
                values << (count < lines.count ? lines.values.at(count * width + i) : QVariant());
        }
    }
    InsertWorkRows(c, head, 2 + width, values);
    return int(numbers.size());
}

RowArray ReadPagedLinesWork(db::Connection &c, const QString &view, const QString &keyColumn,
                            const PrintSelection &selection)
{
    QVariantList params;
    const QString where = PrintSelectionWhere(selection, params, keyColumn);
    return c.select(QStringLiteral("select * from \"%1\" %2order by \"%3\", 序").arg(view, where, keyColumn), params);
}
