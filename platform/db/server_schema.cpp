#include "platform/db/schema_runner.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema_text.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// The name a CREATE statement gives its object.
QString createdName(const QString &statement)
{
    static const QRegularExpression name(
        QStringLiteral(R"re(^create\s+(?:or\s+replace\s+)?(?:unique\s+)?(?:table|index|view|trigger|function)\s+)re"
                       R"re((?:if\s+not\s+exists\s+)?(?:"([^"]+)"|\[([^\]]+)\]|([^\s(]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(withoutLeadingComments(statement));
    return m.captured(1) + m.captured(2) + m.captured(3);
}

QString kindOf(const QString &statement)
{
    static const QRegularExpression kind(
        QStringLiteral(R"(^create\s+(?:or\s+replace\s+)?(?:unique\s+)?(table|index|view|trigger|function)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return kind.match(withoutLeadingComments(statement)).captured(1).toLower();
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The schema files' statements in the order the server takes them. It
// checks every name a view or an index uses when it is made, and a view may
// read the tables and views of any folder, so every table comes first, then
// the indexes, then the views, each after the views it reads; then the
// statements that fill rows. The file's triggers are left out: the server's
// own are written beside them.
QStringList serverOrder(const QStringList &statements)
{
    using RE = QRegularExpression;
    QStringList tables, indexes, others;
    struct View {
        QString name, sql;
        std::vector<int> reads;
        int state = 0;  // 0 not placed, 1 being placed, 2 placed
    };
    std::vector<View> views;
    for (const QString &statement : statements) {
        const QString k = kindOf(statement);
        if (k == QLatin1String("table"))
            tables << statement;
        else if (k == QLatin1String("index"))
            indexes << statement;
        else if (k == QLatin1String("view"))
            views.push_back({createdName(statement), statement, {}, 0});
        else if (k != QLatin1String("trigger"))
            others << statement;
    }
    for (View &v : views)
        for (int w = 0; w < int(views.size()); ++w) {
            if (&views[w] == &v)
                continue;
            const RE name(QStringLiteral(R"((?<![\w])%1(?![\w]))").arg(RE::escape(views[w].name)),
                          RE::UseUnicodePropertiesOption);
            if (withoutLeadingComments(v.sql).contains(name))
                v.reads.push_back(w);
        }
    QStringList out = tables + indexes;
    std::function<void(View &)> place = [&](View &v) {
        if (v.state != 0)
            return;  // placed, or a circle the server will report
        v.state = 1;
        for (int w : v.reads)
            place(views[w]);
        v.state = 2;
        out << v.sql;
    };
    for (View &v : views)
        place(v);
    return out + others;
}

// What the database says of the schema it holds: the mark of the schema
// that made it (0 where none did), the generation of that program, and the
// statements its indexes were made from. A database of the first builds
// holds the mark alone: generation 0, indexes unknown.
struct StoredSchema {
    int mark = 0;
    int generation = 0;
    QHash<QString, QString> indexes;
};

StoredSchema storedSchema(Connection &c)
{
    StoredSchema out;
    if (!c.scalar(QStringLiteral("select (to_regclass('marovel_schema') is not null)::int")).toInt())
        return out;
    // Read through its row as a whole, so the columns a later build added
    // read as absent, not as an error.
    const RowArray r = c.select(QStringLiteral(
        "select mark, coalesce((to_jsonb(s) ->> 'generation')::int, 0), coalesce(to_jsonb(s) -> 'indexes', '{}')::text "
        "from marovel_schema s"));
    if (r.rowCount() == 0)
        return out;
    out.mark = r(0, 0).toInt();
    out.generation = r(1, 0).toInt();
    const QJsonObject indexes = QJsonDocument::fromJson(r(2, 0).toString().toUtf8()).object();
    for (auto it = indexes.begin(); it != indexes.end(); ++it)
        out.indexes.insert(it.key(), it.value().toString());
    return out;
}

void storeSchema(Connection &c, int mark, int generation, const QHash<QString, QString> &indexes)
{
    QJsonObject made;
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        made.insert(it.key(), it.value());
    c.exec(QStringLiteral("create table if not exists marovel_schema (mark integer not null)"));
    c.exec(QStringLiteral("alter table marovel_schema add column if not exists generation integer not null default 0, "
                          "add column if not exists indexes jsonb"));
    c.exec(QStringLiteral("delete from marovel_schema"));
    c.exec(QStringLiteral("insert into marovel_schema (mark, generation, indexes) values (?, ?, ?::jsonb)"),
           {mark, generation, QString::fromUtf8(QJsonDocument(made).toJson(QJsonDocument::Compact))});
}

// The schema as the server takes it, sorted by what the runner does with
// each statement.
struct ServerSchema {
    QStringList preamble;
    QList<QPair<QString, QString>> tables;   // (name, statement)
    QList<QPair<QString, QString>> indexes;  // the file's and the server's own
    QStringList views;                       // in the order they are made
    QStringList functionsAndTriggers;
    QStringList fills;                       // the rows the file's script writes
    QStringList serverOthers;
};

ServerSchema serverSchema(const Dialect &d, const QString &script, const QString &serverScript)
{
    ServerSchema s;
    s.preamble = d.schemaPreamble();
    for (const QString &statement : serverOrder(fileDialect().statements(script))) {
        const QString made = d.schemaStatement(statement);
        const QString kind = kindOf(statement);
        if (kind == QLatin1String("table"))
            s.tables.append({createdName(statement), made});
        else if (kind == QLatin1String("index"))
            s.indexes.append({createdName(statement), made});
        else if (kind == QLatin1String("view"))
            s.views << made;
        else
            s.fills << made;
    }
    for (const QString &statement : d.statements(serverScript)) {
        const QString kind = kindOf(statement);
        if (kind == QLatin1String("index"))
            s.indexes.append({createdName(statement), statement});
        else if (kind == QLatin1String("view"))
            s.views << statement;
        else if (kind == QLatin1String("function") || kind == QLatin1String("trigger"))
            s.functionsAndTriggers << statement;
        else
            s.serverOthers << statement;
    }
    return s;
}

// An index's statement as kept and compared: its comments and spacing are
// no part of its form, so a reworded comment remakes no index.
QString indexForm(const QString &statement) { return withoutLeadingComments(statement).simplified(); }

QHash<QString, QString> indexMap(const ServerSchema &s)
{
    QHash<QString, QString> out;
    for (const auto &[name, statement] : s.indexes)
        out.insert(name, indexForm(statement));
    return out;
}

// A function or trigger made anew over the one of that name.
QString replacing(const QString &statement)
{
    static const QRegularExpression create(QStringLiteral(R"(^(\s*(?:--[^\n]*\n\s*)*)create\s+(function|trigger)\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = statement;
    return out.replace(create, QStringLiteral("\\1create or replace \\2"));
}

// The table's columns as stored, the server's own row number included.
QStringList storedColumns(Connection &c, const QString &table)
{
    const RowArray r = c.select(QStringLiteral("select attname from pg_attribute where attrelid = to_regclass(quote_ident(?)) "
                                               "and attnum > 0 and not attisdropped order by attnum"),
                                {table});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r(0, i).toString();
    return out;
}

// A table of an earlier build gets the columns it lacks after its written
// ones. Where the server keeps its row number last (the file's rowid), the
// table is made anew in the schema's form and its rows copied, row numbers
// and all, so the columns stand where a new database has them; a table
// holding columns the schema no longer names keeps them, the new ones
// added after the row number.
void addMissingColumns(Connection &c, const QString &table, const QString &statement)
{
    const QStringList have = storedColumns(c, table);
    QSet<QString> haveLower;
    for (const QString &h : have)
        haveLower.insert(h.toLower());
    QStringList missing, named;
    for (const auto &[column, def] : columnDefinitions(withoutLeadingComments(statement))) {
        named << column.toLower();
        if (!haveLower.contains(column.toLower()))
            missing << def;
    }
    if (missing.isEmpty())
        return;
    bool remake = !have.isEmpty() && have.last() == QLatin1String("rowid");
    for (const QString &h : have)
        if (h != QLatin1String("rowid") && !named.contains(h.toLower()))
            remake = false;
    if (!remake) {
        for (const QString &def : missing)
            c.exec(QStringLiteral("alter table %1 add column %2").arg(quoted(table), def));
        return;
    }
    // The old table and what bears its names step aside under names of
    // their own (ASCII, well within the server's 63 bytes), so the new one
    // takes the names a new database gives.
    const QString oid = c.scalar(QStringLiteral("select to_regclass(quote_ident(?))::oid::text"), {table}).toString();
    const QString old = QStringLiteral("marovel_old_") + oid;
    const QString sequence =
        c.scalar(QStringLiteral("select coalesce(pg_get_serial_sequence(quote_ident(?), 'rowid'), '')"), {table}).toString();
    const RowArray indexes = c.select(QStringLiteral("select indexrelid::regclass::text, indexrelid::text from pg_index "
                                                     "where indrelid = ?::oid"),
                                      {oid});
    c.exec(QStringLiteral("alter table %1 rename to %2").arg(quoted(table), old));
    for (int i = 0; i < indexes.rowCount(); ++i)
        c.exec(QStringLiteral("alter index %1 rename to marovel_old_%2").arg(indexes(0, i).toString(), indexes(1, i).toString()));
    if (!sequence.isEmpty())
        c.exec(QStringLiteral("alter sequence %1 rename to %2_rowid").arg(sequence, old));
    c.exec(statement);
    QStringList columns;
    for (const QString &h : have)
        columns << quoted(h);
    c.exec(QStringLiteral("insert into %1 (%2) overriding system value select %2 from %3")
               .arg(quoted(table), columns.join(QStringLiteral(", ")), old));
    c.exec(QStringLiteral("select setval(pg_get_serial_sequence(quote_ident(?), 'rowid'), "
                          "coalesce((select max(rowid) from %1), 0) + 1, false)")
               .arg(quoted(table)),
           {table});
    c.exec(QStringLiteral("drop table %1").arg(old));
}

void makeSchema(Connection &c, const ServerSchema &s)
{
    for (const QString &statement : s.preamble)
        c.exec(statement);
    for (const auto &table : s.tables)
        c.exec(table.second);
    for (const auto &index : s.indexes)
        c.exec(index.second);
    for (const QString &view : s.views)
        c.exec(view);
    for (const QString &statement : s.fills + s.functionsAndTriggers + s.serverOthers)
        c.exec(statement);
}

// A database of an earlier build gets the tables and columns it lacks, its
// functions, views and triggers made anew (they hold no rows), and the
// indexes it lacks or holds in another form; then the derived tables made
// just now are filled and the column fills complete the rows stored
// without their new columns. Tables, columns and indexes the schema no
// longer names stay as they are.
void upgradeSchema(Connection &c, const ServerSchema &s, const StoredSchema &stored, const QString &script)
{
    const Dialect &d = c.dialect();
    // The server's notices of what already exists or goes with a view are
    // expected here, not news for the workstation's terminal.
    c.exec(QStringLiteral("set local client_min_messages = warning"));
    for (const QString &statement : s.preamble)
        c.exec(replacing(statement));
    // Every view goes first: a view that reads a table stands in the way of
    // its new columns, and they are all made again below.
    for (const QString &view : d.views(c))
        c.exec(QStringLiteral("drop view if exists %1 cascade").arg(quoted(view)));
    QSet<QString> madeNow;
    for (const auto &[name, statement] : s.tables) {
        if (d.hasTable(c, name)) {
            addMissingColumns(c, name, statement);
        } else {
            c.exec(statement);
            madeNow.insert(name.toLower());
        }
    }
    for (const auto &[name, statement] : s.indexes) {
        const bool present =
            c.scalar(QStringLiteral("select (to_regclass(quote_ident(?)) is not null)::int"), {name}).toInt();
        if (present && stored.indexes.value(name) == indexForm(statement))
            continue;
        if (present)
            c.exec(QStringLiteral("drop index %1").arg(quoted(name)));
        c.exec(statement);
    }
    for (const QString &view : s.views)
        c.exec(view);
    for (const QString &statement : s.functionsAndTriggers)
        c.exec(replacing(statement));
    for (const DerivedTable &derived : derivedTablesOf(script))
        if (madeNow.contains(derived.table.toLower()))
            c.exec(d.schemaStatement(derived.fill));
    for (const QString &fill : columnFillsOf(script))
        c.exec(d.schemaStatement(fill));
}

} // namespace

bool ensureServerDatabase() { return ensureServerDatabase(schemaText(), serverSchemaText(), kSchemaGeneration); }

bool ensureServerDatabase(const QString &script, const QString &serverScript, int generation)
{
    Connection c;
    const Dialect &d = c.dialect();
    // The functions the schema and the stores call are part of the schema.
    const int mark = schemaMark(d.schemaPreamble().join(QLatin1Char('\n')) + script + serverScript);
    // A schema made is made for good: finding this one needs no turn among
    // the writers, only a mark that differs does.
    if (storedSchema(c).mark == mark)
        return false;
    // Writers take turns: of two programs starting on an empty (or an
    // older) database one makes (upgrades) the schema and the other waits
    // and finds it done.
    Transaction t(c);
    const StoredSchema found = storedSchema(c);
    if (found.mark == mark)
        return false;
    if (found.mark != 0 && found.generation > generation)
        throw DbError(QStringLiteral("此資料庫已由較新版本的程式更新, 本程式無法使用。請先將本程式更新為新版本。"));
    const ServerSchema s = serverSchema(d, script, serverScript);
    const bool empty = found.mark == 0;
    if (empty) {
        if (!d.tables(c).isEmpty())
            throw DbError(QStringLiteral("此資料庫已有其他資料表, 不是本程式的資料庫, 本程式無法使用。"));
        makeSchema(c, s);
    } else {
        upgradeSchema(c, s, found, script);
    }
    storeSchema(c, mark, generation, indexMap(s));
    t.commit();
    return empty;
}

} // namespace db
