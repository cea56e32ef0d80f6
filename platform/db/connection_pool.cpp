// connection_pool.h: naming, keeping and closing the connections.
#include "platform/db/connection_pool.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>

#include "platform/db/connection.h"

namespace db {

namespace {

std::atomic<int> g_serial{0};

} // namespace

int nextConnectionSerial() { return ++g_serial; }

void closeConnection(QSqlDatabase &db, const QString &name)
{
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void closeAtExit()
{
    static std::once_flag cleanup;
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
        std::call_once(cleanup, [] { qAddPostRoutine(closeIdleConnections); });
}

} // namespace db
