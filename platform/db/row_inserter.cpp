/*
 * Sends rows into one table by one of two paths, chosen once in the constructor from what the
 * driver says. Without batches, add() runs a prepared one-row insert at once and counts the
 * outcome. With batches, add() only gathers rows in m_pending, and flush() sends them when the row
 * or byte limit is reached or when finish() is called. On that path the counts move in flush()
 * alone, so written() and refused() are complete only after finish().
 */
#include "platform/db/row_inserter.h"

#include <QSqlError>

#include <algorithm>

#include "platform/db/db.h"
#include "platform/db/driver.h"
#include "platform/db/sql_text.h"

namespace db {

namespace {

// A null value as NULL: the connection would store a null text as "".
QVariant stored(const QVariant &v) { return v.isNull() ? QVariant() : v; }

// The server takes at most 65535 values a statement; a batch of large
// values (pictures) goes once it holds so many bytes.
constexpr int kBatchValues = 30000;
// Caps narrow tables, where the value limit alone would allow far more rows.
constexpr int kBatchRows = 1000;
// Tested after a row has been added, so a batch can pass it by the size of its last row.
constexpr qint64 kBatchBytes = 4 * 1024 * 1024;

} // namespace

qint64 valueBytes(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QByteArray: return v.toByteArray().size();
    // A UTF-16 unit takes at most three bytes in UTF-8, so no text is counted too small.
    case QMetaType::QString: return v.toString().size() * 3;
    default: return 8;
    }
}

RowInserter::RowInserter(Connection &c, const QString &table, const QStringList &columns)
    : m_c(c), m_columns(int(columns.size()))
{
    QStringList names;
    for (const QString &col : columns)
        names << quotedName(col);
    m_head = QStringLiteral("insert into %1 (%2) values ").arg(quotedName(table), names.join(QLatin1Char(',')));
    m_batched = c.driver().insertsInBatches();
    if (m_batched) {
        // 10 columns would allow 3000 rows and are cut to 1000; 60 columns give 500. The inner max
        // keeps an empty column list from dividing by zero.
        m_batchRows = std::clamp(kBatchValues / std::max(1, m_columns), 1, kBatchRows);
        return;
    }
    m_row.emplace(c.handle());
    const QString sql = m_head + valuesSql(1);
    if (!m_row->prepare(sql)) {
        logError(sql, m_row->lastError().databaseText());
        throw DbError(m_row->lastError().databaseText(), 0, false, sql);
    }
}

QString RowInserter::valuesSql(int rows) const
{
    // For two rows of three columns this gives (?,?,?),(?,?,?).
    const QString one = QLatin1Char('(') + QStringList(m_columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringList(rows, one).join(QLatin1Char(','));
}

void RowInserter::refuse(const QString &why)
{
    ++m_refused;
    if (m_firstRefusal.isEmpty())
        m_firstRefusal = why;
}

void RowInserter::add(const QVariantList &row)
{
    if (m_batched) {
        m_pending.push_back(row);
        for (const QVariant &v : row)
            m_pendingBytes += valueBytes(v);
        if (int(m_pending.size()) >= m_batchRows || m_pendingBytes >= kBatchBytes)
            flush();
        return;
    }
    // A row shorter than the column list gets NULL in the rest, and values beyond the list are
    // ignored.
    for (int i = 0; i < m_columns; ++i)
        m_row->bindValue(i, stored(row.value(i)));
    if (m_row->exec()) {
        ++m_written;
        return;
    }
    // Counted without a log line each: a file may refuse thousands.
    const QSqlError e = m_row->lastError();
    const ErrorKind kind = m_c.driver().classify(e.nativeErrorCode(), e.databaseText());
    // Any other failure is not about this row, so it is thrown and the row enters neither count.
    if (kind != ErrorKind::DuplicateKey && kind != ErrorKind::RowRefused)
        throw m_c.errorOf(e, m_head + valuesSql(1));
    refuse(e.databaseText());
}

void RowInserter::finish()
{
    if (m_batched)
        flush();
}

void RowInserter::flush()
{
    if (m_pending.empty())
        return;
    // Taken out before sending, so a throw below leaves nothing pending for a later finish() to
    // send a second time.
    const std::vector<QVariantList> rows = std::move(m_pending);
    m_pending.clear();
    m_pendingBytes = 0;
    // A key already taken leaves its row out of the batch; any other refusal
    // fails the batch, which then goes a row at a time to find it.
    const QString tail = QStringLiteral(" on conflict do nothing");
    QVariantList values;
    values.reserve(qsizetype(rows.size()) * m_columns);
    for (const QVariantList &row : rows)
        for (int i = 0; i < m_columns; ++i)
            values << stored(row.value(i));
    try {
        const int n = m_c.execute(m_head + valuesSql(int(rows.size())) + tail, values, Refusal::Handled);
        m_written += n;
        // Of 100 rows sent with 97 written, three are counted as refused; which three is not known
        // here.
        for (int i = n; i < int(rows.size()); ++i)
            refuse(QStringLiteral("duplicate key"));
        return;
    } catch (const DbError &e) {
        if (e.isConnectionLost())
            throw;
    }
    // The tail stays on the single insert, so a taken key shows as a count of 0 and not as an
    // error.
    const QString one = m_head + valuesSql(1) + tail;
    for (const QVariantList &row : rows) {
        QVariantList v;
        for (int i = 0; i < m_columns; ++i)
            v << stored(row.value(i));
        try {
            if (m_c.execute(one, v, Refusal::Handled) == 1)
                ++m_written;
            else
                refuse(QStringLiteral("duplicate key"));
        } catch (const DbError &e) {
            // The rows before this one stay counted; those after it are dropped with the batch.
            if (!e.refusesRow())
                throw;
            refuse(e.text());
        }
    }
}

} // namespace db
