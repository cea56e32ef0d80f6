#pragma once
// The list grid of the query lists and pickers: one heading row with the
// query's column names, one row per record, whole-row single selection,
// column widths in twips (0 hides a column, as the key columns are kept),
// and the seven list colours.
//
// Rows are numbered from 0 (the heading is not a row); -1 means no row.
// A fill reads the first screen of rows through a cursor and shows them;
// once they are painted the rest follows in short pages from the same
// cursor, so the statement runs once. The cursor is let go as soon as the
// list is whole, refilled, cleared or gone; one that holds the file's
// shared lock, which another workstation's save waits for, at the latest
// kCursorMs after it was opened; a server's, which holds nothing another
// waits for, once it stands idle (a save of this program takes either back
// at once). What then remains is read through a cursor of the statement
// run again for the rows after the last one read in the list's own order
// (Statement::order): picking up costs a first screen however far the list
// has read, and rows written meanwhile among those read shift nothing
// after them. A read ends at a record's end (Statement::keyColumns), and a
// record the list holds is never handed to it again, however it was
// written meanwhile; one moved meanwhile into the part already read shows
// at the next fill.
// Whoever asks for the rows (rows(), rowCount(), a row's text) gets
// every row: the rest is read at once then. The cells are kept as the
// engine gives them and made display texts only for the cells the view
// paints or a caller asks for, so long lists stay quick and small. A refill
// of the same columns replaces only the rows: the columns keep their widths
// and heading without being laid out again.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariantList>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/cell_rows.h"
#include "platform/db/held_keys.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"

// The list colour scheme: seven colour numbers (red + 256 * green +
// 65536 * blue) kept as decimal text. By number: 1 the area beyond the
// cells, 2 the cells' background, 3 and 4 the heading's background and text,
// 5 and 6 the selection's background and text, 7 the grid lines.
namespace db {
class Cursor;
}
class DbError;

struct GridColours {
    std::array<QString, 7> numbers;

    // Colour `n` (1 to 7); text that is not a number reads as 0 (black).
    QColor colour(int n) const;
};

class ListGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListGridModel(QObject *parent = nullptr);
    ~ListGridModel() override;

    // Shows `rows`; with a statement, its rows after these remain to be read:
    // from `cursor`, which stopped after them, while it stays open, else by
    // running the statement again after the last of them in its order,
    // never handing out again a record the list holds. Without one the
    // list is whole.
    void setRows(CellRows rows, const db::Statement &remainder = {}, std::unique_ptr<db::Cursor> cursor = {});
    // Shows rows handed in whole; rows() gives them back as they are.
    void setArray(const RowArray &rows);
    // The rows read so far (the view's rows), as a row array: made when
    // asked for, since the list keeps its cells as the engine gave them.
    const RowArray &rows() const;
    // A cell's value as rows() holds it; invalid outside the rows read.
    QVariant value(int row, int column) const;
    // The first row from `from` on, among the rows read, whose cell of
    // `column` (-1: the last) holds `key` (trimmed, letters without regard
    // to case, as keys compare); -1 when none does.
    int rowOfKey(const QString &key, int column, int from = 0) const;
    // Row `row` alone, of the same columns (a place in the list's order).
    CellRows rowCells(int row) const;
    int columnIndex(const QString &name) const;  // -1 when absent, case-insensitive

    bool complete() const { return m_list.sql.isEmpty(); }
    // The rest could not be read: the list holds the rows read before, and
    // is not whole (no allRowsRead); failure() says why.
    bool failed() const { return !m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    // Rows remain and are still to be read.
    bool reading() const { return !complete() && !failed(); }
    // Reads up to `count` further rows (-1: all that remain), from a cursor
    // also past them while `moreForMs` lasts. A cursor let go is opened
    // again after the rows read (Cursor's picking up); a read that fails (a
    // wait given up among them) stops the list where it is (readFailed).
    void readMore(qint64 count, int moreForMs = 0);
    // The same as the list reads on with the window answering: no more than
    // the rows in hand, never waiting behind another's lock (gaveWay()).
    void readOnInHand(qint64 count, int moreForMs);
    // The rest comes from a cursor held open (cheap to go on with).
    bool holdsCursor() const;
    // Lets go of the cursor; what remains is read by running the statement
    // again. Asked while a read awaits its statement, once that read is over.
    void releaseCursor();
    // A read of its rows is going on now (an event its wait let through
    // asks in the middle of it).
    bool busyReading() const { return m_reading; }
    // Reading on without holding the window: whether the next page would
    // wait for the engine now (a cursor let go is asked for again first,
    // without waiting where the engine can); an answer asked for is on its
    // way; the socket the rows come on (-1: none); what came on it taken
    // in; and a look at what the wait means by now: a list whose link is
    // found lost, or whose read has waited past its time behind another's
    // work, stops where it is, as a failed read does (readFailed).
    bool awaitsEngine();
    bool answerOnItsWay() const;
    int engineSocket() const;
    void takeEngineInput();
    void lookAtAwaited();
    // The last readMore gave way behind another's lock (db::GivesWay): the
    // rows are asked for again a moment later.
    bool gaveWay() const { return m_gaveWay; }
    // Reads no further: the cursor goes, and what was not read stays
    // unread (the list is not whole; rows() says why with `why`).
    void stopReadingOn(const QString &why);
    // How long a cursor that holds another workstation's save back may stay
    // open before the list is whole; how long one that holds no one back
    // may stand idle (below a server's bound on an idle transaction, which
    // would end its session).
    static constexpr int kCursorMs = 200;
    static constexpr int kIdleCursorMs = 5000;
    void setIdleCursorMs(int ms) { m_idleCursorMs = ms; }
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The cell as the list shows it: the query's value as text, "" for Null.
    QString cellText(int row, int column) const;
    // A column's alignment; without one, numbers right and texts left.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // What a column shows for a non-empty cell's text (a number format);
    // display only: cellText(), value() and rows() keep the cell as read.
    void setColumnFormat(int column, std::function<QString(const QString &)> shown);

signals:
    // Every row of the last fill is read; `rows` is their number.
    void allRowsRead(int rows);
    // The rest of the last fill could not be read; `rows` were read before.
    void readFailed(int rows, const QString &text);

private:
    void replace(CellRows rows, std::optional<RowArray> handedIn, const db::Statement &remainder,
                 std::unique_ptr<db::Cursor> cursor);
    void showReadRows();
    // The rows read past those shown dropped (a read that failed).
    void forgetUnshownRows();
    // Reads on (readMore), from the cursor or one opened after the rows
    // read; whether rows remain. Throws DbError.
    bool readOn(qint64 count, int moreForMs);
    bool m_inHand = false;  // readOnInHand is reading
    // The read of readMore over: a cursor asked to go meanwhile goes now.
    void endRead();
    void letGoOfCursor();
    void startCursorLimit();
    // The cursor's time is up: let go, unless an answer it asked for is on
    // its way (it is at work, not idle).
    void cursorLimitReached();
    // The rest could not be read: the list stops at the rows shown.
    void failRead(const QString &text);
    // A read of what the list awaits, refused: behind another's hold it
    // lets go and is asked again a moment later, else the read fails.
    void awaitRefused(const DbError &e);

    CellRows m_cells;
    int m_shown = 0;  // the rows the views know of (all read, once shown)
    // rows() as last asked for, or the rows handed in whole.
    mutable std::optional<RowArray> m_array;
    bool m_handedIn = false;
    QMap<int, Qt::Alignment> m_alignments;
    QMap<int, std::function<QString(const QString &)>> m_formats;
    db::Statement m_list;  // its text empty: nothing remains
    // The records the list holds, for reading on after the cursor was let go.
    db::HeldKeys m_keys;
    QString m_failure;
    std::unique_ptr<db::Cursor> m_cursor;
    // readMore is reading (its statement may be awaited); the cursor was
    // asked to go meanwhile.
    bool m_reading = false;
    bool m_releaseAfterRead = false;
    bool m_gaveWay = false;
    QTimer m_cursorLimit;
    int m_idleCursorMs = kIdleCursorMs;
};

class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    // Runs the statement with bound values and shows its rows, a new list
    // on its first row; the headings are the column names (an alias comes
    // back as the name). On a DbError the list keeps what it showed and the
    // error goes to the caller.
    void fill(const QString &sql, const QVariantList &params = {});
    void fill(const db::Statement &list);
    // The same, keeping the place: the row that was current stays current
    // (the last row when the new list is shorter). One past the first
    // screen becomes current once the list has read on that far in its
    // pages, the window answering meanwhile (never held by a read down to
    // it); till then the first row is, and a key or click on the list, or
    // a row set by a caller, gives the place up.
    void refill(const db::Statement &list);
    // The same list again, standing on the record of `key` (the value of
    // its column `keyColumn`, -1 the last) once the list has read on to it,
    // its first row till then; where the record is no longer among the
    // rows, on the row that now follows the place it had in the list
    // before (the last row when none does). As with refill, a key or click
    // on the list, or a row set by a caller, gives the place up.
    void refillAt(const db::Statement &list, const QString &key, int keyColumn = -1);
    // Holds the list's reading on (its pages after the first screen) while
    // a question is up over the window, so that no wait of the list's comes
    // over the question; the reading goes on once the last hold goes.
    class HeldReading {
    public:
        explicit HeldReading(ListGrid *grid);
        ~HeldReading();
        HeldReading(const HeldReading &) = delete;
        HeldReading &operator=(const HeldReading &) = delete;

    private:
        QPointer<ListGrid> m_grid;
    };
    // Shows rows already read (headings from rows.columns). The row that was
    // current stays current, the last row when the new list is shorter, the
    // first when none was.
    void setRows(const RowArray &rows);
    // Every row (what remains of a fill is read first); throws DbError
    // when the rest cannot be read.
    const RowArray &rows() const;
    ListGridModel *gridModel() const { return m_model; }

    // How many rows rows() gives: every row, read first; throws DbError as
    // rows() does when the rest cannot be read. The model's rowCount()
    // gives the rows read so far.
    int rowCount() const;
    int columnCount() const { return m_model->columnCount(); }
    QString heading(int column) const;
    int columnIndex(const QString &name) const;  // -1 when absent, case-insensitive

    // Widths in twips from column 0 on; 0 hides the column. A width holds as
    // many characters in the list's font as it held in the font it was
    // written for, so a larger font widens the columns.
    void setColumnWidthsTwips(const QList<int> &twips);
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    // The width in pixels of columns set to these widths, frame and
    // vertical scroll bar included: what the list needs to show them whole.
    int widthForColumnsTwips(const QList<int> &twips) const;

    int currentRow() const;
    // A row not read yet is read first; inside a read (insideRead) none
    // is, and the current row stays.
    void setCurrentRow(int row);

    // A call now would come in the middle of a read: the list's own, or
    // another call's whose wait is shown (an event it let through).
    bool insideRead() const;

    // Cell text of a row, "" for a row or column outside the list. A row
    // not read yet is read first; inside a read (insideRead) that is
    // refused as rows() is.
    QString text(int row, int column) const;
    QString text(int row, const QString &columnName) const;
    // A cell's value, read as text() reads it.
    QVariant value(int row, int column) const;
    // Every cell of a row, column by column (what a picker hands back).
    QStringList rowTexts(int row) const;

    void applyColours(const GridColours &colours);
    const GridColours &colours() const { return m_colours; }

    // The rows a fill reads before the list is shown: a grid on screen reads
    // the rows it shows, one not shown kFirstScreenRows. How long it may go
    // on reading past them: none by default, the rest continues from the
    // cursor once the screen is painted, at no extra cost.
    static constexpr int kFirstScreenRows = 200;
    int firstReadRows() const;
    static constexpr int kFirstReadMs = 0;
    void setFirstReadMs(int ms) { m_firstReadMs = ms; }
    // How long a page read from the cursor after the paint may take.
    static constexpr int kPageMs = 5;
    // When the pages after a painted first screen begin: the next frame.
    static constexpr int kNextPageDelayMs = 16;
    // A page that gave way behind another workstation's lock is asked for
    // again so much later.
    static constexpr int kGaveWayRetryMs = 250;

signals:
    // Every row of the last fill or setRows is read; `rows` is their number.
    void allRowsRead(int rows);
    // The rest of the last fill could not be read (the user was told);
    // `rows` were read.
    void readFailed(int rows);
    // Each carries the current row (-1 when the list is empty); the receiver
    // decides whether that is a row to open.
    void rowDoubleClicked(int row);
    void enterPressed(int row);
    // The right button on a row: that row, made current first. Below the
    // last row nothing is emitted.
    void rightButtonPressed(int row);
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillList(const db::Statement &list, bool keepPlace);
    void applyWidths();
    // After new rows: widths again, and `place` current (-1: the first
    // row), or the first row until the list has read on to it.
    void placeCurrentRow(int place, int movesBefore, int rowsBefore);
    // The place a refill keeps, once the list has read that far.
    void reachPlace();
    // The record refillAt stands on, once the list has read on to it.
    void reachKey();
    // Where the record refillAt looked for stood, once it is not in the list.
    void placeAfterAnchor();
    void readAll() const;
    // As far as `row`, where the list holds it (inside a read, nothing is).
    void readTo(int row) const;
    // The same for a row's cells, which inside a read is refused (DbError).
    void readCellsOf(int row) const;
    void readNextPage();
    // The next page awaited without holding the window: the list reads it
    // once it has come, looking now and then at what the wait means.
    void awaitEngine();
    void engineInput();
    void lookAtEngine();
    void stopAwaiting();
    void stopForAnOpening();
    int columnPixels(int twips) const;
    double fontCharPixels() const;
    int cellPadding() const;

    ListGridModel *m_model;
    QList<int> m_widthsTwips;
    GridColours m_colours;
    QTimer m_pages;  // the next page of the rest
    std::unique_ptr<QSocketNotifier> m_engineInput;
    QTimer m_engineLook;
    int m_firstReadMs = kFirstReadMs;
    // The font's character width in pixels, measured once per font (0: not yet).
    mutable double m_charPixels = 0;
    // A model reset forgot the columns' widths and hidden ones.
    bool m_widthsLost = true;
    int m_currentMoves = 0;  // currentRowChanged emitted by the selection
    int m_place = -1;        // a refill's row, not read yet (-1: none)
    // refillAt's record, not read yet (empty: none), and the place it had.
    QString m_placeKey;
    int m_placeKeyColumn = -1;
    int m_keySearched = 0;  // rows already looked through for it
    std::optional<CellRows> m_placeAnchor;
    db::Statement m_placeList;
    int m_readingHolds = 0;
};
