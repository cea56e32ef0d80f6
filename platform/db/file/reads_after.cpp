/*
 * Reads the rows that follow a block the caller already holds, by running the same statement again
 * and finding the held rows in it. Each selectAfter overload takes the column names first, builds
 * a sink of its own row form and hands both the held rows and the sink to readAfter. There
 * StatementRun gives the search its view of the running statement, and EngineValue the held cells
 * to compare with it. If no held row turns up, the same prepared statement is run a second time
 * and the position is found by row count.
 */
#include "platform/db/file/reads_after.h"

#include <algorithm>
#include <cstring>

#include "platform/db/anchor_search.h"
#include "platform/db/file/statements.h"

namespace db::file {

namespace {

// One value of a row already read, as the engine holds it, so a statement
// run again can find that row without converting the rows it steps over.
struct EngineValue {
    // A null cell leaves every field at its default, so the type alone decides which of the other
    // fields means anything.
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    EngineValue(const RowArray &rows, int column, int row)
    {
        const QVariant &v = rows(column, row);
        if (v.isNull())
            return;
        // Only a LongLong counts as an integer here. A QVariant holding a plain int 5 falls to the
        // default case, becomes the text "5" and does not equal a stored integer 5.
        switch (v.metaType().id()) {
        case QMetaType::LongLong:
            type = SQLITE_INTEGER;
            integer = v.toLongLong();
            break;
        case QMetaType::Double:
            type = SQLITE_FLOAT;
            real = v.toDouble();
            break;
        case QMetaType::QByteArray:
            type = SQLITE_BLOB;
            bytes = v.toByteArray();
            break;
        default:
            type = SQLITE_TEXT;
            bytes = v.toString().toUtf8();
        }
    }

    EngineValue(const CellRows &rows, int column, int row)
    {
        // CellRows takes the row before the column, the reverse of RowArray's call operator above.
        switch (rows.kind(row, column)) {
        case CellRows::Kind::Null: break;
        case CellRows::Kind::Integer:
            type = SQLITE_INTEGER;
            integer = rows.integer(row, column);
            break;
        case CellRows::Kind::Real:
            type = SQLITE_FLOAT;
            real = rows.real(row, column);
            break;
        case CellRows::Kind::Blob:
        case CellRows::Kind::Text:
            type = rows.kind(row, column) == CellRows::Kind::Blob ? SQLITE_BLOB : SQLITE_TEXT;
            bytes = rows.bytes(row, column).toByteArray();
        }
    }

    bool equals(sqlite3_stmt *st, int c) const
    {
        // The type is asked before any value is fetched, because a fetch may convert the column
        // and leave its type undefined. Types must match exactly: integer 1 and real 1.0 differ.
        if (sqlite3_column_type(st, c) != type)
            return false;
        switch (type) {
        case SQLITE_NULL: return true;
        case SQLITE_INTEGER: return sqlite3_column_int64(st, c) == integer;
        case SQLITE_FLOAT: return sqlite3_column_double(st, c) == real;
        default: {
            const void *p = type == SQLITE_BLOB ? sqlite3_column_blob(st, c) : sqlite3_column_text(st, c);
            // Asked after the pointer, so that for text the length is that of the UTF-8 form just
            // fetched.
            const int n = sqlite3_column_bytes(st, c);
            // The engine may return a null pointer for an empty blob, so a length of zero is
            // settled before memcmp sees it.
            return n == bytes.size() && (n == 0 || std::memcmp(p, bytes.constData(), size_t(n)) == 0);
        }
        }
    }
};

// A run of the statement as the search reads it: its rows one at a time,
// compared as the engine holds them.
template <class Sink>
struct StatementRun {
    using Value = EngineValue;
    // The run owns nothing: reader, statement text and sink must outlive it.
    StatementReader &s;
    const QString &sql;
    Sink &sink;
    template <class Read>
    Value value(const Read &read, int column, int row) const
    {
        return EngineValue(read, column, row);
    }
    int columnCount() const { return sqlite3_column_count(s.statement); }
    // Moves the one current row on, so equals, keyInto and take must have read a row before the
    // next call.
    bool next() { return s.step(sql) == SQLITE_ROW; }
    bool equals(int column, const Value &v) const { return v.equals(s.statement, column); }
    void take() { sink.take(s.statement); }
    void clear() { sink.clear(); }
    // Appends to the key without clearing it, cell by cell in the order of the given columns.
    void keyInto(const std::vector<int> &columns, std::string &key) const
    {
        sqlite3_stmt *st = s.statement;
        for (const int c : columns) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: appendKeyCell(key, CellRows::Kind::Null, nullptr, 0); break;
            case SQLITE_INTEGER: {
                // Numbers go in as their raw bytes in memory, so the key serves to match rows
                // within this process, not to sort them.
                const qint64 v = sqlite3_column_int64(st, c);
                appendKeyCell(key, CellRows::Kind::Integer, reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, c);
                appendKeyCell(key, CellRows::Kind::Real, reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case SQLITE_BLOB:
                appendKeyCell(key, CellRows::Kind::Blob, static_cast<const char *>(sqlite3_column_blob(st, c)),
                              sqlite3_column_bytes(st, c));
                break;
            default:
                appendKeyCell(key, CellRows::Kind::Text, reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                              sqlite3_column_bytes(st, c));
            }
        }
    }
};

// The rows after those already read (`read`, a row array or cells), into
// `sink`; see Connection::selectAfter.
template <class Read, class Sink>
void readAfter(Connection &connection, const QString &sql, const QVariantList &params, const Read &read,
               qint64 count, bool *more, Sink &sink, AfterHeld *after)
{
    const int have = read.rowCount();
    const int columns = read.columnCount();
    if (more)
        *more = false;
    StatementReader s{engineHandle(connection)};
    StatementPtr st = prepareBound(s.engine, sql, params);
    s.statement = st.get();
    // With no held row or no column there is nothing to search for, so reading starts at the first
    // row.
    if (have == 0 || columns == 0) {
        const bool ended = takeRows(s, sql, sink, count);
        if (more)
            *more = !ended;
        return;
    }
    // The run goes on to its end unless the last row read is met.
    StatementRun<Sink> run{s, sql, sink};
    const AnchorSearch w = searchAfterAnchors(run, read, 0, count, after);
    if (w.met < 0) {
        // None of them is left: run once more and count rows instead.
        sqlite3_reset(s.statement);
        // The reset keeps the bound parameters, but a row held back belongs to the abandoned run
        // and must not be handed out in the new one.
        s.rowHeldBack = false;
        sink.clear();
        // The number of held rows is the offset: with 200 held, 200 is passed.
        const bool rest = takeAfterOffset(run, have, count, after);
        if (more)
            *more = rest;
        return;
    }
    if (more)
        *more = w.beyond;
}

// The column names of a statement, prepared and let go.
QStringList namesOf(Connection &c, const QString &sql, const QVariantList &params)
{
    StatementReader s{engineHandle(c)};
    // The prepared statement is a temporary that lives until this full expression ends, long
    // enough for its names to be read.
    return columnNames(prepareBound(s.engine, sql, params).get());
}

} // namespace

RowArray selectAfter(Connection &c, const QString &sql, const QVariantList &params, const RowArray &read,
                     qint64 count, bool *more, AfterHeld *after)
{
    const QStringList names = namesOf(c, sql, params);
    // The sink needs the column count before any row arrives, which is why the names are read
    // ahead.
    RowArraySink sink(names.size());
    readAfter(c, sql, params, read, count, more, sink, after);
    return sink.rows(names);
}

CellRows selectAfter(Connection &c, const QString &sql, const QVariantList &params, const CellRows &read,
                     qint64 count, bool *more, AfterHeld *after)
{
    const QStringList names = namesOf(c, sql, params);
    CellRows rows(names);
    // The sink fills rows in place, so rows is complete only once readAfter returns.
    CellRowsSink sink{rows};
    readAfter(c, sql, params, read, count, more, sink, after);
    return rows;
}

} // namespace db::file
