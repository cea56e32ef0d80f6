#include "platform/db/server/dialect.h"

#include "platform/db/dialect.h"

#include <QRegularExpression>

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/server/reads.h"
#include "platform/db/server/session.h"
#include "platform/db/sql_text.h"
#include "platform/db/waits.h"


namespace db {

namespace {

class ServerDialect final : public Dialect {
    // Stands for a closing parenthesis outside literals and comments while a
    // table statement is rewritten, so that the table's own is found.
    static constexpr QChar kParenOutsideLiterals{0x1f};

public:
    Engine engine() const override { return Engine::Server; }

    qint64 beginWrite(Connection &c, bool turnNow) const override
    {
        // Read committed whatever the database's default: a writer's
        // snapshot must be taken after the lock, or it would read the
        // greatest numbers and balances from before the last writer's commit.
        if (!turnNow)
            return c.scalar(QStringLiteral("begin isolation level read committed; select txid_current()")).toLongLong();
        return takeWritersTurn(c, true);
    }

    void takeTurn(Connection &c) const override { takeWritersTurn(c, false); }

    // The one way a writer takes its turn, for a save (`begin`: its
    // transaction begins with it) and for work that prepared first inside
    // its transaction. One wait from the first try to the turn, shown once,
    // however many rounds the server's own limits make of it: how long is
    // the waits policy's to say. A round the server ends is undone to the
    // turn's savepoint, never by ending the transaction, so what the work
    // prepared stays and nothing of it is ever written outside it. A save
    // refused leaves no transaction open; prepared work keeps its own for
    // its owner to end.
    static qint64 takeWritersTurn(Connection &c, bool begin)
    {
        const WaitScope wait(WaitScope::WritersTurn);
        auto endIt = [&] {
            if (begin)
                rollback(c, QStringLiteral("ROLLBACK"));
            else
                rollback(c, QStringLiteral("rollback to savepoint marovel_turn"));
        };
        QString opening = begin ? QStringLiteral("begin isolation level read committed; savepoint marovel_turn; ")
                                : QStringLiteral("savepoint marovel_turn; ");
        for (;;) {
            Turn turn;
            try {
                turn = turnRound(c, opening);
            } catch (const DbError &e) {
                if (e.isConnectionLost())
                    throw;
                if (waiting::anotherRound(e)) {
                    // The undoing of the round goes with the next one.
                    opening = QStringLiteral("rollback to savepoint marovel_turn; ");
                    continue;
                }
                endIt();
                throw waiting::turnRefusal(e);
            }
            // Given up as the turn came, or a newer program's upgrade came
            // first: the turn goes again with the transaction (prepared
            // work's owner ends it as the refusal passes).
            const bool newer = turn.generation > kSchemaGeneration;
            if (newer || waiting::givenUp()) {
                if (begin)
                    rollback(c, QStringLiteral("ROLLBACK"));
                if (newer)
                    throw DbError(newerProgramText() + QStringLiteral("此次資料未儲存。"));
                throw waitRefusal(WaitEnd::GaveUp, ServerEnd::None, QString());
            }
            return turn.xid;
        }
    }

    static void rollback(Connection &c, const QString &how)
    {
        try {
            c.exec(how);
        } catch (const DbError &) {
        }
    }

    // One try at the turn after `opening`, in one round trip: the lock
    // inside the turn's savepoint, the savepoint let go with the lock kept.
    struct Turn {
        qint64 xid = 0;
        int generation = 0;  // the database's, where watched
    };
    static Turn turnRound(Connection &c, const QString &opening)
    {
        const QString lock = QStringLiteral("select pg_advisory_xact_lock(%1); release savepoint marovel_turn; ")
                                 .arg(kWriterLockKey);
        if (!schemaGenerationWatched())
            return {c.scalar(opening + lock + QStringLiteral("select txid_current()")).toLongLong(), 0};
        // The generation is read after the lock: an upgrade committed while
        // this writer waited is seen. Read through its row as a whole, as
        // the schema runner reads it.
        const server::Rows r = server::readAll(
            c,
            opening + lock
                + QStringLiteral("select txid_current(), (select max((to_jsonb(s) ->> 'generation')::int) "
                                 "from marovel_schema s)"),
            {});
        if (r.count() != 1)
            return {};
        return {r.value(0, 0).toLongLong(), r.value(0, 1).toInt()};
    }

    ErrorKind classify(const QString &code, const QString &text) const override
    {
        if (code == QLatin1String("23505"))
            return ErrorKind::DuplicateKey;
        // disk_full; a relation that cannot grow under a file-size limit
        // reports only its text.
        if (code == QLatin1String("53100") || text.contains(QLatin1String("could not extend file"))
            || text.contains(QLatin1String("No space left on device")))
            return ErrorKind::DiskFull;
        // integrity_constraint_violation and data_exception.
        if (code.startsWith(QLatin1String("23")) || code.startsWith(QLatin1String("22")))
            return ErrorKind::RowRefused;
        // lock_not_available: the lock time-out ran out.
        if (code == QLatin1String("55P03"))
            return ErrorKind::Busy;
        // query_canceled: the statement time-out, or a cancel request.
        if (code == QLatin1String("57014"))
            return text.contains(QLatin1String("statement timeout")) ? ErrorKind::TimeLimit : ErrorKind::Cancelled;
        // connection_exception, the server shutting down or ending this
        // backend, a session left idle (in a transaction or out of one).
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
            || code == QLatin1String("57P03") || code == QLatin1String("57P05") || code == QLatin1String("25P03"))
            return ErrorKind::ConnectionLost;
        // data_corrupted, index_corrupted
        if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
            return ErrorKind::Damaged;
        return ErrorKind::Other;
    }

    QStringList tables(Connection &c) const override
    {
        QStringList out;
        // In the order they were made, as the file lists them.
        const RowArray r = c.select(QStringLiteral(
            "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = current_schema() and c.relkind in ('r', 'p') and c.relname <> 'marovel_schema' "
            "order by c.oid"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    }

    QStringList views(Connection &c) const override
    {
        QStringList out;
        const RowArray r = c.select(QStringLiteral("select table_name from information_schema.views "
                                                   "where table_schema = current_schema() order by table_name"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    }

    bool hasTable(Connection &c, const QString &name) const override
    {
        // The catalog itself: information_schema.tables costs a fresh
        // session some 15 ms, at every start of the program.
        return c.scalar(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                       "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'f') "
                                       "and lower(c.relname) = lower(?)"),
                        {name})
                   .toInt()
               > 0;
    }

    std::vector<ColumnInfo> columnInfo(Connection &c, const QString &table) const override
    {
        // The table the name finds, as a statement would find it (a
        // session's own table of that name first). A row number the server
        // keeps in place of the file's rowid is no column of the program's.
        std::vector<ColumnInfo> out;
        const RowArray r = c.select(
            QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod), "
                           "a.attnotnull and not a.atthasdef and a.attidentity = '' "
                           "from pg_attribute a where a.attrelid = to_regclass(quote_ident(?)) "
                           "and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid' order by a.attnum"),
            {table});
        for (int i = 0; i < r.rowCount(); ++i)
            out.push_back({r(0, i).toString(), r(1, i).toString(), r(2, i).toBool()});
        return out;
    }

    QStringList statements(const QString &script) const override
    {
        // Split at each ";" outside literals, comments and $$ bodies.
        QStringList out;
        QString marked = outsideLiterals(script, SqlReader::Server, [](const QString &plain) {
            QString s = plain;
            return s.replace(QLatin1Char(';'), QChar(0x1e));
        });
        for (const QString &part : marked.split(QChar(0x1e))) {
            const QString s = part.trimmed();
            if (s.isEmpty())
                continue;
            // A stretch of comments alone is no statement.
            static const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/)"),
                                                     QRegularExpression::DotMatchesEverythingOption);
            if (!QString(s).remove(comments).trimmed().isEmpty())
                out << s;
        }
        return out;
    }

    QString schemaStatement(const QString &statement) const override
    {
        const bool table = QRegularExpression(QStringLiteral(R"(^\s*create\s+table\b)"),
                                              QRegularExpression::CaseInsensitiveOption)
                               .match(withoutLeadingComments(statement))
                               .hasMatch();
        bool orIgnore = false;
        bool ownKey = false;
        QString out = outsideLiterals(doubleQuoted(statement), SqlReader::Server, [table, &orIgnore, &ownKey](const QString &plain) {
            using RE = QRegularExpression;
            const auto ci = RE::CaseInsensitiveOption;
            QString s = plain;
            if (table) {
                // Keys and names compare without case as on the file.
                static const RE nocaseText(
                    QStringLiteral(R"(\b(?:text|varchar\s*\(\s*\d+\s*\)|char\s*\(\s*\d+\s*\))\s+collate\s+nocase\b)"), ci);
                s.replace(nocaseText, QStringLiteral("citext"));
                // Amounts, quantities and rates keep four decimals exactly.
                static const RE real(QStringLiteral(R"(\b(?:real|numeric)\b(?!\s*\())"), ci);
                s.replace(real, QStringLiteral("numeric(19,4)"));
                static const RE blob(QStringLiteral(R"(\bblob\b)"), ci);
                s.replace(blob, QStringLiteral("bytea"));
                static const RE rowKey(QStringLiteral(R"(\binteger\s+primary\s+key(?:\s+autoincrement)?\b)"), ci);
                static const RE withoutRowid(QStringLiteral(R"(\)\s*without\s+rowid\b)"), ci);
                if (s.contains(withoutRowid) || s.contains(rowKey))
                    ownKey = true;
                s.replace(rowKey, QStringLiteral("bigint generated by default as identity primary key"));
                s.replace(withoutRowid, QStringLiteral(")"));
                // Marks the parentheses outside literals and comments, so the
                // table's closing one is found below.
                s.replace(QLatin1Char(')'), kParenOutsideLiterals);
            }
            // An index or a comparison on a citext column needs no collation.
            static const RE nocase(QStringLiteral(R"(\s+collate\s+nocase\b)"), ci);
            s.replace(nocase, QString());
            // Byte for byte: the text itself in the server's byte order.
            static const RE binary(QStringLiteral(R"(([\w.]+|"[^"]+")\s+collate\s+binary\b)"), ci | RE::UseUnicodePropertiesOption);
            s.replace(binary, QStringLiteral("(\\1::text) COLLATE \"C\""));
            static const RE insertOrIgnore(QStringLiteral(R"(\binsert\s+or\s+ignore\s+into\b)"), ci);
            if (s.contains(insertOrIgnore)) {
                s.replace(insertOrIgnore, QStringLiteral("insert into"));
                orIgnore = true;
            }
            return s;
        });
        if (table && !ownKey) {
            // The file numbers every row of such a table (rowid) in the order
            // they were added, and the program reads a settings table's first
            // row and the lines' own numbers so: the server keeps the same
            // number in a column of that name, last, so that columns read by
            // position stay where they are.
            const qsizetype close = out.lastIndexOf(kParenOutsideLiterals);
            if (close > 0)
                out.insert(close, QStringLiteral(", rowid bigint generated always as identity"));
        }
        out.replace(kParenOutsideLiterals, QLatin1Char(')'));
        if (orIgnore) {
            while (out.endsWith(QLatin1Char(';')) || (!out.isEmpty() && out.back().isSpace()))
                out.chop(1);
            out += QStringLiteral(" on conflict do nothing");
        }
        return out;
    }

    QStringList schemaPreamble() const override
    {
        return {
            // Keys and names compare without case, as on the file.
            QStringLiteral("create extension if not exists citext"),
            // The file's max and min of several values: Null when any is.
            QStringLiteral("create function max(a anycompatible, b anycompatible) returns anycompatible "
                           "language sql immutable as "
                           "'select case when a is null or b is null then null else greatest(a, b) end'"),
            QStringLiteral("create function min(a anycompatible, b anycompatible) returns anycompatible "
                           "language sql immutable as "
                           "'select case when a is null or b is null then null else least(a, b) end'"),
            // The file's hint to its planner; the server plans without it.
            QStringLiteral("create function likelihood(b boolean, p double precision) returns boolean "
                           "language sql immutable as 'select b'"),
            // The file's printf for a number with a fixed count of decimals
            // ('%.3f'), the only form the schema uses.
            // The number a text begins with, as the file's cast to real reads
            // it: leading blanks, a sign, digits, a point, an exponent; none
            // reads 0. Exact, where the file's is binary.
            QStringLiteral("create function val(s text) returns numeric language sql immutable strict as "
                           "$$select coalesce(substring(s from "
                           "'^\\s*([-+]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?)')::numeric, 0)$$"),
            QStringLiteral("create function val(n numeric) returns numeric language sql immutable strict as "
                           "'select n'"),
            // The file's glob(pattern, text): * any run, ? one character,
            // [...] a class ([^...] its complement), case counting.
            QStringLiteral(R"SQL(create function glob(p text, s text) returns boolean language plpgsql immutable strict as $$
declare
  r text := '^';
  i int := 1;
  n int := length(p);
  c text;
  j int;
  k int;
begin
  while i <= n loop
    c := substr(p, i, 1);
    if c = '*' then
      r := r || '.*';
    elsif c = '?' then
      r := r || '.';
    elsif c = '[' then
      j := i + 1;
      if substr(p, j, 1) = '^' then j := j + 1; end if;
      if substr(p, j, 1) = ']' then j := j + 1; end if;
      k := strpos(substr(p, j), ']');
      -- An unclosed class matches nothing, as on the file.
      if k = 0 then return false; end if;
      j := j + k - 1;
      r := r || '[' || replace(substr(p, i + 1, j - i - 1), '\', '\\') || ']';
      i := j;
    elsif strpos('[]\.^$|(){}+*?', c) > 0 then
      r := r || '\' || c;
    else
      r := r || c;
    end if;
    i := i + 1;
  end loop;
  return s ~ (r || '$');
end
$$)SQL"),
            QStringLiteral("create function printf(f text, v numeric) returns text language sql immutable as "
                           "$$select case when f ~ '^%\\.[0-9]f$' then round(v, substr(f, 3, 1)::int)::text end$$"),
        };
    }

};

} // namespace

const Dialect &serverDialect()
{
    static const ServerDialect d;
    return d;
}

} // namespace db
