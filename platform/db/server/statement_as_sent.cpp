#include "platform/db/server/statement_as_sent.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include "platform/db/sql_text.h"

namespace db {

namespace {

QString turnedLikes(const QString &sql)
{
    // The operator follows its operand; a LIKE just after "(" or "," is a
    // table's copy of another's columns (create table t (like u)).
    static const QRegularExpression like(QStringLiteral(R"(([(,]\s*)?\blike\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return outsideLiterals(sql, SqlReader::Server, [](const QString &plain) {
        QString s;
        qsizetype done = 0;
        for (QRegularExpressionMatchIterator it = like.globalMatch(plain); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(1) > 0)
                continue;
            s += QStringView(plain).mid(done, m.capturedStart() - done);
            s += QLatin1String("ilike");
            done = m.capturedEnd();
        }
        s += QStringView(plain).mid(done);
        return s;
    });
}

struct Token {
    enum Kind { Word, Quoted, Mark, Other } kind;
    qsizetype start;
    qsizetype end;
};

// The statement's tokens outside literals, comments and function bodies:
// enough to find a column compared with one value.
std::vector<Token> tokens(const QString &sql)
{
    std::vector<Token> out;
    for (const SqlPiece &p : sqlPieces(sql, SqlReader::Server)) {
        switch (p.kind) {
        case SqlPiece::Comment: continue;
        case SqlPiece::Name: out.push_back({Token::Quoted, p.start, p.end}); continue;
        case SqlPiece::Text:
        case SqlPiece::Body: out.push_back({Token::Other, p.start, p.end}); continue;
        case SqlPiece::Plain: break;
        }
        qsizetype i = p.start;
        while (i < p.end) {
            const QChar c = sql.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('?')) {
                out.push_back({Token::Mark, i, i + 1});
                ++i;
            } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.isSurrogate()) {
                qsizetype end = i + 1;
                while (end < p.end && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')
                                       || sql.at(end).isSurrogate() || sql.at(end) == QLatin1Char('$')))
                    ++end;
                out.push_back({Token::Word, i, end});
                i = end;
            } else {
                out.push_back({Token::Other, i, i + 1});
                ++i;
            }
        }
    }
    return out;
}

// A LIKE (turned ILIKE) between a column and one value.
struct ColumnLike {
    qsizetype columnEnd;  // where "::text" goes
    qsizetype op;         // where "ilike" stands
    int value;            // which of the values is the pattern
};

struct Turned {
    QString text;  // every LIKE as ILIKE
    std::vector<ColumnLike> columnLikes;
};

std::vector<ColumnLike> columnLikes(const QString &text)
{
    const std::vector<Token> t = tokens(text);
    auto word = [&](size_t k, QLatin1StringView w) {
        return k < t.size() && t[k].kind == Token::Word
               && QStringView(text).mid(t[k].start, t[k].end - t[k].start).compare(w, Qt::CaseInsensitive) == 0;
    };
    auto other = [&](size_t k, char c) {
        return k < t.size() && t[k].kind == Token::Other && t[k].end - t[k].start == 1
               && text.at(t[k].start) == QLatin1Char(c);
    };
    auto name = [&](size_t k) { return t[k].kind == Token::Word || t[k].kind == Token::Quoted; };
    // What may stand before the column and after the value: nothing that
    // binds tighter than LIKE, so the comparison is the column's and the
    // value's alone.
    static const QLatin1StringView kBefore[] = {QLatin1StringView("where"), QLatin1StringView("and"),
                                                QLatin1StringView("or"),    QLatin1StringView("not"),
                                                QLatin1StringView("on"),    QLatin1StringView("when"),
                                                QLatin1StringView("having")};
    static const QLatin1StringView kAfter[] = {
        QLatin1StringView("and"),   QLatin1StringView("or"),    QLatin1StringView("escape"), QLatin1StringView("order"),
        QLatin1StringView("group"), QLatin1StringView("limit"), QLatin1StringView("offset"), QLatin1StringView("then"),
        QLatin1StringView("else"),  QLatin1StringView("end"),   QLatin1StringView("union"),  QLatin1StringView("having")};
    std::vector<ColumnLike> out;
    int marks = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].kind == Token::Mark) {
            ++marks;
            continue;
        }
        if (!word(k, QLatin1StringView("ilike")) || k + 1 >= t.size() || t[k + 1].kind != Token::Mark)
            continue;
        const size_t after = k + 2;
        const bool endsThere = after >= t.size() || other(after, ')') || other(after, ';')
                               || std::any_of(std::begin(kAfter), std::end(kAfter),
                                              [&](QLatin1StringView w) { return word(after, w); });
        if (!endsThere || k == 0)
            continue;
        // Back over "not" and the column: names joined by dots.
        size_t j = k - 1;
        if (word(j, QLatin1StringView("not"))) {
            if (j == 0)
                continue;
            --j;
        }
        const size_t columnLast = j;
        if (!name(j))
            continue;
        while (j >= 2 && other(j - 1, '.') && name(j - 2))
            j -= 2;
        const bool startsThere = j > 0 && (other(j - 1, '(') || std::any_of(std::begin(kBefore), std::end(kBefore),
                                                                             [&](QLatin1StringView w) {
                                                                                 return word(j - 1, w);
                                                                             }));
        if (startsThere)
            out.push_back({t[columnLast].end, t[k].start, marks});
    }
    return out;
}

// A text searched for anywhere in the column (a pattern that starts with
// "%" and holds more than wildcards). A pattern the column starts with is
// left as it is: the lists' plans for those (an index walked in the list's
// order, a month picked from its index) were chosen with ILIKE, and a
// comparison as plain text may take a range of an index instead and sort
// every row before the first screen.
bool searchedAnywhere(const QString &value)
{
    return value.startsWith(QLatin1Char('%')) && std::any_of(value.begin(), value.end(), [](QChar c) {
               return c != QLatin1Char('%') && c != QLatin1Char('_');
           });
}

// Whether no character of `value` has a case, so that a comparison without
// case finds just what one with it finds.
bool withoutCase(const QString &value)
{
    for (const char32_t u : value.toUcs4())
        if (QChar::toLower(u) != u || QChar::toUpper(u) != u || QChar::toTitleCase(u) != u
            || QChar::toCaseFolded(u) != u || QChar::isMark(u))
            return false;
    return true;
}

} // namespace

QString server::bytesCompared(const QString &plain)
{
    static const QRegularExpression binary(QStringLiteral(R"(([\w.]+|"[^"]+")\s+collate\s+binary\b)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    QString s = plain;
    s.replace(binary, QStringLiteral("(\\1::text) COLLATE \"C\""));
    return s;
}

QString server::statementAsSent(const QString &given, const QVariantList &params)
{
    const QString sql = given.contains(QLatin1String("collate"), Qt::CaseInsensitive)
                            ? outsideLiterals(given, SqlReader::Server, bytesCompared)
                            : given;
    if (!sql.contains(QLatin1String("like"), Qt::CaseInsensitive))
        return sql;
    // A list runs the same few statements over and over: each is turned
    // once (the scan costs more than a small list's rows).
    thread_local QHash<QString, Turned> turned;
    auto it = turned.constFind(sql);
    if (it == turned.cend()) {
        if (turned.size() >= 256)
            turned.clear();
        Turned t;
        t.text = turnedLikes(sql);
        t.columnLikes = columnLikes(t.text);
        it = turned.insert(sql, std::move(t));
    }
    const Turned &t = *it;
    QString out;
    qsizetype done = 0;
    for (const ColumnLike &l : t.columnLikes) {
        if (l.value >= params.size() || params.at(l.value).typeId() != QMetaType::QString)
            continue;
        if (const QString value = params.at(l.value).toString(); !searchedAnywhere(value) || !withoutCase(value))
            continue;
        out += QStringView(t.text).mid(done, l.columnEnd - done);
        out += QLatin1String("::text");
        out += QStringView(t.text).mid(l.columnEnd, l.op - l.columnEnd);
        out += QLatin1String("like");
        done = l.op + 5;
    }
    if (done == 0)
        return t.text;
    out += QStringView(t.text).mid(done);
    return out;
}

} // namespace db
