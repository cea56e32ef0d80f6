#pragma once
// The program's statements as the server is sent them. The stores write one
// SQL both engines read; what the server would read otherwise than the file
// is turned here, once, for every statement and cursor. Used by Connection
// and Cursor only.

#include <QString>
#include <QVariantList>

namespace db::server {

// `sql` with LIKE as ILIKE outside literals, quoted names, comments and
// function bodies: the file's LIKE matches Latin letters without case
// whatever it compares (a column, a || b, what a function gives back), the
// server's only on a citext column.
//
// Where a column is searched for one value anywhere in it (`col like ?`
// with "%…%") and the value in `params` holds no character that has a case
// (a Chinese name, a number), the column is compared as plain text instead:
// the same rows, without folding the case of every row the server reads (a
// search over a whole table runs about three times as fast).
//
// A value compared byte for byte (`x collate binary`) is compared as text in
// the server's byte order, as the schema's statements are turned too.
QString statementAsSent(const QString &sql, const QVariantList &params = {});

// `x collate binary` in a piece of SQL outside literals, as the server
// reads it: the text itself in its byte order.
QString bytesCompared(const QString &plain);

} // namespace db::server
