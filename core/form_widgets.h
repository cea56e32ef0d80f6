#pragma once
// Small controls the forms build alike, and where the next one goes in a
// grid layout.

#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A small button beside a box (a picker's "..."): no focus, never the
// default button; a "..." button, or one without a caption, is narrow.
QPushButton *MakePickButton(QWidget *parent, const QString &name, const QString &caption);
// The sunken label beside a code box that shows the code's name.
QLabel *MakeNameLabel(QWidget *parent, const QString &name, int widthTwips = 1500);

// The finished-size condition of a query frame: two boxes of six characters
// (txt查詢內容_4 and _5) with "＊" between and "mm" after, in a row of
// their own for the form to place.
struct FinishedSizeQueryBoxes {
    QLineEdit *boxes[2] = {nullptr, nullptr};
    QLabel *times = nullptr;
    QLabel *unit = nullptr;
    QHBoxLayout *row = nullptr;
    void setVisible(bool visible) const;
};
FinishedSizeQueryBoxes MakeFinishedSizeQueryBoxes(QWidget *frame, const QString &timesName, const QString &unitName);

// The row of a control in a grid layout and the column just after it.
void CellAfter(QGridLayout *grid, QWidget *control, int &row, int &column);
