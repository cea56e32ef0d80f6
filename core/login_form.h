#pragma once
// The login window: the user list, the password check against the stored
// hash, three tries, the first administrator of a new database, and the
// repair of a damaged database file (platform/db/repair) with its report.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// CheckLogin results.
constexpr int kLoginOk = 0;
constexpr int kLoginDamagedFile = 8;  // the engine found the file damaged or unreadable
constexpr int kLoginRefused = 9;

// Checks the user (bound as typed) and the password (as typed) against the
// stored hash; on success loads CurrentUser, AdminName, GroupLevels and
// DetailRights. Any error other than a damaged file is shown, titled
// "檢查使用者密碼錯誤", and refuses.
int CheckLogin(const QString &user, const QString &password);

// True when the table of users holds no row (a new database). False also
// when it cannot be read.
bool NoUserExists();

// Creates the first administrator (flag "Y", every level "1", every detail
// string twenty "1"s) with a hashed password. Returns false, writing
// nothing, when a user exists by now. Throws DbError.
bool CreateFirstAdministrator(const QString &name, const QString &password);

class frm登入畫面 : public QDialog {
public:
    explicit frm登入畫面(QWidget *parent = nullptr);

    // The repair of the data folder's database; 0 done, 9 failed (shown).
    int 利用DAO修復資料庫();
    // The login action (the login picture or Enter in the password box).
    void TryLogin();
    void FillUserList();
    // The user list's statement sent to a server ahead, to be read there
    // while the windows before the login are built: a first read of the
    // table in a new session costs the server more than the read itself.
    static void ReadUserListAhead();

    // True while the window asks for the first administrator.
    bool askingFirstAdministrator() const { return m_firstAdmin; }
    int loginTries() const { return LoginTries; }
    // The status the program ends with once the window closed without a
    // login: non-zero where it ended the program after a message (three
    // wrong passwords, a repaired file it could not open).
    int exitStatus() const { return m_exitStatus; }

    QWidget *Picture3 = nullptr;
    QLabel *Label4 = nullptr;
    QComboBox *cbo名稱 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txt密碼 = nullptr;
    QLabel *Label5 = nullptr;          // the repeated password of a first administrator
    QLineEdit *txt確認密碼 = nullptr;
    QLabel *lbl說明 = nullptr;         // says what a first administrator is asked for
    QLabel *Picture1 = nullptr;
    QLabel *Picture2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblVER = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Load();
    void ShowFirstAdministratorBoxes(bool on);
    void PlaceControls();
    bool AddFirstAdministrator();
    void ActOnCheck(int r);
    void EndProgram(int status = 0);

    QLabel *m_loginAtRest = nullptr;  // the login and exit pictures on the background
    QLabel *m_exitAtRest = nullptr;
    int LoginTries = 0;
    bool m_activated = false;
    bool m_firstAdmin = false;
    bool m_usersDamaged = false;  // a repair lost rows of the users table
    int m_exitStatus = 0;
};
