#include "platform/db/prepare_ahead.h"


#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/connection_pool.h"
#include "platform/db/server/session.h"
#include "platform/db/waits.h"

namespace db {

namespace {

// The work prepareAhead started: the thread doing it and, once it is done,
// what it leaves for the thread that started it.
struct PreparedWork {
    std::thread worker;
    std::thread::id owner;
    // Its waits, shown where the thread that waits for it shows its own.
    WaitRelay waits;
    std::optional<DbError> error;
    // The server connection it opened, with what its session knows.
    QString conninfo, name;
    server::Link link;
    bool unanswered = false;
    QHash<QString, QList<bool>> nullWhenEmpty;
    QHash<Oid, bool> textTypes;
};
std::atomic<PreparedWork *> g_prepared{nullptr};

} // namespace

void prepareAhead(std::function<void()> prepare)
{
    waitForPrepared();
    auto *p = new PreparedWork;
    p->owner = std::this_thread::get_id();
    p->worker = std::thread([p, prepare = std::move(prepare)] {
        p->waits.relayThisThread();
        try {
            prepare();
        } catch (const DbError &e) {
            p->error = e;
        } catch (const std::exception &e) {
            p->error = DbError(QString::fromUtf8(e.what()));
        }
        // The connection goes to the thread that asked, as this thread's
        // would be: open, in no transaction.
        ServerSession &s = threadSession();
        if (!s.name.isEmpty() && !s.lost && s.transactions == 0 && s.users == 0 && s.link) {
            p->conninfo = s.conninfo;
            p->name = s.name;
            p->link = std::move(s.link);
            p->unanswered = s.unanswered;
            p->nullWhenEmpty = s.nullWhenEmpty;
            p->textTypes = s.textTypes;
            s.name.clear();
        }
        closeIdleConnections();
        p->waits.done();
    });
    g_prepared.store(p);
}

void waitForPrepared()
{
    PreparedWork *p = g_prepared.load();
    if (!p || p->owner != std::this_thread::get_id())
        return;
    g_prepared.store(nullptr);
    const std::unique_ptr<PreparedWork> done(p);
    done->waits.showUntilDone();
    done->worker.join();
    if (!done->name.isEmpty()) {
        ServerSession &s = threadSession();
        s.close();
        s.conninfo = done->conninfo;
        s.name = done->name;
        s.link = std::move(done->link);
        s.unanswered = done->unanswered;
        s.nullWhenEmpty = done->nullWhenEmpty;
        s.textTypes = done->textTypes;
        closeAtExit();
    }
    if (done->error)
        throw *done->error;
}

} // namespace db
