#pragma once
// The server's statements and rows through libpq itself, on the connection
// Qt's driver opened: a statement with values goes in one round trip (the
// unnamed statement, its values as text), and its rows are read from the
// result as they arrive, without a Qt value per cell, into the values the
// file's reads give (whole numbers as qlonglong, amounts as double, Null as a
// null text, bytes as bytes), whether the server sent them as text or, where
// a read asked, in binary. Used by Connection, Cursor and the server's reads
// only.

#include <QByteArray>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/cell_rows.h"

namespace db::server::pq {

struct ClearResult {
    void operator()(PGresult *r) const { PQclear(r); }
};
// A result, cleared when it goes.
using Result = std::unique_ptr<PGresult, ClearResult>;

// libpq's calls that wait for the server's answer, waiting as the program
// waits (waits.h): a wait of more than a moment is shown, and a wait for
// the writers' turn behind another workstation's maintenance may be given
// up (the statement is then cancelled). A null result where nothing could
// be sent (errorOf then gives the connection's words).
PGresult *nextResult(PGconn *c);
Result exec(PGconn *c, const char *sql);
Result execParams(PGconn *c, const char *sql, int count, const char *const *values, const int *lengths,
                  const int *formats);
// How a result's values come from the server: as text, or in its binary
// form (bytes as they are, numbers in their own bytes).
enum class Format : int { Text = 0, Binary = 1 };
// execParams and execPrepared with the results' format asked for.
Result execParams(PGconn *c, const char *sql, int count, const char *const *values, const int *lengths,
                  const int *formats, Format results);
Result execPrepared(PGconn *c, const char *name, int count, const char *const *values, const int *lengths,
                    const int *formats, Format results);
Result prepare(PGconn *c, const char *name, const char *sql);
Result describePrepared(PGconn *c, const char *name);
Result execPrepared(PGconn *c, const char *name, int count, const char *const *values, const int *lengths,
                    const int *formats);

// Whether `r` reports a statement that went through.
bool succeeded(const PGresult *r);

// The failure a result reports (the connection's, when there is no
// result), as Qt's driver reports it: the server's report with its state
// code appended, and the state code as the native code.
QSqlError errorOf(PGconn *conn, const PGresult *r);

// `sql` with each "?" outside literals, quoted names and comments replaced
// by what `mark` gives for it (its index, from 0); `marks` is set to how
// many there are.
QString replaceMarks(const QString &sql, const std::function<QString(qsizetype)> &mark, qsizetype *marks);
// The same with the marks numbered $1, $2, ..., in UTF-8.
QByteArray numbered(const QString &sql, qsizetype *marks);

// Bound values as libpq sends them: text, bytes as bytes, a null text as
// empty text (empty boxes store ""), and an empty text as Null where
// `nullWhenEmpty` says the server takes no text for that value.
class Values {
public:
    Values(const QVariantList &params, const QList<bool> &nullWhenEmpty);
    int count() const { return int(m_data.size()); }
    const char *const *data() const { return m_pointers.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    std::vector<QByteArray> m_data;
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// One statement of a pipeline, with its values or none. One that is
// prepared is only parsed, as the unnamed statement: the server takes the
// locks it reads under, and runs nothing.
struct Piped {
    QByteArray text;
    const Values *values = nullptr;
    bool prepared = false;
};

// Sends `statements` in one pipeline and waits for its sync: the last
// statement's result, or the first failure's (the server skips the
// statements after it); null when nothing could be sent or the connection
// went.
Result inOnePipeline(PGconn *c, const std::vector<Piped> &statements);
// As inOnePipeline, with `after` sent behind the sync in a pipeline of its
// own, so that the server makes it while the first answer is used; its
// answer is left for takeAfter (taken here when the first failed).
Result inOnePipelineThen(PGconn *c, const std::vector<Piped> &statements, const QByteArray &after);
// The answers of a pipeline up to its sync, taken as they come: the last
// statement's result, or the first failure's (as inOnePipeline gives it).
class PipelineAnswer {
public:
    // One result as PQgetResult gave it (null: a statement's end); true once
    // the sync has come, or none can come any more.
    bool take(PGconn *c, PGresult *r);
    // What has come on `c` by now, without waiting; true once it is whole.
    bool takeArrived(PGconn *c);
    // The rest, waiting as the program waits.
    void takeRest(PGconn *c);
    bool done() const { return m_done; }
    Result answer() { return std::move(m_answer); }

private:
    Result m_answer;
    int m_nothing = 0;
    bool m_done = false;
};
// `statements` sent as one pipeline, not waited for: its answers are taken
// with a PipelineAnswer, and the connection leaves pipeline mode after
// them. False where nothing could be sent (out of pipeline mode again).
bool sendPipeline(PGconn *c, const std::vector<Piped> &statements);

// The answer of what was sent behind a pipeline (its result, or the first
// failure's; null when none was awaited), the connection out of pipeline
// mode after it.
Result takeAfter(PGconn *c);

// Whether a value of type `type` is text to the server (text, citext, a
// character type, bytes, a literal of no type yet); `name` is asked for
// the types the server's catalogue does not fix (an extension's).
bool takesText(Oid type, const std::function<QString(Oid)> &name);
// The same by the type's name, as the server writes it.
bool takesText(const QString &name);

// How the cells of a column are read, from its type.
enum class Cell : quint8 { Text, Integer, Boolean, Real, Bytes, Date, Time, Stamp };
// How the cells of a column sent in binary are read, from its type (None:
// the column came as text; Unread: a type the binary form is not read for).
enum class BinaryCell : quint8 { None, Text, Int2, Int4, Int8, Boolean, Float4, Float8, Numeric, Bytes, Date, Stamp, Unread };

// The rows of a result, read as the file's reads give them. A column sent
// in binary (Format::Binary) reads as it would have as text where its type
// is int2, int4, int8, numeric, float4, float8, bool, text, varchar, bpchar,
// citext, bytea, date or timestamp; `madeText` says whether a type an
// extension made is a text (citext), asked only for such a column.
class Rows {
public:
    Rows() = default;
    explicit Rows(Result r, const std::function<bool(Oid)> &madeText = {});

    // Whether every column can be read: none came in binary of a type
    // other than those above.
    bool readable() const;

    const QStringList &names() const { return m_names; }
    int columnCount() const { return int(m_names.size()); }
    int count() const { return m_rows; }

    QVariant value(int row, int column) const { return valueOf(m_result.get(), row, column); }
    // The type value() gives the column's cells (a Null apart).
    QMetaType metaTypeOf(int column) const;
    // The cell into `rows`, without a Qt value.
    void addTo(CellRows &rows, int row, int column) const { addCellOf(m_result.get(), rows, row, column); }

    // The columns of `r` alone, without its rows: read the rows of other
    // results of the same statement (a statement read a row at a time gives
    // a result a row) with the calls below, without a column list each.
    static Rows columnsOf(const PGresult *r);
    // The same for a result `r` of these columns.
    QVariant valueOf(const PGresult *r, int row, int column) const;
    void addCellOf(const PGresult *r, CellRows &rows, int row, int column) const;
    // The first column's value as text, in UTF-8 (a text as the server sent
    // it), handed to `take` with its length.
    template <class Take>
    void textOf(int row, Take &&take) const
    {
        if (m_cells.empty()) {
            take("", 0);
            return;
        }
        if (m_cells.front() == Cell::Text) {
            take(PQgetvalue(m_result.get(), row, 0), PQgetlength(m_result.get(), row, 0));
            return;
        }
        const QByteArray t = value(row, 0).toString().toUtf8();
        take(t.constData(), int(t.size()));
    }

private:
    QVariant binaryValue(int column, const char *v, int length) const;
    void readColumns(const PGresult *r, const std::function<bool(Oid)> &madeText);

    std::shared_ptr<PGresult> m_result;
    QStringList m_names;
    std::vector<Cell> m_cells;
    // Empty when every column came as text.
    std::vector<BinaryCell> m_binary;
    int m_rows = 0;
};

} // namespace db::server::pq
