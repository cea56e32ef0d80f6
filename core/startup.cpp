#include "core/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <malloc.h>

#include "core/form_placement.h"
#include "core/login_form.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {

// The project's version (CMakeLists.txt).
constexpr int kVersionMajor = MAROVEL_VERSION_MAJOR;
constexpr int kVersionMinor = MAROVEL_VERSION_MINOR;
constexpr int kVersionRevision = MAROVEL_VERSION_PATCH;

std::unique_ptr<frm主畫面> g_main;
EndProgramHandler g_endProgram;

// A new window reaches the screen a little after show(): wait (a moment at
// most) until it is mapped and painted, in front of the other windows.
void showInFront(QWidget *w)
{
    w->show();
    w->raise();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000 && !(w->windowHandle() && w->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    w->raise();
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

QString VersionNumber(int major, int minor, int revision)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

QString VersionNumber() { return VersionNumber(kVersionMajor, kVersionMinor, kVersionRevision); }

QString VersionCaption() { return QStringLiteral("Marovel  v") + VersionNumber(); }

void SetUpProcess()
{
    // glibc: no trimming or separate mappings below these sizes, and room to
    // grow the heap in large steps.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    // A file that may grow no further (a file-size limit) fails the write,
    // which the program reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void SetUpSharedValues()
{
    SharedValues &s = shared();
    s.LoginOk = false;
    s.DatabasePassword = databasePasswordSetting();
    s.ProgramFolder = dataFolder();
    // The engine here takes no password: the connection is the file alone.
    s.ConnectionString = databaseFileIn(s.ProgramFolder);
    s.GridColours = defaultGridColours();
}

frm主畫面 *MainWindowInstance() { return g_main.get(); }

void ReleaseMainWindow() { g_main.reset(); }

void EndProgram()
{
    if (g_endProgram) {
        EndProgramHandler h = g_endProgram;
        h();
        return;
    }
    QCoreApplication::exit(0);
}

EndProgramHandler setEndProgramHandler(EndProgramHandler handler)
{
    EndProgramHandler old = std::move(g_endProgram);
    g_endProgram = std::move(handler);
    return old;
}

int Main()
{
    SetUpSharedValues();
    SharedValues &s = shared();
    try {
        // The data folder's file unless its settings name a server; a new
        // file or an empty server database gets every table. The check runs
        // while the windows are built (on the server mostly a wait for the
        // connection), and on the server the login's list is read there too.
        const db::DatabaseChoice choice = db::chooseDatabase(s.ProgramFolder);
        if (choice.engine == db::Engine::Server) {
            db::useDatabase(choice);
            db::prepareAhead([] {
                db::ensureServerDatabase();
                frm登入畫面::ReadUserListAhead();
            });
        } else {
            db::setDatabaseFile(s.ConnectionString);
            db::prepareAhead([file = s.ConnectionString] { db::ensureDatabase(file); });
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("資料庫錯誤"));
        return EXIT_FAILURE;
    }

    auto splash = std::make_unique<frm開始畫面>();
    showInFront(splash.get());

    g_main = std::make_unique<frm主畫面>();
    try {
        db::waitForPrepared();
    } catch (const DbError &e) {
        splash->close();
        splash.reset();
        g_main.reset();
        MsgBox(e.text(), vbCritical, QStringLiteral("資料庫錯誤"));
        return EXIT_FAILURE;
    }

    int status = 0;
    {
        frm登入畫面 login;
        // The benchmark's start-up time ends here: once the login window is
        // painted and waits for input, the program leaves as if it had been
        // closed. Before the window's own loop runs (its list is read while
        // it shows) a close would be lost, so it waits for that loop.
        std::function<void()> leave = [&login, &leave] {
            if (QThread::currentThread()->loopLevel() == 0) {
                QTimer::singleShot(0, &login, leave);
                return;
            }
            (void)login.grab();
            login.reject();
        };
        if (qEnvironmentVariableIntValue("MAROVEL_EXIT_AT_LOGIN") == 1)
            QTimer::singleShot(0, &login, leave);
        showModal(&login);
        status = login.exitStatus();
    }

    splash->close();
    splash.reset();

    if (s.LoginOk) {
        g_main->show();
        g_main->raise();
        g_main->activateWindow();
    } else {
        // Closed without a login, by whatever way: nothing stays running.
        g_main.reset();
    }
    return status;
}

frm開始畫面::frm開始畫面(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm開始畫面"));
    setWindowTitle(QStringLiteral("開始畫面"));
    setFixedSize(420, 200);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    auto *picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    auto *picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Picture2"));
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SSPanel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto *inner = new QVBoxLayout(panel);
    auto *image1 = new QLabel(QStringLiteral("Marovel"), panel);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setAlignment(Qt::AlignCenter);
    QFont big = image1->font();
    big.setPointSize(22);
    big.setBold(true);
    image1->setFont(big);
    auto *label1 = new QLabel(QStringLiteral("系統載入中, 請稍待片刻...."), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    inner->addWidget(image1);
    inner->addWidget(label1);
    layout->addWidget(picture1);
    layout->addWidget(panel, 1);
    layout->addWidget(picture2);
    CenterForm(this);
}
