#pragma once
// Rows read for a list, kept as the engine gives them: a text as its UTF-8
// bytes, a number in its 8 bytes, packed with an offset per cell in one
// buffer per block of rows. Half a million rows take about their own bytes,
// where a row array takes a Qt string (an allocation) per cell; a cell is
// made a QString or a QVariant only when someone asks for it.

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "platform/db/rowarray.h"

class CellRows {
public:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };

    CellRows() = default;
    // Empty rows of these columns.
    explicit CellRows(const QStringList &columns);

    // The column names (empty for rows handed in without them).
    const QStringList &columns() const { return m_names; }
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return m_rowCount; }

    Kind kind(int row, int column) const;
    // The bytes of a cell: a text's or blob's, a number's own (a decimal's
    // text after them), none for a Null.
    QByteArrayView bytes(int row, int column) const;
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    // The decimal text the engine wrote of a number finer than a double (a
    // server's numeric of more than 15 digits), which the double only
    // approaches; empty for every other cell.
    QByteArrayView decimal(int row, int column) const;
    // The value as db::select gives it: qlonglong, double, QString (a Null
    // as a null QString), QByteArray.
    QVariant value(int row, int column) const;

    // Filling: each row's cells in column order.
    void addNull();
    void addInteger(qint64 v);
    void addReal(double v);
    // A number with the decimal text it was read from, kept where the
    // double does not hold every digit of it.
    void addDecimal(double v, const char *text, qsizetype size);
    void addText(const char *utf8, qsizetype size);
    void addBlob(const char *data, qsizetype size);
    // Any value: numbers, bytes and Null keep their kind, the rest is text.
    void add(const QVariant &v);
    // The rows of `more` (same columns) after the last row.
    void appendRows(CellRows &&more);
    // Row `row` of `from` (same columns) after the last row.
    void appendRow(const CellRows &from, int row);
    // No rows, of these columns (as many, even without names).
    CellRows withoutRows() const;
    // Forgets the rows from `rows` on, keeping the columns.
    void truncateRows(int rows);
    void clearRows() { truncateRows(0); }

    RowArray toRowArray() const;
    // A row array's cells; the column count is the array's own.
    static CellRows fromRowArray(const RowArray &rows);

private:
    // Rows are packed in blocks, so appending never moves what is there.
    static constexpr int kBlockRows = 1024;
    struct Block {
        std::vector<char> bytes;
        std::vector<quint32> ends;  // where each cell's bytes end
        std::vector<Kind> kinds;
    };
    struct Cell {
        const Block *block;
        size_t index;
    };
    Cell cell(int row, int column) const;
    void add(Kind kind, const void *data, qsizetype size);

    QStringList m_names;
    int m_columnCount = 0;
    int m_rowCount = 0;
    qsizetype m_cellsInLastRow = 0;
    std::vector<Block> m_blocks;
};
