#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/db/db.h"
#include "platform/db/server/round_trips.h"
#include "platform/db/waits.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"

namespace {

// The scheme the program sets at start-up.
GridColours shopColours()
{
    return GridColours{{"12632064", "15728381", "14221312", "16777215", "16747326", "16777215",
                        "4868863"}};
}

class ListGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runSchemaScript(QStringLiteral(
            "create table 客戶 (客戶代號 text collate nocase primary key, 客戶簡稱 text,"
            " 電話1 text, 發票稅率 real, 結帳日 integer);"
            "insert into 客戶 values ('C001', '大同', '02-1111', 5, 25);"
            "insert into 客戶 values ('C002', '聯華', '02-2222', 0.1, null);"
            "insert into 客戶 values ('C003', '宏達', '', 12.5, 5);"));
    }

    // A customer list as the query panels build it: a code, names, and the
    // code again in a last column kept hidden, the record's key.
    static db::Statement customerList(const QString &seed = QString())
    {
        return db::Statement{QStringLiteral("select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話, 發票稅率, 結帳日,"
                                            " 客戶代號 as \"H客戶代號\" from 客戶"
                                            " where 客戶代號 like ? or 客戶簡稱 like ? order by 客戶代號"),
                             {"%" + seed + "%", "%" + seed + "%"}, false, {-1}, {db::ascending(-1)}};
    }
    void fillCustomers(ListGrid &g, const QString &seed = QString()) { g.fill(customerList(seed)); }

    // Customers K00000, K00001, … with 結帳日 their number.
    static void addCustomers(int n)
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < n; ++i)
            c.exec(QStringLiteral("insert into 客戶 values (?, ?, ?, ?, ?)"),
                   {QStringLiteral("K%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i), "", 1.5, i});
        t.commit();
    }

    TempDataFolder folder;
};

} // namespace

TEST_F(ListGridTest, FillsFromBoundStatementWithAliasHeadingsAndQueryText)
{
    ListGrid g;
    g.setColumnWidthsTwips({1300, 2000, 1800, 900, 600, 0});
    fillCustomers(g);

    ASSERT_EQ(g.rowCount(), 3);
    ASSERT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.heading(2), QStringLiteral("聯絡電話"));
    EXPECT_EQ(g.heading(5), QStringLiteral("H客戶代號"));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("大同"));
    // Numbers read as the query gives them; Null reads as empty text.
    EXPECT_EQ(g.text(0, "發票稅率"), QStringLiteral("5"));
    EXPECT_EQ(g.text(1, "發票稅率"), QStringLiteral("0.1"));
    EXPECT_EQ(g.text(2, "發票稅率"), QStringLiteral("12.5"));
    EXPECT_EQ(g.text(1, "結帳日"), QString(""));
    EXPECT_EQ(g.text(0, "結帳日"), QStringLiteral("25"));
    EXPECT_EQ(g.text(2, "h客戶代號"), QStringLiteral("C003"));
    EXPECT_EQ(g.text(7, 0), QString(""));
    EXPECT_EQ(g.text(0, "nosuch"), QString(""));
    EXPECT_EQ(g.rowTexts(1), (QStringList{"C002", "聯華", "02-2222", "0.1", "", "C002"}));

    // A seed with a quote is only a value.
    fillCustomers(g, "x' or '1'='1");
    EXPECT_EQ(g.rowCount(), 0);
    EXPECT_EQ(g.columnCount(), 6) << "an empty result keeps its headings";
    EXPECT_EQ(g.currentRow(), -1);
    EXPECT_EQ(g.rowTexts(g.currentRow()), (QStringList{"", "", "", "", "", ""}));
}

TEST_F(ListGridTest, WidthsInTwipsAndHiddenKeyColumnSurviveARefill)
{
    ListGrid g;
    g.setColumnWidthsTwips({1300, 2000, 1800, 900, 600, 0});
    fillCustomers(g);
    const int code = g.columnWidth(0), name = g.columnWidth(1);
    EXPECT_GT(name, code);
    fillCustomers(g, "C");  // a model reset must not lose widths

    EXPECT_EQ(g.columnWidth(0), code);
    EXPECT_EQ(g.columnWidth(1), name);
    EXPECT_TRUE(g.isColumnHidden(5));
    EXPECT_FALSE(g.isColumnHidden(0));
    EXPECT_EQ(g.columnWidthTwips(5), 0);
    EXPECT_EQ(g.columnWidthTwips(1), 2000);
    EXPECT_EQ(g.text(0, 5), QStringLiteral("C001")) << "hidden column still readable";

    g.setColumnWidthTwips(5, 1300);
    EXPECT_FALSE(g.isColumnHidden(5));
    EXPECT_EQ(g.columnWidth(5), code);

    // The width that shows the visible columns whole: theirs and a little more.
    int columns = 0;
    for (int c = 0; c < 5; ++c)
        columns += g.columnWidth(c);
    const int whole = g.widthForColumnsTwips({1300, 2000, 1800, 900, 600, 0});
    EXPECT_GT(whole, columns);
    EXPECT_LT(whole, columns + 60);
}

TEST_F(ListGridTest, AWrittenWidthHoldsTheCharactersItWasWrittenForInTheListsFont)
{
    // Written for 9-point 新細明體: a Chinese character 180 twips, a digit
    // 90, and 60 twips of padding. 1500 twips hold a name of 8 characters,
    // 1200 a phone number of 12 digits and dashes.
    const QString name = QStringLiteral("大同印刷股份公司");
    const QString phone = QStringLiteral("0912-345-678");
    insertRow(QStringLiteral("客戶"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("電話1")},
              {QStringLiteral("C009"), name, phone});
    const struct {
        const char *family;
        int points;
    } fonts[] = {{"AR PL UMing TW", 9},
                 {"AR PL UMing TW", 12},
                 {"WenQuanYi Micro Hei", 12},
                 {"WenQuanYi Micro Hei", 16}};
    ListGrid g;
    g.setColumnWidthsTwips({600, 1500, 1200, 0, 0, 0});
    fillCustomers(g, "C009");
    ASSERT_EQ(g.rowCount(), 1);
    int previousName = 0;
    for (const auto &f : fonts) {
        QFont font(QString::fromUtf8(f.family), f.points);
        g.setFont(font);  // the widths follow a font set after them
        SCOPED_TRACE(font.toString().toStdString());
        const QFontMetrics m(g.font());
        const int margin = 2 * (g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1) + 1;
        EXPECT_GE(g.columnWidth(1), m.horizontalAdvance(name) + margin);
        EXPECT_GE(g.columnWidth(2), m.horizontalAdvance(phone) + margin);
        EXPECT_LE(g.columnWidth(1), m.horizontalAdvance(name + QStringLiteral("大")) + margin)
            << "not much more than the width was written for";
        EXPECT_EQ(g.columnWidthTwips(1), 1500);
        if (f.points > 9 && QString::fromUtf8(f.family) == QLatin1String("AR PL UMing TW")) {
            EXPECT_GT(g.columnWidth(1), previousName) << "a larger font widens the column";
        }
        previousName = g.columnWidth(1);
    }
}

TEST_F(ListGridTest, WholeRowSingleSelectionOnANewListsFirstRowOrARefillsKeptOne)
{
    ListGrid g;
    g.setColumnWidthsTwips({0, 2000});  // current cell lands on a visible column
    fillCustomers(g);
    EXPECT_EQ(g.currentRow(), 0) << "a fresh list starts on its first row";
    EXPECT_EQ(g.currentIndex().column(), 1);

    g.setCurrentRow(2);
    g.refill(customerList());
    EXPECT_EQ(g.currentRow(), 2);
    const QModelIndexList sel = g.selectionModel()->selectedIndexes();
    EXPECT_EQ(sel.size(), g.columnCount()) << "the whole row is selected";
    for (const QModelIndex &i : sel)
        EXPECT_EQ(i.row(), 2);
    fillCustomers(g);
    EXPECT_EQ(g.currentRow(), 0) << "a new list starts on its first row";
    EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

    g.setCurrentRow(2);  // a refill of fewer rows than before: the last row
    g.refill({QStringLiteral("select 客戶代號 from 客戶 where 客戶代號 <> ? order by 1"), {"C003"}});
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

    g.setCurrentRow(9);  // outside: nothing changes
    EXPECT_EQ(g.currentRow(), 1);
}

// A new list stands on its first row and reads no more than its first
// screen, wherever the last one stood. A refill keeps the row that was
// current: one past its first screen becomes current as the list reads on
// in its pages, the window answering meanwhile; the list stands on its
// first row until then, and the clerk's key at the list gives the place up.
TEST_F(ListGridTest, ANewListStartsOnItsFirstRowAndARefillReadsOnToItsPlaceWithTheWindowAnswering)
{
    addCustomers(3000);
    ListGrid g;
    g.setFirstReadMs(0);
    g.resize(600, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    fillCustomers(g);
    g.setCurrentRow(1500);
    ASSERT_EQ(g.currentRow(), 1500);
    fillCustomers(g);
    EXPECT_EQ(g.currentRow(), 0);
    EXPECT_LT(g.gridModel()->rowCount(), 1500) << "the new list was read down to the old row";

    g.setCurrentRow(1500);
    g.refill(customerList());
    EXPECT_EQ(g.currentRow(), 0);
    EXPECT_LT(g.gridModel()->rowCount(), 1500) << "read down to the place before the window could answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.currentRow() == 1500; }, 10000));
    EXPECT_EQ(g.text(1500, 0), "K01497");
    EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

    g.setCurrentRow(2500);
    g.refill(customerList());
    ASSERT_LT(g.gridModel()->rowCount(), 2500);
    QTest::keyClick(&g, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.gridModel()->complete(); }, 10000));
    EXPECT_EQ(g.currentRow(), 1) << "the place was taken from under the clerk's key";
}

// A row not read yet, asked for in the middle of the list's read (an event
// that read let through): refused as the whole list is, never given as an
// empty row; once the read is over it is read as any other.
TEST_F(ListGridTest, ARowNotReadYetAskedForInTheMiddleOfAReadIsRefusedNeverGivenEmpty)
{
    addCustomers(1000);
    ListGrid g;
    g.setFirstReadMs(0);
    fillCustomers(g);
    const int first = g.gridModel()->rowCount();
    ASSERT_LT(first, 900);
    QString read, refused;
    bool asked = false;
    QObject::connect(g.gridModel(), &QAbstractItemModel::rowsInserted, &g, [&] {
        if (std::exchange(asked, true))
            return;
        read = g.text(first - 1, 0);
        try {
            g.text(900, 0);
        } catch (const DbError &e) {
            refused = e.text();
        }
    });
    g.gridModel()->readMore(100);
    ASSERT_TRUE(asked);
    EXPECT_EQ(read, g.text(first - 1, 0)) << "a row read is given";
    EXPECT_FALSE(read.isEmpty());
    EXPECT_EQ(refused, "正在等候資料庫, 請稍候再試");
    EXPECT_EQ(g.text(900, 0), "K00897");
}

TEST_F(ListGridTest, EnterDoubleClickAndRightButtonReportTheCurrentRow)
{
    ListGrid g;
    fillCustomers(g);
    g.resize(600, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy enter(&g, &ListGrid::enterPressed);
    QSignalSpy dbl(&g, &ListGrid::rowDoubleClicked);
    QSignalSpy right(&g, &ListGrid::rightButtonPressed);

    g.setCurrentRow(1);
    QTest::keyClick(g.viewport(), Qt::Key_Return);
    QTest::keyClick(&g, Qt::Key_Enter);
    ASSERT_EQ(enter.count(), 2);
    EXPECT_EQ(enter.at(0).at(0).toInt(), 1);

    // The right button takes the row under the pointer, made current first,
    // not the one highlighted before.
    const QPoint row2 = g.visualRect(g.model()->index(2, 0)).center();
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, row2);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).toInt(), 2);
    EXPECT_EQ(g.currentRow(), 2);
    g.setCurrentRow(1);
    // Below the last row there is no row to take: nothing is reported and
    // the highlighted row stays.
    const QRect last = g.visualRect(g.model()->index(g.gridModel()->rowCount() - 1, 0));
    const QPoint below(last.center().x(), last.bottom() + last.height());
    ASSERT_LT(below.y(), g.viewport()->height());
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(g.currentRow(), 1);

    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, row2);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, row2);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(0).toInt(), 2);

    // An empty list still reports Enter, with no row.
    g.setRows(db::select(QStringLiteral("select 客戶代號 from 客戶 where 1 = 0")));
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(enter.last().at(0).toInt(), -1);
}

TEST_F(ListGridTest, SevenColoursArePainted)
{
    const GridColours colours = shopColours();
    EXPECT_EQ(colours.colour(1), QColor(0, 192, 192));
    EXPECT_EQ(colours.colour(7), QColor(255, 74, 74));
    EXPECT_EQ(GridColours{{"x"}}.colour(1), QColor(0, 0, 0));

    ListGrid g;
    g.setColumnWidthsTwips({1300, 1300, 0, 0, 0, 0});
    g.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
    fillCustomers(g);
    g.applyColours(colours);
    g.resize(500, 300);
    g.setCurrentRow(1);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    const QImage shot = g.grab().toImage();
    auto at = [&](const QPoint &viewportPoint) {
        return QColor(shot.pixel(g.viewport()->mapTo(&g, viewportPoint)));
    };

    const QRect cell0 = g.visualRect(g.model()->index(0, 0));
    const QRect cell1 = g.visualRect(g.model()->index(1, 1));
    EXPECT_EQ(at(QPoint(cell0.right() - 3, cell0.top() + 2)), colours.colour(2)) << "cell background";
    EXPECT_EQ(at(QPoint(cell1.right() - 3, cell1.top() + 2)), colours.colour(5)) << "selection";
    EXPECT_EQ(at(QPoint(g.viewport()->width() - 5, g.viewport()->height() - 5)), colours.colour(1))
        << "beyond the cells";
    // The grid line runs just right of the cell's painted rectangle.
    EXPECT_EQ(at(QPoint(cell0.right() + 1, cell0.center().y())), colours.colour(7)) << "grid line";

    // Heading: its background, and its text drawn somewhere in it.
    const QHeaderView *h = g.horizontalHeader();
    const QPoint headerOrigin = h->mapTo(&g, QPoint(0, 0));
    EXPECT_EQ(QColor(shot.pixel(headerOrigin + QPoint(3, 3))), colours.colour(3));
    bool headingText = false, selectedText = false;
    for (int x = 0; x < h->sectionSize(0); ++x)
        for (int y = 0; y < h->height(); ++y)
            headingText |= QColor(shot.pixel(headerOrigin + QPoint(x, y))) == colours.colour(4);
    // The selected row's text is the window text, readable on colour 5,
    // never white on it.
    bool white = false;
    for (int x = cell1.left(); x < cell1.right(); ++x)
        for (int y = cell1.top(); y < cell1.bottom(); ++y) {
            selectedText |= at(QPoint(x, y)) == vbColor(vbWindowText);
            white |= at(QPoint(x, y)) == colours.colour(6);
        }
    EXPECT_TRUE(headingText);
    EXPECT_TRUE(selectedText);
    EXPECT_FALSE(white);
}

// The list's scroll bars are painted a band at a time (so the engine keeps
// every fill on the GUI thread): the picture must be the style's own, for a
// long and a wide bar, at the top, in the middle and at the end. A wide
// bar's slider corners may round a shade differently; nothing else may
// differ (a band drawn over another darkens the bar's whole edge lines).
TEST_F(ListGridTest, ScrollBarsLookAsTheStyleDrawsThem)
{
    addCustomers(400);
    ListGrid g;
    fillCustomers(g);
    g.setColumnWidthsTwips({6000, 6000, 6000, 6000, 6000, 0});
    g.applyColours(shopColours());
    g.resize(420, 460);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

    for (QScrollBar *bar : {g.verticalScrollBar(), g.horizontalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(std::max(bar->width(), bar->height()), 300);
        // The same bar as a plain scroll bar in the same window draws it.
        QScrollBar plain(bar->orientation(), &g);
        plain.resize(bar->size());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        for (int value : {bar->minimum(), (bar->minimum() + bar->maximum()) / 2, bar->maximum()}) {
            SCOPED_TRACE(testing::Message() << "orientation " << bar->orientation() << ", value " << value);
            bar->setValue(value);
            plain.setValue(value);
            const QImage banded = bar->grab().toImage();
            const QImage style = plain.grab().toImage();
            ASSERT_EQ(banded.size(), style.size());
            int differ = 0, most = 0;
            for (int y = 0; y < banded.height(); ++y)
                for (int x = 0; x < banded.width(); ++x) {
                    const QRgb a = banded.pixel(x, y), b = style.pixel(x, y);
                    const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b))});
                    differ += d > 0 ? 1 : 0;
                    most = std::max(most, d);
                }
            EXPECT_LE(differ, 4);
            EXPECT_LE(most, 24);
        }
    }
}

TEST_F(ListGridTest, ThousandsOfRowsFillQuicklyThroughTheModel)
{
    {
        db::Connection c;
        db::Transaction t(c);
        for (int i = 0; i < 5000; ++i)
            c.exec(QStringLiteral("insert into 客戶 values (?, ?, ?, ?, ?)"),
                   {QStringLiteral("K%1").arg(i, 5, 10, QChar('0')), QStringLiteral("客戶%1").arg(i),
                    "02-0000", i % 7, i % 28});
        t.commit();
    }
    ListGrid g;
    g.resize(600, 400);
    g.show();
    QElapsedTimer clock;
    clock.start();
    fillCustomers(g);
    g.setCurrentRow(4999);
    QCoreApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(g.rowCount(), 5003);
    EXPECT_EQ(g.text(5002, 0), QStringLiteral("K04999"));
    EXPECT_EQ(g.model(), g.gridModel()) << "one model over the rows, no item per cell";
    EXPECT_EQ(qobject_cast<QStandardItemModel *>(g.model()), nullptr);
}

namespace {

// The connections this process holds in use (a list's cursor is one).
int openConnections() { return db::connectionsInUse(); }

// A save of another workstation that will not wait for a lock: true when it
// went through.
bool saveWithoutWaiting(const QString &sql, const QVariantList &params = {})
{
    db::Connection c;
    if (!onServer())
        c.exec(QStringLiteral("pragma busy_timeout = 0"));
    try {
        c.exec(sql, params);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QString code(int i) { return QStringLiteral("K%1").arg(i, 5, 10, QChar('0')); }

QStringList codes(const ListGrid &g)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.text(r, 0);
    return out;
}

} // namespace

TEST_F(ListGridTest, ALongListShowsItsFirstScreenAndReadsTheRestFromTheSameStatement)
{
    const int total = ListGrid::kFirstScreenRows * 8 + 7;
    addCustomers(total);
    const int all = total + 3;
    const QString rename = QStringLiteral("update 客戶 set 客戶簡稱 = '改過' where 客戶代號 = 'K00000'");

    // Read by a caller: every row, in the statement's order.
    {
        ListGrid g;
        g.setFirstReadMs(0);
        QSignalSpy done(&g, &ListGrid::allRowsRead);
        fillCustomers(g);
        EXPECT_EQ(g.gridModel()->rowCount(), ListGrid::kFirstScreenRows) << "only the first screen before showing";
        EXPECT_EQ(openConnections(), 1) << "the cursor waits for the rest";
        // A server's read-only transaction holds no lock a save waits for.
        EXPECT_EQ(saveWithoutWaiting(rename), onServer()) << "it holds the file's shared lock meanwhile";
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(g.columnIndex(QStringLiteral("客戶簡稱")), 1);
        EXPECT_EQ(g.gridModel()->rowCount(), ListGrid::kFirstScreenRows) << "a column look-up reads no rows";
        EXPECT_EQ(g.text(all - 1, 0), code(total - 1));
        EXPECT_EQ(g.rowCount(), all);
        EXPECT_EQ(g.rows().rowCount(), all);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toInt(), all);
        EXPECT_EQ(openConnections(), 0) << "let go once the list is whole";
        EXPECT_TRUE(saveWithoutWaiting(rename));
        for (int r = 1; r < all; ++r)
            ASSERT_LT(g.text(r - 1, 0), g.text(r, 0)) << "row " << r;
        EXPECT_EQ(g.value(all - 1, 3).toDouble(), 1.5);
    }

    // On screen: painted first, then page after page from the event loop; a
    // save of this program in between takes the lock back from the list
    // instead of waiting for it, and the list reads on.
    {
        ListGrid g;
        g.setFirstReadMs(0);
        g.resize(600, 300);
        g.show();
        QSignalSpy done(&g, &ListGrid::allRowsRead);
        fillCustomers(g);
        (void)g.grab();
        EXPECT_LT(g.gridModel()->rowCount(), all);
        QElapsedTimer clock;
        clock.start();
        db::execute(rename);
        // Waiting for the list would take the whole busy time-out.
        EXPECT_LT(clock.elapsed(), db::kBusyTimeoutMs / 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 5000));
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(g.gridModel()->rowCount(), all);
        EXPECT_EQ(codes(g).removeDuplicates(), 0);
        EXPECT_EQ(g.currentRow(), 0);
        EXPECT_EQ(openConnections(), 0);
    }

    // Fewer rows than a screen: whole at once, the count told at once; a
    // list read quickly comes whole too. Neither keeps a cursor.
    {
        ListGrid g;
        QSignalSpy whole(&g, &ListGrid::allRowsRead);
        g.setFirstReadMs(60000);
        fillCustomers(g);
        ASSERT_EQ(whole.count(), 1);
        EXPECT_EQ(g.gridModel()->rowCount(), all);
        EXPECT_EQ(openConnections(), 0);
    }
    {
        ListGrid g;
        QSignalSpy done(&g, &ListGrid::allRowsRead);
        fillCustomers(g, "C00");
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toInt(), 3);
        EXPECT_EQ(openConnections(), 0);
    }
}

TEST_F(ListGridTest, TheCursorIsLetGoOnRefillClearingAndDestructionAndAfterItsTimeLimit)
{
    addCustomers(1000);
    ListGrid g;
    g.setFirstReadMs(0);
    fillCustomers(g);
    ASSERT_EQ(openConnections(), 1);
    fillCustomers(g);
    EXPECT_EQ(openConnections(), 1) << "the first fill's cursor is gone";
    g.setRows(RowArray());
    EXPECT_EQ(openConnections(), 0);
    {
        ListGrid h;
        h.setFirstReadMs(0);
        fillCustomers(h);
        EXPECT_EQ(openConnections(), 1);
    }
    EXPECT_EQ(openConnections(), 0);

    // Filled and never painted: the file's cursor is let go after its
    // limit, so another workstation's save goes through; a server's, which
    // holds no lock, once it has stood idle. The rest is read by running
    // the statement again, and shows that save.
    g.gridModel()->setIdleCursorMs(ListGridModel::kCursorMs + 400);
    fillCustomers(g);
    const QString add = QStringLiteral("insert into 客戶 values ('K99999', '新', '', 1, 1)");
    if (!onServer()) {  // a server's read-only transaction holds no lock
        EXPECT_FALSE(saveWithoutWaiting(add));
    }
    QTest::qWait(ListGridModel::kCursorMs + 100);
    EXPECT_EQ(openConnections(), onServer() ? 1 : 0);
    QTest::qWait(500);
    EXPECT_EQ(openConnections(), 0);
    EXPECT_TRUE(saveWithoutWaiting(add));
    EXPECT_EQ(g.rowCount(), 1000 + 3 + 1);
    EXPECT_EQ(g.text(1003, 0), QStringLiteral("K99999"));
}

// A list known to be short is read whole by its statement alone on the
// server: every row at once, no cursor left open; on the file it is
// stepped through as any list. A failed read leaves the list as it was.
TEST_F(ListGridTest, AShortListIsReadWholeAtOnceOnTheServerAndHoldsNoCursor)
{
    addCustomers(300);  // past what a server's first round trip of a list brings
    ListGrid g;
    g.setFirstReadMs(0);
    const qint64 sent = db::statementsSent();
    g.fill(db::Statement{QStringLiteral("select 客戶代號 from 客戶 where 客戶代號 like ? order by 1"), {"K%"}, true});
    if (onServer()) {
        EXPECT_LE(db::statementsSent() - sent, 1);
        EXPECT_FALSE(g.gridModel()->holdsCursor());
        EXPECT_EQ(openConnections(), 0);
        EXPECT_EQ(g.gridModel()->rowCount(), 300);
    }
    ASSERT_EQ(g.rowCount(), 300);
    EXPECT_EQ(g.text(299, 0), QStringLiteral("K00299"));
    EXPECT_THROW(g.fill(db::Statement{QStringLiteral("select 無此欄 from 客戶"), {}, true}), DbError);
    EXPECT_EQ(g.gridModel()->rowCount(), 300);
}

// Rows another workstation writes once the cursor is let go: those already
// shown stay as they were read (a row removed among them stays, one added
// among them is not shown, one changed is not shown again), and the rest is
// read as it is now, after the last row shown in the list's order, whether
// that row is still there or not. No row shows twice, none is skipped.
TEST_F(ListGridTest, RowsWrittenBeforeTheRestIsReadAgainAreNeitherRepeatedNorLost)
{
    const int n = 1000;
    const int lastShown = ListGrid::kFirstScreenRows - 3 - 1;  // K00196 after C001 to C003
    struct Case {
        const char *what;
        QStringList writes;
    } cases[] = {
        {"rows added and removed on both sides of the last row shown",
         {"insert into 客戶 values ('A0001', '前', '', 1, 1)", "delete from 客戶 where 客戶代號 = 'C002'",
          "insert into 客戶 values ('K00100A', '中', '', 1, 1)", "insert into 客戶 values ('K00500A', '後', '', 1, 1)",
          "delete from 客戶 where 客戶代號 = 'K00600'"}},
        {"the last row shown removed", {QStringLiteral("delete from 客戶 where 客戶代號 = '%1'").arg(code(lastShown))}},
        {"the last rows shown removed, an earlier one changed",
         {QStringLiteral("delete from 客戶 where 客戶代號 in ('%1', '%2')").arg(code(lastShown), code(lastShown - 1)),
          QStringLiteral("update 客戶 set 電話1 = '9' where 客戶代號 = '%1'").arg(code(lastShown - 20))}},
        {"the last row shown changed", {QStringLiteral("update 客戶 set 電話1 = '9' where 客戶代號 = '%1'").arg(code(lastShown))}},
        {"the last two rows shown changed",
         {QStringLiteral("update 客戶 set 客戶簡稱 = '改' where 客戶代號 in ('%1', '%2')").arg(code(lastShown), code(lastShown - 1))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute(QStringLiteral("delete from 客戶 where 客戶代號 like 'K%' or 客戶代號 like 'A%'"));
        db::execute(QStringLiteral("delete from 客戶 where 客戶代號 = 'C002'"));
        db::execute(QStringLiteral("insert into 客戶 values ('C002', '聯華', '02-2222', 0.1, null)"));
        addCustomers(n);
        ListGrid g;
        g.setFirstReadMs(0);
        fillCustomers(g);
        ASSERT_EQ(g.gridModel()->rowCount(), ListGrid::kFirstScreenRows);
        QStringList expected;
        for (int r = 0; r < ListGrid::kFirstScreenRows; ++r)
            expected << g.gridModel()->cellText(r, 0);
        ASSERT_EQ(expected.last(), code(lastShown));
        {
            // A save of this program: the list lets go of its cursor.
            db::Connection w;
            db::Transaction t(w);
            for (const QString &sql : c.writes)
                w.exec(sql);
            t.commit();
        }
        const RowArray now = db::select(QStringLiteral("select 客戶代號 from 客戶 where 客戶代號 > ? order by 客戶代號"),
                                        {code(lastShown)});
        for (int r = 0; r < now.rowCount(); ++r)
            expected << now(0, r).toString();
        EXPECT_EQ(codes(g), expected);
    }
}

TEST_F(ListGridTest, AContinuationThatFailsKeepsTheRowsReadSaysSoAndIsNeverTakenForTheWholeList)
{
    addCustomers(3000);
    // Row `from` on fails in the engine, whichever way it is read: in the
    // cursor's pages, or (a list naming its order, on a server) in what
    // remains after its first page, read whole.
    const struct {
        int from;
        QList<db::OrderColumn> order;
    } cases[] = {{300, {}}, {2000, {db::ascending(0)}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        MessageRecorder messages;
        ListGrid g;
        g.setFirstReadMs(0);
        QSignalSpy done(&g, &ListGrid::allRowsRead);
        QSignalSpy failed(&g, &ListGrid::readFailed);
        g.fill(db::Statement{QStringLiteral("select 客戶代號, case when 結帳日 >= %1 then abs(-9223372036854775808 + 0 * "
                                            "結帳日) else 結帳日 end as n from 客戶 where 客戶代號 like 'K%' order by 客戶代號")
                                 .arg(c.from),
                             {}, false, {}, c.order});
        ASSERT_EQ(g.gridModel()->rowCount(), ListGrid::kFirstScreenRows);
        // Counting every row reads the rest, which fails: no part is counted as whole.
        EXPECT_THROW(g.rowCount(), DbError);
        EXPECT_EQ(g.gridModel()->rowCount(), ListGrid::kFirstScreenRows);
        EXPECT_EQ(done.count(), 0) << "a list cut short reported itself whole";
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toInt(), ListGrid::kFirstScreenRows);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown().front().title, "讀取資料錯誤");
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("清單其餘的資料無法讀取, 只列出已讀到的 %1 筆。")
                                                   .arg(ListGrid::kFirstScreenRows)))
            << messages.last().toStdString();
        EXPECT_TRUE(g.gridModel()->failed());
        EXPECT_FALSE(g.gridModel()->canFetchMore(QModelIndex()));
        // A caller wanting every row is told, not handed a part.
        EXPECT_THROW(g.rows(), DbError);
        EXPECT_EQ(g.text(ListGrid::kFirstScreenRows - 1, 0), code(ListGrid::kFirstScreenRows - 1));
        EXPECT_EQ(openConnections(), 0);
        EXPECT_EQ(messages.shown().size(), 1u) << "said more than once";
    }
}

// A long list whose order's first key is the same on every row (a day's
// quotation lines, the row key after it) read on long after its first
// screen: its pages come from its cursor, and after a save of this program
// (which takes the cursor back) from a cursor of the statement run once
// more. No page runs the statement again for itself: the last costs no
// more than the first.
TEST_F(ListGridTest, OnTheServerALongListReadsItsLastPageAtTheCostOfItsFirst)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    const int total = 8000;
    db::execute("create table 一日明細 (日期 text, 單號 text, 序 integer, 品名 text)");
    db::execute(QStringLiteral("insert into 一日明細 select '1150101', 'Q' || lpad((g / 10)::text, 6, '0'), g % 10, "
                               "'品' || g from generate_series(0, %1) g")
                    .arg(total - 1));
    // Every run of the statement takes 300 ms, however few rows it gives.
    db::execute("create function 慢() returns integer language plpgsql as $$ begin perform pg_sleep(0.3); "
                "return 1; end $$");
    ListGrid g;
    g.setFirstReadMs(0);
    QElapsedTimer clock;
    clock.start();
    g.fill(db::Statement{QStringLiteral("select 日期, 單號, 序, 品名 from 一日明細 where 日期 = ? and (select 慢()) = 1 "
                                        "order by 日期, 單號, 序"),
                         {"1150101"}, false, {1},
                         {db::ascending(0, db::OrderColumn::Nulls::None), db::ascending(1), db::ascending(2)}});
    const qint64 first = clock.elapsed();
    ASSERT_GE(first, 300);
    // Past the time a cursor holding the file's lock may stay.
    QTest::qWait(ListGridModel::kCursorMs + 100);
    std::vector<qint64> pages;
    while (g.gridModel()->reading() && pages.size() < 100) {
        if (pages.size() == 10 || pages.size() == 30) {
            db::Connection w;
            db::Transaction t(w);
            w.exec("update 一日明細 set 品名 = '改' where 單號 = 'Q000000'");
            t.commit();
        }
        clock.restart();
        g.gridModel()->readMore(ListGrid::kFirstScreenRows);
        pages.push_back(clock.elapsed());
    }
    ASSERT_EQ(g.gridModel()->rowCount(), total);
    QSet<QString> keys;
    for (int r = 0; r < total; ++r)
        keys.insert(g.gridModel()->cellText(r, 1) + g.gridModel()->cellText(r, 2));
    EXPECT_EQ(keys.size(), total) << "a row was read twice";
    int ranAgain = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_LT(pages[p], first * 3) << "page " << p << " cost more than the first screen";
        ranAgain += pages[p] >= 300 ? 1 : 0;
    }
    EXPECT_LE(ranAgain, 2) << "pages ran the statement again";
    EXPECT_LT(pages.back(), first / 2);
}

// A list read to its end on the server: a list that ends within the first
// page past its first screen ends on its cursor; a longer one reads what
// remains after that page as one statement, however long it is. Records of
// several lines come whole and each line once, in the list's order, also
// where that page ends inside a record; a record another workstation moves
// meanwhile to past the rows read is not handed out a second time.
TEST_F(ListGridTest, OnTheServerALongListReadsWhatRemainsAfterItsFirstPageInOneStatement)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    // Documents D000000, D000001, … of one to seven lines, all of kind A.
    db::execute("create table 明細 (類別 text, 單號 text, 序 integer, 品名 text, primary key (單號, 序))");
    db::execute("insert into 明細 select 'A', 'D' || lpad(g::text, 6, '0'), s, '品' || g || '-' || s "
                "from generate_series(0, 5999) g, generate_series(1, 1 + g % 7) s");
    const QString moved = QStringLiteral("D000003");
    const struct {
        const char *what;
        QString below;   // the documents listed: those numbered below it
        int statements;  // sent to read the list
    } cases[] = {
        {"ending within the first page", QStringLiteral("D000075"), 2},
        {"a few pages long", QStringLiteral("D000400"), 3},
        {"every document", QStringLiteral("E"), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute("update 明細 set 類別 = 'A'");
        const db::Statement list{QStringLiteral("select 類別, 單號, 序, 品名 from 明細 where 單號 < ? "
                                                "order by 類別, 單號, 序"),
                                 {c.below}, false, {1},
                                 {db::ascending(0, db::OrderColumn::Nulls::None), db::ascending(1), db::ascending(2)}};
        const RowArray whole = db::select(list.sql, list.params);
        ListGrid g;
        g.setFirstReadMs(0);
        const qint64 sent = db::statementsSent();
        g.fill(list);
        const int shown = g.gridModel()->rowCount();
        ASSERT_LT(shown, whole.rowCount());
        ASSERT_NE(whole.text(1, shown), whole.text(1, shown - 1)) << "the first screen ends inside a record";
        // Another workstation moves a document shown to the end of the list.
        HeldSession(db::currentDatabase().conninfo)
            .run(QStringLiteral("update 明細 set 類別 = 'Z' where 單號 = '%1'").arg(moved));
        ASSERT_EQ(g.rowCount(), whole.rowCount());
        EXPECT_EQ(db::statementsSent() - sent, c.statements);
        for (int r = 0; r < whole.rowCount(); ++r)
            for (int col = 0; col < 4; ++col)
                ASSERT_EQ(g.text(r, col), whole.text(col, r)) << "row " << r << ", column " << col;
        EXPECT_EQ(openConnections(), 0);
    }
}

// A list refilled (a new 查詢) while the page after its first screen is
// still on its way: the refill waits for that page nowhere, and the
// connection let go is kept, its page read by whoever takes it next once it
// has come, so that lists refilled one after another take turns on two
// connections rather than open one each.
TEST_F(ListGridTest, OnTheServerAListRefilledBeforeItsNextPageCameKeepsItsConnection)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    db::execute("create table 頁 (n integer primary key)");
    db::execute("insert into 頁 select g from generate_series(0, 1999) g");
    // Rows of the next page are slow: it takes some 600 milliseconds.
    db::execute("create function 慢頁(n integer) returns integer language plpgsql as $$ begin "
                "if n between 300 and 899 then perform pg_sleep(0.001); end if; return n; end $$");
    // Until the server has made every page asked (the list held stands idle
    // in its transaction, those let go idle).
    const auto pagesMade = [] {
        for (int i = 0; i < 500; ++i) {
            if (db::scalar("select count(*) from pg_stat_activity where datname = current_database() "
                           "and pid <> pg_backend_pid() and state = 'active'")
                    .toInt()
                == 0)
                return;
            QThread::msleep(20);
        }
    };
    const db::Statement list{QStringLiteral("select pg_backend_pid() as pid, n, 慢頁(n) as m from 頁 order by n"),
                             {}, false, {1}, {db::ascending(1)}};
    ListGrid g;
    g.setFirstReadMs(0);
    QSet<QString> readers;
    QElapsedTimer clock;
    for (int fill = 0; fill < 6; ++fill) {
        // Every other list is looked at for a while: the pages asked come.
        if (fill % 2 == 0 && fill > 0)
            pagesMade();
        clock.start();
        g.fill(list);
        EXPECT_LT(clock.elapsed(), 400) << "fill " << fill << " waited for a page an earlier list asked";
        readers.insert(g.text(0, 0));
        // Rows of the rest of the opening taken, as the window takes them
        // once the screen is painted: the next page is asked.
        while (g.gridModel()->rowCount() < ListGrid::kFirstScreenRows + 10)
            g.gridModel()->readMore(1);
        ASSERT_TRUE(g.gridModel()->answerOnItsWay());
    }
    EXPECT_EQ(readers.size(), 2) << "a connection was opened for a list refilled";
    // The last list still reads on to its end, every row once.
    ASSERT_EQ(g.rowCount(), 2000);
    EXPECT_EQ(g.text(1999, 1), QStringLiteral("1999"));
}

namespace {

// What the windows would show of a wait, giving it up once it has shown
// for a while where it may.
struct GivingUp : db::WaitDisplay {
    std::vector<db::WaitState> shown;
    qint64 gaveUpAt = -1;
    bool once = false;  // the first wait given up, no later one
    bool show(const db::WaitState &w) override
    {
        shown.push_back(w);
        if (gaveUpAt < 0 && w.canGiveUp && w.elapsedMs >= 1500) {
            gaveUpAt = w.elapsedMs;
            return true;
        }
        return gaveUpAt >= 0 && !once;
    }
    void hide() override {}
};

// A list of the customers, each row through 慢讀 (the test's own function),
// read through a proxy, its waits shown on `display`.
struct SlowList {
    const db::DatabaseChoice here = db::currentDatabase();
    TcpProxy proxy{here.conninfo};
    MessageRecorder messages;
    GivingUp display;
    ListGrid grid;

    ~SlowList()
    {
        db::setWaitDisplay(nullptr);
        db::useDatabase(here);
    }
    // The rows of its first screen.
    int firstScreen()
    {
        db::DatabaseChoice choice = here;
        choice.conninfo = proxy.conninfo();
        db::useDatabase(choice);
        db::setWaitDisplay(&display);
        grid.setFirstReadMs(0);
        grid.fill(db::Statement{QStringLiteral("select 客戶代號, 慢讀(結帳日) as n from 客戶 where 客戶代號 like 'K%' "
                                               "order by 客戶代號"),
                                {}, false, {0}, {db::ascending(0)}});
        return grid.gridModel()->rowCount();
    }
    // Reads the rest (or what it can): how long that took on `clock`.
    qint64 readRest(const QElapsedTimer &clock)
    {
        grid.gridModel()->readMore(-1);
        const qint64 ms = clock.elapsed();
        db::setWaitDisplay(nullptr);
        grid.gridModel()->releaseCursor();
        db::closeIdleConnections();
        db::useDatabase(here);
        return ms;
    }
};

} // namespace

// A list whose server is slow to give the rows past its first screen: the
// wait for its answer offers 放棄等候; given up, the server is asked to
// cancel off the window's thread (here the request takes 1.5 s to get
// there), the window answered all the while, and the list shows the rows
// it read, saying so in its words.
TEST_F(ListGridTest, OnTheServerAListSlowToAnswerMayBeGivenUpAndShowsWhatItRead)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    addCustomers(2000);
    // The slow row among the cursor's pages, then in what remains after
    // them, read whole.
    for (const int slow : {1000, 1500}) {
        SCOPED_TRACE(slow);
        db::execute(QStringLiteral("create or replace function 慢讀(n integer) returns integer language plpgsql as $$ "
                                   "begin if n = %1 then perform pg_sleep(30); end if; return n; end $$")
                        .arg(slow));
        SlowList list;
        const int shown = list.firstScreen();
        ASSERT_LT(shown, 1000);
        list.proxy.delayNew(1500);
        QElapsedTimer clock;
        clock.start();
        const qint64 ms = list.readRest(clock);
        const GivingUp &display = list.display;
        const ListGrid &g = list.grid;
        const MessageRecorder &messages = list.messages;

        EXPECT_LT(ms, 10000);
        EXPECT_TRUE(g.gridModel()->failed());
        EXPECT_EQ(g.gridModel()->rowCount(), shown);
        EXPECT_EQ(messages.last(), QStringLiteral("清單其餘的資料無法讀取, 只列出已讀到的 %1 筆。\n\n%2")
                                       .arg(shown)
                                       .arg(db::readGaveUpText()));
        ASSERT_GE(display.gaveUpAt, 0) << "the wait offered no give-up";
        ASSERT_FALSE(display.shown.empty());
        EXPECT_EQ(display.shown.front().what, db::WaitFor::Server);
        EXPECT_GE(display.shown.back().elapsedMs - display.gaveUpAt, 1000) << "the cancel went on the window's thread";
        for (size_t i = 1; i < display.shown.size(); ++i)
            EXPECT_LT(display.shown[i].elapsedMs - display.shown[i - 1].elapsedMs, 600)
                << "the window went unanswered at " << display.shown[i - 1].elapsedMs << " ms";
    }
}

// A list given up whose session the server ends before the cancel gets
// there (new connections take 2.5 s): the list stops where it was and says
// so; its statement is never run again on a new session.
TEST_F(ListGridTest, OnTheServerAListGivenUpStaysGivenUpWhenItsSessionEnds)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    addCustomers(2000);
    // Slow, then its session ended by the server, until a time set below;
    // a run after it reads straight through.
    db::execute("create table 期限 (至 timestamptz)");
    db::execute("insert into 期限 values (now() + interval '3 seconds')");
    db::execute("create function 慢讀(n integer) returns integer language plpgsql as $$ begin "
                "if n = 1000 and clock_timestamp() < (select 至 from 期限) then perform pg_sleep(2.5); "
                "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); end if; "
                "return n; end $$");
    SlowList list;
    list.display.once = true;
    const int shown = list.firstScreen();
    ASSERT_LT(shown, 1000);
    list.proxy.delayNew(2500);
    QElapsedTimer clock;
    clock.start();
    list.readRest(clock);
    const GivingUp &display = list.display;
    const ListGrid &g = list.grid;
    const MessageRecorder &messages = list.messages;

    ASSERT_GE(display.gaveUpAt, 0) << "the wait offered no give-up";
    EXPECT_TRUE(g.gridModel()->failed());
    EXPECT_EQ(g.gridModel()->rowCount(), shown) << "the statement ran again";
    EXPECT_EQ(messages.last(), QStringLiteral("清單其餘的資料無法讀取, 只列出已讀到的 %1 筆。\n\n%2")
                                   .arg(shown)
                                   .arg(db::readGaveUpText()));
}

// While a list's read waits for the server, the window's events go on:
// the view laid out anew asks for the rows below it, a press runs another
// statement, asks this list or another for a row not read yet, or lets the
// list's cursor go. None of them touches the connection the read waits on:
// the read goes on and the list lists every row once, saying nothing; a
// row not read yet is refused, never given as empty; the cursor goes once
// the read has its answer, and the list picks up after it as often as it
// is let go.
TEST_F(ListGridTest, OnTheServerWhatTheWindowDoesWhileAListWaitsNeverCutsItShort)
{
    if (!onServer())
        GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset";
    addCustomers(3000);
    db::execute("create table 期限 (至 timestamptz)");
    db::execute("insert into 期限 values (now() + interval '6 seconds')");
    db::execute("create function 慢讀(n integer) returns integer language plpgsql as $$ begin "
                "if n = 1000 and clock_timestamp() < (select 至 from 期限) then perform pg_sleep(2); end if; "
                "return n; end $$");
    MessageRecorder messages;
    ListGrid g;
    g.setFirstReadMs(0);
    const db::Statement list{QStringLiteral("select 客戶代號, 慢讀(結帳日) as n, 客戶代號 as \"H客戶代號\" from 客戶 "
                                            "where 客戶代號 like 'K%' order by 客戶代號"),
                             {}, false, {-1}, {db::ascending(-1)}};
    g.fill(list);
    ListGrid other;
    other.setFirstReadMs(0);
    other.fill(db::Statement{QStringLiteral("select 客戶代號 from 客戶 order by 客戶代號"), {}, false, {0},
                             {db::ascending(0)}});
    ASSERT_LT(other.gridModel()->rowCount(), 2500);
    EventsInsideWait window;
    QString refused;
    QStringList rowsRefused;
    window.events = [&] {
        g.gridModel()->fetchMore(QModelIndex());
        try {
            db::scalar("select count(*) from 客戶");
        } catch (const DbError &e) {
            refused = e.text();
        }
        for (const ListGrid *asked : {&g, &other}) {
            try {
                asked->text(2500, 0);
            } catch (const DbError &e) {
                rowsRefused << e.text();
            }
        }
        g.gridModel()->releaseCursor();
    };
    db::setWaitDisplay(&window);
    g.gridModel()->readMore(1500);
    db::setWaitDisplay(nullptr);
    EXPECT_FALSE(window.events) << "the read did not wait";
    EXPECT_FALSE(g.gridModel()->failed()) << g.gridModel()->failure().toStdString();
    EXPECT_EQ(refused, "正在等候資料庫, 請稍候再試");
    EXPECT_EQ(rowsRefused, QStringList(2, "正在等候資料庫, 請稍候再試"));
    EXPECT_EQ(other.text(2500, 0), "K02497");
    EXPECT_FALSE(g.gridModel()->holdsCursor()) << "the cursor asked to go stayed";
    for (int pickUps = 0; g.gridModel()->reading() && pickUps < 20; ++pickUps) {
        g.gridModel()->readMore(400);
        g.gridModel()->releaseCursor();
    }
    const QStringList read = codes(g);
    EXPECT_EQ(read.size(), 3000);
    EXPECT_EQ(QStringList(read).removeDuplicates(), 0);
    EXPECT_TRUE(messages.shown().empty()) << messages.said();
}

// The list keeps its cells as the engine gives them and makes a value or a
// text only when asked: what it hands out is what a whole read gives.
TEST_F(ListGridTest, TheCellsKeptGiveTheValuesAndTextsOfAWholeRead)
{
    addCustomers(2500);
    db::execute(QStringLiteral("update 客戶 set 電話1 = null where 客戶代號 = 'K00007'"));
    const QString bytes = QLatin1String(onServer() ? "bytea" : "blob");
    const QString sql = QStringLiteral("select 客戶代號, 客戶簡稱, 電話1, 發票稅率, 結帳日, 發票稅率 / 3 as 三分, "
                                       "cast(客戶代號 as %1) as 位元 from 客戶 order by 客戶代號")
                            .arg(bytes);
    const RowArray whole = db::select(sql);
    ListGrid g;
    g.setFirstReadMs(0);
    g.fill(sql);
    ASSERT_EQ(g.rowCount(), whole.rowCount());
    const RowArray &rows = g.rows();
    ASSERT_EQ(rows.columns, whole.columns);
    ASSERT_EQ(rows.columnCount(), whole.columnCount());
    for (int r = 0; r < whole.rowCount(); ++r)
        for (int c = 0; c < whole.columnCount(); ++c) {
            ASSERT_EQ(rows(c, r), whole(c, r)) << r << "," << c;
            ASSERT_EQ(rows(c, r).metaType(), whole(c, r).metaType()) << r << "," << c;
            ASSERT_EQ(rows(c, r).isNull(), whole(c, r).isNull()) << r << "," << c;
            ASSERT_EQ(g.value(r, c), whole(c, r)) << r << "," << c;
        }
    EXPECT_EQ(g.text(0, 1), QStringLiteral("大同"));
    EXPECT_EQ(g.text(10, 2), QString(""));    // K00007: Null
    EXPECT_EQ(g.text(4, 2), QString(""));     // empty text
    EXPECT_EQ(g.text(1, 5), QStringLiteral("0.0333333333333333"));
    EXPECT_EQ(g.text(2502, 0), QStringLiteral("K02499"));
    EXPECT_EQ(g.text(2502, 6), QStringLiteral("K02499"));
    const QModelIndex rate = g.gridModel()->index(0, 3), name = g.gridModel()->index(0, 1);
    EXPECT_EQ(g.gridModel()->data(rate, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(g.gridModel()->data(name, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // Rows handed in whole come back as they were given, whatever their types.
    RowArray given(3, 2);
    given.columns = QStringList{"a", "b", "c"};
    given(0, 0) = true;
    given(1, 0) = 7;
    given(2, 0) = QDate(2024, 5, 3);
    given(0, 1) = QStringLiteral("x");
    given(1, 1) = 2.5;
    given(2, 1) = QVariant();
    g.setRows(given);
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.rows().columns, given.columns);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(g.rows()(c, r), given(c, r)) << r << "," << c;
            EXPECT_EQ(g.value(r, c), given(c, r)) << r << "," << c;
        }
    EXPECT_EQ(g.rowTexts(0), (QStringList{"true", "7", "2024-05-03"}));
    EXPECT_EQ(g.rowTexts(1), (QStringList{"x", "2.5", ""}));
}

TEST_F(ListGridTest, ARefillOfTheSameColumnsShowsWhatAFreshListOfItsRowsShows)
{
    // Customers K00000.. with 結帳日 0..39; a window of them is a list of the
    // same columns with other rows, texts and numbers.
    addCustomers(40);
    const QString sql = QStringLiteral("select 客戶代號, 客戶簡稱, 發票稅率, 結帳日, 客戶代號 as \"H客戶代號\" from 客戶"
                                       " where 結帳日 between ? and ? order by 客戶代號");
    const QList<int> widths{1300, 2000, 900, 600, 0};
    const struct {
        int from, to, current;  // the list before, the row current in it
        int nextFrom, nextTo;   // the list after
    } cases[] = {
        {0, 9, 3, 20, 29},   // as many rows
        {0, 9, 7, 20, 24},   // fewer: the current row is past them
        {0, 4, 2, 10, 39},   // more
        {0, 9, 0, 50, 60},   // none
        {50, 60, -1, 5, 9},  // from none
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " -> " << c.nextFrom << ".." << c.nextTo);
        ListGrid refilled, fresh;
        for (ListGrid *g : {&refilled, &fresh}) {
            g->resize(420, 260);
            g->applyColours(shopColours());
            g->setColumnWidthsTwips(widths);
            g->show();
        }
        refilled.fill(sql, {c.from, c.to});
        refilled.setCurrentRow(c.current);
        QSignalSpy current(&refilled, &ListGrid::currentRowChanged);
        QSignalSpy whole(&refilled, &ListGrid::allRowsRead);
        refilled.refill({sql, {c.nextFrom, c.nextTo}});
        fresh.fill(sql, {c.nextFrom, c.nextTo});
        const int n = fresh.rowCount();
        const int expected = n == 0 ? -1 : c.current < 0 ? 0 : std::min(c.current, n - 1);
        fresh.setCurrentRow(expected);

        ASSERT_EQ(refilled.rowCount(), n);
        EXPECT_EQ(refilled.currentRow(), expected);
        EXPECT_EQ(refilled.selectionModel()->selectedRows().size(), n == 0 ? 0 : 1);
        EXPECT_EQ(refilled.rows().columns, fresh.rows().columns);
        for (int r = 0; r < n; ++r)
            EXPECT_EQ(refilled.rowTexts(r), fresh.rowTexts(r));
        EXPECT_TRUE(refilled.isColumnHidden(4));
        EXPECT_EQ(refilled.columnWidth(1), fresh.columnWidth(1));
        // The fill announces the row it leaves current where it moved or
        // the rows changed under it, and the whole list once.
        if (n > 0) {
            ASSERT_FALSE(current.isEmpty());
            EXPECT_EQ(current.last().at(0).toInt(), expected);
        }
        ASSERT_EQ(whole.size(), 1);
        EXPECT_EQ(whole.at(0).at(0).toInt(), n);
        // As the screen shows them: once the event loop has laid both out.
        QCoreApplication::processEvents();
        EXPECT_EQ(refilled.grab().toImage(), fresh.grab().toImage()) << "painted alike";
    }
}
