#include "tests/support/held_turn.h"

#include <QThread>

#include <future>
#include <memory>

#include "platform/db/db.h"
#include "platform/db/maintenance.h"

std::thread holdTheWritersTurn(int ms, const QString &tool, const QString &what)
{
    std::promise<void> holds;
    std::future<void> held = holds.get_future();
    std::thread other([what, ms, tool, holds = std::move(holds)]() mutable {
        {
            std::unique_ptr<db::MaintenanceMark> mark;
            if (!tool.isEmpty())
                mark = std::make_unique<db::MaintenanceMark>(tool);
            db::Connection c;
            db::Transaction t(c);
            const bool server = c.engine() == db::Engine::Server;
            if (server)
                c.exec("set local statement_timeout = 0");
            if (!what.isEmpty())
                c.exec(what);
            holds.set_value();
            if (server)
                c.exec(QStringLiteral("select pg_sleep(%1)").arg(ms / 1000.0));
            else
                QThread::msleep(ms);
            t.commit();
        }
        db::closeIdleConnections();
    });
    held.wait();
    return other;
}
