#pragma once
// Binary columns written and read in pieces (pictures, the stamp). A file
// of its own: any store reads and writes them through any Connection.

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace db {

class Connection;

// Binary columns are appended in pieces of this size and read back whole.
constexpr int kBlobChunk = 10000;

// Writes bytes into `column` of the rows that `where` selects (e.g. "1=1"),
// replacing what was there, in kBlobChunk pieces.
void writeBlob(Connection &c, const QString &table, const QString &column,
               const QString &where, const QVariantList &whereParams, const QByteArray &bytes);
// The whole stored value of the first matching row; empty when none or NULL.
QByteArray readBlob(Connection &c, const QString &table, const QString &column,
                    const QString &where, const QVariantList &whereParams);

} // namespace db
