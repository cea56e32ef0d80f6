/*
 * Cuts SQL text into adjoining pieces of plain SQL, string literals, quoted names, function bodies
 * and comments, so that a rewrite can touch the plain ones alone. One forward scan goes by the
 * opening characters, has a helper find where a quoted text or block comment ends, and records
 * that piece after the plain SQL before it. Bracket rewriting goes through this scan; the other
 * two helpers work on their string directly.
 */
#include "platform/db/sql_text.h"

#include <QRegularExpression>

#include "platform/db/driver.h"

namespace db {

namespace {

// As the server's lexer reads names: every character past ASCII counts as a
// letter.
bool nameCharacter(QChar c)
{
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Where the quoted text or name opening at `i` ends (past its closing
// quote; a doubled quote stays inside, and with `escapes` a quote after a
// backslash).
qsizetype quotedEnd(const QString &sql, qsizetype i, bool escapes)
{
    const QChar q = sql.at(i);
    const qsizetype n = sql.size();
    qsizetype end = i + 1;
    while (end < n) {
        const QChar c = sql.at(end);
        if (escapes && c == QLatin1Char('\\')) {
            // A backslash as the last character takes end past n; the loop then stops and n is
            // returned.
            end += 2;
            continue;
        }
        if (c == q) {
            if (end + 1 < n && sql.at(end + 1) == q) {
                end += 2;
                continue;
            }
            return end + 1;
        }
        ++end;
    }
    return n;
}

qsizetype blockCommentEnd(const QString &sql, qsizetype i, bool nested)
{
    const qsizetype n = sql.size();
    int depth = 1;
    qsizetype at = i + 2;
    while (at < n) {
        if (sql.at(at) == QLatin1Char('*') && at + 1 < n && sql.at(at + 1) == QLatin1Char('/')) {
            at += 2;
            if (--depth == 0)
                return at;
            continue;
        }
        if (nested && sql.at(at) == QLatin1Char('/') && at + 1 < n && sql.at(at + 1) == QLatin1Char('*')) {
            at += 2;
            ++depth;
            continue;
        }
        ++at;
    }
    return n;
}

} // namespace

std::vector<SqlPiece> sqlPieces(const QString &sql, SqlReader reader)
{
    const bool server = reader == SqlReader::Server;
    std::vector<SqlPiece> out;
    const qsizetype n = sql.size();
    qsizetype plainStart = 0;
    qsizetype i = 0;
    // Takes i as the piece's start, so a branch must not move i before the call. Moving i and
    // plainStart together leaves no gap or overlap.
    auto piece = [&](SqlPiece::Kind kind, qsizetype end) {
        if (i > plainStart)
            out.push_back({SqlPiece::Plain, plainStart, i});
        out.push_back({kind, i, end});
        i = end;
        plainStart = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            piece(SqlPiece::Text, quotedEnd(sql, i, false));
        } else if (server && (c == QLatin1Char('E') || c == QLatin1Char('e')) && next == QLatin1Char('\'')
                   && (i == 0 || !nameCharacter(sql.at(i - 1)))) {
            // The E of LIKE'x' ends a word and does not come here; a separate E belongs to the
            // piece.
            piece(SqlPiece::Text, quotedEnd(sql, i + 1, true));
        } else if (c == QLatin1Char('"')) {
            piece(SqlPiece::Name, quotedEnd(sql, i, false));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            piece(SqlPiece::Comment, end < 0 ? n : end);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            piece(SqlPiece::Comment, blockCommentEnd(sql, i, server));
        } else if (server && c == QLatin1Char('$') && (i == 0 || !nameCharacter(sql.at(i - 1)))) {
            // A tag's letters are the server's name letters: ASCII ones,
            // "_" and anything past ASCII; digits after the first.
            static const QRegularExpression tag(
                QStringLiteral(R"(\G\$([A-Za-z_\x{80}-\x{10FFFF}][A-Za-z_0-9\x{80}-\x{10FFFF}]*)?\$)"));
            // \G holds the match to offset i; $1 fails on its digit and stays plain.
            const QRegularExpressionMatch m = tag.match(sql, i);
            if (!m.hasMatch()) {
                ++i;
                continue;
            }
            // Only the same tag closes a body, so $b$ within $a$ is content. For $$x$$ the search
            // starts at 2, finds 3 and ends the piece at 5.
            const qsizetype close = sql.indexOf(m.captured(0), i + m.capturedLength());
            piece(SqlPiece::Body, close < 0 ? n : close + m.capturedLength());
        } else {
            ++i;
        }
    }
    if (n > plainStart)
        out.push_back({SqlPiece::Plain, plainStart, n});
    return out;
}

QString withoutLeadingComments(const QString &statement)
{
    QString s = statement.trimmed();
    // A comment with no newline after it leaves an empty string, which ends the loop.
    while (s.startsWith(QLatin1String("--")))
        s = s.section(QLatin1Char('\n'), 1).trimmed();
    return s;
}

QString doubleQuoted(const QString &sql)
{
    static const QRegularExpression bracket(QStringLiteral(R"(\[([^\]\[]+)\])"));
    return outsideLiterals(sql, SqlReader::File, [](const QString &plain) {
        QString s = plain;
        return s.replace(bracket, QStringLiteral("\"\\1\""));
    });
}

QString quotedName(const QString &name)
{
    // Doubling inner quotes keeps them inside the name: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace db
