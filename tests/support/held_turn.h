#pragma once
// Another workstation holding the writers' turn on the server for a while,
// and another session (a report tool, another workstation's list or
// upgrade) holding what its statements take.

#include <QString>

#include <future>
#include <memory>
#include <thread>

struct pg_conn;

// Another workstation takes the writers' turn (with a maintenance's mark
// where `tool` names one), runs `what` inside it where given, and holds it
// for `ms`; on a server busy meanwhile (it ends a transaction left idle)
// and outside the database's own time limits. Returns once it holds it.
// Join the thread to wait for its end.
std::thread holdTheWritersTurn(int ms, const QString &tool = QString(), const QString &what = QString());

// A session of its own on the server `conninfo` names, outside the
// program and its time limits, for as long as the object lives (closed
// then, which ends whatever it holds).
class HeldSession {
public:
    explicit HeldSession(const QString &conninfo);
    ~HeldSession();
    HeldSession(const HeldSession &) = delete;
    HeldSession &operator=(const HeldSession &) = delete;
    // Runs `sql` to its end (a "begin; select …" holds what it read).
    void run(const QString &sql);
    // The first value `sql` answers (empty where none or refused).
    QString value(const QString &sql);
    // Sends `sql` without waiting for it (a statement that waits for a
    // lock); finish() waits for its end: empty, or the server's error.
    void send(const QString &sql);
    QString finish();

private:
    pg_conn *m_conn = nullptr;
};

// Waits (up to ten seconds) until at least `count` sessions of the current
// database wait for a lock: false if they never do.
bool untilSessionsWaitForALock(int count);

// Another program holding what a record's read takes, from hold() to
// release(): on the server a session's lock on `table` (a quotation's and a
// customer's read both take 客戶資料), on the file the whole file, which has
// no lock of one table.
class HeldByAnother {
public:
    explicit HeldByAnother(const QString &file, const QString &table = QStringLiteral("客戶資料"))
        : m_file(file), m_table(table)
    {
    }
    ~HeldByAnother() { release(); }
    HeldByAnother(const HeldByAnother &) = delete;
    HeldByAnother &operator=(const HeldByAnother &) = delete;
    void hold();
    void release();

private:
    QString m_file;
    QString m_table;
    std::unique_ptr<HeldSession> m_session;
    std::thread m_other;
    std::promise<void> m_released;
};
