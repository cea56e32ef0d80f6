#pragma once
// A cursor's rows on the server (cursor.h reads them for every list): the
// statement declared as a cursor in a read-only transaction on a reader
// connection of its own, and read a page at a time with FETCH. The
// transaction, the declaration (its values bound) and the first page go in
// one round trip; a short list's rest is asked for behind its screen, a
// long one's in pages that grow. The transaction holds no lock a save
// waits for.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/server/libpq.h"
#include "platform/db/server/readers.h"
#include "platform/db/server/reads.h"
#include "platform/db/statement.h"

namespace db::server {

struct CursorRows {
    CursorRows();
    // The list's first rows read: a short list (Statement::shortList) whole
    // by its statement alone, any other through a cursor with its first
    // `firstRows` rows (0: a long list's first page). Throws DbError.
    static std::unique_ptr<CursorRows> openList(const Statement &list, qint64 firstRows);
    // The same for a long list's first page, asked for without waiting for
    // it (a list read on while the window answers): opening until
    // finishOpening() has taken its answer. Throws DbError where nothing
    // could be sent.
    static std::unique_ptr<CursorRows> askList(const Statement &list);
    ~CursorRows();
    CursorRows(const CursorRows &) = delete;
    CursorRows &operator=(const CursorRows &) = delete;

    // The opening asked and its answer not taken yet.
    bool opening = false;
    pq::PipelineAnswer openingAnswer;
    qint64 openingFetch = 0;
    // The opening's answer taken, waiting where it has not all come; the
    // first page in hand after it. Throws DbError.
    void finishOpening(const QString &sql);
    // What is awaited (the opening, the page asked) has all come, read
    // without waiting; true where nothing is awaited, or the connection is
    // gone (the read then says so).
    bool answerArrived();
    // Whether any cursor of this thread awaits an answer still on its way.
    static bool anyAwaited();

    ServerReader reader;
    Rows page;  // fetched, handed out from `at` on
    QStringList names;
    int at = 0;
    bool ended = false;  // the server holds no more rows
    bool healthy = true;
    // The first page failed on a row: pages are then read as asked, so that
    // the rows before the failing one are handed out before its error.
    bool pageByPage = false;
    // The FETCH pages after the first: the first of them so many rows, each
    // next one kPageGrowth times the last, up to kLargestPage. A screen's
    // next rows come quickly, and a long list's rest in a few round trips (a
    // FETCH sends nothing until its page is made, so pages far larger would
    // only wait longer for their first row).
    static constexpr qint64 kPage = 1024;
    static constexpr qint64 kPageGrowth = 4;
    static constexpr qint64 kLargestPage = 32768;
    // The next page's size, growing.
    qint64 nextPage = kPage;
    // The rows of the page asked for and not yet taken (-1: all that are
    // left): asked before the one in hand is handed out while the whole rest
    // is being read, so the server makes it meanwhile.
    qint64 askedRows = 0;

    PGconn *connection() const { return reader.link.get(); }

    // The first round trip, in one pipeline: the transaction, the cursor
    // with its values bound, and the first `firstFetch` rows. The rows'
    // result, or the first failure's. With `ahead` rows, a page of them is
    // asked for behind the first, so that the server makes it while the
    // first rows are shown.
    pq::Result open(const QByteArray &statement, const pq::Values &values, qint64 firstFetch, qint64 ahead);
    static QByteArray fetchOf(qint64 rows);
    // The list's statement as sent, its marks numbered ($1, …), and its
    // text before them; throws DbError where its values do not fit.
    static QByteArray numberedStatement(const Statement &list, QString *text);
    // The opening's statements: the read-only transaction, the statement
    // parsed, its cursor declared, its first `firstFetch` rows.
    static std::vector<pq::Piped> openingStatements(const QByteArray &statement, const pq::Values &values, qint64 firstFetch);
    // Sends a FETCH of `rows` rows (-1: all that are left) without waiting.
    void askPage(qint64 rows);
    // The same for a page about to be taken; throws when it could not go.
    void ask(const QString &sql, qint64 rows);
    // A page asked for behind the opening pipeline is still awaited.
    bool pipelined() const;
    // The next page of a list read on, asked before the one in hand is
    // handed out.
    void askNextPage() { askPage(growingPage()); }
    // The page of the FETCH sent last.
    void takeFetched(const QString &sql);
    // The next page: the one asked ahead, else one of `rows` rows.
    void fetch(const QString &sql, qint64 rows);
    // The next page of a list read on: the one asked ahead, else one larger
    // than the last (a size is taken only for a page asked).
    void fetchGrowing(const QString &sql);
    // The next page of a list read on: a larger one each time.
    qint64 growingPage();
    void take(pq::Result r, qint64 rows);
    DbError failed(const PGresult *r, const QString &sql);
};

// The failure of a list's read on `c`, from its result `r` (none where
// nothing came): where the connection went, the read's loss in the
// program's words, and `healthy` is then false (the rows after those read
// stood on that connection).
DbError listReadFailure(PGconn *c, const PGresult *r, const QString &sql, bool &healthy);

// The list's rows as a cursor reads them (driver.h's CursorReader).
std::unique_ptr<CursorReader> openCursor(const Statement &list, qint64 firstRows);
// The same for a long list's first page, asked for without waiting.
std::unique_ptr<CursorReader> askCursor(const Statement &list);

} // namespace db::server
