#pragma once
// Waiting for the database where the user would notice it: for another
// workstation's save, work or maintenance to let this call go on, or for the
// server to answer. The one place that decides, for both engines, how long a
// call waits, when the wait is shown, what it is said to wait for and what
// giving up does; the engines only say what they wait for, now and then
// while they wait, and act on the answer.
//
// A call's wait is one wait from its start to its end, however many rounds
// the engine makes of it (a server's own time-out ending one round behind a
// maintenance that still runs): shown once, its seconds rising, its give-up
// its own. The display (the window layer) shows it on the program's own
// thread only.

#include <QString>

#include <memory>

class DbError;

namespace db {

// How long a call waits before its wait is shown.
constexpr int kWaitShownAfterMs = 1000;
// How often a wait is asked about (and its window answered) once shown.
constexpr int kAskEveryMs = 100;
// How long a call waits behind another workstation's save or work (not a
// maintenance, which it waits for as long as that runs).
constexpr int kBusyTimeoutMs = 15000;
// How long a call waits for a server that says nothing at all, not even to
// a question asked on a connection of its own (a cable cut, a server
// without power): as long as a new connection is given to reach it, so
// that a call over a network gone silent ends as soon as one opened anew
// would.
constexpr int kServerSilentMs = 10000;
// How long work the clerk did not ask for (BackgroundCall) waits for the
// server's answer before it skips its turn: the window's thread is held
// meanwhile, with nothing shown.
constexpr int kBackgroundAnswerMs = 1000;
// How long the upgrade of the schema at start waits behind another
// session's read or work (a read left open, a long report): far past a
// save's time-out, for the others have nothing to wait for but the
// upgrade, yet not for ever.
constexpr int kUpgradeWaitMs = 180000;

enum class WaitFor {
    Server,       // the server has not answered yet
    OtherSave,    // another workstation's save holds the writers' turn
    OtherWork,    // another session's work holds what a read needs
    Maintenance,  // another workstation's maintenance holds it
};

struct WaitState {
    WaitFor what = WaitFor::Server;
    QString tool;         // the maintenance's name, where known
    qint64 elapsedMs = 0;
    bool canGiveUp = false;
    bool save = true;  // a save waits (else a read)
    bool start = false;  // the program's start waits for it (WaitRelay)
    bool upgrade = false;  // the start's own upgrade of the schema waits (UpgradeCalls)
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

// Work done on another thread while the program's thread waits for it (the
// start's schema check): that thread's waits are shown on the program's
// thread as its own would be, and the user's give-up goes back to the wait
// it was pressed for.
class WaitRelay {
public:
    WaitRelay();
    ~WaitRelay();
    WaitRelay(const WaitRelay &) = delete;
    WaitRelay &operator=(const WaitRelay &) = delete;
    // On the working thread: its waits go here from now on; done() once its
    // work is over.
    void relayThisThread();
    void done();
    // On the thread that waits for the work: shows its waits (on the
    // program's thread; elsewhere only waits) until done().
    void showUntilDone();

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
};

// How a call was made: a read changes nothing and may run again; anything
// else may have changed what is stored.
enum class Call { Read, Write };

// One call to the database on this thread, for as long as it runs: what it
// waits for meanwhile is its one wait. A call made inside another (a save's
// statements, the look at its writers' turn) joins the outer one's wait.
class WaitScope {
public:
    enum Kind {
        Read,         // a read outside a save
        Write,        // a statement of a save, or a write of its own
        WritersTurn,  // a save taking its turn among the writers
        Upgrade,      // a call of the schema's upgrade at start (UpgradeCalls)
    };
    explicit WaitScope(Kind kind);
    ~WaitScope();
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;

private:
    bool m_outer = false;
};

// While it lives, every call this thread makes is the upgrade's, whatever
// each is: it waits behind another's read or work as long as
// kUpgradeWaitMs, shown as waiting for the others' work and with a give-up,
// and a refusal says the database was not updated (never that nothing was
// saved). Its turn among the writers waits as any writer's.
class UpgradeCalls {
public:
    UpgradeCalls();
    ~UpgradeCalls();
    UpgradeCalls(const UpgradeCalls &) = delete;
    UpgradeCalls &operator=(const UpgradeCalls &) = delete;
};

// Work the clerk did not ask for (a poll, a refresh of a window behind):
// while one lives, a call of this thread never shows a wait of its own nor
// waits behind anything. It skips its turn at once, refused with
// DbError::kSkipped, which its caller lets pass to try again later: inside
// another call of this thread (an event a wait let through), where the
// engine is not ready for it (a server session lost and not opened again
// by the clerk's next call, or the link busy with a list's page), behind
// another's save, work or maintenance, or once the server has not answered
// within kBackgroundAnswerMs (its connection then let go, so nothing is
// left to wait for). A lost connection is thus said once, by the call the
// clerk made.
class BackgroundCall {
public:
    BackgroundCall();
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall &) = delete;
    BackgroundCall &operator=(const BackgroundCall &) = delete;
    static bool active();
    // Throws the skipped refusal where a call made now would only wait or
    // open a wait (see above); the engine's readiness is `engineReady`.
    static void skipUnlessReady(bool engineReady);
};

// A read that gives way rather than wait behind another's save, work or
// maintenance (a list's rows read on behind its screen while the window
// answers): refused at once as skipped (DbError::kSkipped), to be read
// again a moment later; nothing shown. Its wait for the server's own
// answer is any read's.
class GivesWay {
public:
    GivesWay();
    ~GivesWay();
    GivesWay(const GivesWay &) = delete;
    GivesWay &operator=(const GivesWay &) = delete;
};

// Why the program ended a call's wait rather than the thing waited for.
enum class WaitEnd {
    None,
    TimedOut,  // behind another workstation's save or work past kBusyTimeoutMs
    GaveUp,    // the user gave it up
    Silent,    // the server said nothing for kServerSilentMs, nor answered a question of its own meanwhile
    Skipped,   // work the clerk did not ask for gave way (BackgroundCall)
};

// What the engine met that ended a call the program did not end itself.
enum class ServerEnd {
    None,
    LockTimeOut,       // the server's (or a role's, a database's) lock_timeout
    StatementTimeOut,  // its statement_timeout
    Cancelled,         // cancelled by someone else (an administrator)
    Conflict,          // ended as it waited in a circle with another session, or met another's change (a deadlock,
                       // a serialization failure)
};

namespace waiting {

// Whether the engine can end what it waits for at the program's word (a
// server cancels a statement it has not answered yet).
enum class Ending { Waits, Cancels };

// The engine waits on for `what` (and the maintenance's name, where known):
// true to go on, false when the program ends the wait (its time-out, or the
// user gave it up: ended() says which). Asked about ten times a second once
// shown (nextAskMs), and still answered so once the wait was ended, until
// the engine has ended it. Outside any call's scope it behaves as a call of
// its own, begun at the first ask after reset(). Where the engine has not
// learned yet what it waits for (`known` false: the server not asked yet),
// the wait stands as it was shown; a wait then found behind another's save
// or work has waited behind it since it stopped knowing (from its start,
// for a call that never knew), and its time-out counts from there.
bool goesOn(WaitFor what, const QString &tool = QString(), Ending ending = Ending::Waits, bool known = true);
// How long the engine may block before it asks again.
int nextAskMs();
// How long the call has waited; what it was last said to wait for.
qint64 waited();
WaitFor lastWaitedFor();
QString lastTool();
// Why the program ended this call's wait; None while it goes on.
WaitEnd ended();
// Begins the wait of a call made outside every scope anew (the file's busy
// handler, at the start of each of its waits).
void reset();

// A try at the writers' turn failed with `e`. Whether the same wait goes on
// with another try: where the server's own limit (a role's lock_timeout, a
// database's statement_timeout) ended a round behind a maintenance that
// still runs. Otherwise what the turn's refusal is (a round the server
// ended reads as the turn's time-out).
bool anotherRound(const DbError &e);
DbError turnRefusal(const DbError &e);
// Given up as the turn came: the user's word stands, and the engine lets
// the turn go again.
bool givenUp();
// The engine found the server silent (kServerSilentMs) and lets the
// connection go as lost: the call ends there.
void serverSilent();

// What the call waiting now is as the user knows it: a save (a write
// transaction's statement, its turn, a write of its own) or a read.
Call callOfThisWait();

// A database call made while this thread's wait is shown (from an event
// the display let through): refused, as the connection is taken.
void refuseInsideWait();
// Whether what runs now came through the events of a wait being shown on
// this thread.
bool insideWait();
// The same refusal, for a call that came while this thread's own call is
// still waiting for the database (a list asked again in the middle of its
// read).
[[noreturn]] void refuseWhileWaiting();

} // namespace waiting

// The refusal of a call that waited for the database and did not get what
// it waited for: ended by the program (`end`) or by the server (`server`),
// in the program's words by what the call is (a save says nothing was
// saved; a read says what it could not read; a call of a maintenance tool's
// work that stands on its session names the tool, which did not finish).
// The engine's text was logged; it is not shown.
DbError waitRefusal(WaitEnd end, ServerEnd server, const QString &statement);

// What a refused save says when the wait for the writers' turn ran out, or
// the user gave it up: nothing was saved, try again.
QString busyText();
QString gaveUpText();
// The same of a read.
QString readBusyText();
QString readGaveUpText();
// The same of the upgrade at start: the database was not updated.
QString upgradeBusyText();
QString upgradeGaveUpText();

// Whether `e` ended a call that did not get what it waited for: its wait
// refused (waitRefusal) or its connection lost. No fault of the program's:
// its text says, in the program's words, what became of the call.
bool isWaitRefusal(const DbError &e);

} // namespace db
