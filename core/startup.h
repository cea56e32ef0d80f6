#pragma once
// Start-up: the process-wide settings, the splash window, the main window
// loaded hidden, the login, and the main window shown only after a login.

#include <QString>
#include <QWidget>

#include <functional>

class frm主畫面;

// The program's version as major.minor.revision, each without leading
// zeros: 109, 4, 24 give "109.4.24". Without arguments, the project's
// version (CMakeLists.txt).
QString VersionNumber(int major, int minor, int revision);
QString VersionNumber();
// The version caption of the login window and the status bar:
// "Marovel  v1.1.0".
QString VersionCaption();

// What the process asks of the system before any window: the memory
// allocator keeps freed memory for reuse instead of handing it back and
// faulting it in again page by page (lists and printouts allocate and free
// megabytes per fill); a file that may not grow fails its write rather
// than ending the process.
void SetUpProcess();

// Steps one to five of start-up: LoginOk, the database password, the data
// folder, the connection (the database file the connections open) and the
// grid colours.
void SetUpSharedValues();

// The program's entry, run before any window exists. Returns with the main
// window shown when the login succeeded; otherwise nothing is left on
// screen and LoginOk is false, and the caller ends the program with the
// status returned: 0 where the user closed the login, non-zero where the
// start refused its database or ended after a message.
int Main();

// The main window that start-up loaded (null before Main and after
// ReleaseMainWindow).
frm主畫面 *MainWindowInstance();
void ReleaseMainWindow();

// Ends the program at once. Tests replace it to see that it was asked for.
void EndProgram();
using EndProgramHandler = std::function<void()>;
EndProgramHandler setEndProgramHandler(EndProgramHandler handler);

// The splash window: shown while the main window loads and the login runs.
class frm開始畫面 : public QWidget {
public:
    explicit frm開始畫面(QWidget *parent = nullptr);
};
