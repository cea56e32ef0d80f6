/*
 * Edits one user, new or existing: name, password and a tick box for each permission group and its
 * functions. The shared values say which user and mode apply; the first showing loads the employee
 * names and, when editing, the stored record. Saving gathers the boxes into one structure for the
 * store, together with the record content last loaded, and closes the dialog only on success.
 * Group boxes drive their function boxes through a signal, so code that sets both must set the
 * group first.
 */
#include "admin/user_editor_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QVBoxLayout>

#include <stdexcept>

#include "admin/user_store.h"
#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/store_error.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

frm使用者設定::frm使用者設定(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm使用者設定"));
    setWindowTitle(QStringLiteral("使用者設定"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("save"), QStringLiteral("  儲存  "), QStringLiteral("儲存"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QLatin1String("save"))
            SaveFromKeyOrToolbar(true);
        else if (key == QLatin1String("exit"))
            reject();
    });
    outer->addWidget(Toolbar1);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    auto label = [body](const char *text) { return new QLabel(QString::fromUtf8(text), body); };
    cbo使用者名稱 = new QComboBox(body);
    cbo使用者名稱->setObjectName(QStringLiteral("cbo使用者名稱"));
    cbo使用者名稱->setEditable(true);
    // A typed name stays in the edit field only; Enter doesn't add it to the list.
    cbo使用者名稱->setInsertPolicy(QComboBox::NoInsert);
    cbo使用者名稱->setMinimumWidth(twipsToPixels(2400));
    txt密碼 = new QLineEdit(body);
    txt密碼->setObjectName(QStringLiteral("txt密碼"));
    txt確認密碼 = new QLineEdit(body);
    txt確認密碼->setObjectName(QStringLiteral("txt確認密碼"));
    for (QLineEdit *e : {txt密碼, txt確認密碼}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
        e->setMaxLength(20);
        SelectAllOnFocus(e);
    }
    // Never shown: it only carries the administrator flag from ShowUser to the check at the end of
    // SaveUser.
    txt管理者 = new QLineEdit(body);
    txt管理者->setObjectName(QStringLiteral("txt管理者"));
    txt管理者->setMaxLength(1);
    txt管理者->hide();
    grid->addWidget(label("使用者名稱："), 0, 0);
    grid->addWidget(cbo使用者名稱, 0, 1);
    grid->addWidget(label("密        碼："), 1, 0);
    grid->addWidget(txt密碼, 1, 1);
    grid->addWidget(label("確認密碼："), 2, 0);
    grid->addWidget(txt確認密碼, 2, 1);
    grid->setColumnStretch(2, 1);
    outer->addWidget(body);

    fra權限設定 = new QGroupBox(QStringLiteral("權限設定"), this);
    fra權限設定->setObjectName(QStringLiteral("fra權限設定"));
    auto *rights = new QGridLayout(fra權限設定);
    const auto &groups = permissionGroups();
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        const PermissionGroupInfo &info = groups[static_cast<size_t>(g)];
        auto *frame = new QGroupBox(info.name, fra權限設定);
        frame->setObjectName(QStringLiteral("fra") + info.name);
        auto *v = new QVBoxLayout(frame);
        auto *groupBox = new QCheckBox(info.name, frame);
        groupBox->setObjectName(QStringLiteral("chk") + info.levelColumn);
        v->addWidget(groupBox);
        // Index g is shared by the permission groups, these boxes and the group flags and detail
        // rights of a user record, so the order must be the same in all of them.
        m_groupBoxes[static_cast<size_t>(g)] = groupBox;
        for (int i = 0; i < info.functions.size(); ++i) {
            auto *box = new QCheckBox(info.functions.at(i), frame);
            box->setObjectName(QStringLiteral("chk%1(%2)").arg(info.name).arg(i));
            box->setContentsMargins(twipsToPixels(240), 0, 0, 0);
            v->addWidget(box);
            // The position in this vector is the function's position in the stored detail rights,
            // for loading and saving alike.
            m_functionBoxes[static_cast<size_t>(g)].push_back(box);
        }
        v->addStretch(1);
        // A group box's state, set by the user or by code, carries over to
        // its functions; a function box never changes its group box.
        connect(groupBox, &QCheckBox::toggled, this, [this, g] { ToggleGroupFunctions(g); });
        // Five frames to a row: group 7 lands in row 1, column 2.
        rights->addWidget(frame, g / 5, g % 5);
    }
    outer->addWidget(fra權限設定);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addPermanentWidget(new QLabel(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
    outer->addWidget(StatusBar1);

    // Form Load.
    CenterForm(this);
    ClearFormControls(this);
    m_firstActivate = true;
    InstallEnterAsTab(this);
    InstallFormKeys(this, [this](int key) {
        if (key == Qt::Key_F8) {
            // F8 and the toolbar save in the same way; the argument only changes how a password
            // mismatch is worded.
            SaveFromKeyOrToolbar(false);
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        return false;
    });
}

// Qt sends this event at every showing, and the flag lets only the first one load the data.
void frm使用者設定::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_firstActivate)
        Form_Activate();
}

void frm使用者設定::Form_Activate()
{
    // Disabled during loading, because the methods called here process events and the user could
    // otherwise act on a half-filled window.
    setEnabled(false);
    // Cleared before the loading for the same reason: a show event handled meanwhile must not
    // start it again.
    m_firstActivate = false;
    // Comes before ShowUser, as it clears the combo box and would wipe the name set there.
    LoadEmployeeNames();
    if (shared().UserEditMode == QStringLiteral("修改")) {
        if (isOwnAdministratorRow()) {
            fra權限設定->hide();
            // The window shrinks to what is left and stays centred.
            CenterForm(this);
            CheckAllBoxes();
        }
        ShowUser();
    }
    // Read after ShowUser, so it holds the name as loaded. SaveUser passes it on beside the edited
    // name, which is how a rename is expressed; for a new user it is empty.
    OriginalUserName = vb::Trim(cbo使用者名稱->currentText());
    setEnabled(true);
    cbo使用者名稱->setFocus();
}

bool frm使用者設定::isOwnAdministratorRow() const
{
    // Names compare as the user key does, without regard to case.
    const SharedValues &s = shared();
    // Without the first test, an empty administrator name would match an empty edited name.
    return !s.AdminName.isEmpty() && s.UserEditName.compare(s.AdminName, Qt::CaseInsensitive) == 0;
}

void frm使用者設定::LoadEmployeeNames()
{
    cbo使用者名稱->clear();
    WaitCursor wait;
    QApplication::processEvents();
    try {
        cbo使用者名稱->addItems(::LoadEmployeeNames());
        // Qt selects the first item when an empty combo box is filled; -1 undoes that, so a new
        // user doesn't start with someone's name.
        cbo使用者名稱->setCurrentIndex(-1);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得所有員工資料錯誤"));
    }
}

void frm使用者設定::ShowUser()
{
    WaitCursor wait;
    QApplication::processEvents();
    try {
        const std::optional<UserRecord> user = LoadUser(shared().UserEditName);
        // When the user isn't found, the content becomes an empty record and the fields on the
        // screen stay as they are.
        m_stored = user ? user->stored : RecordContent();
        if (user) {
            txt管理者->setText(user->adminFlag);
            cbo使用者名稱->setEditText(user->name);
            // The stored password is never shown: an empty box keeps it.
            txt密碼->clear();
            txt確認密碼->clear();
            // Every box from the stored rows: a user shown again after a
            // refused save keeps no tick of the screen's.
            for (int g = 0; g < kPermissionGroupCount; ++g) {
                const size_t gi = static_cast<size_t>(g);
                // The group box goes first, since changing it sets all its functions. With the
                // group stored as "1" and only function 2 granted, this ticks every function and
                // the loop then unticks the others; in reverse order the single rights would be
                // lost.
                groupBox(g)->setChecked(user->groupFlags[gi] == QLatin1String("1"));
                for (int i = 0; i < functionCount(g); ++i)
                    functionBox(g, i)->setChecked(DetailBoxTicked(user->detailRights[gi], i));
            }
        }
        // The administrator's own row counts as fully ticked, whatever flags are stored.
        if (isOwnAdministratorRow())
            CheckAllBoxes();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得使用者資料錯誤"));
    }
}

void frm使用者設定::ToggleGroupFunctions(int group)
{
    const bool on = groupBox(group)->isChecked();
    for (int i = 0; i < functionCount(group); ++i)
        functionBox(group, i)->setChecked(on);
}

// Ticks the function boxes itself instead of relying on the group signal, which isn't sent when a
// group box is ticked already.
void frm使用者設定::CheckAllBoxes()
{
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        groupBox(g)->setChecked(true);
        for (int i = 0; i < functionCount(g); ++i)
            functionBox(g, i)->setChecked(true);
        QApplication::processEvents();
    }
}

void frm使用者設定::SaveFromKeyOrToolbar(bool fromToolbar)
{
    if (txt確認密碼->text() != txt密碼->text()) {
        MsgBox(QStringLiteral("密碼與確認密碼不符合! 請重新輸入密碼!"), fromToolbar ? vbCritical : vbExclamation,
               fromToolbar ? QStringLiteral("儲存錯誤") : QStringLiteral("密碼錯誤"));
        txt密碼->clear();
        txt確認密碼->clear();
        txt密碼->setFocus();
        return;
    }
    // Any other result keeps the dialog open with the entries still to be corrected or saved
    // again.
    if (SaveUser() == 0)
        accept();
}

// Returns 0 when saved, 1 when the name is empty or taken or the user declines, and 9 after
// another error. Each failure has been shown by then, so the caller needs no message of its own.
int frm使用者設定::SaveUser()
{
    const QString name = vb::Trim(cbo使用者名稱->currentText());
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("「使用者名稱」欄位不可為空白!"), vbCritical, QStringLiteral("錯誤"));
        cbo使用者名稱->setFocus();
        return 1;
    }
    if (MsgBox(QStringLiteral("確定儲存此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("儲存詢問")) != vbYes)
        return 1;

    SharedValues &s = shared();
    UserSave save;
    // Any mode other than 修改 counts as a new user.
    save.isNew = s.UserEditMode != QStringLiteral("修改");
    save.originalName = OriginalUserName;
    save.name = name;
    save.password = txt密碼->text();
    save.allRights = !save.isNew && isOwnAdministratorRow();
    // Points at the content from the last load or save; a new user has none, hence null.
    save.shown = save.isNew ? nullptr : &m_stored;
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        const size_t gi = static_cast<size_t>(g);
        save.groupFlags[gi] = groupBox(g)->isChecked();
        std::vector<bool> ticked;
        for (int i = 0; i < functionCount(g); ++i)
            ticked.push_back(functionBox(g, i)->isChecked());
        save.detailRights[gi] = DetailStringOf(ticked);
    }

    {
        WaitCursor wait;
        QApplication::processEvents();
        try {
            // Assigned only if the call returns; after an exception m_stored still holds the
            // earlier content.
            m_stored = ::SaveUser(save);
        } catch (const DbError &e) {
            if (e.isDuplicateKey()) {
                MsgBox(QStringLiteral("使用者名稱重複!"), vbCritical, QStringLiteral("儲存錯誤"));
                return 1;
            }
            MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
            // Reloads the row when the record was overtaken, which replaces the edits on the
            // screen and renews m_stored, so the next save starts from the current content.
            if (dynamic_cast<const RecordOvertaken *>(&e))
                ShowUser();
            return 9;
        } catch (const std::exception &e) {
            MsgBox(QString::fromLocal8Bit(e.what()), vbCritical, QStringLiteral("儲存錯誤"));
            return 9;
        }
    }

    // Only the logged-in administrator's own row changes who is logged in
    // (a rename); saving another administrator leaves the login as it is.
    if (!save.isNew && vb::Trim(txt管理者->text()) == QLatin1String("Y") && !s.CurrentUser.isEmpty()
        && OriginalUserName.compare(s.CurrentUser, Qt::CaseInsensitive) == 0) {
        // Both names move together: the password change uses CurrentUser, and
        // isOwnAdministratorRow compares with AdminName.
        s.CurrentUser = name;
        s.AdminName = name;
    }
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
    return 0;
}
