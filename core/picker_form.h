#pragma once
// The picker family: the modal lists through which a form chooses one
// customer, vendor, employee or phrase.
//
// The caller writes its search text (or category) into PickerSeed and shows
// a fresh picker through showModal. Loading empties PickedRow; the first
// activation reads the list for the seed; a pick (Enter, double click, right
// button) copies the current row's cell texts into PickedRow elements 0 and
// up and closes. Esc or the close box leave every element empty, so element
// 0, trimmed and empty, means nothing was chosen.
//
// Each picker supplies only a PickerDefinition: its statements, widths,
// caption, size, error title and the placement rule.

#include <QDialog>
#include <QList>
#include <QString>

#include <QPoint>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "platform/db/statement.h"

class ListGrid;
class QFrame;
class QShowEvent;
class QStatusBar;

// How a list shows one of its columns (0-based): alignment (none: numbers
// right, texts left) and number format (vb::Format; empty: as read). For
// display only: what a pick hands back is the cell as read.
struct ListColumnLook {
    ListColumnLook(int c, Qt::Alignment a, const QString &f = QString()) : column(c), alignment(a), format(f) {}
    int column = 0;
    Qt::Alignment alignment = {};
    QString format;
};
void ApplyListColumnLooks(ListGrid *grid, const std::vector<ListColumnLook> &looks);

struct PickerDefinition {
    QString formName;  // object name, e.g. "frm客戶輔助視窗"
    QString caption;
    // Client area in twips.
    int widthTwips = 0;
    int heightTwips = 0;
    // The list statement; every "?" in it is bound to the seed. A seed that
    // goes into LIKE patterns is bound with its wildcards escaped, so a typed
    // % or _ matches itself: such a statement writes "like '%' || ? || '%'
    // escape '\'".
    QString listSql;
    bool seedInLike = true;
    // The list's table holds a few screens of rows at most (see
    // db::Statement::shortList).
    bool shortList = false;
    // Read when the list statement finds nothing; empty: the list stays empty.
    QString fallbackSql;
    // What both order by (db::Statement::order), as columns of their rows.
    QList<db::OrderColumn> order;
    QList<int> columnWidthsTwips;  // 0 hides a column
    std::vector<ListColumnLook> columnLooks;
    QString errorTitle;            // title of the message for a failed read
    // Placement: the reference form is the one loaded this many places before
    // the picker (1: the form loaded just before it).
    int referenceDistance = 1;
    // A reference form of this name is passed over for the one loaded before it.
    QString passOverForm;
    // Set: the picker always opens at this place on the screen (twips from
    // its top left), whatever form opened it; no centring, no reference form.
    std::optional<QPoint> fixedPlaceTwips;
    // A new list keeps the current row's place (the last row when it has
    // fewer); otherwise the first row becomes current.
    bool keepsCurrentRow = false;
    // The caption is extended with " ( " + seed + " )" at load.
    bool captionShowsSeed = false;
    // Set: the searches for the seed, tried in order until one finds rows
    // (in place of listSql and fallbackSql).
    std::function<std::vector<db::Statement>(const QString &seed)> searchSteps;
    bool doubleClickPicks = true;  // else only Enter and the right button choose
};

// The list of a master's picker: the rows of `select` (its columns and
// "from <table> ", the code first) whose `codeColumn` or `nameColumn`
// contains the seed, in code order; every row when none does.
void SearchCodeOrName(PickerDefinition &d, const QString &select, const QString &codeColumn,
                      const QString &nameColumn);

class PickerForm : public QDialog {
public:
    explicit PickerForm(PickerDefinition definition, QWidget *parent = nullptr);

    const PickerDefinition &definition() const { return m_definition; }

    // Reads the list for `seed` and sets up the grid; a failed read is shown
    // with the picker's error title and the picker stays open.
    void LoadPickerList(const QString &seed);
    // Copies the current row's cells into PickedRow and closes the picker. On
    // an empty list the cells are empty texts: nothing chosen.
    void PickCurrentRow();

    QStatusBar *StatusBar1 = nullptr;
    QFrame *SSPanel1 = nullptr;
    ListGrid *MSHFlexGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // The first activation, before the list is read (lists of filter boxes).
    virtual void beforeFirstList() {}
    // Reads a list of the picker's own (a filter of its boxes) into the grid;
    // a failed read is shown as LoadPickerList shows it.
    void LoadPickerRows(const db::Statement &statement);

private:
    void Form_Load();
    void Form_Activate();
    void PlaceBesideCaller();
    void loadSteps(const std::vector<db::Statement> &steps);

    PickerDefinition m_definition;
    bool m_firstActivation = true;
};

// The program's windows in the order they were opened, oldest first; a window
// leaves the list when it is hidden or destroyed.
QList<QWidget *> loadedForms();

// The form a picker is placed against, from the forms loaded before it (in
// load order): the one `distance` places back, or the one before that when
// it bears the name `passOver`. Null (the picker stays centred) when fewer
// than two forms were loaded before it.
QWidget *PickerReferenceForm(const QList<QWidget *> &loadedBefore, int distance,
                             const QString &passOver = QString());

// Shows the picker modally and deletes it; true when something was chosen
// (element 0 of PickedRow, trimmed, is not empty).
bool RunPicker(PickerForm *picker);

// What each Pick… function does: `seed` into PickerSeed, then RunPicker on
// the picker `make` builds over `parent` (the active window when none).
bool RunPicker(const QString &seed, QWidget *parent, const std::function<PickerForm *(QWidget *parent)> &make);
