#include "platform/db/schema_runner.h"

#include <QRegularExpression>

#include <functional>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/schema_text.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"

namespace db {

namespace {

// The schema files' statements in the order the server takes them. It
// checks every name a view or an index uses when it is made, and a view may
// read the tables and views of any folder, so every table comes first, then
// the indexes, then the views, each after the views it reads; then the
// statements that fill rows. The file's triggers are left out: the server's
// own are written beside them.
QStringList serverOrder(const QStringList &statements)
{
    using RE = QRegularExpression;
    static const RE kind(QStringLiteral(R"(^create\s+(?:unique\s+)?(table|index|view|trigger)\b)"),
                         RE::CaseInsensitiveOption);
    static const RE viewName(
        QStringLiteral(R"re(^create\s+view\s+(?:if\s+not\s+exists\s+)?(?:"([^"]+)"|\[([^\]]+)\]|([^\s(]+)))re"),
        RE::CaseInsensitiveOption);
    QStringList tables, indexes, others;
    struct View {
        QString name, sql;
        std::vector<int> reads;
        int state = 0;  // 0 not placed, 1 being placed, 2 placed
    };
    std::vector<View> views;
    for (const QString &statement : statements) {
        const QString body = withoutLeadingComments(statement);
        const QString k = kind.match(body).captured(1).toLower();
        if (k == QLatin1String("table"))
            tables << statement;
        else if (k == QLatin1String("index"))
            indexes << statement;
        else if (k == QLatin1String("view")) {
            const QRegularExpressionMatch m = viewName.match(body);
            views.push_back({m.captured(1) + m.captured(2) + m.captured(3), statement, {}, 0});
        } else if (k != QLatin1String("trigger"))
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

} // namespace

bool ensureServerDatabase() { return ensureServerDatabase(schemaText(), serverSchemaText()); }

bool ensureServerDatabase(const QString &script, const QString &serverScript)
{
    Connection c;
    const Dialect &d = c.dialect();
    // The functions the schema and the stores call are part of the schema.
    const int mark = schemaMark(d.schemaPreamble().join(QLatin1Char('\n')) + script + serverScript);
    // A schema made is made for good: finding this one needs no turn among
    // the writers, only a mark that differs does.
    if (d.schemaMark(c) == mark)
        return false;
    // Writers take turns: of two programs starting on an empty database
    // one makes the schema and the other finds it made.
    Transaction t(c);
    const int found = d.schemaMark(c);
    if (found == mark)
        return false;
    if (found != 0)
        throw DbError(QStringLiteral("此資料庫由另一版本的程式建立, 本程式無法使用。"
                                     "請以相同版本的程式開啟, 或請管理者更新程式。"));
    if (!d.tables(c).isEmpty())
        throw DbError(QStringLiteral("此資料庫已有其他資料表, 不是本程式的資料庫, 本程式無法使用。"));
    for (const QString &statement : d.schemaPreamble())
        c.exec(statement);
    // The schema files are written as the file reads them, triggers whole.
    for (const QString &statement : serverOrder(fileDialect().statements(script)))
        c.exec(d.schemaStatement(statement));
    for (const QString &statement : d.statements(serverScript))
        c.exec(statement);
    d.setSchemaMark(c, mark);
    t.commit();
    return true;
}

} // namespace db
