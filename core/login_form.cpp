/*
 * Checks a name and password against the users table, loads that user's rights into the shared
 * session values, and runs the dialog that asks for them. The dialog works in one of two modes
 * held in m_firstAdmin: ordinary login, or setting up the first administrator when the user list
 * reads back empty. Both go through TryLogin, which counts the try, calls CheckLogin, runs the
 * repair if the file is damaged, and passes the result to ActOnCheck. A successful check closes
 * the window with accept(); EndProgram closes it with reject() and leaves a status for
 * exitStatus().
 */
#include "core/login_form.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdlib>

#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/db/repair.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

// The position in this list is the permission group: CheckLogin stores column g in GroupLevels[g].
// Moving a name here would give users the level of another group.
const char *const kLevelColumns[kPermissionGroupCount] = {
    "訂單作業權限", "應收帳款權限", "產品管理權限", "基本資料權限", "採購作業權限",
    "應付帳款權限", "報價作業權限", "電子發票權限", "其他作業權限", "維護權限"};
// Written as "1" for the first administrator's detail row; CheckLogin does not read these columns.
const char *const kFlagColumns[kPermissionGroupCount] = {
    "訂單作業", "應收帳款", "產品管理", "基本資料", "採購作業",
    "應付帳款", "報價作業", "電子發票", "其他作業", "維護"};
// Indexed by group like the level columns: column g ends up in DetailRights[g].
const char *const kDetailColumns[kPermissionGroupCount] = {
    "訂單作業細部", "應收帳款細部", "產品管理細部", "基本資料細部", "採購作業細部",
    "應付帳款細部", "報價作業細部", "電子發票細部", "其他作業細部", "維護細部"};

// The names the login offers, administrators first.
const QString kUserList = QStringLiteral("select 使用者 from \"使用者資料\" order by 管理者 desc, 使用者");

// Reads row 0 without looking at the row count, so a caller makes sure there is a row first, as
// CheckLogin does for both of its results.
QString column(const RowArray &rows, const char *name)
{
    // text() takes the column first and the row second.
    return vb::Trim(rows.text(rows.columnIndex(QString::fromUtf8(name)), 0));
}

} // namespace

// The user row decides the login, and the detail row adds the finer rights. An unknown name and a
// wrong password both give kLoginRefused with no message from here, so the caller cannot tell them
// apart.
int CheckLogin(const QString &user, const QString &password)
{
    WaitCursor wait;
    SharedValues &s = shared();
    try {
        db::Connection c;
        // The name goes as typed; the column compares without regard to case.
        const RowArray row = c.select(QStringLiteral("select * from \"使用者資料\" where 使用者 = ?"), {user});
        if (row.rowCount() == 0)
            return kLoginRefused;
        if (!VerifyPassword(password, column(row, "密碼")))
            return kLoginRefused;

        // Read before the first write to the shared values, so an error in this query leaves them
        // as they were.
        const RowArray detail = c.select(QStringLiteral("select * from \"使用者資料明細\" where 使用者 = ?"), {user});
        s.CurrentUser = vb::Trim(user);
        // For a user flagged "Y" this is the user's own name, and the test below compares it with
        // CurrentUser to recognise an administrator.
        s.AdminName = column(row, "管理者") == QLatin1String("Y") ? s.CurrentUser : QStringLiteral("******");
        for (int g = 0; g < kPermissionGroupCount; ++g)
            s.GroupLevels[static_cast<size_t>(g)] = column(row, kLevelColumns[g]);
        if (detail.rowCount() > 0)
            for (int g = 0; g < kPermissionGroupCount; ++g)
                s.DetailRights[static_cast<size_t>(g)] = column(detail, kDetailColumns[g]);
        // Comes after the detail row has been read, so that an administrator gets
        // AdministratorRights() in each group whatever the stored strings say.
        if (s.AdminName == s.CurrentUser)
            for (QString &d : s.DetailRights)
                d = AdministratorRights();
        return kLoginOk;
    } catch (const DbError &e) {
        // Returned without a message, because TryLogin answers this result by running the repair
        // and checking again.
        if (db::isDamagedFileError(e.nativeCode(), e.text()))
            return kLoginDamagedFile;
        MsgBox(e.text(), vbCritical, QStringLiteral("檢查使用者密碼錯誤"));
        return kLoginRefused;
    }
}

bool NoUserExists()
{
    try {
        return db::scalar(QStringLiteral("select count(*) from \"使用者資料\"")).toInt() == 0;
    } catch (const DbError &) {
        // A table that cannot be read must not pass for a new database, so a failure answers as if
        // users exist.
        return false;
    }
}

// The count and both inserts run in one transaction on one connection, so the user row and its
// detail row are committed together.
bool CreateFirstAdministrator(const QString &name, const QString &password)
{
    // Hashed before the connection is opened, so a failure here reaches the caller with no
    // transaction begun.
    const QString hash = HashPassword(password);
    db::Connection c;
    db::Transaction t(c);
    // Another workstation may have made one while this window was open.
    if (c.scalar(QStringLiteral("select count(*) from \"使用者資料\"")).toInt() > 0)
        return false;
    // The two lists grow in step, because the values are bound by position. With three fixed
    // columns and the ten level columns the statement has thirteen names, thirteen marks and
    // thirteen values.
    QStringList cols{QStringLiteral("管理者"), QStringLiteral("使用者"), QStringLiteral("密碼")};
    QVariantList values{QStringLiteral("Y"), name, hash};
    for (const char *col : kLevelColumns) {
        cols << QString::fromUtf8(col);
        values << QStringLiteral("1");
    }
    QStringList marks(cols.size(), QStringLiteral("?"));
    // The join puts quote, comma, quote between the names and the template adds the outermost
    // quotes, so A and B become "A","B". The column names are constants from above; what the user
    // typed travels as bound values.
    c.exec(QStringLiteral("insert into \"使用者資料\" (\"%1\") values (%2)").arg(cols.join("\",\""), marks.join(',')),
           values);

    // The detail row starts over with its own lists: the name, ten flags and ten detail strings
    // make twenty-one columns.
    cols = QStringList{QStringLiteral("使用者")};
    values = QVariantList{name};
    for (const char *col : kFlagColumns) {
        cols << QString::fromUtf8(col);
        values << QStringLiteral("1");
    }
    for (const char *col : kDetailColumns) {
        cols << QString::fromUtf8(col);
        values << AdministratorRights();
    }
    marks = QStringList(cols.size(), QStringLiteral("?"));
    c.exec(QStringLiteral("insert into \"使用者資料明細\" (\"%1\") values (%2)").arg(cols.join("\",\""), marks.join(',')),
           values);
    t.commit();
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// An empty transparent label that marks where a picture responds to the mouse. Mouse tracking
// makes moves arrive with no button held.
QLabel *makeSpot(QWidget *parent, const QString &name, const QRect &r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setMouseTracking(true);
    return l;
}

// Builds both looks of a picture: raised and highlighted when lit, sunken and grey at rest. The
// constructor passes an empty rectangle, and PlaceControls sets the real one.
QLabel *makePicture(QWidget *parent, const QString &name, const QString &caption, const QRect &r, bool lit)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(lit ? QFrame::Raised : QFrame::Sunken);
    l->setStyleSheet(lit ? QStringLiteral("background:#ffe7a0; color:#202020; font-weight:bold;")
                         : QStringLiteral("background:#d0dae8; color:#404040;"));
    l->setMouseTracking(true);
    return l;
}

} // namespace

frm登入畫面::frm登入畫面(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm登入畫面"));
    setWindowTitle(QStringLiteral("登入畫面"));

    Picture3 = new QWidget(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setAutoFillBackground(true);
    QPalette pal = Picture3->palette();
    pal.setColor(QPalette::Window, QColor(0xe8, 0xee, 0xf6));
    Picture3->setPalette(pal);
    Picture3->setMouseTracking(true);

    lbl說明 = new QLabel(QStringLiteral("尚無任何使用者, 請設定第一位管理者的名稱及密碼。"), Picture3);
    lbl說明->setObjectName(QStringLiteral("lbl說明"));
    lbl說明->setWordWrap(true);

    Label4 = new QLabel(QStringLiteral("請輸入名稱："), Picture3);
    Label4->setObjectName(QStringLiteral("Label4"));
    cbo名稱 = new QComboBox(Picture3);
    cbo名稱->setObjectName(QStringLiteral("cbo名稱"));
    cbo名稱->setEditable(true);
    // By default Qt adds a typed text to an editable combo box on Enter; this keeps the list to
    // the names read from the table.
    cbo名稱->setInsertPolicy(QComboBox::NoInsert);

    Label3 = new QLabel(QStringLiteral("請輸入密碼："), Picture3);
    Label3->setObjectName(QStringLiteral("Label3"));
    txt密碼 = new QLineEdit(Picture3);
    txt密碼->setObjectName(QStringLiteral("txt密碼"));
    txt密碼->setEchoMode(QLineEdit::Password);
    txt密碼->setMaxLength(20);

    Label5 = new QLabel(QStringLiteral("請再輸入密碼："), Picture3);
    Label5->setObjectName(QStringLiteral("Label5"));
    txt確認密碼 = new QLineEdit(Picture3);
    txt確認密碼->setObjectName(QStringLiteral("txt確認密碼"));
    txt確認密碼->setEchoMode(QLineEdit::Password);
    // The same limit as txt密碼; a shorter one would make a long password impossible to repeat.
    txt確認密碼->setMaxLength(20);

    // The background shows the two pictures at rest; the lit ones appear
    // while the mouse is over their places.
    m_loginAtRest = makePicture(Picture3, QStringLiteral("imgLogin"), QStringLiteral("登 入"), {}, false);
    m_exitAtRest = makePicture(Picture3, QStringLiteral("imgExit"), QStringLiteral("離 開"), {}, false);
    // Siblings stack in the order they are made. The spots lie over the resting pictures and take
    // the mouse there, and the lit pictures, made last, cover the spots when shown and take the
    // click.
    Label1 = makeSpot(Picture3, QStringLiteral("Label1"), {});
    Label2 = makeSpot(Picture3, QStringLiteral("Label2"), {});
    Picture1 = makePicture(Picture3, QStringLiteral("Picture1"), QStringLiteral("登 入"), {}, true);
    Picture2 = makePicture(Picture3, QStringLiteral("Picture2"), QStringLiteral("離 開"), {}, true);
    Picture1->setCursor(Qt::PointingHandCursor);
    Picture2->setCursor(Qt::PointingHandCursor);

    lblVER = new QLabel(Picture3);
    lblVER->setObjectName(QStringLiteral("lblVER"));
    lblVER->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Needs the controls above to exist, since it sets their geometry.
    PlaceControls();

    setTabOrder(cbo名稱, txt密碼);
    setTabOrder(txt密碼, txt確認密碼);

    for (QWidget *w : {static_cast<QWidget *>(Picture3), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Picture1),
                       static_cast<QWidget *>(Picture2)})
        w->installEventFilter(this);
    // A star for every character, whatever the style's own mask is.
    for (QLineEdit *box : {txt密碼, txt確認密碼})
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    SelectAllOnFocus(txt密碼);
    SelectAllOnFocus(txt確認密碼);
    InstallEnterAsTab(this, {txt密碼, txt確認密碼});
    // m_firstAdmin is read at each key press because the mode can change after construction, once
    // the user list has been read.
    connect(txt密碼, &QLineEdit::returnPressed, this, [this] {
        if (m_firstAdmin) {
            txt確認密碼->setFocus();
            return;
        }
        TryLogin();
    });
    connect(txt確認密碼, &QLineEdit::returnPressed, this, [this] { TryLogin(); });

    Form_Load();
}

// Puts the window in its starting state, and so runs at the end of the constructor when the
// controls exist. The user list is left to the first showEvent.
void frm登入畫面::Form_Load()
{
    LoginTries = 0;
    CenterForm(this);
    ClearFormControls(this);
    cbo名稱->clear();
    Picture1->hide();
    Picture2->hide();
    ShowFirstAdministratorBoxes(false);
    lblVER->setText(VersionCaption());
}

void frm登入畫面::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    // Set before FillUserList, which processes events and could let another show event in.
    m_activated = true;
    FillUserList();
    // A first administrator has no name yet: what is typed first is the name.
    if (m_firstAdmin)
        cbo名稱->setFocus();
    else
        txt密碼->setFocus();
}

// Shares kUserList with FillUserList, so the statement sent ahead and the one read later stay the
// same.
void frm登入畫面::ReadUserListAhead() { db::sendUnanswered(kUserList); }

// Adds names without clearing the box first, so a caller that fills it again has to clear it, as
// AddFirstAdministrator does.
void frm登入畫面::FillUserList()
{
    WaitCursor wait;
    // Lets the window that has just been shown paint itself before the query starts.
    QApplication::processEvents();
    try {
        const RowArray rows = db::select(kUserList);
        for (int i = 0; i < rows.rowCount(); ++i)
            cbo名稱->addItem(vb::Trim(rows.text(0, i)));
        if (rows.rowCount() > 0)
            cbo名稱->setCurrentIndex(0);
        // No rows means a new database and switches the mode. An error in the select skips this
        // line, so an unreadable table leaves the mode as it was.
        ShowFirstAdministratorBoxes(rows.rowCount() == 0);
    } catch (const DbError &) {
        // The list stays empty; a typed name is still checked.
    }
}

void frm登入畫面::ShowFirstAdministratorBoxes(bool on)
{
    // Set first, because PlaceControls at the end lays the window out by this flag.
    m_firstAdmin = on;
    lbl說明->setVisible(on);
    Label5->setVisible(on);
    txt確認密碼->setVisible(on);
    Label4->setText(on ? QStringLiteral("管理者名稱：") : QStringLiteral("請輸入名稱："));
    Label3->setText(on ? QStringLiteral("管理者密碼：") : QStringLiteral("請輸入密碼："));
    PlaceControls();
}

void frm登入畫面::PlaceControls()
{
    // The window is as tall as what it shows: the hint and the repeated
    // password take their rows only while a first administrator is asked for.
    constexpr int kWidth = 420;
    constexpr int kRow = 36;
    // y is the top of the next row. In an ordinary login the name is at 24, the password at 60,
    // the pictures at 118 and the version at 186, giving a height of 218. For a first
    // administrator they are at 60, 96, 190 and 258, with the repeated password at 132 and a
    // height of 290.
    int y = 24;
    if (m_firstAdmin) {
        lbl說明->setGeometry(30, 14, 360, 36);
        y = 60;
    }
    Label4->setGeometry(30, y, 110, 26);
    cbo名稱->setGeometry(150, y, 230, 26);
    y += kRow;
    Label3->setGeometry(30, y, 110, 26);
    txt密碼->setGeometry(150, y, 230, 26);
    if (m_firstAdmin) {
        y += kRow;
        Label5->setGeometry(30, y, 120, 26);
        txt確認密碼->setGeometry(150, y, 230, 26);
    }
    y += 26 + 32;
    const QRect loginPlace(90, y, 100, 38);
    const QRect exitPlace(230, y, 100, 38);
    // The resting picture, its spot and the lit picture share one rectangle, so that lighting up
    // does not shift the picture.
    for (QWidget *w : {static_cast<QWidget *>(m_loginAtRest), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Picture1)})
        w->setGeometry(loginPlace);
    for (QWidget *w : {static_cast<QWidget *>(m_exitAtRest), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Picture2)})
        w->setGeometry(exitPlace);
    y += 38 + 30;
    lblVER->setGeometry(20, y, 380, 22);
    const QSize size(kWidth, y + 22 + 10);
    // The minimum size equals the size once setFixedSize has run, so testing both lets the first
    // call go on even if the dialog already had these measurements.
    if (size == this->size() && size == minimumSize())
        return;
    Picture3->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
    if (isVisible())
        CenterForm(this);
}

// Checks the boxes from top to bottom and stops at the first problem, with the focus where it can
// be corrected. True means the row is stored and the window is back in login mode with name and
// password still in their boxes, so TryLogin can log in with them at once.
bool frm登入畫面::AddFirstAdministrator()
{
    const QString name = vb::Trim(cbo名稱->currentText());
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("請輸入管理者名稱!"), vbInformation, QStringLiteral("登入畫面"));
        cbo名稱->setFocus();
        return false;
    }
    if (txt密碼->text().isEmpty()) {
        MsgBox(QStringLiteral("請輸入密碼!"), vbInformation, QStringLiteral("登入畫面"));
        txt密碼->setFocus();
        return false;
    }
    if (txt密碼->text() != txt確認密碼->text()) {
        MsgBox(QStringLiteral("兩次輸入的密碼不同, 請再輸入一次!"), vbInformation, QStringLiteral("登入畫面"));
        txt確認密碼->clear();
        txt密碼->setFocus();
        txt密碼->selectAll();
        return false;
    }
    try {
        if (!CreateFirstAdministrator(name, txt密碼->text())) {
            // Someone else set one up meanwhile: log in as usual.
            ShowFirstAdministratorBoxes(false);
            cbo名稱->clear();
            FillUserList();
            return false;
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("儲存錯誤"));
        return false;
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()), vbCritical, QStringLiteral("儲存錯誤"));
        return false;
    }
    ShowFirstAdministratorBoxes(false);
    return true;
}

void frm登入畫面::TryLogin()
{
    if (m_firstAdmin && !AddFirstAdministrator())
        return;
    // Counted before the check, so the third refusal reaches ActOnCheck with LoginTries at 3. A
    // failed set-up of the administrator has returned above and does not count.
    ++LoginTries;
    int r = CheckLogin(cbo名稱->currentText(), txt密碼->text());
    if (r == kLoginDamagedFile) {
        if (利用DAO修復資料庫() != 0)
            return;
        // Checked again within the same try. If the file still reads as damaged the try ends here,
        // so one click cannot repeat the repair endlessly.
        r = CheckLogin(cbo名稱->currentText(), txt密碼->text());
        if (r == kLoginDamagedFile)
            return;
    }
    ActOnCheck(r);
}

void frm登入畫面::ActOnCheck(int r)
{
    if (r == kLoginOk) {
        shared().CurrentUser = vb::Trim(cbo名稱->currentText());
        shared().LoginOk = true;
        accept();
        return;
    }
    // A database error shown by CheckLogin also arrives as a refusal, so it uses up a try like a
    // wrong password.
    if (LoginTries >= 3) {
        MsgBox(QStringLiteral("密碼己錯誤三次, 跳離!"), vbInformation, QStringLiteral("登入錯誤"));
        EndProgram(EXIT_FAILURE);
        return;
    }
    if (m_usersDamaged)
        // The name or password may be among the rows the repair lost.
        MsgBox(QStringLiteral("使用者資料已損毀, 修復後找不到這位使用者或其密碼不符, 請洽系統管理者!"),
               vbExclamation, QStringLiteral("登入錯誤"));
    else
        MsgBox(QStringLiteral("密碼錯誤, 請再試一次!"), vbInformation, QStringLiteral("登入錯誤"));
    txt密碼->setFocus();
    txt密碼->selectAll();
}

int frm登入畫面::利用DAO修復資料庫()
{
    WaitCursor wait;
    const db::RepairReport report = db::repairDatabase(db::databaseFile());
    if (!report.repaired) {
        MsgBox(report.summary(), vbCritical, QStringLiteral("利用DAO修復資料庫錯誤"));
        return 9;
    }
    // Stays true once set, so a later repair that finds both tables whole does not take away the
    // explanation ActOnCheck gives.
    m_usersDamaged = m_usersDamaged || report.tableDamaged(QStringLiteral("使用者資料"))
                     || report.tableDamaged(QStringLiteral("使用者資料明細"));
    MsgBox(report.summary(), vbInformation, QStringLiteral("利用DAO修復資料庫"));
    // The start left the damaged file as it was: the repaired one is brought
    // up to date before anything opens it, or the program ends.
    try {
        db::ensureDatabase(db::databaseFile());
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("資料庫錯誤"));
        // This closes the dialog; the 9 that follows makes TryLogin stop instead of checking the
        // password again.
        EndProgram(EXIT_FAILURE);
        return 9;
    }
    return 0;
}

void frm登入畫面::EndProgram(int status)
{
    // Start-up ends the program when the window closes without a login.
    m_exitStatus = status;
    reject();
}

bool frm登入畫面::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::Enter || t == QEvent::MouseMove) {
        if (watched == Label1) {
            Picture1->show();
            Picture1->raise();
            Picture2->hide();
        } else if (watched == Label2) {
            Picture2->show();
            Picture2->raise();
            Picture1->hide();
        } else if (watched == Picture3) {
            Picture1->hide();
            Picture2->hide();
        }
    } else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        auto *w = static_cast<QWidget *>(watched);
        // A release outside the widget is no click, so the user can back out by dragging off
        // before letting go.
        if (!w->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint()))
            return false;
        if (watched == Picture1) {
            TryLogin();
            return true;
        }
        if (watched == Picture2) {
            EndProgram();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
