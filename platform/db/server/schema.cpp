#include "platform/db/server/schema.h"

#include "platform/db/schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/server/session.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/file/dialect.h"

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
    // The views the program made (lower case); not known of a database
    // whose schema was stored before they were listed.
    QSet<QString> views;
};

StoredSchema storedSchema(Connection &c)
{
    StoredSchema out;
    if (!c.scalar(QStringLiteral("select (to_regclass('marovel_schema') is not null)::int")).toInt())
        return out;
    // Read through its row as a whole, so the columns a later build added
    // read as absent, not as an error.
    const RowArray r = c.select(QStringLiteral(
        "select mark, coalesce((to_jsonb(s) ->> 'generation')::int, 0), coalesce(to_jsonb(s) -> 'indexes', '{}')::text, "
        "coalesce(to_jsonb(s) -> 'views', '[]')::text from marovel_schema s"));
    if (r.rowCount() == 0)
        return out;
    out.mark = r(0, 0).toInt();
    out.generation = r(1, 0).toInt();
    const QJsonObject indexes = QJsonDocument::fromJson(r(2, 0).toString().toUtf8()).object();
    for (auto it = indexes.begin(); it != indexes.end(); ++it)
        out.indexes.insert(it.key(), it.value().toString());
    for (const QJsonValue &view : QJsonDocument::fromJson(r(3, 0).toString().toUtf8()).array())
        out.views.insert(view.toString().toLower());
    return out;
}

void storeSchema(Connection &c, int mark, int generation, const QHash<QString, QString> &indexes,
                 const QStringList &views)
{
    QJsonObject made;
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it)
        made.insert(it.key(), it.value());
    c.exec(QStringLiteral("create table if not exists marovel_schema (mark integer not null)"));
    c.exec(QStringLiteral("alter table marovel_schema add column if not exists generation integer not null default 0, "
                          "add column if not exists indexes jsonb, add column if not exists views jsonb"));
    c.exec(QStringLiteral("delete from marovel_schema"));
    c.exec(QStringLiteral("insert into marovel_schema (mark, generation, indexes, views) values (?, ?, ?::jsonb, ?::jsonb)"),
           {mark, generation, QString::fromUtf8(QJsonDocument(made).toJson(QJsonDocument::Compact)),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(views)).toJson(QJsonDocument::Compact))});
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

// What the shop gave a table or view beyond what the program's statement
// makes: its owner and the rights granted on it and its columns, as the
// statements that give them again (a new object of the same name).
QStringList rightsOf(Connection &c, const QString &oid)
{
    const QString grantee = QStringLiteral(
        "case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end || "
        "case when a.is_grantable then ' with grant option' else '' end");
    const RowArray r = c.select(
        QStringLiteral(
            "select s from ("
            "select 0 as o, format('alter %s %I owner to %I', case c.relkind when 'v' then 'view' "
            "when 'm' then 'materialized view' else 'table' end, c.relname, pg_get_userbyid(c.relowner)) as s "
            "from pg_class c where c.oid = ?::oid "
            "union all select 1, format('grant %s on table %I to %s', a.privilege_type, c.relname, %1) "
            "from pg_class c, aclexplode(c.relacl) a where c.oid = ?::oid and a.grantee <> c.relowner "
            "union all select 2, format('grant %s (%I) on table %I to %s', a.privilege_type, t.attname, c.relname, %1) "
            "from pg_class c join pg_attribute t on t.attrelid = c.oid, aclexplode(t.attacl) a "
            "where c.oid = ?::oid and t.attnum > 0 and not t.attisdropped and a.grantee <> c.relowner) r order by o")
            .arg(grantee),
        {oid, oid, oid});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// A view of the shop's own (one the program's schema does not name), as the
// statements that make it again with its options, owner, rights and
// comment: dropping the program's views or remaking a table takes such a
// view with it, and the upgrade puts it back.
struct KeptView {
    QString name;
    QStringList statements;
};

std::vector<KeptView> shopsOwnViews(Connection &c, const QSet<QString> &programViews)
{
    const RowArray r = c.select(QStringLiteral(
        "select c.oid::text, c.relname, "
        "format('create %s %I%s as %s', case c.relkind when 'm' then 'materialized view' else 'view' end, c.relname, "
        "case when c.reloptions is null then '' else ' with (' || array_to_string(c.reloptions, ', ') || ')' end, "
        "rtrim(pg_get_viewdef(c.oid), '; ')), "
        "coalesce(format('comment on %s %I is %L', case c.relkind when 'm' then 'materialized view' else 'view' end, "
        "c.relname, obj_description(c.oid, 'pg_class')), '') "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('v', 'm') order by c.oid"));
    std::vector<KeptView> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        if (programViews.contains(r.text(1, i).toLower()))
            continue;
        KeptView v{r.text(1, i), {r.text(2, i)}};
        v.statements << rightsOf(c, r.text(0, i));
        if (!r.text(3, i).isEmpty() && !r(3, i).isNull())
            v.statements << r.text(3, i);
        out.push_back(v);
    }
    return out;
}

// The shop's views the upgrade took with it made again, each after those
// it reads; one that cannot be made over the new schema refuses the whole
// upgrade, so nothing of the shop's is lost.
void remakeShopsViews(Connection &c, std::vector<KeptView> views)
{
    std::erase_if(views, [&](const KeptView &v) {
        return c.scalar(QStringLiteral("select (to_regclass(quote_ident(?)) is not null)::int"), {v.name}).toInt();
    });
    QString why;
    while (!views.empty()) {
        const size_t before = views.size();
        for (auto it = views.begin(); it != views.end();) {
            try {
                c.execute(it->statements.first(), {}, Refusal::Handled);
            } catch (const DbError &e) {
                if (e.isConnectionLost())
                    throw;
                why = QStringLiteral("「%1」: %2").arg(it->name, e.text());
                ++it;
                continue;
            }
            for (const QString &statement : it->statements.mid(1))
                c.exec(statement);
            it = views.erase(it);
        }
        if (views.size() == before)
            throw DbError(QStringLiteral("更新資料庫時無法重建貴公司自訂的檢視表%1。資料庫未更新, 仍維持原狀。").arg(why));
    }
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
    const QStringList rights = rightsOf(c, oid);
    c.exec(QStringLiteral("alter table %1 rename to %2").arg(quoted(table), old));
    for (int i = 0; i < indexes.rowCount(); ++i)
        c.exec(QStringLiteral("alter index %1 rename to marovel_old_%2").arg(indexes(0, i).toString(), indexes(1, i).toString()));
    if (!sequence.isEmpty())
        c.exec(QStringLiteral("alter sequence %1 rename to %2_rowid").arg(sequence, old));
    c.exec(statement);
    for (const QString &right : rights)
        c.exec(right);
    QStringList columns;
    for (const QString &h : have)
        columns << quoted(h);
    c.exec(QStringLiteral("insert into %1 (%2) overriding system value select %2 from %3")
               .arg(quoted(table), columns.join(QStringLiteral(", ")), old));
    c.exec(QStringLiteral("select setval(pg_get_serial_sequence(quote_ident(?), 'rowid'), "
                          "coalesce((select max(rowid) from %1), 0) + 1, false)")
               .arg(quoted(table)),
           {table});
    // A view of the shop's own on it was kept and is made again over the
    // new one.
    c.exec(QStringLiteral("drop table %1 cascade").arg(old));
    // The planner's figures for the rows copied, as the old table had them.
    c.exec(QStringLiteral("analyze %1").arg(quoted(table)));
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
    // The program's views go first: a view that reads a table stands in the
    // way of its new columns, and they are all made again below. Those of
    // the shop's own that go with them, or with a table made anew, are put
    // back at the end.
    QSet<QString> programViews = stored.views;
    for (const QString &view : s.views)
        programViews.insert(createdName(view).toLower());
    const std::vector<KeptView> shops = shopsOwnViews(c, programViews);
    for (const QString &view : d.views(c))
        if (programViews.contains(view.toLower()))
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
    remakeShopsViews(c, shops);
}

} // namespace

bool server::ensureSchema(const QString &script, const QString &serverScript, int generation)
{
    Connection c;
    const Dialect &d = c.dialect();
    // The functions the schema and the stores call are part of the schema.
    const int mark = schemaMark(d.schemaPreamble().join(QLatin1Char('\n')) + script + serverScript);
    // A schema made is made for good: finding this one needs no turn among
    // the writers, only a mark that differs does.
    if (storedSchema(c).mark == mark) {
        watchSchemaGeneration();
        return false;
    }
    // Writers take turns: of two programs starting on an empty (or an
    // older) database one makes (upgrades) the schema and the other waits
    // and finds it done.
    Transaction t(c);
    const StoredSchema found = storedSchema(c);
    if (found.mark == mark) {
        t.commit();
        watchSchemaGeneration();
        return false;
    }
    if (found.mark != 0 && found.generation > generation)
        throw DbError(newerProgramText());
    const ServerSchema s = serverSchema(d, script, serverScript);
    const bool empty = found.mark == 0;
    if (empty) {
        if (!d.tables(c).isEmpty())
            throw DbError(QStringLiteral("此資料庫已有其他資料表, 不是本程式的資料庫, 本程式無法使用。"));
        makeSchema(c, s);
    } else {
        upgradeSchema(c, s, found, script);
    }
    QStringList views;
    for (const QString &view : s.views)
        views << createdName(view);
    storeSchema(c, mark, generation, indexMap(s), views);
    t.commit();
    watchSchemaGeneration();
    return empty;
}

} // namespace db
