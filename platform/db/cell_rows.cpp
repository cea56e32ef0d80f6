/*
 * Holds the cells of a query result as packed bytes instead of one QVariant per cell. Cells arrive
 * row by row through the add functions and go into blocks of kBlockRows rows; a block keeps one
 * byte buffer, the end offset of each cell in it, and each cell's kind. Readers find a cell by its
 * position and get a view of its bytes, a number or a QVariant. Rows can be appended from another
 * set, cut off at the end, or converted to and from RowArray.
 */
#include "platform/db/cell_rows.h"

#include <algorithm>
#include <cstring>
#include <string>

CellRows::CellRows(const QStringList &columns) : m_names(columns), m_columnCount(int(columns.size())) {}

CellRows::Cell CellRows::cell(int row, int column) const
{
    // With 3 columns, row kBlockRows + 2 and column 1 lie in block 1 at index 2 * 3 + 1 = 7. The
    // position is not checked, so the cell must exist.
    const Block &b = m_blocks[size_t(row / kBlockRows)];
    return {&b, size_t(row % kBlockRows) * size_t(m_columnCount) + size_t(column)};
}

CellRows::Kind CellRows::kind(int row, int column) const
{
    const Cell c = cell(row, column);
    return c.block->kinds[c.index];
}

QByteArrayView CellRows::bytes(int row, int column) const
{
    const Cell c = cell(row, column);
    // A cell starts where the one before it ends. Cells "ab", null and "cde" have the ends 2, 2
    // and 5, so the third starts at 2 and is 3 bytes long. The view points into the block and does
    // not outlive a change to it.
    const quint32 start = c.index == 0 ? 0 : c.block->ends[c.index - 1];
    return QByteArrayView(c.block->bytes.data() + start, qsizetype(c.block->ends[c.index] - start));
}

namespace {

// A number kept as its own bytes (a decimal's text after them); 0 for a
// cell of another kind.
template <typename T>
T fixedCell(QByteArrayView b)
{
    T v = 0;
    // A cell shorter than the number, such as a null, gives 0. The bytes are copied out because a
    // number may start at an unaligned place in the buffer.
    if (b.size() >= qsizetype(sizeof v))
        std::memcpy(&v, b.data(), sizeof v);
    return v;
}

} // namespace

qint64 CellRows::integer(int row, int column) const { return fixedCell<qint64>(bytes(row, column)); }

double CellRows::real(int row, int column) const { return fixedCell<double>(bytes(row, column)); }

QByteArrayView CellRows::decimal(int row, int column) const
{
    if (kind(row, column) != Kind::Real)
        return {};
    // A decimal lies as its double followed by its text: 12.5 with "12.50" takes 8 + 5 bytes, and
    // the last 5 are returned. A plain real has nothing after the double and gives an empty view.
    return bytes(row, column).sliced(sizeof(double));
}

// A null cell becomes a null variant of string type, while empty text becomes a string that is not
// null, so the two stay distinct. A decimal comes out as its double, without its text.
QVariant CellRows::value(int row, int column) const
{
    switch (kind(row, column)) {
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return QVariant(qlonglong(integer(row, column)));
    case Kind::Real: return QVariant(real(row, column));
    case Kind::Blob: return QVariant(bytes(row, column).toByteArray());
    case Kind::Text: break;
    }
    // Empty text is one shared empty, not null, string.
    static const QString empty = QStringLiteral("");
    const QByteArrayView b = bytes(row, column);
    if (b.isEmpty())
        return QVariant(empty);
    // Made in place: a QVariant from a QString copies it.
    QVariant v(QMetaType::fromType<QString>());
    *static_cast<QString *>(v.data()) = QString::fromUtf8(b);
    return v;
}

void CellRows::add(Kind kind, const void *data, qsizetype size)
{
    if (m_columnCount == 0)
        return;
    // A block is opened only at the first cell of a row. The test on m_cellsInLastRow keeps the
    // later cells of that row, for which m_rowCount is still a multiple of kBlockRows, from
    // opening another.
    if (m_blocks.empty() || (m_cellsInLastRow == 0 && m_rowCount % kBlockRows == 0)) {
        // A block's bytes are about the last one's: grown once, not
        // doubled from nothing.
        const size_t bytes = m_blocks.empty() ? 0 : m_blocks.back().bytes.size();
        Block &b = m_blocks.emplace_back();
        b.ends.reserve(size_t(kBlockRows) * size_t(m_columnCount));
        b.kinds.reserve(b.ends.capacity());
        // The last block's size plus an eighth: after 8000 bytes, 9000 are reserved.
        b.bytes.reserve(bytes + bytes / 8);
    }
    Block &b = m_blocks.back();
    b.bytes.insert(b.bytes.end(), static_cast<const char *>(data), static_cast<const char *>(data) + size);
    b.ends.push_back(quint32(b.bytes.size()));
    b.kinds.push_back(kind);
    // A row counts once its last cell is in; until then rowCount() leaves it out.
    if (++m_cellsInLastRow == m_columnCount) {
        m_cellsInLastRow = 0;
        ++m_rowCount;
    }
}

void CellRows::addNull() { add(Kind::Null, nullptr, 0); }
void CellRows::addInteger(qint64 v) { add(Kind::Integer, &v, sizeof v); }
void CellRows::addReal(double v) { add(Kind::Real, &v, sizeof v); }
void CellRows::addDecimal(double v, const char *text, qsizetype size)
{
    std::string cell(reinterpret_cast<const char *>(&v), sizeof v);
    cell.append(text, size_t(size));
    add(Kind::Real, cell.data(), qsizetype(cell.size()));
}
void CellRows::addText(const char *utf8, qsizetype size) { add(Kind::Text, utf8, size); }
void CellRows::addBlob(const char *data, qsizetype size) { add(Kind::Blob, data, size); }

void CellRows::add(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return addNull();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return addInteger(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return addReal(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return addBlob(b.constData(), b.size());
    }
    // Other types are kept as their text, so a bool is stored as "true" or "false".
    default: {
        const QByteArray t = v.toString().toUtf8();
        return addText(t.constData(), t.size());
    }
    }
}

void CellRows::appendRows(CellRows &&more)
{
    if (m_blocks.empty() && m_cellsInLastRow == 0) {
        // The names are picked before the move, which would otherwise replace this set's own with
        // those of `more`.
        const QStringList names = m_names.isEmpty() ? more.m_names : m_names;
        *this = std::move(more);
        m_names = names;
        return;
    }
    // Cells are added one after another, so `more` must have as many columns as this set or the
    // rows would shift.
    for (int r = 0; r < more.rowCount(); ++r)
        appendRow(more, r);
}

void CellRows::appendRow(const CellRows &from, int row)
{
    for (int c = 0; c < from.columnCount(); ++c) {
        const QByteArrayView b = from.bytes(row, c);
        add(from.kind(row, c), b.data(), b.size());
    }
}

CellRows CellRows::withoutRows() const
{
    CellRows out(m_names);
    // Set apart from the names, since the count need not equal the number of names.
    out.m_columnCount = m_columnCount;
    return out;
}

void CellRows::truncateRows(int rows)
{
    // A last row still being filled is dropped even when `rows` would keep everything else.
    if (rows >= m_rowCount && m_cellsInLastRow == 0)
        return;
    rows = std::clamp(rows, 0, m_rowCount);
    m_blocks.resize(size_t((rows + kBlockRows - 1) / kBlockRows));
    if (!m_blocks.empty()) {
        Block &b = m_blocks.back();
        // Counting from rows - 1 makes a full last block come out as kBlockRows rows, not 0; one
        // row more leaves 1 row in a further block. A block left here has at least one cell, so
        // cells - 1 is valid.
        const size_t cells = size_t(rows - (rows - 1) / kBlockRows * kBlockRows) * size_t(m_columnCount);
        b.bytes.resize(b.ends[cells - 1]);
        b.ends.resize(cells);
        b.kinds.resize(cells);
    }
    m_rowCount = rows;
    m_cellsInLastRow = 0;
}

RowArray CellRows::toRowArray() const
{
    // RowArray is built by column, so the row-wise cells are turned around here.
    std::vector<std::vector<QVariant>> columns(static_cast<size_t>(m_columnCount));
    for (int c = 0; c < m_columnCount; ++c) {
        columns[size_t(c)].reserve(size_t(m_rowCount));
        for (int r = 0; r < m_rowCount; ++r)
            columns[size_t(c)].push_back(value(r, c));
    }
    return RowArray::fromColumns(std::move(columns), m_names);
}

CellRows CellRows::fromRowArray(const RowArray &rows)
{
    CellRows out(rows.columns);
    out.m_columnCount = rows.columnCount();
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < rows.columnCount(); ++c)
            out.add(rows(c, r));
    return out;
}
