/*
 * Fills a server database with the contents of a shop's SQLite file, so that both engines can be
 * timed on the same rows. The server's catalog decides what is copied: a table or column goes over
 * only if both sides have it, and the server's column type decides how each value is written. Rows
 * stream from a SQLite cursor into COPY, table by table, inside one transaction. Once the rows are
 * in, the identity sequences are moved past the copied keys, and after the commit the tables are
 * vacuumed and a checkpoint is tried. Failures surface as std::runtime_error, except a refused
 * checkpoint, which is ignored.
 */
#include "bench/server_load.h"

#include <QSet>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace bench {

namespace {

// A libpq connection held for the object's lifetime. Closing it with a transaction still open
// makes the server roll that transaction back, so a load that throws midway leaves no copied rows.
struct Server {
    PGconn *conn = nullptr;
    explicit Server(const QString &conninfo) : conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(std::string("server: ") + PQerrorMessage(conn));
    }
    ~Server() { PQfinish(conn); }
    // The rows of a statement without values, as text.
    std::vector<std::vector<std::string>> rows(const std::string &sql)
    {
        PGresult *r = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        // Queries report TUPLES_OK and commands such as BEGIN report COMMAND_OK; accepting both
        // lets run() share this path, where a command simply yields no rows.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // The message belongs to the result, so it is copied before PQclear frees it.
            const std::string why = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error("server: " + why + " in " + sql);
        }
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < PQntuples(r); ++i) {
            std::vector<std::string> row;
            // A null arrives here as an empty string, indistinguishable from empty text.
            for (int c = 0; c < PQnfields(r); ++c)
                row.emplace_back(PQgetvalue(r, i, c));
            out.push_back(std::move(row));
        }
        PQclear(r);
        return out;
    }
    void run(const std::string &sql) { rows(sql); }
};

struct File {
    sqlite3 *h = nullptr;
    explicit File(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("shop file: ") + sqlite3_errmsg(h));
    }
    ~File() { sqlite3_close_v2(h); }
    // Collects one column, counted from 0, of every row the query returns.
    std::vector<std::string> column(const std::string &sql, int column)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("shop file: ") + sqlite3_errmsg(h));
        std::vector<std::string> out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, column)));
        sqlite3_finalize(st);
        return out;
    }
};

// Quoting keeps a name's case and lets it be a reserved word; PostgreSQL would fold an unquoted
// Order to order.
std::string quoted(const std::string &name) { return '"' + name + '"'; }

// How a column's values are written for COPY: by the server's type.
enum class Kind { Text, Whole, Number, Bytes };

// Takes the type names as information_schema spells them. Anything unlisted, dates included,
// becomes Text and is left to the server's own input parsing.
Kind kindOf(const std::string &type)
{
    if (type == "integer" || type == "bigint" || type == "smallint")
        return Kind::Whole;
    if (type == "numeric" || type == "double precision" || type == "real")
        return Kind::Number;
    if (type == "bytea")
        return Kind::Bytes;
    return Kind::Text;
}

// One value in COPY's text format.
void put(std::string &line, sqlite3_stmt *st, int c, Kind kind)
{
    // SQLite types each value, not each column, so the stored type is asked for per row, and
    // before any accessor that might convert the value.
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_NULL) {
        line += "\\N";
        return;
    }
    char buf[64];
    if (kind == Kind::Bytes) {
        const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(st, c));
        const int n = sqlite3_column_bytes(st, c);
        // Two backslashes reach the server: COPY reduces them to one, and bytea input then reads
        // \x as the start of hex. The bytes 10 and 255 are sent as \\x0aff.
        line += "\\\\x";
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02x", p[i]);
            line += buf;
        }
        return;
    }
    if (kind != Kind::Text) {
        // Integers skip the double conversion below, which would lose digits beyond 53 bits.
        if (type == SQLITE_INTEGER) {
            line += std::to_string(sqlite3_column_int64(st, c));
            return;
        }
        const double v = sqlite3_column_double(st, c);
        if (type == SQLITE_TEXT && sqlite3_column_bytes(st, c) == 0) {
            line += "\\N";  // an empty box in a number column
            return;
        }
        // A whole value is written without a fraction, since integer columns reject one: 12.0
        // becomes 12. In a Whole column 2.5 is rounded to 3, while a Number column keeps 2.5.
        if (kind == Kind::Whole || v == std::floor(v))
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(v)));
        else
            std::snprintf(buf, sizeof buf, "%.15g", v);
        line += buf;
        return;
    }
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
    const int n = sqlite3_column_bytes(st, c);
    for (int i = 0; i < n; ++i) {
        // Tab and newline separate COPY's fields and rows, and backslash starts its escapes, so
        // these must be escaped to stay part of the value.
        switch (p[i]) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += p[i];
        }
    }
}

// Streams one table and returns its row count. The same name list serves COPY and the select, so
// the value at position c always belongs to columns[c].
qint64 copyTable(Server &server, File &file, const std::string &table,
                 const std::vector<std::pair<std::string, Kind>> &columns)
{
    std::string names, select;
    for (const auto &[name, kind] : columns) {
        names += (names.empty() ? "" : ",") + quoted(name);
        (void)kind;
    }
    // From here until the copy ends, the connection takes copy data and no other statements.
    PGresult *r = PQexec(server.conn, ("COPY " + quoted(table) + " (" + names + ") FROM STDIN").c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("server: " + why + " copying " + table);
    }
    PQclear(r);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(file.h, ("select " + names + " from " + quoted(table)).c_str(), -1, &st, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(std::string("shop file: ") + sqlite3_errmsg(file.h));
    qint64 rows = 0;
    std::string chunk;
    auto send = [&] {
        if (PQputCopyData(server.conn, chunk.data(), int(chunk.size())) != 1)
            throw std::runtime_error(std::string("server: ") + PQerrorMessage(server.conn));
        chunk.clear();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (c)
                chunk += '\t';
            put(chunk, st, int(c), columns[c].second);
        }
        chunk += '\n';
        ++rows;
        // Sent after a complete row once the buffer passes 1 MiB, so memory stays near that size
        // plus one row however large the table is.
        if (chunk.size() > (1 << 20))
            send();
    }
    sqlite3_finalize(st);
    if (!chunk.empty())
        send();
    if (PQputCopyEnd(server.conn, nullptr) != 1)
        throw std::runtime_error(std::string("server: ") + PQerrorMessage(server.conn));
    std::string why;
    // The server's verdict on the rows comes only now, and results must be read until null before
    // the connection accepts another command.
    while (PGresult *done = PQgetResult(server.conn)) {
        if (PQresultStatus(done) != PGRES_COMMAND_OK)
            why = PQresultErrorMessage(done);
        PQclear(done);
    }
    if (!why.empty())
        throw std::runtime_error("server: " + why + " copying " + table);
    return rows;
}

} // namespace

// Returns the number of rows copied over all tables. The server database must pass
// ensureServerDatabase first, or nothing is copied.
qint64 loadShopIntoServer(const QString &file, const QString &conninfo)
{
    if (!db::ensureServerDatabase())
        throw std::runtime_error("the server database is not empty; the benchmark loads its shop into a new one");
    Server server(conninfo);

    // The server's tables and their columns' types.
    std::map<std::string, std::map<std::string, Kind>> serverColumns;
    for (const auto &row : server.rows("select c.table_name, c.column_name, c.data_type from "
                                       "information_schema.columns c join information_schema.tables t "
                                       "on t.table_schema = c.table_schema and t.table_name = c.table_name "
                                       "where c.table_schema = current_schema() and t.table_type = 'BASE TABLE'"))
        serverColumns[row[0]][row[1]] = kindOf(row[2]);

    File shop(file);
    // The transaction also bounds the SET LOCAL below. That setting silences foreign key checks
    // too, as PostgreSQL runs them as triggers, so tables can be copied in name order.
    server.run("BEGIN");
    // The triggers' own tables are copied as the file holds them, not
    // filled again by the triggers.
    server.run("SET LOCAL session_replication_role = replica");
    qint64 total = 0;
    // The underscore is escaped because LIKE would otherwise match any character there; the filter
    // leaves out SQLite's internal tables.
    for (const std::string &table :
         shop.column("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\' "
                     "order by name",
                     0)) {
        const auto at = serverColumns.find(table);
        if (at == serverColumns.end())
            continue;
        std::vector<std::pair<std::string, Kind>> columns;
        for (const std::string &name : shop.column("select name from pragma_table_info('" + table + "')", 0)) {
            // A column found only in the file is dropped; one found only on the server is left out
            // of COPY's list and gets its default.
            const auto kind = at->second.find(name);
            if (kind != at->second.end())
                columns.emplace_back(name, kind->second);
        }
        if (!columns.empty())
            total += copyTable(server, shop, table, columns);
    }
    // New rows get keys after the copied ones.
    for (const auto &row : server.rows("select table_name, column_name from information_schema.columns "
                                       "where table_schema = current_schema() and is_identity = 'YES'")) {
        const std::string table = quoted(row[0]), column = quoted(row[1]);
        // The function parses its first argument as an identifier, hence the quotes, but takes the
        // column name literally. With false, the next key is exactly the value set: 42 after a
        // highest key of 41, or 1 for an empty table.
        server.run("select setval(pg_get_serial_sequence('" + table + "', '" + row[1] + "'), coalesce((select max("
                   + column + ") from " + table + "), 0) + 1, false)");
    }
    // Must come before VACUUM, which PostgreSQL refuses inside a transaction block.
    server.run("COMMIT");
    // Vacuumed as autovacuum soon leaves a working server's tables: with their
    // visibility maps set, the planner picks the index-only scans it will use there.
    server.run("VACUUM (ANALYZE)");
    // The load's pages written out now, not by the checkpointer in the
    // middle of the first timings (a server's user without the right to
    // leaves it to the checkpointer).
    try {
        server.run("CHECKPOINT");
    } catch (const std::runtime_error &) {
    }
    return total;
}

}  // namespace bench
