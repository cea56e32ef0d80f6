/*
 * Loses the answer to a commit on purpose. The constructor slows commits on one table and sends
 * the program's connections through a proxy; the first wait reported to show() then cuts the line,
 * and restore() or the destructor puts things back. Work that must succeed while the line is down
 * goes through a HeldSession on the original conninfo, which bypasses the proxy.
 */
#include "tests/support/commit_cut.h"

#include <QTest>
#include <QThread>

#include "platform/db/db.h"
#include "tests/support/support.h"
#include "tests/support/held_turn.h"
#include "tests/support/tcp_proxy.h"

CommitCut::CommitCut(const QString &table, Then then) : m_table(table), m_then(then), m_before(db::currentDatabase())
{
    m_proxy = std::make_unique<TcpProxy>(m_before.conninfo);
    HeldSession direct(m_before.conninfo);
    direct.run(QStringLiteral("create or replace function marovel_test_slow_commit() returns trigger language plpgsql "
                              "as $$ begin perform pg_sleep(1.5); return null; end $$"));
    // Deferred, so the sleep comes at the commit and not at the statement. It runs for each row: a
    // write of two rows waits 3 seconds.
    direct.run(QStringLiteral("create constraint trigger marovel_test_slow_commit after insert or update or delete on "
                              "\"%1\" deferrable initially deferred for each row execute function "
                              "marovel_test_slow_commit()")
                   .arg(m_table));
    // A connection left idle from before goes straight to the server and would escape the cut.
    db::closeIdleConnections();
    db::DatabaseChoice through = m_before;
    through.conninfo = m_proxy->conninfo();
    db::useDatabase(through);
    db::setWaitDisplay(this);
}

CommitCut::~CommitCut()
{
    db::setWaitDisplay(nullptr);
    restore();
    db::closeIdleConnections();
    db::useDatabase(m_before);
}

bool CommitCut::show(const db::WaitState &)
{
    if (m_cut)
        return false;
    // Any reported wait sets off the cut, so the write under test must be the first to wait. Later
    // calls find the flag set.
    m_cut = true;
    // Refused before the line goes, so that no reconnection slips in between.
    m_proxy->refuse(true);
    if (m_then == Then::Committed) {
        m_proxy->cutAll();
    } else {
        HeldSession direct(m_before.conninfo);
        direct.run(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                  "where datname = current_database() and wait_event = 'PgSleep'"));
    }
    return false;
}

void CommitCut::holdNewConnections()
{
    // The delay, a whole day, is set before refusing ends; otherwise a connection could get
    // through at once.
    m_proxy->delayNew(24 * 3600 * 1000);
    m_proxy->refuse(false);
}

void CommitCut::restore()
{
    if (m_restored)
        return;
    m_restored = true;
    m_proxy->delayNew(0);
    HeldSession direct(m_before.conninfo);
    // Dropping the trigger needs a lock that a save still sleeping at its commit keeps from it, so
    // connections are taken again only after that save has ended.
    direct.run(QStringLiteral("drop trigger if exists marovel_test_slow_commit on \"%1\"").arg(m_table));
    m_proxy->refuse(false);
}

void CommitCut::asAnotherWorkstation(const QString &sql)
{
    HeldSession direct(m_before.conninfo);
    // Waits at most 200 times 25 ms, 5 seconds, and then runs the statement all the same.
    for (int i = 0; i < 200; ++i) {
        const QString finishing = direct.value(QStringLiteral(
            "select count(*) from pg_stat_activity where datname = current_database() and wait_event = 'PgSleep'"));
        if (finishing == QLatin1String("0"))
            break;
        QThread::msleep(25);
    }
    direct.run(sql);
}

::testing::AssertionResult runWithCommitLost(MessageRecorder &msgs, const CommitLostWrite &steps)
{
    CommitCut cut(steps.table, steps.then);
    msgs.clear();
    steps.write();
    if (!cut.cut())
        return ::testing::AssertionFailure() << "the save never reached its commit: " << msgs.said();
    if (!msgs.saw(steps.lost))
        return ::testing::AssertionFailure() << "the loss was not said: " << msgs.said();
    // Cleared again so that only what is said from here on can count as the outcome.
    msgs.clear();
    if (steps.meanwhile)
        steps.meanwhile(cut);
    cut.restore();
    const auto said = [&] {
        if (!steps.settled.isEmpty())
            return msgs.saw(steps.settled);
        for (const ShownMessage &m : msgs.shown())
            if (m.text.startsWith(QStringLiteral("已查明")))
                return true;
        return false;
    };
    if (!QTest::qWaitFor(said, 15000))
        return ::testing::AssertionFailure() << "the outcome was not said: " << msgs.said();
    return ::testing::AssertionSuccess();
}
