/*
 * Builds small controls that the forms share, and finds the grid cell that follows a given
 * control. The builders give each new widget its parent and object name but leave placing it to
 * the caller. The finished-size builder also returns its widgets already lined up in a row layout.
 */
#include "core/form_widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "platform/ui/look.h"

QPushButton *MakePickButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *p = new QPushButton(caption, parent);
    p->setObjectName(name);
    p->setFocusPolicy(Qt::NoFocus);
    p->setAutoDefault(false);
    // A longer caption keeps the width its text needs.
    if (caption.isEmpty() || caption == QLatin1String("..."))
        p->setFixedWidth(twipsToPixels(450));
    return p;
}

QLabel *MakeNameLabel(QWidget *parent, const QString &name, int widthTwips)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(twipsToPixels(widthTwips));
    return l;
}

void FinishedSizeQueryBoxes::setVisible(bool visible) const
{
    // The casts give the list one element type, which the loop needs. The pointers are not
    // checked, so the struct must have been filled by MakeFinishedSizeQueryBoxes first.
    for (QWidget *w : {static_cast<QWidget *>(boxes[0]), static_cast<QWidget *>(boxes[1]),
                       static_cast<QWidget *>(times), static_cast<QWidget *>(unit)})
        w->setVisible(visible);
}

FinishedSizeQueryBoxes MakeFinishedSizeQueryBoxes(QWidget *frame, const QString &timesName, const QString &unitName)
{
    FinishedSizeQueryBoxes q;
    for (int i = 0; i < 2; ++i) {
        auto *b = new QLineEdit(frame);
        b->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i + 4));
        LimitBig5Bytes(b, 6, QString());
        SelectAllOnFocus(b);
        b->setMaximumWidth(twipsToPixels(1000));
        q.boxes[i] = b;
    }
    q.times = new QLabel(QStringLiteral("＊"), frame);
    q.times->setObjectName(timesName);
    q.unit = new QLabel(QStringLiteral("mm"), frame);
    q.unit->setObjectName(unitName);
    // The row has no parent until the caller adds it to a layout; the widgets in it already belong
    // to the frame.
    q.row = new QHBoxLayout;
    q.row->setContentsMargins(0, 0, 0, 0);
    q.row->addWidget(q.boxes[0]);
    q.row->addWidget(q.times);
    q.row->addWidget(q.boxes[1]);
    q.row->addWidget(q.unit);
    q.row->addStretch(1);
    return q;
}

void CellAfter(QGridLayout *grid, QWidget *control, int &row, int &column)
{
    // The control must already be in the grid. A control at row 2, column 1 that spans two columns
    // gives row 2, column 3.
    int rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(control), &row, &column, &rows, &columns);
    column += columns;
}
