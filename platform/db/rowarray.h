#pragma once
// A row array: what a query returns when all its rows are fetched at once.
// The first index is the column (field) in the query's order, the second the
// record. A query with no rows is kept as a 1 x 1 array holding one empty
// value, and readers treat a single-column array as holding no rows.

#include <QStringList>
#include <QVariant>
#include <vector>
#include <QSqlQuery>
#include <QVariantMap>

class RowArray {
public:
    RowArray() = default;
    RowArray(int columns, int rows);

    // The 1 x 1 array a form keeps when its query returned nothing.
    static RowArray emptyResult();

    int columnCount() const { return static_cast<int>(m_data.size()); }
    int rowCount() const { return m_data.empty() ? 0 : static_cast<int>(m_data.front().size()); }
    // Upper bound of the first index, as the forms test it ("only column 0").
    int lastColumn() const { return columnCount() - 1; }
    int lastRow() const { return rowCount() - 1; }
    // True for the 1 x 1 empty-result array and for no array at all.
    bool holdsNoRows() const { return columnCount() <= 1; }

    QVariant &operator()(int column, int row) { return m_data.at(column).at(row); }
    const QVariant &operator()(int column, int row) const { return m_data.at(column).at(row); }
    // Value as trimmed text; empty for a missing value or an index outside.
    QString text(int column, int row) const;

    // Names of the columns when the array came from a query.
    QStringList columns;
    int columnIndex(const QString &name) const;  // -1 when absent, case-insensitive

    void resize(int columns, int rows);
    void appendRow(const std::vector<QVariant> &values);
    // Adds the rows of `more` (same columns) after the last row.
    void appendRows(RowArray &&more);
    // An array made of whole columns (each the same length), taken over.
    static RowArray fromColumns(std::vector<std::vector<QVariant>> &&columns, const QStringList &names);

private:
    std::vector<std::vector<QVariant>> m_data;
};

namespace db {

// The current row of `q` by column name, the program's columns only: a
// table read whole ("select *") on the server also gives the row number it
// keeps in place of the file's rowid.
QVariantMap rowMap(const QSqlQuery &q);

} // namespace db
