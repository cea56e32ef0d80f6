#include "platform/db/cursor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/database_setting.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"
#include "platform/db/file/statements.h"
#include "platform/db/server/cursor_rows.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/session.h"
#include "platform/db/server/statement_as_sent.h"
#include "platform/db/server/statements.h"

namespace db {

struct Cursor::FileRows {
    Connection connection;
    file::StatementPtr statement{nullptr, sqlite3_finalize};  // finalized before the connection closes
    file::StatementReader reader;
    bool reading = false;  // inside next(): not to be released under it
};

namespace {

// The cursors open in this thread.
thread_local std::vector<Cursor *> t_openCursors;

} // namespace

Cursor::Cursor(const QString &sql, const QVariantList &params, qint64 firstRows)
    : Cursor(Statement{sql, params}, firstRows)
{
}

Cursor::Cursor(const Statement &list, qint64 firstRows) : m_sql(list.sql)
{
    const WaitScope wait(WaitScope::Read);
    const QString &sql = list.sql;
    const QVariantList &params = list.params;
    if (currentEngine() == Engine::Server) {
        // On the file the Connection below answers for it.
        checkNoWriteTransaction();
        m_server = server::CursorRows::openList(list, firstRows);
        m_columns = m_server->names;
        t_openCursors.push_back(this);
        return;
    }
    auto r = std::make_unique<FileRows>();
    r->reader.engine = file::engineHandle(r->connection);
    r->statement = file::prepareBound(r->reader.engine, sql, params);
    r->reader.statement = r->statement.get();
    m_columns = file::columnNames(r->reader.statement);
    m_file = std::move(r);
    t_openCursors.push_back(this);
}

Cursor::~Cursor() { release(); }

bool Cursor::restInHand() const { return m_server && m_server->ended; }

void Cursor::release()
{
    if (!m_file && !m_server)
        return;
    std::erase(t_openCursors, this);
    m_server.reset();
    m_file.reset();
}

template <class Sink>
void Cursor::read(Sink &sink, qint64 count)
{
    if (m_done)
        return;
    const WaitScope wait(WaitScope::Read);
    if (m_server) {
        server::CursorRows &s = *m_server;
        auto put = [&sink](const server::Rows &rows, int row) {
            if constexpr (std::is_same_v<Sink, file::RowArraySink>) {
                for (size_t c = 0; c < sink.values.size() && c < size_t(rows.columnCount()); ++c)
                    sink.values[c].push_back(rows.value(row, int(c)));
            } else {
                for (int c = 0; c < rows.columnCount(); ++c)
                    rows.addTo(sink.cells, row, c);
            }
        };
        try {
            for (qint64 read = 0;;) {
                if (s.at < s.page.count()) {
                    if (count >= 0 && read >= count)
                        return;
                    put(s.page, s.at++);
                    ++read;
                    continue;
                }
                if (s.ended) {
                    m_done = true;
                    release();
                    return;
                }
                if (count >= 0 && read >= count)
                    return;
                if (s.pageByPage) {
                    s.fetch(m_sql, count >= 0 ? std::max<qint64>(1, count - read) : -1);
                    continue;
                }
                s.fetchGrowing(m_sql);
                // The whole rest wanted: the next page is asked for before
                // this one is handed out.
                if (count < 0 && !s.ended)
                    s.askNextPage();
            }
        } catch (...) {
            release();
            throw;
        }
    }
    if (!m_file)
        throw DbError(QStringLiteral("the statement was released before its last row"), 0, false, m_sql);
    bool ended = false;
    m_file->reading = true;
    try {
        ended = file::takeRows(m_file->reader, m_sql, sink, count);
    } catch (...) {
        release();
        throw;
    }
    m_file->reading = false;
    if (ended) {
        m_done = true;
        release();
    }
}

RowArray Cursor::next(qint64 count)
{
    file::RowArraySink sink(m_columns.size());
    read(sink, count);
    return sink.rows(m_columns);
}

void Cursor::nextInto(CellRows &rows, qint64 count)
{
    file::CellRowsSink sink{rows};
    read(sink, count);
}

bool Cursor::releaseFileCursorsExcept(void *handle)
{
    bool released = false;
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *c : open) {
        if (c->m_file && !c->m_file->reading && c->m_file->reader.engine != handle) {
            c->release();
            released = true;
        }
    }
    return released;
}

void Cursor::releaseServerCursors()
{
    const std::vector<Cursor *> open = t_openCursors;
    for (Cursor *cursor : open)
        if (cursor->m_server)
            cursor->release();
}

} // namespace db
