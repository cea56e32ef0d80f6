#pragma once
// One statement read forward a page at a time.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

#include "platform/db/cell_rows.h"
#include "platform/db/driver.h"
#include "platform/db/held_keys.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"

namespace db {

class CursorReader;

// One statement read forward a page at a time on a connection of its own,
// so a list shows its first rows and goes on from there without running
// the statement again. While open it holds the file's shared lock, and
// another workstation's save waits for it at commit (a server's read-only
// transaction holds back only a change of a table's form): release it as
// soon as the rows are read or no longer wanted. A save of this process
// releases it too, and so does a call of this thread found waiting behind
// another (next() may not be called then; isOpen() says so), so a list
// never makes its own program wait and reads the rest as the save left it.
class Cursor {
public:
    // Prepares and binds the statement; throws DbError. `firstRows`: the
    // rows the caller shows first (0: a long list's first page), so that a
    // server computes no more than a screen before the screen is painted.
    explicit Cursor(const QString &sql, const QVariantList &params = {}, qint64 firstRows = 0);
    // The same, for a list that may say it is short (Statement::shortList).
    // A list that names its order is refused here where it could not be
    // read on from a place in it (orderFault).
    Cursor(const Statement &list, qint64 firstRows);
    // The list's rest after the rows `held` holds (its first rows as an
    // earlier run gave them, ending at a record's end): its statement run
    // again for the rows after the last of them in the list's order
    // (Statement::order), however rows were written, moved or removed
    // meanwhile among them, so that picking up costs what a first screen
    // costs however far the list has read. A record the list holds
    // (Statement::keyColumns), written meanwhile past that place, is not
    // handed out again: `held` is looked at as the rest is read and must
    // outlive the cursor; `keys`, the list's own index of them, is caught
    // up rather than made anew. Throws DbError, also where the list names
    // no order.
    Cursor(const Statement &list, const CellRows &held, HeldKeys *keys = nullptr);
    // The same, asked of the engine without waiting for its first rows
    // where the engine can (a server): waitsForEngine() says whether they
    // have come. Throws DbError where it could not be asked.
    static std::unique_ptr<Cursor> askAfter(const Statement &list, const CellRows &held, HeldKeys *keys);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // The next rows from where the last call stopped, at most `count` of
    // them (-1: all), and past them to the end of the last one's record
    // where the list names its key: a list never holds a record in part.
    // Values as selectRange gives them. A failed read releases the cursor
    // and throws.
    RowArray next(qint64 count);
    // The same rows added as cells to `rows` (of this statement's columns).
    void nextInto(CellRows &rows, qint64 count);
    // Every row left has already come from the engine (a server's last
    // page), so taking them all costs no further read. Never on the file,
    // whose rows are read as they are stepped to.
    bool restInHand() const;
    // The statement's column names.
    const QStringList &columns() const { return m_columns; }
    // Every row has been read (the cursor has released itself then).
    bool done() const { return m_done; }
    // Kept open, it holds another workstation's save back (the file's
    // shared lock); a server's cursor holds nothing another waits for.
    bool holdsOthersBack() const;
    // next() may be called: neither done nor released.
    bool isOpen() const { return m_reader != nullptr; }
    // Lets go of the statement and its connection; the rows not yet read
    // stay unread. An answer still on its way is not waited for.
    void release();

    // Read on without holding the window (a list whose window answers
    // while its rows come): whether next() would wait for the engine now;
    // the socket the rows come on (-1: none to watch); what came on it
    // taken in; and what the engine's silence means by now
    // (CursorReader's).
    bool waitsForEngine() const;
    // An answer asked of the engine is still on its way (asking nothing).
    bool answerOnItsWay() const;
    // The rows next() gives now without waiting for the engine (-1: as
    // many as it is asked for).
    qint64 rowsInHand() const;
    int engineSocket() const;
    void takeEngineInput();
    AwaitedAnswer lookAtAnswer();

    // Its rows read on far past the first ones come quicker from the list's
    // statement run once more for the rows after those the list holds,
    // planned for every one of them (a server's cursor is planned for its
    // first rows): readRestWhole goes on that way.
    bool restQuickerWhole() const;
    // The rest after the rows `held` holds (the list's own, ending at a
    // record's end) read from here on as one statement of `list`, on the
    // same connection, its rows taken as they come; a record the list holds
    // is not handed out again, as for a cursor picking up after `held`
    // (which must outlive it). What the cursor read past `held` and has not
    // handed out is read again there. Throws DbError (the cursor is let go).
    void readRestWhole(const Statement &list, const CellRows &held, HeldKeys *keys);

    // The cursors open on this thread, let go where they would stand in
    // the way of this thread's own work: those a call of this thread
    // waiting on the engine handle `handle` would wait for in vain (true
    // when any was let go); and those a save of this program lets go, so a
    // list reads the rest as the save left it.
    static bool releaseCursorsInTheWayOf(void *handle);
    static void releaseForASave();

private:
    struct Asked {};
    Cursor(Asked, const Statement &list, const CellRows &held, HeldKeys *keys);
    // Where the rest is read from, after the rows `held` holds.
    Statement restAfter(const Statement &list, const CellRows &held, HeldKeys *keys);
    void open(const Statement &list, qint64 firstRows);
    // The reader's rows into `rows`: at most `count` kept ones (-1: all),
    // those of records the list holds left out; whether it has ended.
    bool readKept(CellRows &rows, qint64 count);
    // The rows of the record `rows` ends in that follow it; the next
    // record's first row is kept back for the next read.
    void readToRecordEnd(CellRows &rows);
    void read(CellRows &rows, qint64 count);
    std::unique_ptr<CursorReader> m_reader;
    QString m_sql;
    QStringList m_columns;
    bool m_done = false;
    bool m_readerEnded = false;
    // The key's columns (Statement::keyColumns), once the columns are known.
    QList<int> m_declaredKey;
    std::vector<int> m_key;
    // The next record's first row, read to find where the last one ended.
    CellRows m_ahead;
    // Read on after rows a list holds: those and the index of their keys.
    const CellRows *m_held = nullptr;
    HeldKeys *m_keys = nullptr;
    std::unique_ptr<HeldKeys> m_ownKeys;
};

} // namespace db
