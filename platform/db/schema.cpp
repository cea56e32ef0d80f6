/*
 * Reads the SQL scripts held in the program's resources, picks particular statements out of them,
 * and brings a file or server database up to that schema. The scripts of a folder are joined into
 * one text, which is split into statements again for the derived tables and column fills. The
 * ensure functions pass the text and a generation number to the file or server code, and most
 * failures on the way out go through refuseTheStart(), which rewords those a user meets at program
 * start.
 */
#include "platform/db/schema.h"

#include "platform/db/file/schema.h"
#include "platform/db/server/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/sql_text.h"
#include "platform/db/waits.h"
#include "platform/db/file/driver.h"

namespace db {

namespace {

// The scripts of a resource folder, sorted by name.
QStringList scriptsIn(const QString &folder)
{
    QStringList files;
    // Subfolders are not entered, so the scripts under :/schema/server stay out of
    // schemaScripts().
    QDirIterator it(folder, {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order; the names decide which script runs before which.
    files.sort();
    return files;
}

QString joined(const QStringList &paths)
{
    QString all;
    for (const QString &path : paths) {
        QFile f(path);
        // One unreadable script stops the whole, as a text with a gap would pass for a smaller
        // schema.
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read ") + path);
        all += QString::fromUtf8(f.readAll());
        // Keeps a script that ends in a line comment without a line break from swallowing the next
        // script's first line.
        all += QLatin1Char('\n');
    }
    return all;
}

} // namespace

QStringList schemaScripts() { return scriptsIn(QStringLiteral(":/schema")); }

QString schemaText() { return joined(schemaScripts()); }

QString serverSchemaText() { return joined(scriptsIn(QStringLiteral(":/schema/server"))); }

QStringList scriptStatements(const QString &text) { return fileDriver().statements(text); }

std::vector<DerivedTable> derivedTablesOf(const QString &text)
{
    // Takes INSERT INTO "T" SELECT and captures T without its quotes. A column list between the
    // name and SELECT, as in INSERT INTO T (a) SELECT, does not match.
    static const QRegularExpression fill(QStringLiteral(R"(^INSERT\s+INTO\s+["\[]?([^\s("\]]+)["\]]?\s+SELECT\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<DerivedTable> out;
    for (const QString &statement : scriptStatements(text)) {
        // Comments before the statement belong to it in the split.
        const QString body = withoutLeadingComments(statement);
        const QRegularExpressionMatch m = fill.match(body);
        if (m.hasMatch())
            out.push_back({m.captured(1), body});
    }
    return out;
}

QStringList columnFillsOf(const QString &text)
{
    // Anchored at the start, so an UPDATE inside another statement is not taken; leading comments
    // must be cut off first.
    static const QRegularExpression fill(QStringLiteral(R"(^UPDATE\s)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &statement : scriptStatements(text)) {
        const QString body = withoutLeadingComments(statement);
        if (fill.match(body).hasMatch())
            out << body;
    }
    return out;
}

QList<QPair<QString, QString>> columnDefinitions(const QString &createSql)
{
    QList<QPair<QString, QString>> out;
    // The outermost pair of brackets bounds the column list; whatever follows the last one is left
    // out.
    const qsizetype open = createSql.indexOf(QLatin1Char('('));
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return out;
    const QString body = createSql.mid(open + 1, close - open - 1);
    QStringList parts;
    QString part;
    // Counts open brackets, so that the comma in numeric(10,2) does not end a column.
    int depth = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar ch = body.at(i);
        // Comments are no part of a definition (and may hold quotes and commas).
        if (ch == QLatin1Char('-') && body.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = body.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? body.size() : end;
            // A space stands in for the comment, or the words on either side of it would run
            // together.
            part += QLatin1Char(' ');
            continue;
        }
        if (ch == QLatin1Char('/') && body.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = body.indexOf(QLatin1String("*/"), i + 2);
            // Left on the closing slash, which the loop's own step then passes.
            i = end < 0 ? body.size() : end + 1;
            part += QLatin1Char(' ');
            continue;
        }
        const QChar closing = ch == QLatin1Char('[') ? QLatin1Char(']') : ch;
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            // Quoted text is copied whole, so commas, brackets and comment marks inside it have no
            // effect. A doubled quote, as in 'it''s', is read as two quoted pieces side by side,
            // with the same result.
            const qsizetype end = body.indexOf(closing, i + 1);
            const qsizetype to = end < 0 ? body.size() - 1 : end;
            part += body.mid(i, to - i + 1);
            i = to;
            continue;
        }
        if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        if (ch == QLatin1Char(',') && depth == 0) {
            parts << part;
            part.clear();
            continue;
        }
        part += ch;
    }
    // The last definition has no comma after it. An empty part, as after a trailing comma, is
    // skipped below.
    parts << part;
    static const QRegularExpression constraint(QStringLiteral(R"(^(CONSTRAINT|PRIMARY|UNIQUE|CHECK|FOREIGN)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // What starts with a constraint word is a rule of the table and no column; the others give a
    // bare name, "Id" becoming Id, beside the full definition.
    for (const QString &p : parts) {
        const QString def = p.simplified();
        if (def.isEmpty() || constraint.match(def).hasMatch())
            continue;
        QString name = def.section(QLatin1Char(' '), 0, 0);
        if (name.size() > 1 && QStringLiteral("[\"`").contains(name.front()))
            name = name.mid(1, name.size() - 2);
        out.append({name, def});
    }
    return out;
}

// A number drawn from the schema text, so that a change to the text, even in a comment,
// practically always changes it. The first four bytes of the hash are read high byte first and the
// sign bit is cleared: ff 00 00 01 gives 0x7f000001. Zero is turned into 1, so the result is
// always positive.
int schemaMark(const QString &text)
{
    const QByteArray d = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    const quint32 v = (quint32(quint8(d[0])) << 24 | quint32(quint8(d[1])) << 16 | quint32(quint8(d[2])) << 8
                       | quint32(quint8(d[3])))
                      & 0x7fffffffu;
    return v == 0 ? 1 : int(v);
}

std::vector<DerivedTable> derivedTables() { return derivedTablesOf(schemaText()); }

QStringList columnFills() { return columnFillsOf(schemaText()); }

namespace {

// A start that could not bring the database up to date says so: the
// refusal of its wait is a save's, and nothing was being saved; nor where
// the turn it waited for found a newer program's database.
[[noreturn]] void refuseTheStart(const DbError &e, bool always)
{
    // The kind of failure is told by its exact text, so the functions compared here must return
    // the very words that were thrown.
    const QString text = e.text();
    const bool waited =
        text == busyText() || text == readBusyText() || text == gaveUpText() || text == readGaveUpText();
    // Matched by its beginning and thrown without whatever followed it. It comes before the wait
    // test, so it is reworded whatever `always` says.
    if (text.startsWith(newerProgramText()))
        throw DbError(newerProgramText(), e.nativeCode(), false, e.statement());
    if (!(waited || always))
        throw e;
    // The new error keeps the code, the statement and the server's own text of the first one, so
    // the cause can still be looked up.
    DbError refused(notUpToDateText(text), e.nativeCode(), false, e.statement());
    refused.setServerText(e.serverText());
    throw refused;
}

} // namespace

bool ensureDatabase(const QString &file) { return ensureDatabase(file, schemaText(), kSchemaGeneration); }

bool ensureDatabase(const QString &file, const QString &script, int generation)
{
    // Asked before the schema code runs, since that may create the file and the answer would then
    // be yes in either case.
    const bool existed = QFile::exists(file);
    try {
        return file::ensureSchema(file, script, generation);
    } catch (const DbError &e) {
        // What stops a new file being made says so itself.
        refuseTheStart(e, existed);
    }
}

bool ensureServerDatabase()
{
    try {
        return server::ensureSchema(schemaText(), serverSchemaText(), kSchemaGeneration);
    } catch (const DbError &e) {
        // With false, an error that is neither a wait nor a newer program's database goes on in
        // its own words.
        refuseTheStart(e, false);
    }
}

bool ensureServerDatabase(const QString &script, const QString &serverScript, int generation)
{
    // Errors reach the caller as they were thrown, without the rewording for a program start.
    return server::ensureSchema(script, serverScript, generation);
}

QString newerProgramText()
{
    return QStringLiteral("此資料庫已由較新版本的程式更新, 本程式無法使用。請先將本程式更新為新版本。");
}

// Chooses the message by comparing `why` with the texts for a wait that ran out and a wait that
// was given up; any other reason is appended on a line of its own.
QString notUpToDateText(const QString &why)
{
    if (why == busyText() || why == readBusyText())
        return QStringLiteral("另一部電腦正在儲存或維護資料, 等候逾時, 無法將資料庫更新為本程式的版本, "
                              "本程式無法開啟資料庫。請稍後再啟動一次!");
    if (why == gaveUpText() || why == readGaveUpText())
        return QStringLiteral("已放棄等候另一部電腦的資料維護, 資料庫未更新為本程式的版本, "
                              "本程式無法開啟資料庫。請待維護完成後再啟動一次!");
    return QStringLiteral("無法將資料庫更新為本程式的版本, 本程式無法開啟資料庫:\n") + why;
}

} // namespace db
