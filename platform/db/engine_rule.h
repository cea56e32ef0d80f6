#pragma once
// The engine rule (db.h): inside a write transaction its thread uses the
// transaction's own connection and no other to the data folder's database.

namespace db {

// A write transaction of this thread on the data folder's database begins
// and ends.
void writeTransactionBegun();
void writeTransactionEnded();

// Where a connection to the data folder's database is taken (a Connection,
// a server cursor's reader): throws DbError while this thread holds a write
// transaction open.
void checkNoWriteTransaction();

} // namespace db
