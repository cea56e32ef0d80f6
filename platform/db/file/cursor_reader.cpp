#include "platform/db/file/cursor_reader.h"

#include "platform/db/connection.h"
#include "platform/db/file/statements.h"

namespace db::file {

namespace {

// Where a page goes: the columns of a row array being read.
struct ColumnsSink {
    std::vector<std::vector<QVariant>> &values;
    void take(sqlite3_stmt *st)
    {
        for (size_t c = 0; c < values.size(); ++c)
            values[c].push_back(columnValue(st, int(c)));
    }
};

class FileCursorReader final : public CursorReader {
public:
    explicit FileCursorReader(const Statement &list) : m_sql(list.sql)
    {
        m_reader.engine = engineHandle(m_connection);
        m_statement = prepareBound(m_reader.engine, list.sql, list.params);
        m_reader.statement = m_statement.get();
        m_columns = columnNames(m_reader.statement);
    }

    const QStringList &columns() const override { return m_columns; }

    bool read(std::vector<std::vector<QVariant>> &columns, qint64 count) override
    {
        ColumnsSink sink{columns};
        return take(sink, count);
    }

    bool read(CellRows &cells, qint64 count) override
    {
        CellRowsSink sink{cells};
        return take(sink, count);
    }

    // The file's shared lock it holds holds off only other programs'
    // commits: a save of this one goes on (the busy handler lets go of the
    // cursors standing idle in its way).
    bool goesWithASave() const override { return false; }
    bool standsInTheWayOf(void *handle) const override { return !m_reading && m_reader.engine != handle; }
    bool holdsOthersBack() const override { return true; }

private:
    template <class Sink>
    bool take(Sink &sink, qint64 count)
    {
        if (m_ended)
            return true;
        m_reading = true;
        struct Done {
            bool &reading;
            ~Done() { reading = false; }
        } done{m_reading};
        m_ended = takeRows(m_reader, m_sql, sink, count);
        return m_ended;
    }

    Connection m_connection;
    StatementPtr m_statement{nullptr, sqlite3_finalize};  // finalized before the connection closes
    StatementReader m_reader;
    QString m_sql;
    QStringList m_columns;
    bool m_reading = false;  // inside a read: not to be let go under it
    bool m_ended = false;    // stepped again once done, the statement would begin anew
};

} // namespace

std::unique_ptr<CursorReader> openCursor(const Statement &list) { return std::make_unique<FileCursorReader>(list); }

} // namespace db::file
