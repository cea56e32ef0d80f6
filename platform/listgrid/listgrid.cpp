#include "platform/listgrid/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/db/db.h"
#include "platform/db/lost_connection.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

// `count` rows (-1: all) from the cursor, then more while `moreForMs` lasts:
// the list's own pace, a few rows at a time.
void readPaced(db::Cursor &cursor, CellRows &cells, qint64 count, int moreForMs, bool inHand = false)
{
    // Reading on with the window answering takes no more than the rows in
    // hand: the rest is awaited without holding it.
    const auto upTo = [&](qint64 wanted) {
        const qint64 hand = inHand && wanted >= 0 ? cursor.rowsInHand() : -1;
        return hand < 0 ? wanted : std::min(wanted, hand);
    };
    QElapsedTimer clock;
    clock.start();
    if (const qint64 first = upTo(count); first != 0)
        cursor.nextInto(cells, first);
    // Never on into rows still on their way: those are awaited with the
    // window answering.
    while (count >= 0 && moreForMs > 0 && !cursor.done() && clock.elapsed() < moreForMs
           && !(inHand && cursor.waitsForEngine())) {
        const qint64 more = upTo(64);
        if (more == 0)
            break;
        cursor.nextInto(cells, more);
    }
}

// The written column widths were measured for 9-point 新細明體 at 96 dpi,
// where a Chinese character is 12 pixels (180 twips) wide and a digit half
// that, with 2 pixels (30 twips) of padding either side of the text. A
// column keeps room for the same number of characters in the font the list
// shows, with this view's own padding and grid line.
constexpr double kDesignedCharTwips = 180.0;
constexpr int kDesignedPaddingTwips = 60;

double charPixels(const QFont &font)
{
    const QFontMetricsF m(font);
    return std::max(m.horizontalAdvance(QChar(0x570B)), m.horizontalAdvance(QStringLiteral("0123456789")) / 5.0);
}

// The style's scroll bar painted in bands across its length. Qt's raster
// engine hands a long fill (about a hundred lines or pixels and more) to its
// thread pool in pieces and waits for them, and the style fills a long
// scroll bar's gradients and edges that way: every paint of a list then waits on
// thread wake-ups, long ones on a busy workstation. Each band is drawn
// whole into an image of its own size, so no fill is that long and all of
// them stay on this thread; the band is then copied in. The bar is opaque,
// so it looks the same (a wide bar's slider corners may round a shade
// differently).
class BandedScrollBarStyle : public QProxyStyle {
public:
    static constexpr int kBandPixels = 64;

    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const QRect r = option->rect;
        if (control != CC_ScrollBar || std::max(r.width(), r.height()) <= kBandPixels || !painter->device()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool tall = r.height() >= r.width();
        const int from = tall ? r.top() : r.left();
        const int to = tall ? r.bottom() : r.right();
        const qreal ratio = painter->device()->devicePixelRatio();
        for (int at = from; at <= to; at += kBandPixels) {
            const int n = std::min(kBandPixels, to + 1 - at);
            const QRect band = tall ? QRect(r.left(), at, r.width(), n) : QRect(at, r.top(), n, r.height());
            QImage image(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setRenderHints(painter->renderHints());
                p.setFont(painter->font());
                p.setPen(painter->pen());
                p.setBrush(painter->brush());
                p.setBackground(painter->background());
                p.translate(-band.topLeft());
                // Fills are cut to the band before the engine splits them.
                p.setClipRect(band);
                QProxyStyle::drawComplexControl(control, option, &p, widget);
            }
            painter->drawImage(band.topLeft(), image);
        }
    }
};

// One for the program, over a fresh instance of the program's own style.
QStyle *bandedScrollBarStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        if (!base)
            return nullptr;
        style = new BandedScrollBarStyle(base);
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

QColor GridColours::colour(int n) const
{
    if (n < 1 || n > 7)
        return {};
    bool ok = false;
    const qlonglong v = numbers[static_cast<size_t>(n - 1)].trimmed().toLongLong(&ok);
    return vbColor(ok ? static_cast<std::uint32_t>(v & 0xFFFFFF) : 0u);
}

// ---- model ----------------------------------------------------------------

ListGridModel::ListGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_cursorLimit.setSingleShot(true);
    connect(&m_cursorLimit, &QTimer::timeout, this, &ListGridModel::cursorLimitReached);
}

ListGridModel::~ListGridModel() = default;

void ListGridModel::setRows(CellRows rows, const db::Statement &remainder, std::unique_ptr<db::Cursor> cursor)
{
    replace(std::move(rows), std::nullopt, remainder, std::move(cursor));
}

void ListGridModel::setArray(const RowArray &rows) { replace(CellRows::fromRowArray(rows), rows, {}, nullptr); }

void ListGridModel::replace(CellRows rows, std::optional<RowArray> handedIn, const db::Statement &remainder,
                            std::unique_ptr<db::Cursor> cursor)
{
    // A refill of the same columns keeps the views' columns (their widths
    // and hidden ones, the heading): only the rows are replaced, so nothing
    // is laid out or measured again. Other lists reset the model.
    const bool sameColumns = !rows.columns().isEmpty() && rows.columns() == m_cells.columns()
                             && rows.columnCount() == m_cells.columnCount() && m_shown > 0 && rows.rowCount() > 0;
    const int next = rows.rowCount();
    if (sameColumns) {
        if (next < m_shown) {
            beginRemoveRows(QModelIndex(), next, m_shown - 1);
            m_shown = next;
            endRemoveRows();
        }
    } else {
        beginResetModel();
    }
    m_cells = std::move(rows);
    m_handedIn = handedIn.has_value();
    m_array = std::move(handedIn);
    m_list = remainder;
    m_keys.reset(remainder.keyColumns);
    m_failure.clear();
    m_cursor = complete() ? nullptr : std::move(cursor);
    if (sameColumns) {
        emit dataChanged(index(0, 0), index(m_shown - 1, m_cells.columnCount() - 1));
        if (next > m_shown) {
            beginInsertRows(QModelIndex(), m_shown, next - 1);
            m_shown = next;
            endInsertRows();
        }
    } else {
        m_shown = m_cells.rowCount();
        endResetModel();
    }
    if (m_cursor)
        startCursorLimit();
    else
        m_cursorLimit.stop();
    if (complete())
        emit allRowsRead(rowCount());
}

const RowArray &ListGridModel::rows() const
{
    if (!m_array)
        m_array = m_cells.toRowArray();
    return *m_array;
}

QVariant ListGridModel::value(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_shown || column >= m_cells.columnCount())
        return {};
    return m_handedIn ? (*m_array)(column, row) : m_cells.value(row, column);
}

int ListGridModel::columnIndex(const QString &name) const
{
    const QStringList &names = m_cells.columns();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ListGridModel::startCursorLimit()
{
    // One that holds another workstation's save back goes kCursorMs after
    // it was opened; one that holds no one back stays while the list reads
    // on, and goes once it has stood idle for m_idleCursorMs.
    if (m_cursor->holdsOthersBack())
        m_cursorLimit.start(kCursorMs);
    else
        m_cursorLimit.start(m_idleCursorMs);
}

void ListGridModel::cursorLimitReached()
{
    if (m_cursor && !m_cursor->holdsOthersBack() && m_cursor->answerOnItsWay()) {
        m_cursorLimit.start(m_idleCursorMs);
        return;
    }
    releaseCursor();
}

bool ListGridModel::awaitsEngine()
{
    if (!reading() || m_reading || db::waiting::insideWait())
        return false;
    m_gaveWay = false;
    if (!holdsCursor()) {
        // Inside a save of this thread the rest is read on its connection.
        if (db::writeTransactionOpen())
            return false;
        letGoOfCursor();
        try {
            // Behind another's hold it is asked again a moment later.
            const db::GivesWay givesWay;
            m_cursor = db::Cursor::askAfter(m_list, m_cells, &m_keys);
        } catch (const DbError &e) {
            awaitRefused(e);
            return false;
        }
        startCursorLimit();
    } else if (m_cursor->restQuickerWhole() && m_cursor->rowsInHand() == 0 && !m_cursor->answerOnItsWay()) {
        // The first rows taken: the rest comes whole, on the same connection.
        try {
            const db::GivesWay givesWay;
            m_cursor->readRestWhole(m_list, m_cells, &m_keys);
        } catch (const DbError &e) {
            awaitRefused(e);
            return false;
        }
        startCursorLimit();
    }
    return m_cursor->waitsForEngine();
}

void ListGridModel::awaitRefused(const DbError &e)
{
    letGoOfCursor();
    if (e.isSkipped())
        m_gaveWay = true;
    else
        failRead(e.text());
}

bool ListGridModel::answerOnItsWay() const { return m_cursor && m_cursor->answerOnItsWay(); }

int ListGridModel::engineSocket() const { return m_cursor ? m_cursor->engineSocket() : -1; }

void ListGridModel::takeEngineInput()
{
    if (m_cursor)
        m_cursor->takeEngineInput();
}

void ListGridModel::lookAtAwaited()
{
    if (!m_cursor || m_reading || !reading())
        return;
    switch (m_cursor->lookAtAnswer()) {
    case db::AwaitedAnswer::Coming: return;
    case db::AwaitedAnswer::Silent: failRead(db::readLostText()); return;
    case db::AwaitedAnswer::Busy: failRead(db::readBusyText()); return;
    }
}

void ListGridModel::stopReadingOn(const QString &why)
{
    if (m_reading) {
        m_releaseAfterRead = true;
        return;
    }
    letGoOfCursor();
    if (!reading())
        return;
    forgetUnshownRows();
    m_failure = why;
}

void ListGridModel::failRead(const QString &text)
{
    // The list keeps the rows it has shown, and says that it holds no
    // more than those: a count, a printout or a caller wanting every row
    // must not take them for the whole list.
    forgetUnshownRows();
    letGoOfCursor();
    m_failure = text;
    endRead();
    emit readFailed(rowCount(), m_failure);
}

void ListGridModel::releaseCursor()
{
    // Its statement is awaited now: let go once the read has its answer.
    if (m_reading) {
        m_releaseAfterRead = true;
        return;
    }
    letGoOfCursor();
}

void ListGridModel::letGoOfCursor()
{
    m_cursorLimit.stop();
    m_cursor.reset();
}

bool ListGridModel::holdsCursor() const { return m_cursor && m_cursor->isOpen(); }

void ListGridModel::readMore(qint64 count, int moreForMs)
{
    if (!reading())
        return;
    // Asked again while its own read waits for the database, from an event
    // the wait let through (the view laid out anew asks for the rows below
    // it), or from any event a wait let through: a statement sent now would
    // meet the one in progress on the list's connection. The read goes on
    // and shows what it reads, and the list reads on after it; a caller
    // wanting every row is refused as any call inside a wait is.
    if (m_reading || db::waiting::insideWait()) {
        if (count < 0)
            db::waiting::refuseWhileWaiting();
        return;
    }
    m_reading = true;
    m_releaseAfterRead = false;
    m_gaveWay = false;
    const auto readOver = qScopeGuard([this] { endRead(); });
    bool more = false;
    try {
        const bool held = holdsCursor();
        try {
            more = readOn(count, moreForMs);
        } catch (const DbError &e) {
            // The session of a cursor held since an earlier read went (a
            // server's bound on an idle transaction, a restart): what the
            // failed read took is read again, through a new one. Not where
            // the server said nothing at all: a new one would wait as long.
            if (!held || !e.isConnectionLost() || e.nativeCode() == DbError::kServerSilent)
                throw;
            qWarning("list: the cursor's connection went, the statement is run again: %s", qPrintable(e.text()));
            forgetUnshownRows();
            letGoOfCursor();
            more = readOn(count, moreForMs);
        }
    } catch (const DbError &e) {
        if (e.isSkipped()) {
            // Behind another's lock: read again a moment later, from
            // after the rows shown.
            forgetUnshownRows();
            letGoOfCursor();
            m_gaveWay = true;
            return;
        }
        failRead(e.text());
        return;
    }
    showReadRows();
    if (!more) {
        m_list = {};
        letGoOfCursor();
        endRead();
        emit allRowsRead(rowCount());
    } else if (m_cursor && !m_cursor->holdsOthersBack()) {
        startCursorLimit();
    }
}

void ListGridModel::readOnInHand(qint64 count, int moreForMs)
{
    const db::GivesWay givesWay;
    m_inHand = true;
    const auto over = qScopeGuard([this] { m_inHand = false; });
    readMore(count, moreForMs);
}

void ListGridModel::endRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    if (std::exchange(m_releaseAfterRead, false))
        letGoOfCursor();
}

bool ListGridModel::readOn(qint64 count, int moreForMs)
{
    if (!holdsCursor()) {
        // Let go (its time ran out, it stood idle, a save of this program
        // took it back): the statement runs again for the rows after the
        // last one read in the list's order, and the list reads on from
        // there.
        letGoOfCursor();
        if (db::writeTransactionOpen()) {
            // Asked inside a save of this thread: a page on its connection.
            bool more = false;
            db::Connection c;
            CellRows page = c.selectAfter(m_list, m_cells, count, &more, &m_keys);
            if (page.columnCount() == m_cells.columnCount())
                m_cells.appendRows(std::move(page));
            return more;
        }
        m_cursor = std::make_unique<db::Cursor>(m_list, m_cells, &m_keys);
        startCursorLimit();
    }
    // Straight into the list's cells: a page is never copied.
    readPaced(*m_cursor, m_cells, count, moreForMs, m_inHand);
    // Every row wanted, read as far as its rest comes quicker whole: that
    // rest, not page after page.
    if (count < 0 && !m_cursor->done() && m_cursor->restQuickerWhole()) {
        m_cursor->readRestWhole(m_list, m_cells, &m_keys);
        readPaced(*m_cursor, m_cells, count, moreForMs, m_inHand);
    }
    return !m_cursor->done();
}

void ListGridModel::forgetUnshownRows()
{
    m_cells.truncateRows(m_shown);
    m_keys.forgetFrom(m_shown);
}

void ListGridModel::showReadRows()
{
    if (m_cells.rowCount() <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, m_cells.rowCount() - 1);
    m_shown = m_cells.rowCount();
    m_array.reset();
    endInsertRows();
}

bool ListGridModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && reading(); }

void ListGridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // The view asks for the rows below those shown: read as the reading on
    // reads them, never holding the window (rows still on their way come
    // with the reading on).
    if (awaitsEngine() || m_gaveWay)
        return;
    readOnInHand(ListGrid::kFirstScreenRows, 0);
}

int ListGridModel::rowCount(const QModelIndex &parent) const
{
    // A bare 1 x 1 array without column names is the "no rows" result.
    if (parent.isValid() || (m_cells.columns().isEmpty() && m_cells.columnCount() <= 1))
        return 0;
    return m_shown;
}

int ListGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_cells.columns().isEmpty() ? (m_cells.columnCount() <= 1 ? 0 : m_cells.columnCount())
                                       : int(m_cells.columns().size());
}

QString ListGridModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= m_cells.columnCount())
        return QString("");
    switch (m_cells.kind(row, column)) {
    case CellRows::Kind::Null: return QString("");
    case CellRows::Kind::Integer: return QString::number(m_cells.integer(row, column));
    // Fractions as the engine's text shows them (15 significant digits), so
    // 0.1 + 0.2 reads 0.3 and a whole amount carries no ".0".
    case CellRows::Kind::Real: return QString::number(m_cells.real(row, column), 'g', 15);
    case CellRows::Kind::Text:
    case CellRows::Kind::Blob: break;
    }
    const QByteArrayView b = m_cells.bytes(row, column);
    return b.isEmpty() ? QString("") : QString::fromUtf8(b);
}

int ListGridModel::rowOfKey(const QString &key, int column, int from) const
{
    const int c = column < 0 ? m_cells.columnCount() + column : column;
    if (c < 0 || c >= m_cells.columnCount())
        return -1;
    const QString wanted = key.trimmed();
    for (int row = std::max(0, from); row < rowCount(); ++row)
        if (cellText(row, c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

CellRows ListGridModel::rowCells(int row) const
{
    CellRows one = m_cells.withoutRows();
    if (row >= 0 && row < rowCount())
        one.appendRow(m_cells, row);
    return one;
}

void ListGridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignments.insert(column, alignment & Qt::AlignHorizontal_Mask);
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rowCount() > 0 && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void ListGridModel::setColumnFormat(int column, std::function<QString(const QString &)> shown)
{
    if (shown)
        m_formats.insert(column, std::move(shown));
    else
        m_formats.remove(column);
    if (rowCount() > 0 && column < columnCount())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole});
}

QVariant ListGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = cellText(index.row(), index.column());
        if (const auto f = m_formats.constFind(index.column()); f != m_formats.constEnd() && !text.trimmed().isEmpty())
            return (*f)(text);
        return text;
    }
    case Qt::TextAlignmentRole: {
        if (index.column() >= m_cells.columnCount() || index.row() >= m_shown)
            return {};
        if (const auto a = m_alignments.constFind(index.column()); a != m_alignments.constEnd())
            return QVariant(*a | Qt::AlignVCenter);
        const CellRows::Kind k = m_cells.kind(index.row(), index.column());
        return QVariant((k == CellRows::Kind::Integer || k == CellRows::Kind::Real ? Qt::AlignRight : Qt::AlignLeft)
                        | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_cells.columns().size())
        return m_cells.columns().at(section);
    // A column given its alignment is headed the same way.
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        if (const auto a = m_alignments.constFind(section); a != m_alignments.constEnd())
            return QVariant(*a | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- view -----------------------------------------------------------------

ListGrid::ListGrid(QWidget *parent) : QTableView(parent), m_model(new ListGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures rows it does not paint.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    if (QStyle *banded = bandedScrollBarStyle()) {
        verticalScrollBar()->setStyle(banded);
        horizontalScrollBar()->setStyle(banded);
    }

    m_pages.setSingleShot(true);
    connect(&m_pages, &QTimer::timeout, this, &ListGrid::readNextPage);
    m_engineLook.setInterval(db::kAskEveryMs);
    connect(&m_engineLook, &QTimer::timeout, this, &ListGrid::lookAtEngine);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListGrid::reachPlace);
    connect(m_model, &ListGridModel::allRowsRead, this, &ListGrid::reachPlace);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListGrid::reachKey);
    connect(m_model, &ListGridModel::allRowsRead, this, &ListGrid::reachKey);
    connect(m_model, &ListGridModel::allRowsRead, this, &ListGrid::allRowsRead);
    connect(m_model, &ListGridModel::readFailed, this, [this](int rows, const QString &text) {
        m_pages.stop();
        stopAwaiting();
        m_place = -1;
        m_placeKey.clear();
        MsgBox(QStringLiteral("清單其餘的資料無法讀取, 只列出已讀到的 %1 筆。\n\n%2").arg(rows).arg(text),
               vbExclamation, QStringLiteral("讀取資料錯誤"));
        emit readFailed(rows);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_widthsLost = true; });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                ++m_currentMoves;
                emit currentRowChanged(current.isValid() ? current.row() : -1);
            });
}

void ListGrid::fill(const QString &sql, const QVariantList &params) { fill(db::Statement{sql, params}); }

void ListGrid::fill(const db::Statement &list) { fillList(list, false); }

void ListGrid::refill(const db::Statement &list) { fillList(list, true); }

void ListGrid::refillAt(const db::Statement &list, const QString &key, int keyColumn)
{
    // Where the record stood in the list as it was: its own row, else the
    // row the clerk stood on.
    int old = m_model->rowOfKey(key, keyColumn);
    if (old < 0)
        old = currentRow();
    std::optional<CellRows> anchor;
    if (old >= 0)
        anchor = m_model->rowCells(old);
    fillList(list, false);
    m_placeKey = key.trimmed();
    m_placeKeyColumn = keyColumn;
    m_keySearched = 0;
    m_placeAnchor = std::move(anchor);
    m_placeList = list;
    if (m_placeKey.isEmpty()) {
        m_placeAnchor.reset();
        return;
    }
    reachKey();
}

void ListGrid::reachKey()
{
    if (m_placeKey.isEmpty())
        return;
    const int row = m_model->rowOfKey(m_placeKey, m_placeKeyColumn, m_keySearched);
    m_keySearched = m_model->rowCount();
    if (row >= 0) {
        m_placeKey.clear();
        m_placeAnchor.reset();
        setCurrentRow(row);
        return;
    }
    if (m_model->reading())
        return;
    m_placeKey.clear();
    // Not among the rows: where it stood, once the signal that said the
    // list is whole has been answered (the read it came from is over).
    QPointer<ListGrid> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->placeAfterAnchor();
    });
}

void ListGrid::placeAfterAnchor()
{
    const std::optional<CellRows> anchor = std::exchange(m_placeAnchor, std::nullopt);
    const int n = m_model->rowCount();
    if (!anchor || n == 0 || !m_model->complete() || m_placeKeyColumn >= anchor->columnCount())
        return;
    int target = n - 1;
    try {
        db::Connection c;
        const CellRows next = c.selectAfter(m_placeList, *anchor, 1);
        const int column = m_placeKeyColumn < 0 ? next.columnCount() + m_placeKeyColumn : m_placeKeyColumn;
        if (next.rowCount() > 0 && column >= 0 && column < next.columnCount()) {
            const int row = m_model->rowOfKey(next.value(0, column).toString(), m_placeKeyColumn);
            if (row >= 0)
                target = row;
        }
    } catch (const DbError &) {
        // Only the place is lost: the list stands on its last row.
    }
    setCurrentRow(target);
}

ListGrid::HeldReading::HeldReading(ListGrid *grid) : m_grid(grid)
{
    if (!m_grid)
        return;
    ++m_grid->m_readingHolds;
    m_grid->m_pages.stop();
}

ListGrid::HeldReading::~HeldReading()
{
    if (!m_grid || --m_grid->m_readingHolds > 0)
        return;
    if (m_grid->m_model->reading() && m_grid->isVisible())
        m_grid->m_pages.start(kNextPageDelayMs);
}

void ListGrid::fillList(const db::Statement &list, bool keepPlace)
{
    // Never in the middle of the list's own read, whose rows and cursor
    // the new ones would replace.
    if (m_model->busyReading())
        db::waiting::refuseWhileWaiting();
    db::waiting::refuseInsideWait();
    // The previous list reads no further: its cursor goes before the next
    // one is opened (a page on its way not waited for), and should the
    // next fail, what it had not read stays unread, with no wait or word
    // of its own after the next one's.
    m_pages.stop();
    stopAwaiting();
    m_model->stopReadingOn(QStringLiteral("清單未讀完即已重新查詢, 只列出已讀到的資料。"));
    m_place = -1;
    m_placeKey.clear();
    m_placeAnchor.reset();
    const int firstRows = firstReadRows();
    auto cursor = std::make_unique<db::Cursor>(list, firstRows);
    CellRows first(cursor->columns());
    // A list the engine has sent whole comes whole: it is then laid out
    // and painted once, not again as its last rows are added.
    readPaced(*cursor, first, cursor->restInHand() ? -1 : firstRows, m_firstReadMs);
    const int before = currentRow();
    const int moves = m_currentMoves;
    const int rowsBefore = m_model->rowCount();
    if (cursor->done())
        m_model->setRows(std::move(first));
    else
        m_model->setRows(std::move(first), list, std::move(cursor));
    placeCurrentRow(keepPlace ? before : -1, moves, rowsBefore);
}

int ListGrid::firstReadRows() const
{
    // Rows past the screen would only delay it: when the screen is not full,
    // the view asks for more itself.
    if (!isVisible())
        return kFirstScreenRows;
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::clamp(viewport()->height() / rowHeight + 1, 1, kFirstScreenRows);
}

void ListGrid::setRows(const RowArray &rows)
{
    const int before = currentRow();
    const int moves = m_currentMoves;
    const int rowsBefore = m_model->rowCount();
    m_place = -1;
    m_model->setArray(rows);
    placeCurrentRow(before, moves, rowsBefore);
}

void ListGrid::placeCurrentRow(int place, int movesBefore, int rowsBefore)
{
    if (m_widthsLost)
        applyWidths();
    const int n = m_model->rowCount();
    // A place past the rows read is reached as the list reads on after the
    // paint. Read down to now, a list of millions would hold the window for
    // seconds, on a server behind a wait that takes no press.
    const bool later = place >= n && m_model->reading();
    const int target = place < 0 || later ? 0 : std::min(place, n - 1);
    // As many rows, the same one current: its selection holds, and placing
    // it again would only lay the view out once more.
    if (n > 0 && !(n == rowsBefore && target == currentRow() && selectionModel()->isRowSelected(target, QModelIndex())))
        setCurrentRow(target);
    m_place = later ? place : -1;
    // Rows replaced under a current row that stayed: it holds another
    // record now, which is news as a move would be.
    if (n > 0 && m_currentMoves == movesBefore)
        emit currentRowChanged(currentRow());
}

void ListGrid::reachPlace()
{
    const int n = m_model->rowCount();
    if (m_place < 0 || (m_place >= n && m_model->reading()))
        return;
    setCurrentRow(std::min(m_place, n - 1));
}

const RowArray &ListGrid::rows() const
{
    readAll();
    if (m_model->failed())
        throw DbError(m_model->failure());
    return m_model->rows();
}

int ListGrid::rowCount() const
{
    readAll();
    if (m_model->failed())
        throw DbError(m_model->failure());
    return m_model->rowCount();
}

void ListGrid::readAll() const { m_model->readMore(-1); }

void ListGrid::readTo(int row) const
{
    if (row >= m_model->rowCount())
        m_model->readMore(qint64(row) + 1 - m_model->rowCount());
}

void ListGrid::readCellsOf(int row) const
{
    // Not read yet, asked for in the middle of a read: refused as every
    // row is, never "" for a row the list may well hold.
    if (row >= m_model->rowCount() && m_model->reading() && insideRead())
        db::waiting::refuseWhileWaiting();
    readTo(row);
}

bool ListGrid::insideRead() const { return m_model->busyReading() || db::waiting::insideWait(); }

void ListGrid::readNextPage()
{
    // A list no longer on show reads on when it is painted again, not in
    // the middle of whatever the form does meanwhile.
    if (!m_model->reading() || !isVisible() || m_readingHolds > 0) {
        stopAwaiting();
        return;
    }
    // Rows still on their way are awaited with the window answering: a
    // press meanwhile is taken as it comes.
    if (m_model->awaitsEngine()) {
        awaitEngine();
        return;
    }
    stopAwaiting();
    if (!m_model->reading())
        return;
    if (m_model->gaveWay()) {
        m_pages.start(kGaveWayRetryMs);
        return;
    }
    // Short pages keep the screen quick to answer; a cursor let go is
    // opened again after the last row read, at the cost of a first screen.
    // Behind another's lock the page gives way, never waits.
    m_model->readOnInHand(kFirstScreenRows, kPageMs);
    if (m_model->reading())
        m_pages.start(m_model->gaveWay() ? kGaveWayRetryMs : 0);
}

void ListGrid::awaitEngine()
{
    const int socket = m_model->engineSocket();
    if (socket < 0) {
        m_pages.start(kNextPageDelayMs);
        return;
    }
    if (!m_engineInput || m_engineInput->socket() != socket) {
        m_engineInput = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        connect(m_engineInput.get(), &QSocketNotifier::activated, this, &ListGrid::engineInput);
    }
    m_engineInput->setEnabled(true);
    if (!m_engineLook.isActive())
        m_engineLook.start();
}

void ListGrid::engineInput()
{
    // The cursor let go meanwhile (a save of this program takes them all
    // back): its socket is watched no more.
    if (m_model->engineSocket() != m_engineInput->socket()) {
        stopAwaiting();
        if (m_model->reading() && isVisible())
            m_pages.start(kNextPageDelayMs);
        return;
    }
    // Taken in whenever it comes, so the socket is quiet again; read
    // only outside every read and wait.
    m_model->takeEngineInput();
    if (m_model->busyReading() || db::waiting::insideWait())
        return;
    if (!m_model->awaitsEngine()) {
        stopAwaiting();
        if (m_model->reading())
            m_pages.start(0);
    }
}

void ListGrid::lookAtEngine()
{
    if (m_model->busyReading() || db::waiting::insideWait())
        return;
    if (!m_model->reading() || !m_model->awaitsEngine()) {
        stopAwaiting();
        if (m_model->reading())
            m_pages.start(0);
        return;
    }
    m_model->lookAtAwaited();
}

void ListGrid::stopAwaiting()
{
    m_engineLook.stop();
    if (m_engineInput)
        m_engineInput->setEnabled(false);
}

void ListGrid::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    // The list left for a record, or closed: rows on their way are not
    // waited for, and the rest is read when the list is shown again.
    stopForAnOpening();
}

void ListGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The first screen is on show: the rest of the rows follow, from the
    // next frame on, so the action that showed it finishes first.
    if (!m_pages.isActive() && m_model->reading() && m_readingHolds == 0)
        m_pages.start(kNextPageDelayMs);
}

QString ListGrid::heading(int column) const
{
    return m_model->headerData(column, Qt::Horizontal).toString();
}

int ListGrid::columnIndex(const QString &name) const { return m_model->columnIndex(name); }

void ListGrid::setColumnWidthsTwips(const QList<int> &twips)
{
    m_widthsTwips = twips;
    applyWidths();
}

void ListGrid::setColumnWidthTwips(int column, int twips)
{
    if (column < 0)
        return;
    while (m_widthsTwips.size() <= column)
        m_widthsTwips << -1;  // -1: the view's default width
    m_widthsTwips[column] = twips;
    applyWidths();
}

int ListGrid::columnWidthTwips(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    if (column < m_widthsTwips.size() && m_widthsTwips.at(column) >= 0)
        return m_widthsTwips.at(column);
    if (isColumnHidden(column))
        return 0;
    const double text = std::max(0, columnWidth(column) - cellPadding());
    return qRound(text * kDesignedCharTwips / fontCharPixels()) + kDesignedPaddingTwips;
}

int ListGrid::cellPadding() const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return 2 * margin + (showGrid() ? 1 : 0);
}

int ListGrid::widthForColumnsTwips(const QList<int> &twips) const
{
    int pixels = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (const int t : twips)
        pixels += t > 0 ? columnPixels(t) : 0;
    return pixels;
}

int ListGrid::columnPixels(int twips) const
{
    const int text = std::max(0, twips - kDesignedPaddingTwips);
    return int(std::ceil(text * fontCharPixels() / kDesignedCharTwips)) + cellPadding();
}

double ListGrid::fontCharPixels() const
{
    // Measuring shapes text: once per font, not per column and fill.
    if (m_charPixels <= 0)
        m_charPixels = charPixels(font());
    return m_charPixels;
}

void ListGrid::applyWidths()
{
    // A model reset forgets widths and hidden columns: set them again.
    m_widthsLost = false;
    for (int c = 0; c < columnCount() && c < m_widthsTwips.size(); ++c) {
        const int w = m_widthsTwips.at(c);
        if (w < 0)
            continue;
        setColumnHidden(c, w == 0);
        if (w > 0)
            setColumnWidth(c, columnPixels(w));
    }
}

void ListGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_charPixels = 0;
        applyWidths();
    }
}

int ListGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListGrid::setCurrentRow(int row)
{
    // Whoever sets the row now decides it: a refill's place waits no more.
    m_place = -1;
    m_placeKey.clear();
    m_placeAnchor.reset();
    readTo(row);
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = 0;
    while (column < columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex i = m_model->index(row, column);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

QString ListGrid::text(int row, int column) const
{
    readCellsOf(row);
    return m_model->cellText(row, column);
}

QString ListGrid::text(int row, const QString &columnName) const
{
    return text(row, columnIndex(columnName));
}

QVariant ListGrid::value(int row, int column) const
{
    readCellsOf(row);
    return m_model->value(row, column);
}

QStringList ListGrid::rowTexts(int row) const
{
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << text(row, c);
    return cells;
}

void ListGrid::applyColours(const GridColours &colours)
{
    m_colours = colours;
    auto c = [&colours](int n) { return colours.colour(n).name(); };
    // The area beyond the cells is the viewport's background; the cells paint
    // their own. The selection keeps its colours when the list has no focus.
    // Its text is the window text, not colour 6: white on the light blue of
    // colour 5 cannot be read (the sheet's highlight does the same).
    setStyleSheet(QStringLiteral(
                      "QTableView { background-color: %1; gridline-color: %7; }"
                      "QTableView::item { background-color: %2; color: black; }"
                      "QTableView::item:selected { background-color: %5; color: %6; }"
                      "QHeaderView::section { background-color: %3; color: %4;"
                      " border: 0px; border-right: 1px solid %7; border-bottom: 1px solid %7;"
                      " padding: 1px 3px; }"
                      "QTableCornerButton::section { background-color: %3; border: 0px; }")
                      .arg(c(1), c(2), c(3), c(4), c(5), vbColor(vbWindowText).name(), c(7)));
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    // The clerk at the list: a refill's place is not taken from under them.
    m_place = -1;
    m_placeKey.clear();
    m_placeAnchor.reset();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        stopForAnOpening();
        emit enterPressed(currentRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent *event)
{
    m_place = -1;
    m_placeKey.clear();
    m_placeAnchor.reset();
    if (event->button() == Qt::RightButton) {
        // The row under the pointer is the one the clerk means; below the
        // last row there is none.
        setFocus(Qt::MouseFocusReason);
        const int row = indexAt(event->position().toPoint()).row();
        if (row >= 0) {
            setCurrentRow(row);
            stopForAnOpening();
            emit rightButtonPressed(row);
        }
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The first click of the pair already made the clicked row current.
    QTableView::mouseDoubleClickEvent(event);
    stopForAnOpening();
    emit rowDoubleClicked(currentRow());
}

void ListGrid::stopForAnOpening()
{
    // A row pressed to open: rows on their way are not waited for (the
    // record is read at once), and the rest is read when the list is
    // painted again.
    stopAwaiting();
    m_pages.stop();
    if (m_model->answerOnItsWay())
        m_model->releaseCursor();
}
