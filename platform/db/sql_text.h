#pragma once
// SQL text as the program reads it before an engine does: one scanner finds
// the string literals, quoted names, function bodies and comments, so that
// what the dialects rewrite, what the server's statements are marked with
// and what the schema runner reads is always the SQL outside them.

#include <QString>

#include <vector>

namespace db {

// Whose reading of the text: the file's (SQLite), or the server's, which
// also has $tag$…$tag$ bodies, E'…' strings with backslash escapes and
// nested block comments.
enum class SqlReader { File, Server };

struct SqlPiece {
    enum Kind { Plain, Text, Name, Body, Comment };
    Kind kind;
    qsizetype start;
    qsizetype end;  // past its last character
};

// The whole of `sql` in pieces, in order; an unclosed literal, name, body
// or comment runs to the end.
std::vector<SqlPiece> sqlPieces(const QString &sql, SqlReader reader);

// `sql` with each stretch of plain SQL replaced by what `plain` makes of
// it; literals, names, bodies and comments stay as they stand.
template <class Fn>
QString outsideLiterals(const QString &sql, SqlReader reader, Fn plain)
{
    QString out;
    out.reserve(sql.size());
    for (const SqlPiece &p : sqlPieces(sql, reader)) {
        const QString piece = sql.mid(p.start, p.end - p.start);
        out += p.kind == SqlPiece::Plain ? plain(piece) : piece;
    }
    return out;
}

// `[name]` as `"name"` outside string literals and comments: the quoting
// both engines read.
QString doubleQuoted(const QString &sql);

// A table's or column's name as both engines read it, whatever it holds.
QString quotedName(const QString &name);

// The statement without the comment lines before it.
QString withoutLeadingComments(const QString &statement);

} // namespace db
