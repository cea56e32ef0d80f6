/*
 * Keeps a block row by row in one flat vector and turns its elements into display text. Element
 * access throws outside the block, while the text lookup gives an empty string there.
 */
#include "platform/sheet/sheet_array.h"

#include <stdexcept>

void SheetArray::resize(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        throw std::invalid_argument("SheetArray: negative size");
    m_rows = rows;
    m_cols = cols;
    // Widened before multiplying, so a large block cannot overflow int.
    m_data.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), QVariant(QString("")));
}

size_t SheetArray::index(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        throw std::out_of_range("SheetArray: index outside the array");
    // With 3 columns, (2, 1) is 2 * 3 + 1 = 7.
    return static_cast<size_t>(row) * static_cast<size_t>(m_cols) + static_cast<size_t>(col);
}

QString SheetArray::text(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_rows || col >= m_cols)
        return {};
    const QVariant &v = (*this)(row, col);
    if (!v.isValid() || v.isNull())
        return QString("");
    if (v.typeId() == QMetaType::Double)
        return sheetNumberText(v.toDouble());
    return v.toString();
}

QString sheetNumberText(double value)
{
    // Fifteen significant digits drop binary rounding noise: 0.1 + 0.2 gives "0.3".
    return QString::number(value, 'g', 15);
}
