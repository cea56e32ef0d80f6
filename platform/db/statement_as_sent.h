#pragma once
// The program's statements as the server is sent them. The stores write one
// SQL both engines read; what the server would read otherwise than the file
// is turned here, once, for every statement and cursor. Used by Connection
// and Cursor only.

#include <QString>

namespace db::server {

// `sql` with LIKE as ILIKE outside literals, quoted names, comments and
// function bodies: the file's LIKE matches Latin letters without case
// whatever it compares (a column, a || b, what a function gives back), the
// server's only on a citext column.
QString statementAsSent(const QString &sql);

} // namespace db::server
