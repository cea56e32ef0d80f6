#pragma once
// Waiting for the database where the user would notice it: for another
// workstation's save or maintenance to let the writers go on, or for the
// server to answer. The data layer says how a wait stands about ten times a
// second once it has lasted kWaitShownAfterMs; the window layer shows it
// (waits shown on the program's own thread only) and may let the user give
// up a wait behind another workstation's maintenance, which otherwise lasts
// as long as that maintenance runs.

#include <QString>

namespace db {

constexpr int kWaitShownAfterMs = 1000;

enum class WaitFor {
    Server,        // the server has not answered yet
    OtherSave,     // another workstation holds the writers' turn
    Maintenance,   // another workstation's maintenance holds it
};

struct WaitState {
    WaitFor what = WaitFor::Server;
    QString tool;         // the maintenance's name, where known
    qint64 elapsedMs = 0;
    bool canGiveUp = false;
};

class WaitDisplay {
public:
    virtual ~WaitDisplay() = default;
    // The wait goes on; true when the user gave it up (asked only where
    // canGiveUp).
    virtual bool show(const WaitState &wait) = 0;
    // The wait is over.
    virtual void hide() = 0;
};

// The display the program's windows give; none (the default) shows nothing.
void setWaitDisplay(WaitDisplay *display);

// What a refused save says when the wait for the writers' turn ran out, or
// the user gave it up: nothing was saved, try again.
QString busyText();
QString gaveUpText();

// A maintenance tool of this program running on the database (資料重整,
// 資料備份, 資料轉檔, 資料清除): while it lives, other workstations' saves
// wait for it as long as it runs rather than for kBusyTimeoutMs, and say
// what they wait for. Taken by the tool before it takes the writers' turn.
class MaintenanceMark {
public:
    explicit MaintenanceMark(const QString &tool);
    ~MaintenanceMark();
    MaintenanceMark(const MaintenanceMark &) = delete;
    MaintenanceMark &operator=(const MaintenanceMark &) = delete;

private:
    int m_file = -1;     // the file's mark
    int m_serverTool = -1;  // the server's mark
};

// The maintenance running on the chosen database now, by name; empty when
// none runs.
QString maintenanceRunning();

} // namespace db
