// The sheet's one in-cell drop-down list and its place over the cells.
#include "platform/sheet/sheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

#include "platform/sheet/sheet_parts.h"

using namespace sheetparts;

namespace {

// Notes an Enter in the open list, which chooses its current item. It
// watches ahead of the list's own handling, which chooses at once.
class EnterWatch : public QObject {
public:
    EnterWatch(QComboBox *combo, bool &flag) : QObject(combo), m_view(combo->view()), m_flag(flag)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *w = qobject_cast<QWidget *>(obj);
        if (!w || !m_view || w->window() != m_view->window())
            return false;
        switch (ev->type()) {
        // The list chooses on the shortcut check that comes before the key.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(ev)->key();
            m_flag = key == Qt::Key_Return || key == Qt::Key_Enter;
            break;
        }
        // A click chooses too; and the Enter that chose last time may still
        // come after the list closed.
        case QEvent::Show:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: m_flag = false; break;
        default: break;
        }
        return false;
    }

private:
    QPointer<QAbstractItemView> m_view;
    bool &m_flag;
};

}  // namespace

int Sheet::dropDownCreate()
{
    if (!m_list) {
        m_list = std::make_unique<DropDown>();
        auto *combo = new QComboBox(m_view->viewport());
        combo->setFont(m_view->font());
        // A click opens it, but the keys stay with the cells.
        combo->setFocusPolicy(Qt::NoFocus);
        combo->hide();
        new EnterWatch(combo, m_list->chosenByEnter);
        connect(combo, &QComboBox::activated, this, [this](int index) {
            const bool byEnter = std::exchange(m_list->chosenByEnter, false);
            QWidget *focus = window()->focusWidget();
            if (!focus || focus == m_list->combo || m_list->combo->isAncestorOf(focus))
                m_view->setFocus(Qt::OtherFocusReason);
            if (dropDownChosen)
                dropDownChosen(DropDown::kId, index);
            if (byEnter)
                reportKey(Qt::Key_Return, Qt::NoModifier);
        });
        m_list->combo = combo;
    }
    m_list->name.clear();
    m_list->combo->clear();
    m_list->combo->hide();
    m_list->at = {};
    m_list->offered = false;
    return DropDown::kId;
}

int Sheet::dropDownFind(const QString &name) const
{
    return m_list && !name.isEmpty() && m_list->name == name ? DropDown::kId : 0;
}

void Sheet::dropDownSetName(int id, const QString &name)
{
    checkList(id);
    m_list->name = name;
}

int Sheet::dropDownItemCount(int id) const
{
    checkList(id);
    return m_list->combo->count();
}

void Sheet::dropDownAddItem(int id, const QString &text)
{
    checkList(id);
    m_list->combo->addItem(text);
}

void Sheet::dropDownDeleteItem(int id, int index)
{
    checkList(id);
    if (index < 0 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    m_list->combo->removeItem(index);
}

QString Sheet::dropDownItemText(int id, int index) const
{
    checkList(id);
    if (index < 0 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    return m_list->combo->itemText(index);
}

void Sheet::dropDownSelect(int id, int index)
{
    checkList(id);
    if (index < -1 || index >= m_list->combo->count())
        throw SheetError("Sheet: no such drop-down item");
    m_list->combo->setCurrentIndex(index);
}

int Sheet::dropDownSelected(int id) const
{
    checkList(id);
    return m_list->combo->currentIndex();
}

void Sheet::dropDownPlace(int id, double x1, double y1, double x2, double y2)
{
    checkList(id);
    m_list->at = {x1, y1, x2, y2};
    placeDropDownWidget();
}

Sheet::Placement Sheet::dropDownPlacement(int id) const
{
    checkList(id);
    return m_list->at;
}

void Sheet::dropDownSetVisible(int id, bool visible)
{
    checkList(id);
    m_list->offered = false;
    if (visible) {
        placeDropDownWidget();
        m_list->combo->show();
        m_list->combo->raise();
    } else {
        m_list->combo->hide();
    }
}

bool Sheet::dropDownVisible(int id) const
{
    checkList(id);
    return m_list->combo->isVisibleTo(m_view->viewport());
}

void Sheet::dropDownOffer(int id)
{
    checkList(id);
    m_list->combo->hide();
    m_list->offered = true;
}

bool Sheet::dropDownOffered(int id) const
{
    checkList(id);
    return m_list->offered;
}

QComboBox *Sheet::dropDownWidget() const { return m_list ? m_list->combo : nullptr; }

bool Sheet::dropDownOnActiveCell() const
{
    if (!m_list || m_list->combo->count() == 0)
        return false;
    if (dropDownVisible(DropDown::kId))
        return true;
    // An offer holds for the cell the list was placed over, not the next one.
    return m_list->offered && static_cast<int>(std::floor(m_list->at.x1)) + 1 == col()
           && static_cast<int>(std::floor(m_list->at.y1)) + 1 == row();
}

bool Sheet::openDropDown()
{
    if (!dropDownOnActiveCell())
        return false;
    finishEdit();
    // Taking the edit may have moved or hidden the list.
    if (!dropDownOnActiveCell())
        return false;
    // Asked for, an offered list stands over its cell as a shown one does.
    if (!dropDownVisible(DropDown::kId))
        dropDownSetVisible(DropDown::kId, true);
    m_list->chosenByEnter = false;
    m_list->combo->showPopup();
    return true;
}

// Viewport x of a position in column units (column c spans c - 1 to c).
double Sheet::columnEdge(double units) const
{
    const QHeaderView *h = m_view->horizontalHeader();
    const int k = std::clamp(static_cast<int>(std::floor(units)), 0, maxCol());
    double x = -h->offset();
    for (int c = 0; c < k; ++c)
        if (!h->isSectionHidden(c))
            x += h->sectionSize(c);
    if (k < maxCol() && !h->isSectionHidden(k))
        x += (units - k) * h->sectionSize(k);
    return x;
}

double Sheet::rowEdge(double units) const
{
    const QHeaderView *h = m_view->verticalHeader();
    const int k = std::clamp(static_cast<int>(std::floor(units)), 0, maxRow());
    double y = (k < maxRow() ? h->sectionPosition(k) : h->length()) - h->offset();
    if (k < maxRow())
        y += (units - k) * h->sectionSize(k);
    return y;
}

void Sheet::placeDropDownWidget()
{
    if (!m_list || !m_repaint)
        return;
    const Placement &p = m_list->at;
    const double left = columnEdge(p.x1);
    const double right = columnEdge(p.x2);
    const double top = rowEdge(p.y1);
    const double bottom = rowEdge(std::floor(p.y1) + 1);
    m_list->combo->setGeometry(qRound(left), qRound(top), std::max(1, qRound(right - left)),
                               std::max(1, qRound(bottom - top)));
    m_list->combo->setMaxVisibleItems(std::max(1, static_cast<int>(p.y2 - p.y1) - 1));
}
