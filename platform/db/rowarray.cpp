/*
 * Holds a query result as a vector of columns, each a vector of values, so the column index comes
 * first throughout. rowCount() reads the first column alone, so whatever adds rows must keep all
 * columns equally long. An array without columns takes its width from the first rows appended to
 * it.
 */
#include "platform/db/rowarray.h"

#include <iterator>
#include <QSqlRecord>

RowArray::RowArray(int columns, int rows) { resize(columns, rows); }

RowArray RowArray::emptyResult() { return RowArray(1, 1); }

QString RowArray::text(int column, int row) const
{
    // An index outside gives a null string, a missing value inside an empty one that is not null.
    if (column < 0 || row < 0 || column >= columnCount() || row >= rowCount())
        return {};
    const QVariant &v = m_data[column][row];
    if (!v.isValid() || v.isNull())
        return QString("");
    return v.toString().trimmed();
}

int RowArray::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowArray::resize(int columns, int rows)
{
    // Replaces the whole content; old values are not carried over.
    m_data.assign(static_cast<size_t>(columns), std::vector<QVariant>(static_cast<size_t>(rows)));
}

void RowArray::appendRow(const std::vector<QVariant> &values)
{
    if (m_data.empty())
        m_data.resize(values.size());
    // The width stays fixed: a short row is padded with empty values and surplus values are
    // dropped.
    for (size_t c = 0; c < m_data.size(); ++c)
        m_data[c].push_back(c < values.size() ? values[c] : QVariant());
}

void RowArray::appendRows(RowArray &&more)
{
    if (m_data.empty())
        m_data.resize(more.m_data.size());
    for (size_t c = 0; c < m_data.size(); ++c) {
        if (c < more.m_data.size())
            m_data[c].insert(m_data[c].end(), std::make_move_iterator(more.m_data[c].begin()),
                             std::make_move_iterator(more.m_data[c].end()));
        else
            m_data[c].resize(m_data[c].size() + size_t(more.rowCount()));
    }
}

RowArray RowArray::fromColumns(std::vector<std::vector<QVariant>> &&columns, const QStringList &names)
{
    RowArray a;
    a.m_data = std::move(columns);
    a.columns = names;
    return a;
}

namespace db {

QVariantMap rowMap(const QSqlQuery &q)
{
    QVariantMap row;
    const QSqlRecord r = q.record();
    // Of two fields with the same name, the later value stays in the map.
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            row.insert(r.fieldName(i), q.value(i));
    return row;
}

} // namespace db
