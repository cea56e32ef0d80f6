#pragma once
// The check and the repair of a damaged database file. The repair holds the
// engine's exclusive lock on the file from start to end, so no workstation
// can save while it runs; it keeps a byte copy of the damaged file, reads
// back every row the pages still hold, and writes the result into the
// database file itself through the engine, so the next connection of every
// workstation sees the repaired data and no save lands in a file nobody uses.

#include <QString>

#include <vector>

namespace db {

// Empty when the engine finds the file sound; otherwise its first findings
// (or the reason it cannot be opened).
QString checkIntegrity(const QString &file);

// True when a database error means the file itself is damaged or unreadable.
bool isDamagedFileError(int nativeCode, const QString &text);

struct TableRepair {
    QString table;
    qint64 kept = 0;
    qint64 lost = 0;       // -1 when the damaged file no longer tells how many
    bool damaged = false;  // some of its pages could not be read
};

struct RepairReport {
    bool repaired = false;       // the recovered content is in the database file
    bool onServer = false;       // nothing to repair here: the data is on a server (error says what to do)
    QString error;               // why not
    QString databaseFile;
    QString keptCopy;            // the damaged file as it was, byte for byte
    std::vector<TableRepair> tables;

    bool tableDamaged(const QString &table) const;
    // What the user is told: the rows kept (and lost, where they can be
    // counted) of each table with rows or damage, and where the copy is.
    QString summary() const;
};

// Repairs `file` in place. On failure report.error says why and the
// database file is as it was; only if it could not be put back as it was
// does the byte copy stay beside it.
RepairReport repairDatabase(const QString &file);

} // namespace db
