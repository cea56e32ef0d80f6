#include "core/print_work.h"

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

void InsertWorkRows(db::Connection &c, const QString &head, int width, const QVariantList &values)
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
        c.execute(head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')), values.mid(first * width, n * width));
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
