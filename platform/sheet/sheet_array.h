#pragma once
// The values of a rectangular block of a sheet: the first index is the row
// offset from the block's first row, the second the column offset, so for a
// block starting at (1, 1) element (r, c) is cell (r + 1, c + 1). Texts are
// kept as QString, numbers as double.

#include <QString>
#include <QVariant>
#include <vector>

class SheetArray {
public:
    SheetArray() = default;
    SheetArray(int rows, int cols) { resize(rows, cols); }

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }
    int lastRow() const { return m_rows - 1; }
    int lastCol() const { return m_cols - 1; }

    // Drops the old content; every element becomes the empty text.
    void resize(int rows, int cols);

    QVariant &operator()(int row, int col) { return m_data.at(index(row, col)); }
    const QVariant &operator()(int row, int col) const { return m_data.at(index(row, col)); }

    // An element as the sheet shows it; empty for an index outside.
    QString text(int row, int col) const;

private:
    size_t index(int row, int col) const;
    int m_rows = 0;
    int m_cols = 0;
    std::vector<QVariant> m_data;
};

// A number as a sheet cell shows it: 12.5 is "12.5", 3 is "3".
QString sheetNumberText(double value);
