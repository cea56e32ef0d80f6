#pragma once
// A write transaction.

namespace db {

class Connection;

// A write transaction: rolls back unless committed. Writers take turns
// (the file's BEGIN IMMEDIATE, the server's one transaction-scoped lock),
// so a store's "greatest number + 1" and "stock by difference" hold with
// several workstations; readers never wait for it. While it is open its
// thread uses no other connection to the data folder's database (db.h).
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    void end();
    Connection &m_c;
    bool m_done = false;
    bool m_counted = false;  // among this thread's open write transactions
};

// A write transaction of this thread on the data folder's database begins
// and ends.
void writeTransactionBegun();
void writeTransactionEnded();
// Whether this thread holds a write transaction open now.
bool writeTransactionOpen();

// Where a connection to the data folder's database is taken (a Connection,
// a server cursor's reader): throws DbError while this thread holds a write
// transaction open.
void checkNoWriteTransaction();

} // namespace db
