#pragma once
// Binary columns (pictures, the stamp), each written in one statement and
// read back as its bytes. A file of its own: any store reads and writes
// them through any Connection.

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace db {

class Connection;

// Writes bytes into `column` of the rows that `where` selects (e.g. "1=1"),
// replacing what was there, in one bound statement; no bytes store NULL.
void writeBlob(Connection &c, const QString &table, const QString &column,
               const QString &where, const QVariantList &whereParams, const QByteArray &bytes);
// The whole stored value of the first matching row; empty when none or NULL.
// A server sends it as bytes, not as hex text of twice its size.
QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams);

} // namespace db
