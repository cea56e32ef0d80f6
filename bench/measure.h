#pragma once
// What the benchmark measures and how it prints: each row times one thing a
// user waits for through the program's own code, beside the same statements
// run through SQLite's C library on the same file.

#include "platform/db/statement.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

namespace bench {

// Durations of several runs, each kept with the statements the program sent
// to the server during it: a run is timed between two calls of now(), and
// the statements sent between those two are its round trips.
struct Durations : std::vector<double> {
    std::vector<qint64> sent;
    void push_back(double ms);
};

// Milliseconds of several runs.
struct Sample {
    Durations ms;
    double min() const;
    double median() const;
    bool empty() const { return ms.empty(); }
    // Round trips to the server of a run (the median of the runs').
    qint64 trips() const;
};

// Runs `what` `runs` times and keeps each duration.
Sample timeRuns(int runs, const std::function<void()> &what);
// Milliseconds since a point in time taken by now().
double now();

enum class Budget {
    None,
    Absolute,  // ours (median) within `limit` ms
    Ratio,     // ours (median) within `limit` times raw (median)
};

struct Row {
    QString operation;
    qint64 rows = 0;
    Sample ours;
    Sample raw;  // empty: no raw counterpart
    Budget budget = Budget::None;
    double limit = 0;
    QString note;  // why ours is far above raw, when it is
    // On the server, a whole list read over its budget: libpq reading the
    // statement through a cursor as the list does (the first page, then
    // pages that grow), for what the server's cursor itself takes.
    Sample engineCursor = {};

    double ratio() const;
    bool met() const;
    // Over an absolute budget that raw SQLite itself is over (its median):
    // the engine or the disk, not the program, sets the floor. On the
    // server, over a whole list's ratio that the engine's own cursor is
    // over too: a list's rows come through a cursor, which the server never
    // shares among its parallel workers, where the baseline's statement may.
    bool rawOver() const;
    QString budgetText() const;
};

// The table: operation, rows, ours, raw SQLite, ratio, budget, verdict;
// with `trips`, also the round trips of one run of ours, and the baseline
// named `baseline` in its heading.
void printTable(const std::vector<Row> &rows, bool enforced, bool trips = false,
                const QString &baseline = QStringLiteral("raw"));

// ---- the floor: the engine's own C library on the same data ----

// With a server's libpq connection text, the floor below reads and writes
// the server through libpq instead of the file through SQLite (the `file`
// arguments are then not used).
void useServerBaseline(const QString &conninfo);
// Whether the floor is the server's (useServerBaseline was called).
bool serverBaseline();
// The floor's name as the notes give it: "libpq" on the server, "raw
// SQLite" on the file.
QString baselineName();

// Opens the file, prepares the statement, binds the values (text, integer,
// real, bytes), steps through at most `maxRows` rows (-1: all) reading every
// column, and closes. Returns the rows read.
qint64 rawSelect(const QString &file, const QString &sql, const QVariantList &params = {}, qint64 maxRows = -1);
// The first column of every row as bytes, copied as the program keeps
// them (a picture); on the server in binary, on the program's own
// connection. The bytes read.
qint64 rawSelectBytes(const QString &file, const QString &sql, const QVariantList &params);
// rawSelect of a list's every row, read where the program reads it: on the
// server a short list on the session's own connection, any other on a
// reader's.
qint64 rawSelectList(const QString &file, const db::Statement &list);
// On the server: the statement read through libpq into one result, as a
// cursor's FETCH gives its rows (rawSelect streams them a row at a time).
// Returns the rows read.
qint64 serverSelectWhole(const QString &sql, const QVariantList &params = {});
// The statement read through libpq as the program's list reads it: a
// cursor declared with its values bound and a screen of `screenRows` rows
// in one round trip, the rest of a short list (256 rows) asked for behind
// them, a page of 1024 rows more, then what remains as the statement alone,
// planned for every row and read a row at a time. The rows read.
qint64 serverSelectPages(const QString &sql, const QVariantList &params, qint64 screenRows);
// The first `maxRows` rows of the statement as libpq reads them on a
// connection new to it, `runs` times (a new connection each, made and
// given a comparison of the shop's texts beforehand, untimed): the server
// then plans it with a catalog it has not read, as a reader of the program
// does the first time it reads these tables.
Sample serverFirstRuns(int runs, const QString &sql, const QVariantList &params, qint64 maxRows);
// Opens the file and runs the statements in one immediate transaction.
void rawWrite(const QString &file, const std::vector<std::pair<QString, QVariantList>> &statements);

}  // namespace bench
