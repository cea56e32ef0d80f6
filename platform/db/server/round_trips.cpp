// round_trips.h: the count of statements sent.
#include "platform/db/server/round_trips.h"

#include <atomic>

namespace db {

namespace {

std::atomic<qint64> g_sent{0};

} // namespace

qint64 statementsSent() { return g_sent.load(std::memory_order_relaxed); }

void countSent(int statements) { g_sent.fetch_add(statements, std::memory_order_relaxed); }

} // namespace db
