#include "platform/db/prepare_ahead.h"


#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "platform/db/connection.h"
#include "platform/db/connection_pool.h"
#include "platform/db/database_setting.h"
#include "platform/db/driver.h"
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
    // What it opened of the database, for the thread that asked.
    std::unique_ptr<EngineHold> opened;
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
        // What it opened goes to the thread that asked, as that thread's
        // own would be.
        p->opened = currentDriver().handOver();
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
    if (done->opened) {
        currentDriver().takeOver(std::move(done->opened));
        closeAtExit();
    }
    if (done->error)
        throw *done->error;
}

} // namespace db
