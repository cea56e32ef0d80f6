#include "platform/db/server/schema.h"

#include "platform/db/schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/driver.h"
#include "platform/db/maintenance.h"
#include "platform/db/server/maintenance.h"
#include "platform/db/server/session.h"
#include "platform/db/server/upgrade_catalog.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"
#include "platform/db/file/driver.h"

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

ServerSchema serverSchema(const Driver &d, const QString &script, const QString &serverScript)
{
    ServerSchema s;
    s.preamble = d.schemaPreamble();
    for (const QString &statement : serverOrder(fileDriver().statements(script))) {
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

// A query of the upgrade's catalog queries (upgrade_catalog.sql).
QString catalog(const char *name) { return server::upgradeCatalogQuery(QString::fromUtf8(name)); }

QString oidArray(const QStringList &oids) { return QLatin1Char('{') + oids.join(QLatin1Char(',')) + QLatin1Char('}'); }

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
RowArray relationDecorations(Connection &c, const QString &oid) { return c.select(catalog("relation decorations"), {oid}); }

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
        b.run(c.scalar(catalog("view made again"), {oid}).toString());
        decorate(b, relationDecorations(c, oid));
    } else if (kind == QLatin1String("routine")) {
        const RowArray r = c.select(catalog("routine made again"), {oid});
        int i = 1;
        for (; i < r.rowCount() && r(0, i).toInt() < 4; ++i)
            b.run(r(1, i).toString());
        b.revokeEveryRight(QStringLiteral("routine ") + r.text(1, 0), routineAcl(r.text(1, 0)));
        for (; i < r.rowCount(); ++i)
            b.run(r(1, i).toString());
    } else {
        // The rest have no owner or rights of their own: those of the
        // table they stand on.
        const RowArray r = c.select(catalog(QStringLiteral("%1 made again").arg(kind).toUtf8().constData()), {oid});
        for (int i = 0; i < r.rowCount(); ++i)
            b.run(r(1, i).toString());
    }
    return b.text();
}

// What the upgrade takes down to make again: the program's views, the
// program's indexes whose form changed, the row number of each table
// that gets columns (it moves behind them), and the columns whose type
// changes. The rest of the program's own is known by name.
struct Takedown {
    QStringList views;    // oids
    QStringList indexes;  // oids
    QStringList tables;   // oids
    QStringList retypedTables;   // oids, in step with
    QStringList retypedColumns;  // their column numbers
    QSet<QString> programIndexes;    // oids of every program index there
    QSet<QString> programRoutines;   // names, lower case
    QSet<QString> programTriggers;   // names, lower case
};

QString refusal(const QString &why) { return why + QStringLiteral("資料庫未更新, 仍維持原狀。"); }

// The shop's objects that go with what the upgrade takes down, found
// through the catalog's dependencies (a view over a view over the
// program's, in any schema; a function of a view's row type; a trigger,
// rule or index on such a view; a key or index on the row number; a view
// or trigger over a column whose type changes), each with the block that
// makes it again as it was. One that cannot be made again (a column of a
// table whose type is a view's row), or not as its owner's (a role this
// program's role cannot act as), refuses the upgrade before anything is
// changed, naming it, what it stands on and what to do. `takenFirst`
// gets what must be out of the way before a column's type changes (the
// server changes none under a view or trigger), the program's own too.
std::vector<Carried> shopsObjectsTakenDown(Connection &c, const Takedown &t, QStringList &takenFirst)
{
    const RowArray r = c.select(catalog("dependents"), {oidArray(t.views), oidArray(t.indexes), oidArray(t.tables),
                                                        oidArray(t.retypedTables), oidArray(t.retypedColumns)});
    std::vector<Carried> out;
    const QSet<QString> views(t.views.cbegin(), t.views.cend());
    QString me;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString oid = r.text(1, i), kind = r.text(3, i), name = r(4, i).toString();
        const QString root = r.text(2, i), shown = r.text(5, i);
        const bool programIndex = kind == QLatin1String("index") && t.programIndexes.contains(oid);
        const bool program = (kind == QLatin1String("view") && views.contains(oid)) || programIndex
                             || (kind == QLatin1String("routine") && t.programRoutines.contains(name))
                             || (kind == QLatin1String("trigger") && t.programTriggers.contains(name));
        if (r(10, i).toBool() && !programIndex)
            takenFirst << r.text(11, i);
        if (program)
            continue;
        if (kind == QLatin1String("other") || kind == QLatin1String("column"))
            throw DbError(refusal(QStringLiteral("更新資料庫時須%1, 但貴公司自訂的%2依附其上, 無法一併保留。").arg(root, shown)));
        if (me.isEmpty())
            me = c.scalar(QStringLiteral("select current_user::text")).toString();
        const QString owner = r.text(6, i);
        if (!r(7, i).toBool())
            throw DbError(refusal(
                QStringLiteral("更新資料庫時須%1, 但貴公司自訂的%2依附其上, 它屬於資料庫角色「%3」, 本程式所用的角色「%4」"
                               "無法以「%3」的名義重建它, 無法一併保留。請先將它改歸角色「%4」所有, "
                               "或以角色「%3」執行新版本的第一次啟動。")
                    .arg(root, shown, owner, me)));
        if (!r(9, i).toBool())
            throw DbError(refusal(
                QStringLiteral("更新資料庫時須%1, 但貴公司自訂的%2依附其上, 本程式所用的角色「%3」無權在結構描述「%4」"
                               "中重建它, 無法一併保留。請先授予角色「%3」在「%4」建立物件的權限 (CREATE), "
                               "或以擁有「%4」的角色執行新版本的第一次啟動。")
                    .arg(root, shown, me, r.text(8, i))));
        out.push_back({shown, remakeBlock(c, kind, oid)});
    }
    return out;
}

// A table whose rows the server writes anew (its row number moved) cannot
// change while a table of the shop's holds its rows as values or inherits
// from it: that refuses the upgrade before anything is changed.
void refuseWhatStandsOnTheRows(Connection &c, const QString &oid, const QString &table)
{
    const RowArray r = c.select(catalog("rows held"), {oid, oid, oid});
    if (r.rowCount() > 0)
        throw DbError(refusal(QStringLiteral("更新資料庫時須重排資料表「%1」的欄位, 但貴公司自訂的%2依附其上, 無法一併保留。")
                                  .arg(table, r.text(0, 0))));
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

ColumnsAdded columnsAdded(Connection &c, const QString &table, const QString &oid, const QStringList &definitions)
{
    const RowArray r = c.select(catalog("row number"), {oid});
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
        const RowArray o = c.select(catalog("sequence options"), {sequence, sequence});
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
    const RowArray column = c.select(catalog("row number decorations"), {name, oid, name, oid, oid, oid});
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

// A column definition's name as written and its type as declared (what
// comes before its constraints); an empty type where it declares none.
QPair<QString, QString> declaredColumn(const QString &definition)
{
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*("(?:[^"]|"")*"|\S+)\s+(.*?)\s*(?:\b(?:not|null|default|primary|unique|check|references|)"
                       R"(collate|generated|constraint)\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = column.match(definition);
    return {m.captured(1), m.captured(2)};
}

// A column of an existing table whose type is not the one the program
// declares: changed in place once every value is known to convert.
struct TypeChange {
    QString tableOid;
    QString table;  // as the messages name it
    QString column;
    QString from, to;
    QString number;  // the column's
};

// The columns of the program's existing tables (oid, statement) whose
// type differs from the one the schema declares, compared as the server
// declares both (a table of the declared columns made for the while). One
// whose stored values do not all convert exactly refuses the upgrade
// before anything changes, naming it and how many do not.
std::vector<TypeChange> typeChanges(Connection &c, const QList<QPair<QString, QString>> &tables)
{
    QStringList live, declared, made;
    for (const auto &[oid, statement] : tables) {
        QStringList columns;
        for (const auto &[column, definition] : columnDefinitions(withoutLeadingComments(statement))) {
            const auto [written, type] = declaredColumn(definition);
            if (!type.isEmpty() && column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
                columns << written + QLatin1Char(' ') + type;
        }
        if (columns.isEmpty())
            continue;
        const QString own = QStringLiteral("marovel_declared_%1").arg(declared.size());
        made << QStringLiteral("create temp table %1 (%2)").arg(own, columns.join(QStringLiteral(", ")));
        live << oid;
        declared << QStringLiteral("pg_temp.") + own;
    }
    std::vector<TypeChange> out;
    if (made.isEmpty())
        return out;
    c.exec(QStringLiteral("savepoint marovel_types; ") + made.join(QStringLiteral("; ")));
    const RowArray r = c.select(catalog("column types"), {oidArray(live), oidArray(declared)});
    QStringList notConverting;
    if (r.rowCount() > 0)
        c.exec(catalog("values not converting"));
    for (int i = 0; i < r.rowCount(); ++i) {
        TypeChange t{r.text(0, i), r.text(1, i), r.text(2, i), r.text(3, i), r.text(4, i), r.text(7, i)};
        const qint64 left = c.scalar(QStringLiteral("select pg_temp.marovel_unconverted(?::oid, ?, ?, ?, ?, ?::boolean)"),
                                     {t.tableOid, t.column, t.from, t.to, r.text(5, i), r(6, i).toBool()})
                                .toLongLong();
        if (left > 0)
            notConverting << QStringLiteral("資料表「%1」欄位「%2」有 %3 筆資料無法由 %4 完整轉換為 %5")
                                 .arg(t.table, t.column)
                                 .arg(left)
                                 .arg(t.from, t.to);
        out.push_back(t);
    }
    c.exec(QStringLiteral("rollback to savepoint marovel_types; release savepoint marovel_types"));
    if (!notConverting.isEmpty())
        throw DbError(refusal(QStringLiteral("更新資料庫時須變更欄位的型別, 但%1。請先修正這些資料, 再啟動新版本。")
                                  .arg(notConverting.join(QStringLiteral("、")))));
    return out;
}

// What of the shop's keeps the server from changing the types of columns
// (`numbers`) of table `oid` (`alters`, as the upgrade gives them): each
// object the server makes again from an expression over them, tried on an
// empty copy of the table's columns made for the while, as the server
// would make it over the new types. As the messages name them.
QStringList notMadeOverTheNewTypes(Connection &c, const QString &oid, const QString &table, const QStringList &numbers,
                                   const QString &alters, const QSet<QString> &programIndexes)
{
    const QStringList program(programIndexes.cbegin(), programIndexes.cend());
    const RowArray r = c.select(catalog("made again over columns"), {oid, oidArray(numbers), oidArray(program)});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        Block b;
        b.run(QStringLiteral("create temp table marovel_try (like %1)").arg(table));
        if (!r.text(1, i).isEmpty())
            b.run(r.text(1, i));
        b.run(QStringLiteral("alter table pg_temp.marovel_try ") + alters);
        if (!r.text(2, i).isEmpty())
            b.run(r.text(2, i));
        b.run(QStringLiteral("drop table pg_temp.marovel_try"));
        try {
            c.execute(b.text(), {}, Refusal::Handled);
        } catch (const DbError &e) {
            if (e.isConnectionLost())
                throw;
            out << r.text(0, i);
        }
    }
    return out;
}

// Whether the index of that oid stands as the program's statement makes
// it now: its definition as the server gives it, against the one the
// statement gives on an empty copy of its table, made for the while. One
// that does is never built again, however its form was recorded.
bool inProgramsForm(Connection &c, const QString &oid, const QString &statement)
{
    static const QRegularExpression on(
        QStringLiteral(R"re(^create\s+(?:unique\s+)?index\s+(?:if\s+not\s+exists\s+)?(?:"(?:[^"]|"")*"|[^\s(]+)\s+on\s+)re"
                       R"re((?:only\s+)?("(?:[^"]|"")*"|[^\s(]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    const QString body = withoutLeadingComments(statement);
    const QRegularExpressionMatch m = on.match(body);
    if (!m.hasMatch())
        return false;
    const RowArray table = c.select(QStringLiteral("select format('%I.%I', n.nspname, t.relname), t.relname "
                                                   "from pg_index i join pg_class t on t.oid = i.indrelid "
                                                   "join pg_namespace n on n.oid = t.relnamespace "
                                                   "where i.indexrelid = ?::oid"),
                                    {oid});
    // The statement's table, as the server reads the name, is the index's.
    QString named = m.captured(1);
    named = named.startsWith(QLatin1Char('"')) ? named.mid(1, named.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                                               : named.toLower();
    if (table.rowCount() != 1 || named != table.text(1, 0).toLower())
        return false;
    const QString copy = QStringLiteral("pg_temp.") + quotedName(table.text(1, 0));
    bool same = false;
    try {
        c.exec(QStringLiteral("savepoint marovel_form; create temp table %1 (like %2); %3")
                   .arg(quotedName(table.text(1, 0)), table.text(0, 0),
                        body.left(m.capturedStart(1)) + copy + body.mid(m.capturedEnd(1))));
        const QString form = catalog("index form");
        same = c.scalar(QStringLiteral("select (%1) = (%1)").arg(form),
                        {c.scalar(QStringLiteral("select indexrelid::text from pg_index where indrelid = ?::regclass"),
                                  {copy}),
                         oid})
                   .toBool();
    } catch (const DbError &e) {
        // Not made so on the table as it stands: made anew below.
        if (e.isConnectionLost())
            throw;
    }
    c.exec(QStringLiteral("rollback to savepoint marovel_form; release savepoint marovel_form"));
    return same;
}

// The owner, rights and comments the shop gave the program's views, given
// back to the views of those names the upgrade makes anew. Only those with
// something to give back, or where default privileges would give the new
// one rights the old one did not have.
QString programViewsDecorations(Connection &c, const QStringList &views)
{
    const RowArray r = c.select(catalog("program views decorated"), {oidArray(views)});
    Block b;
    for (int i = 0; i < r.rowCount(); ++i) {
        const RowArray decorations = relationDecorations(c, r.text(0, i));
        b.code(QStringLiteral("if to_regclass(%1) is not null then").arg(literal(decorations.text(1, 0))));
        decorate(b, decorations, false, true);
        b.code(QStringLiteral("end if;"));
    }
    return b.isEmpty() ? QString() : b.text();
}

// The program's own relations the upgrade changes or makes anew stay
// their owners': one the shop gave a role this program's role cannot act
// as refuses the upgrade before anything changes, naming both.
void refuseWhatIsBeyondReach(Connection &c, const QStringList &oids)
{
    const RowArray r = c.select(catalog("program relations beyond reach"), {oidArray(oids)});
    if (r.rowCount() == 0)
        return;
    throw DbError(refusal(QStringLiteral("更新資料庫時須變更%1, 但它屬於資料庫角色「%2」, 本程式所用的角色「%3」無法變更它。"
                                         "請先將它改歸角色「%3」所有, 或以角色「%2」執行新版本的第一次啟動。")
                              .arg(r.text(0, 0), r.text(1, 0), r.text(2, 0))));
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

// How long each try at the locks the upgrade takes first waits behind the
// others' reads, and so the longest a read queues behind it: long enough
// for the look at what it waits behind to answer.
constexpr int kLockTryMs = 400;

// `statements`, which take what the others' reads wait for (a table whose
// form changes, a view dropped), run together before anything else
// changes, each try under a short lock time-out: one that cannot have
// every lock in time is undone whole and tried again, so a read queues
// behind a try no longer than it lasts, and between tries the upgrade
// holds nothing a read waits for. The tries are one wait of the upgrade's,
// shown as one behind the others' work, under its own bound and give-up.
void takeFirst(Connection &c, const QStringList &statements)
{
    if (statements.isEmpty())
        return;
    const WaitScope wait(WaitScope::Upgrade);
    // A shorter bound the database or the role sets stands.
    const int bound =
        c.scalar(QStringLiteral("select (extract(epoch from current_setting('lock_timeout')::interval) * 1000)::int"))
            .toInt();
    Block b;
    b.code(QStringLiteral("declare was text := current_setting('lock_timeout'); begin"));
    b.code(QStringLiteral("perform set_config('lock_timeout', '%1ms', true);")
               .arg(bound > 0 ? std::min(bound, kLockTryMs) : kLockTryMs));
    b.code(QStringLiteral("begin"));
    for (const QString &statement : statements)
        b.run(statement);
    b.code(QStringLiteral("perform set_config('marovel.locks', 'held', true);"));
    // Undone whole, so no try holds anything after it.
    b.code(QStringLiteral("exception when lock_not_available then perform set_config('marovel.locks', '', true);"));
    b.code(QStringLiteral("end; perform set_config('lock_timeout', was, true); end;"));
    const QString tryOnce = b.text() + QStringLiteral("; select current_setting('marovel.locks')");
    while (c.scalar(tryOnce).toString() != QLatin1String("held")) {
        // What the try was found waiting behind, where it was asked in time.
        const WaitFor behind = waiting::lastWaitedFor();
        if (!waiting::goesOn(behind == WaitFor::Server ? WaitFor::OtherWork : behind, waiting::lastTool()))
            throw waitRefusal(waiting::ended(), ServerEnd::None, QString());
        QThread::msleep(waiting::nextAskMs());
    }
    // Held: what the upgrade waits for from here on is its own work.
    waiting::goesOn(WaitFor::Server);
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
// stands on them), a column whose type the schema declares otherwise is
// changed where every value converts, the program's views and the indexes
// not in the program's form are made anew, its functions and triggers
// replaced; then the derived tables made just now are filled and the
// column fills complete the rows stored without their new columns. What
// the shop made that goes with what is made anew (its views over the
// program's views in any schema, materialized or not, and all that stands
// on them) is made again as it was, owner, rights and comments and all;
// the owner, rights and comments of the program's views and the tables'
// replica identities stay. What cannot be carried so refuses the upgrade,
// named: before anything changes where the catalog shows it, else where it
// cannot be made again, the transaction undoing all. Tables, columns and
// indexes the schema no longer names stay as they are.
void upgradeSchema(Connection &c, const ServerSchema &s, const StoredSchema &stored, const QString &script)
{
    const Driver &d = c.driver();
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
        if (stored.indexes.value(name) != indexForm(statement) && !inProgramsForm(c, oid, statement)) {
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
    QList<QPair<QString, QString>> kept;
    QStringList changed = down.views;
    for (const auto &[name, statement] : s.tables) {
        if (!d.hasTable(c, name)) {
            madeNow.insert(name.toLower());
            continue;
        }
        const QString oid =
            c.scalar(QStringLiteral("select to_regclass(quote_ident(?))::oid::text"), {name}).toString();
        kept.append({oid, statement});
        const QStringList missing = missingColumns(c, name, statement);
        if (missing.isEmpty())
            continue;
        added.push_back({name, columnsAdded(c, name, oid, missing)});
        changed << added.back().second.oid;
        if (added.back().second.rowNumberMoves)
            down.tables << added.back().second.oid;
    }
    const std::vector<TypeChange> retyped = typeChanges(c, kept);
    for (const TypeChange &t : retyped) {
        down.retypedTables << t.tableOid;
        down.retypedColumns << t.number;
        changed << t.tableOid;
    }
    refuseWhatIsBeyondReach(c, changed + down.indexes);
    QStringList takenFirst;
    const std::vector<Carried> shops = shopsObjectsTakenDown(c, down, takenFirst);
    const QString programViewsKept = programViewsDecorations(c, down.views);
    QStringList keptTables;
    for (const auto &table : kept)
        keptTables << table.first;
    // A replica identity on an index goes with the index; one of a
    // published table must let the upgrade's own updates through meanwhile.
    const RowArray identities = c.select(catalog("replica identities"), {oidArray(keptTables)});

    // The tables whose form changes, their row numbers', indexes' and
    // identities' included, and the record of the schema.
    QStringList reshaped = down.retypedTables;
    for (const auto &table : added)
        reshaped << table.second.oid;
    const RowArray reshapedNames = c.select(
        QStringLiteral("select format('%I.%I', n.nspname, c.relname) from pg_class c "
                       "join pg_namespace n on n.oid = c.relnamespace where c.oid in (select unnest(?::oid[]) "
                       "union select indrelid from pg_index where indexrelid = any(?::oid[]) "
                       "union select to_regclass('marovel_schema')) order by c.oid"),
        {oidArray(reshaped), oidArray(down.indexes)});
    QStringList locked;
    for (int i = 0; i < reshapedNames.rowCount(); ++i)
        locked << reshapedNames.text(0, i);
    for (int i = 0; i < identities.rowCount(); ++i)
        locked << identities.text(0, i);

    for (const QString &statement : s.preamble)
        c.exec(replacing(statement));
    // The program's views go first: a view that reads a table stands in the
    // way of its new columns, and they are all made again below; so does
    // what stands on a column whose type changes. With them the upgrade
    // takes every table whose form it changes from the others' reads.
    QStringList first;
    if (!locked.isEmpty())
        first << QStringLiteral("lock table %1 in access exclusive mode").arg(locked.join(QStringLiteral(", ")));
    for (const QString &view : droppedViews)
        first << QStringLiteral("drop view if exists %1 cascade").arg(quotedName(view));
    takeFirst(c, first + takenFirst);
    for (int i = 0; i < identities.rowCount(); ++i)
        c.exec(QStringLiteral("alter table %1 replica identity full").arg(identities.text(0, i)));
    for (size_t i = 0; i < retyped.size();) {
        // One rewrite of a table for all its columns.
        const QString table = retyped[i].tableOid;
        QStringList alters;
        QStringList named;
        QStringList numbers;
        for (; i < retyped.size() && retyped[i].tableOid == table; ++i) {
            alters << QStringLiteral("alter column %1 type %2 using %1::%2").arg(quotedName(retyped[i].column), retyped[i].to);
            named << QStringLiteral("欄位「%1」改為 %2").arg(retyped[i].column, retyped[i].to);
            numbers << retyped[i].number;
        }
        const QString shown = retyped[i - 1].table;
        const QString name = c.scalar(QStringLiteral("select ?::oid::regclass::text"), {table}).toString();
        const QString change = alters.join(QStringLiteral(", "));
        try {
            c.execute(QStringLiteral("alter table %1 %2").arg(name, change), {}, Refusal::Handled);
        } catch (const DbError &e) {
            if (e.isConnectionLost())
                throw;
            // The server's words name what it could not make again in its
            // own terms: the program names the shop's object.
            const QStringList standing = notMadeOverTheNewTypes(c, table, name, numbers, change, down.programIndexes);
            const QString why = standing.isEmpty()
                                    ? QString()
                                    : QStringLiteral(", 因為其上的%1無法在新的型別上重建。請先刪除或修改它, 再啟動新版本")
                                          .arg(standing.join(QStringLiteral("、")));
            throw DbError(refusal(QStringLiteral("更新資料庫時無法將資料表「%1」的%2%3。")
                                      .arg(shown, named.join(QStringLiteral("、")), why)));
        }
    }
    for (const auto &[name, statement] : s.tables)
        if (madeNow.contains(name.toLower()))
            c.exec(statement);
    for (const auto &[name, columns] : added) {
        c.exec(columns.block);
        // The planner's figures for the rows written anew.
        if (columns.rowNumberMoves)
            c.exec(QStringLiteral("analyze %1").arg(quotedName(name)));
    }
    for (const auto &[name, statement] : s.indexes) {
        const bool present =
            c.scalar(QStringLiteral("select (to_regclass(quote_ident(?)) is not null)::int"), {name}).toInt();
        if (present && !remadeIndexes.contains(name))
            continue;
        if (present)
            c.exec(QStringLiteral("drop index %1 cascade").arg(quotedName(name)));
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
    for (int i = 0; i < identities.rowCount(); ++i)
        c.exec(QStringLiteral("alter table %1 %2").arg(identities.text(0, i), identities.text(1, i)));
}

} // namespace

bool server::ensureSchema(const QString &script, const QString &serverScript, int generation)
{
    Connection c;
    const Driver &d = c.driver();
    // The functions the schema and the stores call are part of the schema.
    const int mark = schemaMark(d.schemaPreamble().join(QLatin1Char('\n')) + script + serverScript);
    // A schema made is made for good: finding this one needs no turn among
    // the writers, only a mark that differs does, or another's upgrade
    // running now. Read before that commits, its database would pass for
    // this program's (an older one would reach its login and be refused
    // at its first save): the start waits for it as for a maintenance and
    // reads what it made. Looked at before the schema is read, so one
    // that commits in between is read.
    const bool upgradeRuns =
        c.scalar(QStringLiteral("select exists (%1)")
                     .arg(server::markedBeside(maintenanceToolNumber(QStringLiteral("資料庫更新")))))
            .toBool();
    if (!upgradeRuns && storedSchema(c).mark == mark) {
        watchSchemaGeneration();
        return false;
    }
    // Found under the writers' turn, once any upgrade before it is done:
    // this program's schema is taken, a newer program's refused.
    const auto settled = [&](Transaction &t, const StoredSchema &found) {
        if (found.mark == mark) {
            t.commit();
            watchSchemaGeneration();
            return true;
        }
        if (found.mark != 0 && found.generation > generation)
            throw DbError(newerProgramText());
        return false;
    };
    if (upgradeRuns) {
        // Waited for as a save waits behind a maintenance: shown as the
        // others' upgrade, not as one of this start's own.
        Transaction t(c);
        if (settled(t, storedSchema(c)))
            return false;
    }
    // The upgrade marks itself as a maintenance for as long as it runs:
    // the others starting meanwhile wait for it, however long it takes,
    // and find it done. Its own waits behind another's read are its own.
    const UpgradeCalls upgrading;
    const MaintenanceMark marked(QStringLiteral("資料庫更新"));
    // Writers take turns: of two programs starting on an empty (or an
    // older) database one makes (upgrades) the schema and the other waits
    // and finds it done.
    Transaction t(c);
    const StoredSchema found = storedSchema(c);
    if (settled(t, found))
        return false;
    const ServerSchema s = serverSchema(d, script, serverScript);
    const bool empty = found.mark == 0;
    {
        // One wait from its first statement to its last, shown as the
        // upgrade's own work: a rewrite of a long table takes a while.
        const WaitScope work(WaitScope::Upgrade);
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
    }
    t.commit();
    watchSchemaGeneration();
    return empty;
}

} // namespace db
