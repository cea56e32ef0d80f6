#include "tests/support/commit_cut.h"

#include "platform/db/db.h"
#include "tests/support/held_turn.h"
#include "tests/support/tcp_proxy.h"

CommitCut::CommitCut(const QString &table, Then then) : m_table(table), m_then(then), m_before(db::currentDatabase())
{
    m_proxy = std::make_unique<TcpProxy>(m_before.conninfo);
    HeldSession direct(m_before.conninfo);
    direct.run(QStringLiteral("create or replace function marovel_test_slow_commit() returns trigger language plpgsql "
                              "as $$ begin perform pg_sleep(1.5); return null; end $$"));
    direct.run(QStringLiteral("create constraint trigger marovel_test_slow_commit after insert or update or delete on "
                              "\"%1\" deferrable initially deferred for each row execute function "
                              "marovel_test_slow_commit()")
                   .arg(m_table));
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
    m_cut = true;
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

void CommitCut::restore()
{
    if (m_restored)
        return;
    m_restored = true;
    HeldSession direct(m_before.conninfo);
    direct.run(QStringLiteral("drop trigger if exists marovel_test_slow_commit on \"%1\"").arg(m_table));
    m_proxy->refuse(false);
}
