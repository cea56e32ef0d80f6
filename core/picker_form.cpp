/*
 * Shows a list of records in a modal window and hands back the row the user picks. RunPicker puts
 * the seed into the shared values and makes the form; its first show runs the searches into the
 * grid, and a pick copies the cells to the shared PickedRow, which RunPicker then tests. The seed
 * must be set before the form is made, since the constructor may put it in the caption. A filter
 * on the application's events tracks open windows, so that the picker can be placed beside one of
 * them.
 */
#include "core/picker_form.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/form_boxes.h"
#include "core/form_placement.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {

// Keeps the program's windows in the order they were first shown. Installed
// when the application object is made, so every window is seen.
class WindowOrder : public QObject {
public:
    // Guarded pointers turn null when a window is deleted, so loadedForms can skip it.
    QList<QPointer<QWidget>> windows;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::Show || t == QEvent::Hide) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType kind = w->windowType();
            if (w->isWindow() && (kind == Qt::Window || kind == Qt::Dialog)) {
                // A window shown again while listed keeps its place. A hide made by the program
                // takes it out, so its next show puts it last; a spontaneous hide, such as
                // minimising, leaves it in.
                if (t == QEvent::Show && !contains(w))
                    windows.append(w);
                else if (t == QEvent::Hide && !event->spontaneous())
                    windows.removeAll(QPointer<QWidget>(w));
            }
        }
        // The filter only watches; true would stop the event from reaching its receiver.
        return false;
    }

    bool contains(QWidget *w) const
    {
        for (const QPointer<QWidget> &p : windows)
            if (p == w)
                return true;
        return false;
    }
};

WindowOrder *g_order = nullptr;

void installWindowOrder()
{
    if (g_order)
        return;
    g_order = new WindowOrder;
    g_order->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_order);
    // The application owns the filter, so the pointer is cleared when that goes; loadedForms then
    // gives an empty list, and a later application object gets a new filter.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { g_order = nullptr; });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installWindowOrder)

QList<QWidget *> loadedForms()
{
    QList<QWidget *> out;
    if (!g_order)
        return out;
    for (const QPointer<QWidget> &p : g_order->windows)
        if (p)
            out << p.data();
    return out;
}

QWidget *PickerReferenceForm(const QList<QWidget *> &loadedBefore, int distance, const QString &passOver)
{
    // With the picker itself, more than two forms must be loaded.
    const int n = int(loadedBefore.size());
    if (n < 2 || distance < 1 || distance > n)
        return nullptr;
    // Distance counts back from the newest window: with three loaded, 1 gives index 2 and 3 gives
    // index 0. The form to pass over yields to the one before it, unless it is the first.
    int at = n - distance;
    if (!passOver.isEmpty() && loadedBefore.at(at)->objectName() == passOver && at > 0)
        --at;
    return loadedBefore.at(at);
}

// ---- the picker ---------------------------------------------------------------

PickerForm::PickerForm(PickerDefinition definition, QWidget *parent)
    : QDialog(parent), m_definition(std::move(definition))
{
    setObjectName(m_definition.formName);
    setWindowTitle(m_definition.caption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SSPanel1 = new QFrame(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::Panel);
    SSPanel1->setFrameShadow(QFrame::Raised);
    auto *panelLayout = new QVBoxLayout(SSPanel1);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    MSHFlexGrid1 = new ListGrid(SSPanel1);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    panelLayout->addWidget(MSHFlexGrid1);
    ApplyListColumnLooks(MSHFlexGrid1, m_definition.columnLooks);
    layout->addWidget(SSPanel1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(QStringLiteral("選取時請按[ENTER]或滑鼠右鍵一下!!"), StatusBar1), 1);
    layout->addWidget(StatusBar1);

    resize(twipsToPixels(m_definition.widthTwips), twipsToPixels(m_definition.heightTwips));

    connect(MSHFlexGrid1, &ListGrid::enterPressed, this, [this](int) { PickCurrentRow(); });
    if (m_definition.doubleClickPicks)
        connect(MSHFlexGrid1, &ListGrid::rowDoubleClicked, this, [this](int) { PickCurrentRow(); });
    connect(MSHFlexGrid1, &ListGrid::rightButtonPressed, this, [this](int) { PickCurrentRow(); });

    Form_Load();
}

void PickerForm::Form_Load()
{
    m_firstActivation = true;
    ClearFormControls(this);
    if (const std::optional<QPoint> &at = m_definition.fixedPlaceTwips) {
        const QPoint origin = screen() ? screen()->geometry().topLeft() : QPoint();
        move(origin + QPoint(twipsToPixels(at->x()), twipsToPixels(at->y())));
    } else {
        // Centring comes first because PlaceBesideCaller leaves the form where it is when it finds
        // no reference.
        CenterForm(this);
        PlaceBesideCaller();
    }
    // Wipes the last pick, so that closing without one makes RunPicker return false.
    shared().PickedRow.fill(QVariant());
    if (m_definition.captionShowsSeed)
        setWindowTitle(windowTitle() + QStringLiteral(" ( ") + shared().PickerSeed + QStringLiteral(" )"));

    GridColours colours;
    for (size_t i = 0; i < colours.numbers.size(); ++i)
        colours.numbers[i] = shared().GridColours[i];
    MSHFlexGrid1->applyColours(colours);
}

void PickerForm::PlaceBesideCaller()
{
    QList<QWidget *> before = loadedForms();
    before.removeAll(this);
    QWidget *reference = PickerReferenceForm(before, m_definition.referenceDistance, m_definition.passOverForm);
    if (!reference)
        return;
    // The picker's right edge 11850 twips right of the reference's left edge,
    // its top 1150 twips below the reference's top.
    const QPoint at = reference->pos();
    // At 15 twips a pixel, 11850 is 790: with a reference at x 100, a picker 400 wide starts at
    // 490.
    move(at.x() + twipsToPixels(11850) - frameGeometry().width(), at.y() + twipsToPixels(1150));
}

void PickerForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        Form_Activate();
}

void PickerForm::Form_Activate()
{
    // Disabled while the list loads: Esc and the right-button pick wait.
    setEnabled(false);
    // Only the first show loads the list; a later show of the same form keeps its rows.
    if (m_firstActivation) {
        m_firstActivation = false;
        beforeFirstList();
        LoadPickerList(shared().PickerSeed);
    }
    setEnabled(true);
    MSHFlexGrid1->setFocus();
}

void ApplyListColumnLooks(ListGrid *grid, const std::vector<ListColumnLook> &looks)
{
    for (const ListColumnLook &l : looks) {
        if (l.alignment)
            grid->gridModel()->setColumnAlignment(l.column, l.alignment);
        // The mask is copied into the function because the grid's model calls it after this loop
        // has ended.
        if (!l.format.isEmpty())
            grid->gridModel()->setColumnFormat(
                l.column, [mask = l.format](const QString &text) { return vb::Format(vb::Trim(text), mask); });
    }
}

// Sets up a search for the seed anywhere in the code or the name, and a full list for when nothing
// matches. The select must end in a space, as Where and Order By are joined straight on, and have
// the code as its first column, which the ascending order names as 0. The escape clause goes with
// LikeEscaped, which LoadPickerList applies when seedInLike is set.
void SearchCodeOrName(PickerDefinition &d, const QString &select, const QString &codeColumn,
                      const QString &nameColumn)
{
    const QString order = QStringLiteral("Order By %1").arg(codeColumn);
    d.listSql = select +
                QStringLiteral("Where %1 Like '%' || ? || '%'%3 or %2 Like '%' || ? || '%'%3 ")
                    .arg(codeColumn, nameColumn, kLikeEscape) +
                order;
    d.fallbackSql = select + order;
    d.order = {db::ascending(0)};
}

void PickerForm::LoadPickerList(const QString &seed)
{
    if (m_definition.searchSteps) {
        loadSteps(m_definition.searchSteps(seed));
        return;
    }
    // The seed is bound, never spliced in: a quote in it is only a value.
    QVariantList params;
    const QString bound = m_definition.seedInLike ? LikeEscaped(seed) : seed;
    // Each question mark takes the same seed: SearchCodeOrName's two marks with seed A1 give A1
    // twice. Marks are counted as plain text, so one inside a quoted literal would count too. The
    // fallback gets no values and so can hold no marks.
    for (int i = 0; i < m_definition.listSql.count(QLatin1Char('?')); ++i)
        params << bound;
    std::vector<db::Statement> steps{{m_definition.listSql, params, m_definition.shortList, {}, m_definition.order}};
    if (!m_definition.fallbackSql.isEmpty())
        steps.push_back({m_definition.fallbackSql, {}, m_definition.shortList, {}, m_definition.order});
    loadSteps(steps);
}

void PickerForm::LoadPickerRows(const db::Statement &statement) { loadSteps({statement}); }

void PickerForm::loadSteps(const std::vector<db::Statement> &steps)
{
    WaitCursor wait;
    // Lets the window paint before the search holds up the thread. Input can be handled here too,
    // which is why Form_Activate disables the form.
    QCoreApplication::processEvents();
    try {
        const int place = std::max(0, MSHFlexGrid1->currentRow());
        MSHFlexGrid1->setColumnWidthsTwips(m_definition.columnWidthsTwips);
        // The searches in turn, until one finds rows. The grid shows its
        // first screen at once and reads the rest after; a fresh grid makes
        // the first row current and highlighted.
        for (db::Statement q : steps) {
            // A pick hands back the record's code in its first cell.
            if (q.keyColumns.isEmpty())
                q.keyColumns = {0};
            if (q.order.isEmpty())
                q.order = m_definition.order;
            MSHFlexGrid1->fill(q);
            if (MSHFlexGrid1->gridModel()->rowCount() > 0)
                break;
        }
        // The place read down to, the last row of a shorter list (counting
        // the rows reads the whole list); a new list stands on row 0 already.
        if (m_definition.keepsCurrentRow && place > 0 && MSHFlexGrid1->gridModel()->rowCount() > 0) {
            MSHFlexGrid1->setCurrentRow(place);
            // Asking for row 40 in a list of 12 cannot make it current, so the last, row 11, is
            // taken instead.
            if (MSHFlexGrid1->currentRow() != place)
                MSHFlexGrid1->setCurrentRow(MSHFlexGrid1->gridModel()->rowCount() - 1);
        }
        MSHFlexGrid1->viewport()->update();
        QCoreApplication::processEvents();
    } catch (const DbError &e) {
        // A failed search ends the loop, so the fallback is not tried; the form stays open.
        MsgBox(e.text(), vbCritical, m_definition.errorTitle);
    }
}

void PickerForm::PickCurrentRow()
{
    // Keeps a pick from closing the form while loadSteps lets events through.
    if (!isEnabled())
        return;
    const QStringList cells = MSHFlexGrid1->rowTexts(MSHFlexGrid1->currentRow());
    auto &picked = shared().PickedRow;
    for (int i = 0; i < cells.size() && i < int(picked.size()); ++i)
        picked[size_t(i)] = cells.at(i);
    accept();
}

bool RunPicker(PickerForm *picker)
{
    // Takes ownership: the form is deleted on return, and the pick lives on in PickedRow.
    std::unique_ptr<PickerForm> owned(picker);
    showModal(owned.get());
    // The first cell decides, not the dialog's result, so a row with a blank code counts as no
    // pick.
    return !shared().PickedRow[0].toString().trimmed().isEmpty();
}

bool RunPicker(const QString &seed, QWidget *parent, const std::function<PickerForm *(QWidget *parent)> &make)
{
    shared().PickerSeed = seed;
    return RunPicker(make(parent ? parent : QApplication::activeWindow()));
}
