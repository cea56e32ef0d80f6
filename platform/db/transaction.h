#pragma once
// A write transaction.

#include <QList>
#include <QString>

#include "platform/db/db_error.h"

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
    // Throws DbError; one whose answer the line lost (unsettledTransaction)
    // carries the records this transaction told it wrote (recordWritten).
    void commit();

private:
    friend void recordWritten(const QString &table, const QString &key);
    void end();
    Connection &m_c;
    bool m_done = false;
    bool m_counted = false;  // among this thread's open write transactions
    Transaction *m_outer = nullptr;
    QList<WrittenRecord> m_written;
};

// Tells this thread's open write transaction that it stores the record of
// `table` under `key`, so that a commit whose answer the line lost is
// settled on exactly that record, never on one looked up by what rows carry
// later (another workstation may have changed them since; an insert inside
// a savepoint carries a number of its own). Outside a transaction it does
// nothing.
void recordWritten(const QString &table, const QString &key);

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
