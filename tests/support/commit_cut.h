#pragma once
// The line cut as a save's commit is on its way back: the server commits
// (or, with Ended, ends the save first) and the workstation never hears
// which, nor can it ask, until restore(). While it lives the program's
// connections go through a proxy of their own; a write of `table` waits a
// moment at its commit (a deferred trigger), and as that wait shows the
// line goes and new connections are refused. Server only.

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/db/database_setting.h"
#include "platform/db/waits.h"

class TcpProxy;

class CommitCut : public db::WaitDisplay {
public:
    enum class Then { Committed, Ended };
    explicit CommitCut(const QString &table, Then then = Then::Committed);
    ~CommitCut() override;
    CommitCut(const CommitCut &) = delete;
    CommitCut &operator=(const CommitCut &) = delete;
    // The line back: new connections are taken, and writes no longer wait.
    void restore();
    // Whether the line was cut.
    bool cut() const { return m_cut; }
    // Another workstation's statement, on a line of its own that was never
    // cut, once the save whose answer was cut has ended at the server.
    void asAnotherWorkstation(const QString &sql);
    // From now until restore() a new connection is taken but carries nothing,
    // as over a cable pulled: one made meanwhile never gets through.
    void holdNewConnections();

    bool show(const db::WaitState &wait) override;
    void hide() override {}

private:
    QString m_table;
    Then m_then;
    db::DatabaseChoice m_before;
    std::unique_ptr<TcpProxy> m_proxy;
    bool m_cut = false;
    bool m_restored = false;
};

class MessageRecorder;

// One write whose commit's answer the line loses, as the clerk meets it:
// `write` presses it with the line cut at that answer (the server ending
// it first with Then::Ended), and `lost` must be said; `meanwhile` runs with
// the line still down (presses that must be refused, another workstation's
// work); then the line comes back and `settled` must be said within 15 s
// (empty: any outcome the form has learned).
struct CommitLostWrite {
    QString table;
    CommitCut::Then then = CommitCut::Then::Committed;
    std::function<void()> write;
    QString lost;
    std::function<void(CommitCut &cut)> meanwhile;
    QString settled;
};
::testing::AssertionResult runWithCommitLost(MessageRecorder &msgs, const CommitLostWrite &steps);
