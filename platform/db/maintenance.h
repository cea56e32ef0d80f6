#pragma once
// The maintenance of the database the program works on, whichever engine
// holds it: the reorganise, the backup into a database file of the
// program's own, and the replacement of the whole content (the conversion).
// On the file these are the compaction, the backup copy and the rewrite of
// file/maintenance.h; on a server server/maintenance.h's. The tools above
// this folder call these and never ask which engine it is. Each marks
// itself for as long as it runs (waits.h).

#include <QString>

#include <functional>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/lost_connection.h"

namespace db {

enum class Outcome { Done, Busy, Cancelled, Failed };

struct MaintenanceResult {
    Outcome outcome = Outcome::Failed;
    QString error;  // what the user reads when not done (empty on a cancel)
    bool done() const { return outcome == Outcome::Done; }
};

// How far a long tool has come, for its window.
struct Progress {
    QString step;       // what is being done ("壓縮資料庫", a table's name)
    qint64 done = 0;    // within the step
    qint64 total = 0;   // 0: not known
    int part = 0;       // the step's number among `parts` (1-based); 0: a single step
    int parts = 0;
    bool canCancel = true;  // false once the new content is going in
};

// Returns false when the user asked to stop; a step that can no longer be
// stopped goes on regardless.
using ProgressFn = std::function<bool(const Progress &)>;

// Calls `fn` when there is one; true (go on) when there is none.
inline bool report(const ProgressFn &fn, const Progress &p) { return !fn || fn(p); }


// The file compacted (compactDatabase); on a server every table vacuumed,
// its statistics renewed and its indexes rebuilt (as the compaction
// rebuilds the file's), table by table, while writers wait.
MaintenanceResult reorganiseDatabase(const ProgressFn &progress = {});

// A database file at `target` holding the database as it stood at one
// moment: the file's compacted copy (writeBackupCopy); from a server, a
// new file of the program's schema filled in one read-only snapshot of the
// server, so a backup from either engine opens in the program and converts
// back. An earlier file of that name stays whole until the new one is in.
MaintenanceResult backupDatabase(const QString &target, const ProgressFn &progress = {});

// Replaces the whole content. `fill` is given a connection on which every
// table of the database stands empty (the same names and columns) and
// writes the new rows through it, returning false when the user stopped
// it (a DbError when it failed). Only once it has returned true does the
// new content replace the old, in one step, with writers waiting from the
// start: stopped, failed or killed, the database keeps its old content.
// On the file the fill runs inside a transaction of its own; on a server
// inside the one that replaces the content.
using ContentFillFn = std::function<bool(Connection &target)>;
MaintenanceResult replaceContent(const ContentFillFn &fill, const ProgressFn &progress = {});

// One consistent view of the database for the reads made on `c` while it
// lives: what other workstations commit meanwhile is not seen (a server's
// read-only repeatable-read transaction; on the file a read transaction,
// which holds off other workstations' commits until it ends: keep it to
// one tool's reading). On a server it lives as long as its work runs,
// however long the work pauses between reads (a page written to a slow
// disk): it holds nothing a save waits for. Its reads stand on its
// session: a lost connection ends the work (`work`, named as the user knows
// it), never sending a read again outside the snapshot. Throws DbError.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection &c, const QString &work = QStringLiteral("資料讀取"));
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Connection &m_c;
    std::unique_ptr<EngineHold> m_held;
};

// Whether `path` is the database file the program works on (never so on a
// server: the data folder's file is then free to read).
bool isWorkingDatabaseFile(const QString &path);

// What the repair of a damaged file tells a user whose data is on a server.
QString serverRepairText();

// A maintenance tool of this program running on the database (資料重整,
// 資料備份, 資料轉檔, 資料清除, 歷史資料刪除, and the upgrade of the
// schema at start, 資料庫更新): while it lives, other
// workstations' calls that wait behind it wait as long as it runs rather
// than kBusyTimeoutMs, and say what they wait for. Taken by the tool before
// it takes the writers' turn.
class MaintenanceMark {
public:
    explicit MaintenanceMark(const QString &tool);
    ~MaintenanceMark();
    MaintenanceMark(const MaintenanceMark &) = delete;
    MaintenanceMark &operator=(const MaintenanceMark &) = delete;

private:
    std::unique_ptr<EngineHold> m_held;
};

// The maintenance tools by the number a mark may give them, and the
// number of one by its name (0, 資料維護, when it is none of them).
QString maintenanceToolName(int number);
int maintenanceToolNumber(const QString &tool);
// The maintenance running on the chosen database now, by name; empty when
// none runs.
QString maintenanceRunning();

} // namespace db
