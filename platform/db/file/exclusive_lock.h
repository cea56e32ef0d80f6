#pragma once
// The writer exclusion of everything that rewrites the database file (the
// repair, the reorganise, the conversion): one connection of the engine's
// own interface holds the file in exclusive locking mode from start to end,
// so every other workstation's save either finished before (and is in what
// gets rewritten) or waits (or fails after the busy time-out) and lands in
// the rewritten file; none is lost. The new content goes in through the
// engine's backup interface and the file's own journal, so a crash part-way
// leaves the file as it was.

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/file/raw_connection.h"


namespace db {

// Holds the engine's exclusive lock on the live database file.
class LiveLock {
public:
    explicit LiveLock(const QString &file);
    ~LiveLock();

    // False with *why set when the lock cannot be had within `waitMs`;
    // `busyText` is what the user reads when other workstations keep it.
    // A file whose header the engine cannot read is locked through the
    // engine's own file handle instead (headerReadable() is then false).
    bool acquire(QString *why, const QString &busyText, int waitMs = kBusyTimeoutMs);
    // The lock was refused because others held the file.
    bool wasBusy() const { return m_busy; }

    bool headerReadable() const { return m_headerReadable; }
    RawConnection &raw() { return *m_raw; }
    const QString &fileName() const { return m_file; }

    // The file as it stands, read through the locked handle (a second
    // handle of our own on the file would drop the lock when closed).
    bool copyTo(const QString &target, QString *why);

    // Gives a file whose header the engine refuses a header it accepts, so
    // that the content can be written into it; the rest is overwritten.
    bool writeHeader(const QByteArray &header);

    // Puts the whole content of the database file `source` into the locked
    // file in one transaction of its journal. `pagesDone` is told the pages
    // written so far and the pages in all. False with *why set when it
    // failed; the file is then as it was.
    bool putContent(const QString &source, QString *why,
                    const std::function<void(qint64 done, qint64 total)> &pagesDone = {});

private:
    QString m_file;
    std::unique_ptr<RawConnection> m_raw;
    bool m_headerReadable = false;
    bool m_busy = false;
};

} // namespace db
