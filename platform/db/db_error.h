#pragma once
// The database's one error type, and the program's words for what went
// wrong with the database as the user reads them.

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <QSqlError>
#include "platform/db/database_setting.h"

namespace db {
// A record a write transaction stores: its table and the key the form shows
// it under (transaction.h's recordWritten).
struct WrittenRecord {
    QString table;
    QString key;
};
} // namespace db

// A database failure, carrying the engine's own text for the message box
// and the statement that failed for the log.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, int nativeCode = 0, bool duplicateKey = false,
                     const QString &statement = QString());
    QString text() const { return m_text; }
    int nativeCode() const { return m_code; }
    QString statement() const { return m_statement; }
    // The engine's own text, where the program's words replace it.
    QString serverText() const { return m_serverText; }
    void setServerText(const QString &text) { m_serverText = text; }
    // The server a refused connection reached (the one host of several the
    // setting may name that asked for a password or refused the setting);
    // empty where none answered.
    QString serverHost() const { return m_serverHost; }
    void setServerHost(const QString &host) { m_serverHost = host; }
    // Lost at a commit whose outcome the server could not tell yet: the
    // server's number of that write transaction, to ask later what became
    // of it (look.h's OutcomeLook); 0 for any other error.
    qint64 unsettledTransaction() const { return m_unsettled; }
    void setUnsettledTransaction(qint64 xid) { m_unsettled = xid; }
    // With it: the records that transaction told it stores, and the keys
    // among them of `table`, in the order told.
    const QList<db::WrittenRecord> &writtenRecords() const { return m_written; }
    void setWrittenRecords(const QList<db::WrittenRecord> &written) { m_written = written; }
    QStringList writtenKeys(const QString &table) const
    {
        QStringList keys;
        for (const db::WrittenRecord &w : m_written)
            if (w.table == table)
                keys << w.key;
        return keys;
    }
    // A primary-key or unique constraint refused the row: the forms report it
    // as "<key name>重複!".
    bool isDuplicateKey() const { return m_duplicate; }
    // A rule of the table refused the row itself (a key taken, a check, a
    // value of the wrong kind or size): other rows may still go in. A full
    // disk, a lost connection or damage refuse every row.
    bool refusesRow() const;
    // The code of an error that lost the server connection: the action's
    // transaction is gone (the server rolled it back) and the next action
    // connects again.
    static constexpr int kConnectionLost = -2;
    // No connection could be made: nothing was sent.
    static constexpr int kNoConnection = -3;
    // Lost at a commit, and the server could not say whether it went
    // through: the save may be stored.
    static constexpr int kOutcomeUnknown = -4;
    // Lost because the server said nothing at all (waits.h's
    // kServerSilentMs): it is not asked again over a new connection within
    // the same call, which would wait as long again.
    static constexpr int kServerSilent = -5;
    // Work the clerk did not ask for skipped its turn (waits.h's
    // BackgroundCall): nothing to say, it tries again later.
    static constexpr int kSkipped = -6;
    bool isSkipped() const { return m_code == kSkipped; }
    bool isConnectionLost() const
    {
        return m_code == kConnectionLost || m_code == kNoConnection || m_code == kOutcomeUnknown
               || m_code == kServerSilent;
    }
    // The same failure, said the same way.
    bool operator==(const DbError &o) const
    {
        return m_text == o.m_text && m_code == o.m_code && m_duplicate == o.m_duplicate
               && m_statement == o.m_statement && m_serverText == o.m_serverText;
    }

private:
    QString m_text;
    int m_code;
    bool m_duplicate;
    QString m_statement;
    QString m_serverText;
    QString m_serverHost;
    qint64 m_unsettled = 0;
    QList<db::WrittenRecord> m_written;
};

namespace db {

// The message of a server connection lost in the middle of a save: the
// server rolled it back, nothing of it is stored.
QString connectionLostText();

// What the user reads when the disk is full or refused a write: the
// program's words, then the engine's.
QString diskFullText(const QString &engineText);

// Marovel.log in the data folder.
QString logFile();
// Writes one warning line: the time, the statement and the engine's text.
// Bound values are never written, so a password cannot reach the log.
void logError(const QString &statement, const QString &engineText, int nativeCode = 0);
// Writes one line of what the server said beside an answer (its NOTICE or
// WARNING, a function's RAISE): the time, the severity and the text.
void logNotice(const QString &severity, const QString &text);

// A connection lost in the middle of a write transaction (or found lost):
// the server keeps nothing of it. The driver's text (English) is kept for
// the log, never shown.
DbError lostError(const QString &serverText, const QString &statement);

} // namespace db
