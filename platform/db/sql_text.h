#pragma once
// SQL text walked outside its string literals, quoted names and comments,
// as the dialects and the schema runner rewrite and read it.

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace db {

// Where the quoted text or name opening at `i` ends (past its closing
// quote; a doubled quote stays inside).
inline qsizetype quotedEnd(const QString &sql, qsizetype i)
{
    const QChar q = sql.at(i);
    const qsizetype n = sql.size();
    qsizetype end = i + 1;
    while (end < n) {
        if (sql.at(end) == q) {
            if (end + 1 < n && sql.at(end + 1) == q) {
                end += 2;
                continue;
            }
            break;
        }
        ++end;
    }
    return std::min(end + 1, n);
}

// Calls `plain` for each stretch of `sql` outside string literals, quoted
// names and comments, and copies the rest as it stands. `dollar` also
// skips PostgreSQL's $tag$...$tag$ bodies.
template <class Fn>
inline QString outsideLiterals(const QString &sql, bool dollar, Fn plain)
{
    QString out;
    QString run;
    const qsizetype n = sql.size();
    auto flush = [&] {
        if (!run.isEmpty())
            out += plain(run);
        run.clear();
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        qsizetype end = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = quotedEnd(sql, i);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (dollar && c == QLatin1Char('$')) {
            static const QRegularExpression tag(QStringLiteral(R"(\G\$([A-Za-z_][A-Za-z_0-9]*)?\$)"));
            const QRegularExpressionMatch m = tag.match(sql, i);
            if (m.hasMatch()) {
                const qsizetype close = sql.indexOf(m.captured(0), i + m.capturedLength());
                end = close < 0 ? n : close + m.capturedLength();
            }
        }
        if (end < 0) {
            run += c;
            ++i;
            continue;
        }
        flush();
        out += sql.mid(i, end - i);
        i = end;
    }
    flush();
    return out;
}

// The statement without the comment lines before it.
QString withoutLeadingComments(const QString &statement);

} // namespace db
