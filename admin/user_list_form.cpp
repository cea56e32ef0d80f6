/*
 * Shows the stored users in a read-only sheet and lets an administrator add, edit or delete them.
 * The constructor only builds the controls; the first show event runs the initial load. A load
 * queries the rows into shared().UserRows and then copies them to the sheet in the same order, so
 * a sheet row leads straight back to its stored record. Toolbar clicks open the editor, which
 * takes its mode and user name from the shared values, or call the store's delete. The sheet is
 * then reloaded from the database rather than patched.
 */
#include "admin/user_list_form.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

#include "admin/user_editor_form.h"
#include "admin/user_store.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/grid_helpers.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

// The administrator flag, the name and ten group levels: 2 + 10.
constexpr int kColumns = 12;
// Column widths are written in characters of the sheet's font.
constexpr int kTwipsPerCharacter = 110;

// Any value other than 1 or 2, an empty one included, shows as N, so a level that was never stored
// reads as no rights.
QString levelMark(const QString &level)
{
    if (level == QLatin1String("1"))
        return QStringLiteral("Y");
    if (level == QLatin1String("2"))
        return QStringLiteral("*");
    return QStringLiteral("N");
}

} // namespace

frm系統權限管理::frm系統權限管理(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm系統權限管理"));
    setWindowTitle(QStringLiteral("系統權限管理"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("add"), QStringLiteral("   新增   "), QStringLiteral("新增"));
    Toolbar1->addButton(QStringLiteral("edit"), QStringLiteral("修改"), QStringLiteral("修改"));
    Toolbar1->addButton(QStringLiteral("del"), QStringLiteral("刪除"), QStringLiteral("刪除"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("離開"), QStringLiteral("離開(ESC)"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) { ToolbarClick(key); });
    outer->addWidget(Toolbar1);

    fml資料 = new Sheet(this, 1, kColumns);
    fml資料->setObjectName(QStringLiteral("fml資料"));
    fml資料->setColumnHeadings({QStringLiteral("管理者"), QStringLiteral("使用者"), QStringLiteral("訂單"),
                                QStringLiteral("應收"), QStringLiteral("產品"), QStringLiteral("基本"),
                                QStringLiteral("採購"), QStringLiteral("應付"), QStringLiteral("報價"),
                                QStringLiteral("發票"), QStringLiteral("其他"), QStringLiteral("維護")});
    fml資料->setColWidth(1, 1, 8 * kTwipsPerCharacter);
    fml資料->setColWidth(2, 2, int(15.5 * kTwipsPerCharacter));
    fml資料->setColWidth(3, kColumns, int(7.5 * kTwipsPerCharacter));
    // Column 9 is group 6 (3 + 6), 報價作業, whose functions are gone. It is hidden but still filled,
    // which keeps the 3 + g numbering unbroken for the groups after it.
    fml資料->setColHidden(9, true);
    // The list is only read here; typed text would never be saved.
    for (int c = 1; c <= kColumns; ++c)
        fml資料->setColLocked(c, true);
    fml資料->editStarting = [](int, int) { return false; };
    fml資料->activeCellChanged = [this](int, int) { HighlightUserRow(); };
    fml資料->setMinimumSize(twipsToPixels(11000), twipsToPixels(4500));
    outer->addWidget(fml資料, 1);

    lbl查詢名稱 = new QLabel(QStringLiteral("Y=有全部權限，＊=有部份權限，N=無任何權限"), this);
    lbl查詢名稱->setObjectName(QStringLiteral("lbl查詢名稱"));
    outer->addWidget(lbl查詢名稱);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);

    // Form Load.
    CenterForm(this);
    ClearFormControls(this);
    m_firstActivate = true;
    m_lastHighlighted = 1;
    InstallEnterAsTab(this);
    // Escape is the one key answered here, with the same close() as the exit button.
    InstallFormKeys(this, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        close();
        return true;
    });
}

// Show events can come again, for instance after the window was hidden; the flag limits the load
// to the first.
void frm系統權限管理::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void frm系統權限管理::Form_Activate()
{
    // LoadUserRows processes pending events, so the window is disabled to keep a click from
    // starting another action in the middle of the load.
    setEnabled(false);
    // Cleared before ReloadList, because UpdateRowButtons does nothing while the flag is set.
    m_firstActivate = false;
    ClearGrid(*fml資料);
    ReloadList();
    // Anyone who may open the list may look at it; only an administrator
    // changes it.
    if (!isAdministrator())
        Toolbar1->setButtonsEnabled({QStringLiteral("add"), QStringLiteral("del"), QStringLiteral("edit")}, false);
    setEnabled(true);
}

// The empty test comes first so that an unset AdminName does not match an equally empty
// CurrentUser.
bool frm系統權限管理::isAdministrator() const
{
    const SharedValues &s = shared();
    return !s.AdminName.isEmpty() && s.AdminName == s.CurrentUser;
}

// After a failed load the sheet drops to zero rows, which leaves no active user, so an
// administrator's edit and delete buttons go off with it.
void frm系統權限管理::ReloadList()
{
    if (LoadUserRows() != 0) {
        fml資料->setMaxRow(0);
        UpdateRowButtons();
        return;
    }
    FillUserSheet();
    HighlightUserRow();
}

int frm系統權限管理::LoadUserRows()
{
    ClearGrid(*fml資料);
    WaitCursor wait;
    // Lets the cleared sheet and the wait cursor be painted before the query blocks the thread.
    QApplication::processEvents();
    RowArray &rows = shared().UserRows;
    try {
        rows = LoadUserList();
        if (rows.rowCount() == 0)
            rows = RowArray();
        return 0;
    } catch (const DbError &e) {
        // Rows from an earlier load are dropped, so nothing later works on records the sheet no
        // longer shows.
        rows = RowArray();
        MsgBox(e.text(), vbCritical, QStringLiteral("取得所有使用者資料錯誤"));
        return 9;
    }
}

// Array row i goes to sheet row i + 1, and DeleteUser relies on this when it takes row() - 1.
// Sorting or filtering the sheet alone would pair a name with another user's record.
void frm系統權限管理::FillUserSheet()
{
    const RowArray &rows = shared().UserRows;
    const int users = rows.holdsNoRows() ? 0 : rows.rowCount();
    fml資料->setMaxRow(users);
    for (int i = 0; i < users; ++i) {
        const int r = i + 1;
        fml資料->setTextRC(r, 1, rows.text(0, i) == QLatin1String("Y") ? QStringLiteral("Y") : QString());
        fml資料->setTextRC(r, 2, vb::Trim(rows.text(1, i)));
        // Group 0 goes from array column 2 to sheet column 3, group 9 from array column 11 to
        // sheet column 12.
        for (int g = 0; g < kPermissionGroupCount; ++g)
            fml資料->setTextRC(r, 3 + g, levelMark(vb::Trim(rows.text(userListLevelColumn(g), i))));
    }
}

void frm系統權限管理::HighlightUserRow()
{
    // The remembered row may be gone after a reload: with row 5 highlighted and four users left,
    // it falls back to 1.
    if (m_lastHighlighted > fml資料->maxRow())
        m_lastHighlighted = 1;
    HighlightGridRow(m_lastHighlighted, *fml資料);
    m_lastHighlighted = fml資料->row();
    UpdateRowButtons();
}

// A non-administrator's buttons are left alone, so what Form_Activate disabled stays disabled. The
// add button is not touched here, as it needs no active row.
void frm系統權限管理::UpdateRowButtons()
{
    // Edit and delete act on the active row's user: not on a row without one.
    if (m_firstActivate || !isAdministrator())
        return;
    const bool onUser = !activeUserName().isEmpty();
    Toolbar1->setButtonsEnabled({QStringLiteral("edit"), QStringLiteral("del")}, onUser);
}

QString frm系統權限管理::activeUserName() const
{
    // A sheet without rows has no active user.
    if (fml資料->row() > fml資料->maxRow())
        return QString();
    return vb::Trim(fml資料->textRC(fml資料->row(), 2));
}

void frm系統權限管理::AddUser()
{
    // Must be set before the editor is opened, since it is not passed as an argument.
    shared().UserEditMode = QStringLiteral("新增");
    {
        frm使用者設定 editor;  // no parent: this list is disabled while it shows
        showModal(&editor);
    }
    // Runs whether the editor saved or was cancelled.
    ReloadList();
}

void frm系統權限管理::EditUser()
{
    const QString name = activeUserName();
    if (name.isEmpty())
        return;
    shared().UserEditMode = QStringLiteral("修改");
    shared().UserEditName = name;
    {
        frm使用者設定 editor;  // no parent: this list is disabled while it shows
        showModal(&editor);
    }
    ReloadList();
}

// The administrator flag is tested twice: here from the sheet, for an answer without a query, and
// again in the store against the stored row, which may have changed since the list was read.
void frm系統權限管理::DeleteUser()
{
    const QString name = activeUserName();
    if (name.isEmpty())
        return;
    shared().UserEditName = name;
    const QString administratorMessage = QStringLiteral("此使用者是系統管理者, 所以無法刪除!");
    if (vb::Trim(fml資料->textRC(fml資料->row(), 1)) == QLatin1String("Y")) {
        MsgBox(administratorMessage, vbInformation, QStringLiteral("刪除訊息"));
        return;
    }
    UserDeleteResult result;
    {
        WaitCursor wait;
        try {
            const RecordContent listed = UserListRecord(shared().UserRows, fml資料->row() - 1);
            // The leading :: is required: without it the name would resolve to this member
            // function, not to the store's.
            result = ::DeleteUser(name, &listed);
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, QStringLiteral("刪除錯誤"));
            return;
        }
    }
    if (result == UserDeleteResult::Deleted)
        MsgBox(QStringLiteral("資料刪除完畢!"), vbInformation, QStringLiteral("資料刪除"));
    else if (result == UserDeleteResult::Administrator)
        MsgBox(administratorMessage, vbInformation, QStringLiteral("刪除訊息"));
    else
        MsgBox(UserNotFoundMessage(name), vbCritical, QStringLiteral("刪除錯誤"));
}

void frm系統權限管理::ToolbarClick(const QString &key)
{
    // Handled before the window is disabled, because this branch returns without reaching
    // setEnabled(true).
    if (key == QLatin1String("exit")) {
        close();
        return;
    }
    // Stays disabled through the question, the editor and the reload, so one action ends before
    // another can start.
    setEnabled(false);
    if (key == QLatin1String("add")) {
        AddUser();
    } else if (key == QLatin1String("edit")) {
        EditUser();
    } else if (key == QLatin1String("del")) {
        if (MsgBox(QStringLiteral("確定要刪除此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("刪除詢問")) == vbYes) {
            DeleteUser();
            // Reloads after a refused or failed delete too, since the refusal may mean that the
            // listed values are out of date.
            ReloadList();
        }
    }
    setEnabled(true);
}
