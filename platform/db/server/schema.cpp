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

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// `text` between dollar quotes of a tag it does not hold.
QString dollarQuoted(const QString &text, const QString &stem)
{
    QString tag = QStringLiteral("$%1$").arg(stem);
    for (int n = 1; text.contains(tag); ++n)
        tag = QStringLiteral("$%1%2$").arg(stem).arg(n);
    return tag + text + tag;
}

// Statements the server runs in one block, undone whole where one fails,
// each as it stands: a definition the server gave back is no statement of
// the program's, whose marks are numbered and whose LIKE is turned.
class Block {
public:
    void run(const QString &statement) { m_code << QStringLiteral("execute %1;").arg(dollarQuoted(statement, "s")); }
    // Skipped where the column it names is gone from the object made anew
    // (a program view of the new build that no longer gives it).
    void runWhereTheColumnStands(const QString &statement)
    {
        m_code << QStringLiteral("begin execute %1; exception when undefined_column then null; end;")
                      .arg(dollarQuoted(statement, "s"));
    }
    // Every right on the object of that name taken away, the owner's too,
    // so that the grants after it give it exactly what it had: an object
    // made anew gets what default privileges give.
    void revokeEveryRight(const QString &on, const QString &aclNow)
    {
        m_code << QStringLiteral("for g in select distinct a.grantee from aclexplode((%1)) a loop "
                                 "execute 'revoke all on ' || %2 || ' from ' || "
                                 "case when g = 0 then 'public' else quote_ident(pg_get_userbyid(g)) end; end loop;")
                      .arg(aclNow, literal(on));
    }
    void code(const QString &plpgsql) { m_code << plpgsql; }
    bool isEmpty() const { return m_code.isEmpty(); }
    QString text() const
    {
        return QStringLiteral("do ")
               + dollarQuoted(QStringLiteral("declare g oid; begin\n%1\nend").arg(m_code.join(QLatin1Char('\n'))),
                              QStringLiteral("marovel"));
    }

private:
    QStringList m_code;
};

// Who a right is granted to, and whether with grant option, in the form
// of the grant that gives it (`a` a row of aclexplode).
const QString kGrantee = QStringLiteral(
    "case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) end || "
    "case when a.is_grantable then ' with grant option' else '' end");

// Where the server keeps the rights of a relation or a routine of the
// given name now, its own default where it keeps none.
QString relationAcl(const QString &name, char kind)
{
    return QStringLiteral("select coalesce(relacl, acldefault('%1', relowner)) from pg_class "
                          "where oid = to_regclass(%2)")
        .arg(QString(QLatin1Char(kind)), literal(name));
}

QString routineAcl(const QString &name)
{
    return QStringLiteral("select coalesce(proacl, acldefault('f', proowner)) from pg_proc "
                          "where oid = to_regprocedure(%1)")
        .arg(literal(name));
}

// What a view (or any relation) holds beyond its definition, in the order
// given back: 0 its name, 1 its owner, 2 its rights, 3 its columns'
// rights, 4 its comment, 5 its columns' comments.
RowArray relationDecorations(Connection &c, const QString &oid)
{
    return c.select(
        QStringLiteral(
            "with o as (select c.oid, c.relkind, c.relowner, c.relacl, format('%I.%I', n.nspname, c.relname) q, "
            "case c.relkind when 'v' then 'view' when 'm' then 'materialized view' when 'S' then 'sequence' "
            "else 'table' end k from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = ?::oid) "
            "select 0, q from o "
            "union all select 1, format('alter %s %s owner to %I', k, q, pg_get_userbyid(relowner)) from o "
            "where relkind <> 'S' "
            "union all select 2, format('grant %s on %s %s to ', a.privilege_type, "
            "case relkind when 'S' then 'sequence' else 'table' end, q) || ")
            + kGrantee
            + QStringLiteral(
                " from o, aclexplode(coalesce(relacl, "
                "acldefault((case relkind when 'S' then 's' else 'r' end)::\"char\", relowner))) a "
                "union all select 3, format('grant %s (%I) on table %s to ', a.privilege_type, t.attname, q) || ")
            + kGrantee
            + QStringLiteral(
                " from o join pg_attribute t on t.attrelid = o.oid and t.attnum > 0 and not t.attisdropped, "
                "aclexplode(t.attacl) a "
                "union all select 4, format('comment on %s %s is %L', k, q, d) "
                "from o, obj_description(o.oid, 'pg_class') d where d is not null "
                "union all select 5, format('comment on column %s.%I is %L', q, t.attname, d) "
                "from o join pg_attribute t on t.attrelid = o.oid and t.attnum > 0 and not t.attisdropped, "
                "col_description(o.oid, t.attnum) d where d is not null "
                "order by 1"),
        {oid});
}

// The decorations given back to the relation of that name made anew
// (`sequence`: a sequence, else a view or table): owner, rights exactly as
// they were, comments. `columnsMayGo`: a program view of the new build may
// no longer give a column they name.
void decorate(Block &b, const RowArray &r, bool sequence = false, bool columnsMayGo = false)
{
    const QString name = r.text(1, 0);
    int i = 1;
    for (; i < r.rowCount() && r(0, i).toInt() < 2; ++i)
        b.run(r(1, i).toString());
    b.revokeEveryRight((sequence ? QStringLiteral("sequence ") : QStringLiteral("table ")) + name,
                       relationAcl(name, sequence ? 's' : 'r'));
    for (; i < r.rowCount(); ++i) {
        const int step = r(0, i).toInt();
        if (columnsMayGo && (step == 3 || step == 5))
            b.runWhereTheColumnStands(r(1, i).toString());
        else
            b.run(r(1, i).toString());
    }
}

// An object of the shop's that the upgrade takes down with the program's,
// and the block that makes it again as it was.
struct Carried {
    QString name;  // as the messages name it
    QString block;
};

// The block that makes again the object of the catalog's class `kind`
// (as the dependency query names it), with its owner, rights, comment and
// state.
QString remakeBlock(Connection &c, const QString &kind, const QString &oid)
{
    Block b;
    if (kind == QLatin1String("view")) {
        const QString create = QStringLiteral(
            "select format('create %s %I.%I%s%s as %s%s', "
            "case c.relkind when 'm' then 'materialized view' else 'view' end, n.nspname, c.relname, "
            "case when c.reloptions is null then '' else ' with (' || array_to_string(c.reloptions, ', ') || ')' end, "
            "case when c.relkind = 'm' and c.reltablespace <> 0 then ' tablespace ' || "
            "quote_ident((select spcname from pg_tablespace where oid = c.reltablespace)) else '' end, "
            "rtrim(pg_get_viewdef(c.oid), '; '), "
            "case when c.relkind = 'm' and not c.relispopulated then ' with no data' else '' end) "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.oid = ?::oid");
        b.run(c.scalar(create, {oid}).toString());
        decorate(b, relationDecorations(c, oid));
    } else if (kind == QLatin1String("routine")) {
        const RowArray r = c.select(
            QStringLiteral(
                "with o as (select p.oid, p.proowner, p.proacl, format('%I.%I(%s)', n.nspname, p.proname, "
                "oidvectortypes(p.proargtypes)) q from pg_proc p "
                "join pg_namespace n on n.oid = p.pronamespace where p.oid = ?::oid) "
                "select 0, q from o "
                "union all select 1, pg_get_functiondef(o.oid) from o "
                "union all select 2, format('alter routine %s owner to %I', q, pg_get_userbyid(proowner)) from o "
                "union all select 4, format('grant %s on routine %s to ', a.privilege_type, q) || ")
                + kGrantee
                + QStringLiteral(" from o, aclexplode(coalesce(proacl, acldefault('f', proowner))) a "
                                 "union all select 5, format('comment on routine %s is %L', q, d) "
                                 "from o, obj_description(o.oid, 'pg_proc') d where d is not null order by 1"),
            {oid});
        int i = 1;
        for (; i < r.rowCount() && r(0, i).toInt() < 4; ++i)
            b.run(r(1, i).toString());
        b.revokeEveryRight(QStringLiteral("routine ") + r.text(1, 0), routineAcl(r.text(1, 0)));
        for (; i < r.rowCount(); ++i)
            b.run(r(1, i).toString());
    } else {
        // The rest have no owner or rights of their own: those of the
        // table they stand on.
        static const QHash<QString, QString> statements = {
            {QStringLiteral("index"),
             QStringLiteral("select 0, pg_get_indexdef(c.oid) from p join pg_class c on c.oid = p.o "
                            "union all select 1, format('alter index %I.%I set tablespace %I', n.nspname, c.relname, "
                            "t.spcname) "
                            "from p join pg_class c on c.oid = p.o join pg_namespace n on n.oid = c.relnamespace "
                            "join pg_tablespace t on t.oid = c.reltablespace "
                            "union all select 2, format('alter table %s cluster on %I', i.indrelid::regclass, "
                            "c.relname) "
                            "from p join pg_index i on i.indexrelid = p.o join pg_class c on c.oid = i.indexrelid "
                            "where i.indisclustered "
                            "union all select 3, format('comment on index %I.%I is %L', n.nspname, c.relname, d) "
                            "from p join pg_class c on c.oid = p.o join pg_namespace n on n.oid = c.relnamespace, "
                            "obj_description(c.oid, 'pg_class') d where d is not null order by 1")},
            {QStringLiteral("trigger"),
             QStringLiteral("select 0, pg_get_triggerdef(t.oid) from p join pg_trigger t on t.oid = p.o "
                            "union all select 4, format('alter table %s %s trigger %I', t.tgrelid::regclass, "
                            "case t.tgenabled when 'D' then 'disable' when 'R' then 'enable replica' "
                            "else 'enable always' end, t.tgname) from p join pg_trigger t on t.oid = p.o "
                            "where t.tgenabled <> 'O' "
                            "union all select 5, format('comment on trigger %I on %s is %L', t.tgname, "
                            "t.tgrelid::regclass, d) "
                            "from p join pg_trigger t on t.oid = p.o, obj_description(t.oid, 'pg_trigger') d "
                            "where d is not null order by 1")},
            {QStringLiteral("constraint"),
             QStringLiteral("select 0, format('alter table %s add constraint %I %s', k.conrelid::regclass, k.conname, "
                            "pg_get_constraintdef(k.oid)) from p join pg_constraint k on k.oid = p.o "
                            "union all select 6, format('comment on constraint %I on %s is %L', k.conname, "
                            "k.conrelid::regclass, d) from p join pg_constraint k on k.oid = p.o, "
                            "obj_description(k.oid, 'pg_constraint') d where d is not null order by 1")},
            {QStringLiteral("rule"),
             QStringLiteral("select 0, rtrim(pg_get_ruledef(r.oid), '; ') from p join pg_rewrite r on r.oid = p.o "
                            "union all select 7, format('comment on rule %I on %s is %L', r.rulename, "
                            "r.ev_class::regclass, d) "
                            "from p join pg_rewrite r on r.oid = p.o, obj_description(r.oid, 'pg_rewrite') d "
                            "where d is not null order by 1")},
            {QStringLiteral("default"),
             QStringLiteral("select 0, format('alter table %s alter column %I set default %s', "
                            "d.adrelid::regclass, a.attname, pg_get_expr(d.adbin, d.adrelid)) "
                            "from p join pg_attrdef d on d.oid = p.o "
                            "join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum order by 1")},
        };
        const RowArray r = c.select(QStringLiteral("with p as (select ?::oid o) ") + statements.value(kind), {oid});
        for (int i = 0; i < r.rowCount(); ++i)
            b.run(r(1, i).toString());
    }
    return b.text();
}

// What the upgrade takes down to make again: the program's views, the
// program's indexes whose form changed, and the row number of each table
// that gets columns (it moves behind them). The rest of the program's own
// is known by name.
struct Takedown {
    QStringList views;    // oids
    QStringList indexes;  // oids
    QStringList tables;   // oids
    QSet<QString> programIndexes;    // oids of every program index there
    QSet<QString> programRoutines;   // names, lower case
    QSet<QString> programTriggers;   // names, lower case
};

QString oidArray(const QStringList &oids) { return QLatin1Char('{') + oids.join(QLatin1Char(',')) + QLatin1Char('}'); }

// `sql` with each shown(x) the name of the relation of oid x as the
// messages name it: bare in the program's schema, else after its schema's.
QString withShownNames(const QString &sql)
{
    static const QRegularExpression shown(QStringLiteral(R"(\bshown\(([\w.]+)\))"));
    return QString(sql).replace(shown, QStringLiteral("(select case when sn.nspname = current_schema() then sc.relname "
                                                      "else sn.nspname || '.' || sc.relname end from pg_class sc "
                                                      "join pg_namespace sn on sn.oid = sc.relnamespace "
                                                      "where sc.oid = \\1)"));
}

// The shop's objects that go with what the upgrade takes down, found
// through the catalog's dependencies (a view over a view over the
// program's, in any schema; a function of a view's row type; a trigger,
// rule or index on such a view; a key or index on the row number), each
// with the block that makes it again as it was. One that cannot be made
// again (a column of a table whose type is a view's row) refuses the
// upgrade before anything is changed, naming it and what it stands on.
std::vector<Carried> shopsObjectsTakenDown(Connection &c, const Takedown &t)
{
    const RowArray r = c.select(
        withShownNames(QStringLiteral(
            "with recursive start(classid, objid, objsubid, root) as ("
            "select 'pg_class'::regclass::oid, v, 0, format('重建檢視表「%s」', shown(v)) from unnest(?::oid[]) v "
            "union all select 'pg_class'::regclass::oid, i, 0, format('重建索引「%s」', shown(i)) "
            "from unnest(?::oid[]) i "
            "union all select 'pg_class'::regclass::oid, a.attrelid, a.attnum::int, "
            "format('重排資料表「%s」的欄位', shown(a.attrelid)) from pg_attribute a "
            "where a.attrelid = any(?::oid[]) and a.attname = 'rowid' and not a.attisdropped), "
            // What goes with an object: what depends on it, and where that
            // is part of another (a view's rule, a key's index), the whole;
            // what the upgrade takes down itself is named as such.
            "gone(classid, objid, objsubid, root) as (select * from start union "
            "select w.classid, w.objid, w.objsubid, g.root from gone g join pg_depend d on d.refclassid = g.classid "
            "and d.refobjid = g.objid and (g.objsubid = 0 or d.refobjsubid = g.objsubid) "
            "and d.deptype in ('n', 'a', 'i') "
            "cross join lateral (select d.classid, d.objid, d.objsubid union all select o.refclassid, o.refobjid, "
            "o.refobjsubid from pg_depend o where o.classid = d.classid and o.objid = d.objid and o.deptype = 'i') w "
            "where (w.classid, w.objid, w.objsubid) not in (select classid, objid, objsubid from start)) "
            "select x.classid::regclass::text, x.objid::text, min(x.root), "
            // What kind of object it is, as far as it can be made again.
            "case x.classid "
            "when 'pg_class'::regclass then (select case when x.objsubid > 0 then 'column' "
            "when c.relkind in ('v', 'm') then 'view' when c.relkind = 'i' then 'index' else 'other' end "
            "from pg_class c where c.oid = x.objid) "
            "when 'pg_proc'::regclass then (select case when p.prokind in ('f', 'p') then 'routine' else 'other' end "
            "from pg_proc p where p.oid = x.objid) "
            "when 'pg_trigger'::regclass then 'trigger' "
            "when 'pg_constraint'::regclass then (select case when k.conrelid <> 0 then 'constraint' else 'other' end "
            "from pg_constraint k where k.oid = x.objid) "
            "when 'pg_rewrite'::regclass then 'rule' "
            "when 'pg_attrdef'::regclass then (select case when a.attgenerated = '' then 'default' else 'other' end "
            "from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum "
            "where d.oid = x.objid) "
            "else 'other' end, "
            // Its name where the program names its own alike: in the
            // program's schema.
            "case x.classid "
            "when 'pg_proc'::regclass then (select lower(p.proname) from pg_proc p "
            "join pg_namespace n on n.oid = p.pronamespace where p.oid = x.objid and n.nspname = current_schema()) "
            "when 'pg_trigger'::regclass then (select lower(t.tgname) from pg_trigger t "
            "join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace "
            "where t.oid = x.objid and n.nspname = current_schema()) end, "
            // Its name as the messages give it.
            "case x.classid "
            "when 'pg_class'::regclass then (select case when x.objsubid > 0 then format('資料表「%s」的欄位「%s」', "
            "shown(c.oid), (select attname from pg_attribute where attrelid = c.oid and attnum = x.objsubid)) "
            "else format(case c.relkind when 'v' then '檢視表「%s」' when 'm' then '具體化檢視表「%s」' "
            "when 'i' then '索引「%s」' when 'S' then '序列「%s」' when 'c' then '型別「%s」' "
            "else '資料表「%s」' end, shown(c.oid)) end from pg_class c where c.oid = x.objid) "
            "when 'pg_proc'::regclass then (select format('函式「%s%s(%s)」', case when n.nspname = current_schema() "
            "then '' else n.nspname || '.' end, p.proname, pg_get_function_identity_arguments(p.oid)) "
            "from pg_proc p join pg_namespace n on n.oid = p.pronamespace where p.oid = x.objid) "
            "when 'pg_trigger'::regclass then (select format('「%s」的觸發程序「%s」', shown(t.tgrelid), t.tgname) "
            "from pg_trigger t where t.oid = x.objid) "
            "when 'pg_constraint'::regclass then (select format('「%s」的限制條件「%s」', "
            "coalesce(shown(k.conrelid), format_type(k.contypid, null)), k.conname) "
            "from pg_constraint k where k.oid = x.objid) "
            "when 'pg_rewrite'::regclass then (select format('「%s」的規則「%s」', shown(r.ev_class), r.rulename) "
            "from pg_rewrite r where r.oid = x.objid) "
            "when 'pg_attrdef'::regclass then (select format('「%s」欄位「%s」的預設值', shown(d.adrelid), a.attname) "
            "from pg_attrdef d join pg_attribute a on a.attrelid = d.adrelid and a.attnum = d.adnum "
            "where d.oid = x.objid) "
            "when 'pg_policy'::regclass then (select format('資料表「%s」的存取原則「%s」', shown(p.polrelid), "
            "p.polname) from pg_policy p where p.oid = x.objid) "
            "when 'pg_type'::regclass then format('型別「%s」', format_type(x.objid, null)) "
            "else pg_describe_object(x.classid, x.objid, x.objsubid) end "
            "from gone x where (x.classid, x.objid, x.objsubid) not in (select classid, objid, objsubid from start) "
            "and not exists (select from pg_depend o join gone y on y.classid = o.refclassid "
            "and y.objid = o.refobjid and (y.objsubid = 0 or y.objsubid = o.refobjsubid) "
            "where o.classid = x.classid and o.objid = x.objid and o.deptype = 'i') "
            "group by x.classid, x.objid, x.objsubid order by min(x.objid)")),
        {oidArray(t.views), oidArray(t.indexes), oidArray(t.tables)});
    std::vector<Carried> out;
    const QSet<QString> views(t.views.cbegin(), t.views.cend());
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString oid = r.text(1, i), kind = r.text(3, i), name = r(4, i).toString();
        const bool program = (kind == QLatin1String("view") && views.contains(oid))
                             || (kind == QLatin1String("index") && t.programIndexes.contains(oid))
                             || (kind == QLatin1String("routine") && t.programRoutines.contains(name))
                             || (kind == QLatin1String("trigger") && t.programTriggers.contains(name));
        if (program)
            continue;
        if (kind == QLatin1String("other") || kind == QLatin1String("column"))
            throw DbError(QStringLiteral("更新資料庫時須%1, 但貴公司自訂的%2依附其上, 無法一併保留。資料庫未更新, 仍維持原狀。")
                              .arg(r.text(2, i), r.text(5, i)));
        out.push_back({r.text(5, i), remakeBlock(c, kind, oid)});
    }
    return out;
}

// A table whose rows the server writes anew (its row number moved) cannot
// change while a table of the shop's holds its rows as values or inherits
// from it: that refuses the upgrade before anything is changed.
void refuseWhatStandsOnTheRows(Connection &c, const QString &oid, const QString &table)
{
    const RowArray r = c.select(
        withShownNames(QStringLiteral(
            "with recursive types(t) as (select reltype from pg_class where oid = ?::oid "
            "union select ty.oid from types, pg_type ty where ty.typelem = types.t or ty.typbasetype = types.t "
            "or ty.typrelid in (select a.attrelid from pg_attribute a where a.atttypid = types.t)) "
            "select format('資料表「%s」的欄位「%s」', shown(a.attrelid), a.attname) from pg_attribute a "
            "join pg_class c on c.oid = a.attrelid where a.atttypid in (select t from types) "
            "and c.relkind in ('r', 'm', 'p') and a.attnum > 0 and not a.attisdropped and c.oid <> ?::oid "
            "union all select format('資料表「%s」', shown(inhrelid)) from pg_inherits where inhparent = ?::oid")),
        {oid, oid, oid});
    if (r.rowCount() > 0)
        throw DbError(QStringLiteral("更新資料庫時須重排資料表「%1」的欄位, 但貴公司自訂的%2依附其上, 無法一併保留。"
                                     "資料庫未更新, 仍維持原狀。")
                          .arg(table, r.text(0, 0)));
}

// A table of an earlier build gets the columns it lacks in place: the
// table and everything on it stay as they are (its rows, owner and
// rights, indexes, triggers, keys to and from it, comments, storage
// options, the views and functions over it). Where the server keeps its
// row number (the file's rowid), it stays the last column, so that columns
// read by position stand where a new database has them: a column made
// after the new ones takes its numbers over, the old one goes, and the new
// one takes its name, numbering, sequence and the rights and comments the
// shop gave them.
struct ColumnsAdded {
    QString oid;
    QString block;
    bool rowNumberMoves = false;
};

ColumnsAdded columnsAdded(Connection &c, const QString &table, const QStringList &definitions)
{
    const QString oid = c.scalar(QStringLiteral("select to_regclass(quote_ident(?))::oid::text"), {table}).toString();
    const RowArray r = c.select(
        QStringLiteral(
            "select format('%I.%I', n.nspname, c.relname), a.attidentity, format_type(a.atttypid, a.atttypmod), "
            "a.attnotnull, a.attstattarget, coalesce(array_to_string(a.attoptions, ', '), ''), "
            "coalesce(pg_get_serial_sequence(format('%I.%I', n.nspname, c.relname), 'rowid'), ''), "
            "a.attnum is not null "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "left join pg_attribute a on a.attrelid = c.oid and a.attname = 'rowid' and not a.attisdropped "
            "where c.oid = ?::oid"),
        {oid});
    const QString name = r.text(0, 0);
    const bool rowNumber = r(7, 0).toBool();
    Block b;
    QStringList adds;
    for (const QString &definition : definitions)
        adds << QStringLiteral("add column ") + definition;
    if (!rowNumber) {
        b.run(QStringLiteral("alter table %1 %2").arg(name, adds.join(QStringLiteral(", "))));
        return {oid, b.text(), false};
    }
    refuseWhatStandsOnTheRows(c, oid, table);
    const QString identity = r.text(1, 0);
    const QString sequence = r.text(6, 0);
    b.run(QStringLiteral("alter table %1 %2, add column marovel_rowid %3 generated always as (rowid) stored")
              .arg(name, adds.join(QStringLiteral(", ")), r.text(2, 0)));
    b.run(QStringLiteral("alter table %1 alter column marovel_rowid drop expression").arg(name));
    if (!identity.isEmpty()) {
        // The numbering goes on where it stood.
        const RowArray s = c.select(QStringLiteral("select last_value, is_called from %1").arg(sequence));
        const RowArray o = c.select(
            QStringLiteral("select format('sequence name %s start with %s increment by %s minvalue %s maxvalue %s "
                           "cache %s%s', ?::text, seqstart, seqincrement, seqmin, seqmax, seqcache, "
                           "case when seqcycle then ' cycle' else ' no cycle' end) from pg_sequence "
                           "where seqrelid = to_regclass(?::text)"),
            {sequence, sequence});
        const RowArray kept = relationDecorations(
            c, c.scalar(QStringLiteral("select to_regclass(?)::oid::text"), {sequence}).toString());
        b.run(QStringLiteral("alter table %1 drop column rowid cascade").arg(name));
        b.run(QStringLiteral("alter table %1 rename column marovel_rowid to rowid").arg(name));
        b.run(QStringLiteral("alter table %1 alter column rowid set not null").arg(name));
        b.run(QStringLiteral("alter table %1 alter column rowid add generated %2 as identity (%3)")
                  .arg(name, identity == QLatin1String("d") ? QStringLiteral("by default") : QStringLiteral("always"),
                       o.text(0, 0)));
        b.run(QStringLiteral("select setval(%1, %2, %3)")
                  .arg(literal(sequence), s.text(0, 0),
                       s(1, 0).toBool() ? QStringLiteral("true") : QStringLiteral("false")));
        decorate(b, kept, true);
    } else {
        b.run(QStringLiteral("alter table %1 drop column rowid cascade").arg(name));
        b.run(QStringLiteral("alter table %1 rename column marovel_rowid to rowid").arg(name));
        if (r(3, 0).toBool())
            b.run(QStringLiteral("alter table %1 alter column rowid set not null").arg(name));
    }
    // What the shop gave the column itself.
    const RowArray column = c.select(
        QStringLiteral("select format('grant %s (rowid) on table %s to ', a.privilege_type, ?::text) || ") + kGrantee
            + QStringLiteral(
                " from pg_attribute t, aclexplode(t.attacl) a where t.attrelid = ?::oid and t.attname = 'rowid' "
                "union all select format('comment on column %s.rowid is %L', ?::text, "
                "col_description(?::oid, t.attnum)) "
                "from pg_attribute t where t.attrelid = ?::oid and t.attname = 'rowid' "
                "and col_description(?::oid, t.attnum) is not null"),
        {name, oid, name, oid, oid, oid});
    for (int i = 0; i < column.rowCount(); ++i)
        b.run(column(0, i).toString());
    if (r(4, 0).toInt() >= 0)
        b.run(QStringLiteral("alter table %1 alter column rowid set statistics %2").arg(name).arg(r(4, 0).toInt()));
    if (!r.text(5, 0).isEmpty())
        b.run(QStringLiteral("alter table %1 alter column rowid set (%2)").arg(name, r.text(5, 0)));
    return {oid, b.text(), true};
}

// The columns of the schema's statement a table of an earlier build lacks,
// as the statement defines them.
QStringList missingColumns(Connection &c, const QString &table, const QString &statement)
{
    QSet<QString> have;
    for (const QString &h : storedColumns(c, table))
        have.insert(h.toLower());
    QStringList out;
    for (const auto &[column, definition] : columnDefinitions(withoutLeadingComments(statement)))
        if (!have.contains(column.toLower()))
            out << definition;
    return out;
}

// The owner, rights and comments the shop gave the program's views, given
// back to the views of those names the upgrade makes anew. Only those with
// something to give back, or where default privileges would give the new
// one rights the old one did not have.
QString programViewsDecorations(Connection &c, const QStringList &views)
{
    const RowArray r = c.select(
        QStringLiteral("select c.oid::text from pg_class c where c.oid = any(?::oid[]) and (c.relacl is not null "
                       "or c.relowner <> (select oid from pg_roles where rolname = current_user) "
                       "or obj_description(c.oid, 'pg_class') is not null "
                       "or exists (select from pg_attribute a where a.attrelid = c.oid and (a.attacl is not null "
                       "or col_description(c.oid, a.attnum) is not null)) "
                       "or exists (select from pg_default_acl where defaclobjtype = 'r' "
                       "and defaclrole = (select oid from pg_roles where rolname = current_user))) order by c.oid"),
        {oidArray(views)});
    Block b;
    for (int i = 0; i < r.rowCount(); ++i) {
        const RowArray decorations = relationDecorations(c, r.text(0, i));
        b.code(QStringLiteral("if to_regclass(%1) is not null then").arg(literal(decorations.text(1, 0))));
        decorate(b, decorations, false, true);
        b.code(QStringLiteral("end if;"));
    }
    return b.isEmpty() ? QString() : b.text();
}

// The shop's objects taken down made again, each after those it stands
// on; one that cannot be made over the new schema refuses the whole
// upgrade, so nothing of the shop's is lost.
void remakeShopsObjects(Connection &c, std::vector<Carried> objects)
{
    QString why;
    while (!objects.empty()) {
        const size_t before = objects.size();
        for (auto it = objects.begin(); it != objects.end();) {
            try {
                c.execute(it->block, {}, Refusal::Handled);
            } catch (const DbError &e) {
                if (e.isConnectionLost())
                    throw;
                why = QStringLiteral("%1: %2").arg(it->name, e.text());
                ++it;
                continue;
            }
            it = objects.erase(it);
        }
        if (objects.size() == before)
            throw DbError(QStringLiteral("更新資料庫時無法重建貴公司自訂的%1。資料庫未更新, 仍維持原狀。").arg(why));
    }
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

// A database of an earlier build is brought up to date in place: the
// tables and columns it lacks are added (the tables kept with all that
// stands on them), the program's views and the indexes whose form changed
// are made anew, its functions and triggers replaced; then the derived
// tables made just now are filled and the column fills complete the rows
// stored without their new columns. What the shop made that goes with what
// is made anew (its views over the program's views in any schema, and all
// that stands on them) is made again as it was, owner, rights and comments
// and all; and the shop's owner, rights and comments of the program's views
// stay. What cannot be carried so refuses the upgrade, named: before
// anything changes where the catalog shows it, else where it cannot be made
// again, the transaction undoing all. Tables, columns and indexes the
// schema no longer names stay as they are.
void upgradeSchema(Connection &c, const ServerSchema &s, const StoredSchema &stored, const QString &script)
{
    const Dialect &d = c.dialect();
    // The server's notices of what already exists or goes with a view are
    // expected here, not news for the workstation's terminal.
    c.exec(QStringLiteral("set local client_min_messages = warning"));
    // What is taken down and made anew, and what of the shop's goes with
    // it, is known before anything changes.
    QSet<QString> programViews = stored.views;
    for (const QString &view : s.views)
        programViews.insert(createdName(view).toLower());
    Takedown down;
    const RowArray views = c.select(QStringLiteral(
        "select c.oid::text, c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where c.relkind = 'v' and n.nspname = current_schema() order by c.oid"));
    QStringList droppedViews;
    for (int i = 0; i < views.rowCount(); ++i)
        if (programViews.contains(views.text(1, i).toLower())) {
            down.views << views.text(0, i);
            droppedViews << views(1, i).toString();
        }
    QSet<QString> remadeIndexes;
    for (const auto &[name, statement] : s.indexes) {
        const QString oid =
            c.scalar(QStringLiteral("select coalesce(to_regclass(quote_ident(?))::oid::text, '')"), {name}).toString();
        if (oid.isEmpty())
            continue;
        down.programIndexes.insert(oid);
        if (stored.indexes.value(name) != indexForm(statement)) {
            down.indexes << oid;
            remadeIndexes.insert(name);
        }
    }
    for (const QString &statement : s.functionsAndTriggers + s.preamble) {
        const QString kind = kindOf(statement);
        if (kind == QLatin1String("function"))
            down.programRoutines.insert(createdName(statement).toLower());
        else if (kind == QLatin1String("trigger"))
            down.programTriggers.insert(createdName(statement).toLower());
    }
    std::vector<std::pair<QString, ColumnsAdded>> added;
    QSet<QString> madeNow;
    for (const auto &[name, statement] : s.tables) {
        if (!d.hasTable(c, name)) {
            madeNow.insert(name.toLower());
            continue;
        }
        const QStringList missing = missingColumns(c, name, statement);
        if (missing.isEmpty())
            continue;
        added.push_back({name, columnsAdded(c, name, missing)});
        if (added.back().second.rowNumberMoves)
            down.tables << added.back().second.oid;
    }
    const std::vector<Carried> shops = shopsObjectsTakenDown(c, down);
    const QString programViewsKept = programViewsDecorations(c, down.views);

    for (const QString &statement : s.preamble)
        c.exec(replacing(statement));
    // The program's views go first: a view that reads a table stands in the
    // way of its new columns, and they are all made again below.
    for (const QString &view : droppedViews)
        c.exec(QStringLiteral("drop view if exists %1 cascade").arg(quoted(view)));
    for (const auto &[name, statement] : s.tables)
        if (madeNow.contains(name.toLower()))
            c.exec(statement);
    for (const auto &[name, columns] : added) {
        c.exec(columns.block);
        // The planner's figures for the rows written anew.
        if (columns.rowNumberMoves)
            c.exec(QStringLiteral("analyze %1").arg(quoted(name)));
    }
    for (const auto &[name, statement] : s.indexes) {
        const bool present =
            c.scalar(QStringLiteral("select (to_regclass(quote_ident(?)) is not null)::int"), {name}).toInt();
        if (present && !remadeIndexes.contains(name))
            continue;
        if (present)
            c.exec(QStringLiteral("drop index %1 cascade").arg(quoted(name)));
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
    if (!programViewsKept.isEmpty())
        c.exec(programViewsKept);
    remakeShopsObjects(c, shops);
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
