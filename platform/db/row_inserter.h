#pragma once
// Rows added to one table, each row the database refuses (a key already
// taken, a value its column cannot hold) counted and left out while the
// others go in. On the file one prepared statement a row; on a server many
// rows a statement, so a long copy is not a round trip a row.

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace db {

class Connection;

// About what a value holds in memory: bytes as they are, text as UTF-8 at
// most, any other value a word.
qint64 valueBytes(const QVariant &v);

class RowInserter {
public:
    // Throws DbError when the statement cannot be made (no such table or
    // column).
    RowInserter(Connection &c, const QString &table, const QStringList &columns);
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    // A row in the order of the columns; a null value is stored as NULL.
    // Throws DbError when the database fails as a whole (a lost connection,
    // a full disk): that row and those after it are none of the refused.
    void add(const QVariantList &row);
    // Writes the rows still pending; call it after the last row. Throws as
    // add() does.
    void finish();

    qint64 written() const { return m_written; }
    qint64 refused() const { return m_refused; }
    // The database's text for the first row it refused.
    const QString &firstRefusal() const { return m_firstRefusal; }

private:
    void refuse(const QString &why);
    void flush();
    QString valuesSql(int rows) const;
    Connection &m_c;
    QString m_head;  // insert into "table" ("a","b") values
    int m_columns = 0;
    bool m_batched = false;
    int m_batchRows = 1;
    std::optional<QSqlQuery> m_row;  // the file's prepared statement
    std::vector<QVariantList> m_pending;
    qint64 m_pendingBytes = 0;
    qint64 m_written = 0;
    qint64 m_refused = 0;
    QString m_firstRefusal;
};

} // namespace db
