#pragma once
// An older database file of the program, read only: an SQLite file of any
// earlier table layout, or a Jet (.mdb) file of the system the program
// replaces, read through Debian's mdbtools (mdb-tables, mdb-schema,
// mdb-count, mdb-export, each run with its arguments as a list, never
// through a shell).

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace db {

// One table of an older file, read a row at a time.
class OldTable {
public:
    virtual ~OldTable() = default;
    // The columns as the older file names them, in its order.
    QStringList columns;
    // -1 when not known.
    qint64 rowCount = -1;
    // The next row in column order: Null as a null QVariant, binary values
    // as bytes, numbers as numbers or their text. False after the last row.
    // Throws DbError.
    virtual bool next(QVariantList *row) = 0;
};

class OldDatabase {
public:
    virtual ~OldDatabase() = default;
    // Opens the file; throws DbError with the reason when it is no database
    // file this program can read.
    static std::unique_ptr<OldDatabase> open(const QString &path);
    // The names of its tables (not its saved queries or system tables).
    virtual QStringList tables() = 0;
    // The table of that name, compared without regard to case; null when the
    // file has none. Throws DbError.
    virtual std::unique_ptr<OldTable> table(const QString &name) = 0;

protected:
    // A table's name as the file spells it; empty when it has none.
    static QString storedName(const QStringList &names, const QString &name);
};

} // namespace db
