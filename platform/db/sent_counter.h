#pragma once
// Counting the statements sent to the server (round_trips.h reads them).

namespace db {

void countSent(int statements = 1);

} // namespace db
