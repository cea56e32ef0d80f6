#pragma once
// The line cut as a save's commit is on its way back: the server commits
// (or, with Ended, ends the save first) and the workstation never hears
// which, nor can it ask, until restore(). While it lives the program's
// connections go through a proxy of their own; a write of `table` waits a
// moment at its commit (a deferred trigger), and as that wait shows the
// line goes and new connections are refused. Server only.

#include <QString>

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
