// The line sheet's column kinds (toggle, locked, Enter-only), the line
// amount after a pick that reprices a line, what entering a cell does to
// 輔助, 明細刪除 and the in-cell list, by column and below a blank row, and
// the stored lines' keys carried through deletes with their delete guard,
// and where Enter leaves the keys after a limit's message.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QTest>

#include "core/line_sheet.h"
#include "platform/db/rowarray.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// Columns: 1 品名 (picks), 2 數量, 3 單價, 4 小計, 5 送清 (toggle, list),
// 6 單位 (list, keeps 輔助), 7 出庫單號 (locked), 8 餘額 (Enter-only).
LineSheetSpec sheetDefinition(LineSheetSpec::BlankRow belowBlankRow = LineSheetSpec::BlankRow::ToolsOff)
{
    LineSheetSpec l;
    LineColumn name = LineColumn::text(S("品名"), 10, 20);
    name.picks = true;
    LineColumn done = LineColumn::toggle(S("送清"), 4);
    done.listCategory = S("YN");
    done.keepsHelp = true;
    LineColumn unit = LineColumn::text(S("單位"), 4, 4);
    unit.listCategory = S("01-單位");
    unit.keepsHelp = true;
    LineColumn balance = LineColumn::text(S("餘額"), 8, 0);
    balance.kind = LineColumn::EnterOnly;
    l.columns = {name,
                 LineColumn::number(S("數量"), 6, 10, 2),
                 LineColumn::number(S("單價"), 6, 10, 4),
                 LineColumn::whole(S("小計"), 8, 10),
                 done,
                 unit,
                 LineColumn::locked(S("出庫單號"), 8),
                 balance};
    l.quantityHeading = S("數量");
    l.priceHeading = S("單價");
    l.amountHeading = S("小計");
    l.belowBlankRow = belowBlankRow;
    return l;
}

class LineSheetTest : public ::testing::Test {
protected:
    void build(LineSheetSpec definition = sheetDefinition())
    {
        page = std::make_unique<QWidget>();
        lines = new LineSheet(std::move(definition), page.get());
        lines->phraseRows = &phrases;
        page->resize(900, 400);
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        sheet = lines->sheet;
    }
    void moveTo(int row, int col)
    {
        sheet->setActiveCell(row, col);
        sheet->activeCellChanged(row, col);
    }
    void click(int row, int col)
    {
        QTableView *v = sheet->view();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row - 1, col - 1)).center());
        QApplication::processEvents();
    }
    bool editorOpen() const { return sheet->isEditing(); }

    RowArray phrases;
    std::unique_ptr<QWidget> page;
    LineSheet *lines = nullptr;
    Sheet *sheet = nullptr;
};

TEST_F(LineSheetTest, AToggleFlipsOnAClickAndIsNeitherTypedNorErased)
{
    build();
    MessageRecorder msgs;
    sheet->setTextRC(1, 1, S("貼紙"));
    lines->LineCount = 1;
    click(1, 5);
    EXPECT_EQ(sheet->textRC(1, 5), S("N"));  // empty gives "N"
    click(1, 5);
    EXPECT_EQ(sheet->textRC(1, 5), S("Y"));
    click(1, 5);
    EXPECT_EQ(sheet->textRC(1, 5), S("N"));
    click(2, 5);  // below the lines: nothing
    EXPECT_TRUE(sheet->textRC(2, 5).isEmpty());

    moveTo(1, 5);
    sheet->view()->setFocus();
    QTest::keyClick(sheet->view(), Qt::Key_Y);
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(sheet->textRC(1, 5), S("N"));
    QTest::mouseDClick(sheet->view()->viewport(), Qt::LeftButton, {},
                       sheet->view()->visualRect(sheet->view()->model()->index(0, 4)).center());
    EXPECT_FALSE(editorOpen());
    EXPECT_TRUE(sheet->keyPressed(Qt::Key_Delete, Qt::NoModifier));  // swallowed
    EXPECT_TRUE(msgs.shown().empty());
    // Its list offers the flag the last click left, and a choice from it is taken.
    phrases.appendRow({S("001"), S("01-單位"), S("張"), S("")});
    sheet->setTextRC(1, 5, S("Y"));
    click(1, 5);
    const int id = sheet->dropDownFind(S("fml明細"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(sheet->dropDownItemText(id, 0), S("N"));
    sheet->dropDownChosen(id, 1);
    EXPECT_EQ(sheet->textRC(1, 5), S("Y"));
}

TEST_F(LineSheetTest, LockedAndEnterOnlyColumnsTakeNoTypingAndEnterPassesOn)
{
    build();
    MessageRecorder msgs;
    sheet->setTextRC(1, 1, S("貼紙"));
    sheet->setTextRC(1, 7, S("113050001"));
    sheet->setTextRC(1, 8, S("500"));
    lines->LineCount = 1;
    for (int col : {7, 8}) {
        SCOPED_TRACE(col);
        moveTo(1, col);
        sheet->view()->setFocus();
        QTest::keyClick(sheet->view(), Qt::Key_5);
        QTest::mouseDClick(sheet->view()->viewport(), Qt::LeftButton, {},
                           sheet->view()->visualRect(sheet->view()->model()->index(0, col - 1)).center());
        EXPECT_FALSE(editorOpen());
        EXPECT_FALSE(sheet->charTyped(1, col, QLatin1Char('1')));
        click(1, col);  // a click changes nothing either
    }
    EXPECT_EQ(sheet->textRC(1, 7), S("113050001"));
    EXPECT_EQ(sheet->textRC(1, 8), S("500"));
    moveTo(1, 7);
    EXPECT_TRUE(sheet->keyPressed(Qt::Key_Delete, Qt::NoModifier));  // a filled-in value is never erased
    moveTo(1, 8);
    EXPECT_FALSE(sheet->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    moveTo(1, 1);
    EXPECT_FALSE(sheet->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_TRUE(msgs.shown().empty());
    // Enter moves on from them as from any cell.
    moveTo(1, 7);
    EXPECT_TRUE(sheet->keyPressed(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(sheet->col(), 8);
}

TEST_F(LineSheetTest, APickThatRepricesALineRecomputesItsAmountUnlessItWroteTheAmount)
{
    build();
    MessageRecorder msgs;
    bool writesAmount = false;
    lines->pickCell = [&](int row, int) {
        sheet->setTextRC(row, 1, S("圓標"));
        sheet->setTextRC(row, 3, S("1.25"));
        if (writesAmount)
            sheet->setTextRC(row, 4, S("480"));
        return true;
    };
    sheet->setTextRC(1, 2, S("3"));
    moveTo(1, 1);
    lines->PickForActiveCell();
    EXPECT_EQ(sheet->textRC(1, 4), S("4"));  // 3.75 rounds away from zero
    EXPECT_EQ(lines->LineCount, 1);

    writesAmount = true;
    sheet->setTextRC(2, 2, S("1"));
    moveTo(2, 1);
    lines->PickForActiveCell();
    EXPECT_EQ(sheet->textRC(2, 4), S("480"));  // the amount the pick wrote stays

    // An edit whose rule looks a price up reprices its line too.
    lines->editRule = [&](int row, int col, QString &text) {
        if (col == 1)
            sheet->setTextRC(row, 3, S("2"));
        return lines->applyColumnRules(row, col, text);
    };
    QString typed = S("大標");
    ASSERT_TRUE(sheet->editEnding(1, 1, typed));
    EXPECT_EQ(sheet->textRC(1, 4), S("6"));
}

TEST_F(LineSheetTest, EnteringACellSetsTheToolsByColumnAndBelowABlankRowByTheSheetsRule)
{
    using B = LineSheetSpec::BlankRow;
    for (const B rule : {B::ToolsOff, B::ToolsKept, B::AsAnyRow}) {
        SCOPED_TRACE(int(rule));
        build(sheetDefinition(rule));
        MessageRecorder msgs;
        phrases = RowArray();
        phrases.appendRow({S("001"), S("01-單位"), S("張"), S("")});
        sheet->setTextRC(1, 1, S("貼紙"));
        lines->LineCount = 1;
        const auto list = [&] {
            const int id = sheet->dropDownFind(S("fml明細"));
            return id != 0 && sheet->dropDownVisible(id);
        };
        moveTo(1, 1);
        EXPECT_TRUE(lines->helpButton->isEnabled());
        EXPECT_TRUE(lines->deleteButton->isEnabled());
        moveTo(1, 6);  // a list column that keeps 輔助 as it was
        EXPECT_TRUE(lines->helpButton->isEnabled());
        EXPECT_TRUE(list());
        moveTo(1, 2);  // neither picks nor keeps
        EXPECT_FALSE(lines->helpButton->isEnabled());
        EXPECT_FALSE(list());
        moveTo(1, 5);
        EXPECT_FALSE(lines->helpButton->isEnabled());
        moveTo(1, 1);
        moveTo(3, 5);  // below the blank row 2
        EXPECT_EQ(list(), rule == B::AsAnyRow);
        EXPECT_EQ(lines->helpButton->isEnabled(), rule == B::ToolsKept || rule == B::AsAnyRow);
        EXPECT_EQ(lines->deleteButton->isEnabled(), rule == B::ToolsKept);
        moveTo(3, 1);  // a pick column there finds no data above
        EXPECT_EQ(lines->helpButton->isEnabled(), rule == B::ToolsKept);
    }
}

}  // namespace

// A query's rows fill the sheet by position, each value as its column keeps
// it, and become the lines counted; the sheet grows for a long list, and a
// query that found nothing leaves it empty. Rows kept as cells fill it the
// same.
TEST_F(LineSheetTest, AQuerysRowsFillTheSheetByPositionAsEachColumnKeepsThem)
{
    for (const bool asCells : {false, true}) {
        SCOPED_TRACE(asCells ? "cells" : "row array");
        LineSheetSpec small = sheetDefinition();
        small.rows = 3;
        build(small);
        sheet->setTextRC(3, 1, S("舊的"));  // emptied first
        RowArray rows(9, 4);  // a field more than the sheet's eight columns
        const QVariant values[4][9] = {
            {S("  上霧面PP膜圓角模切防水標籤  "), 12.5, 0.125, 1563.0, S("Y"), S("張"), S("113050001"), QVariant(), S("x")},
            {S("貼紙"), S("7"), QVariant(), 0.0, QVariant(), S(""), S(""), S("9"), S("x")},
            {S("a"), 1, 2, 3, S("N"), S("卷"), S("1"), S("2"), S("x")},
            {S("b"), 1, 2, 3, S("N"), S("卷"), S("1"), S("2"), S("x")},
        };
        for (int r = 0; r < 4; ++r)
            for (int f = 0; f < 9; ++f)
                rows(f, r) = values[r][f];
        if (asCells)
            lines->fillRows(CellRows::fromRowArray(rows));
        else
            lines->fillRows(rows);
        EXPECT_EQ(lines->LineCount, 4);
        EXPECT_GE(sheet->maxRow(), 5);  // every row, and a blank one after them
        const QStringList first{S("上霧面PP膜圓角模切防"), S("12.5"), S("0.125"), S("1563"), S("Y"), S("張"),
                                S("113050001"), S("")};
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(sheet->textRC(1, c), first[c - 1]) << c;  // the text cut to 20 bytes, Null empty
        EXPECT_EQ(sheet->textRC(2, 2), S("7"));
        EXPECT_EQ(sheet->textRC(2, 3), S(""));
        EXPECT_EQ(sheet->textRC(2, 4), S("0"));
        EXPECT_EQ(sheet->textRC(3, 1), S("a"));
        EXPECT_EQ(sheet->textRC(4, 1), S("b"));
        EXPECT_EQ(sheet->textRC(5, 1), S(""));

        if (asCells)
            lines->fillRows(CellRows(QStringList{S("a")}));
        else
            lines->fillRows(RowArray::emptyResult());
        EXPECT_EQ(lines->LineCount, 0);
        EXPECT_EQ(sheet->textRC(1, 1), S(""));
    }
}

// Letters typed into an upper-case column come out upper-cased.
TEST_F(LineSheetTest, AnUpperCaseColumnUpperCasesWhatIsTyped)
{
    LineSheetSpec upper = sheetDefinition();
    upper.columns[0].upperCase = true;
    build(upper);
    moveTo(1, 1);
    sheet->view()->setFocus();
    QTest::keyClick(sheet->view(), Qt::Key_A);  // opens the editor
    QTest::keyClicks(QApplication::focusWidget(), "b1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheet->textRC(1, 1), S("AB1"));
}

// Typed and ended with Enter: a number too long is refused and its cell
// stays active, so the number typed again lands there, not in the next
// cell; a text too long is cut, kept, and Enter moves on.
TEST_F(LineSheetTest, EnterAfterANumberRefusedForItsLengthStaysOnItsCell)
{
    build();
    MessageRecorder msgs;
    const auto type = [&](const char *text) {
        sheet->view()->setFocus();
        QTest::keyClick(sheet->view(), text[0]);  // opens the editor
        QTest::keyClicks(QApplication::focusWidget(), text + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    const struct {
        int col;
        const char *typed, *kept;
        int activeAfter;
    } cases[] = {{2, "12345678901", "5", 2}, {1, "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        sheet->setTextRC(1, 1, S("label"));
        sheet->setTextRC(1, 2, S("5"));
        lines->LineCount = 1;
        moveTo(1, c.col);
        msgs.clear();
        type(c.typed);
        EXPECT_EQ(msgs.shown().size(), 1u) << msgs.said();
        EXPECT_EQ(sheet->textRC(1, c.col), S(c.kept));
        EXPECT_FALSE(editorOpen());
        EXPECT_EQ(sheet->col(), c.activeAfter);
    }
    // Typed again, the number is taken into its own cell and Enter moves on.
    moveTo(1, 2);
    type("12345678901");
    type("7");
    EXPECT_EQ(sheet->textRC(1, 2), S("7"));
    EXPECT_EQ(sheet->textRC(1, 3), S(""));
    EXPECT_EQ(sheet->col(), 3);
}

namespace {

TEST_F(LineSheetTest, RowKeysMoveWithTheirRowsAndAGuardKeepsARow)
{
    LineSheetSpec l = sheetDefinition();
    l.rowKeyColumn = S("序");
    build(l);
    QList<QVariantMap> stored;
    for (int seq : {1, 2, 3})
        stored << QVariantMap{{S("品名"), QStringLiteral("L%1").arg(seq)}, {S("序"), seq}};
    lines->show(stored);
    lines->deleteRefusal = [](int, const QVariant &key) {
        return key.toInt() == 3 ? S("第3項已有入庫記錄") : QString();
    };
    MessageRecorder messages;
    moveTo(3, 1);
    lines->DeleteLine();
    EXPECT_TRUE(messages.saw(S("第3項已有入庫記錄"), S("刪除錯誤")));
    EXPECT_EQ(lines->LineCount, 3);
    moveTo(1, 1);
    lines->DeleteLine();
    // A row typed below the stored ones has no key.
    sheet->setTextRC(3, 1, S("new"));
    lines->LineCount = 3;
    const QList<QVariantMap> now = lines->lines();
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0].value(S("品名")).toString(), S("L2"));
    EXPECT_EQ(now[0].value(S("序")).toInt(), 2);
    EXPECT_EQ(now[1].value(S("序")).toInt(), 3);
    EXPECT_FALSE(now[2].value(S("序")).isValid());
    lines->clear();
    EXPECT_FALSE(lines->rowKey(1).isValid());
}

}  // namespace

namespace {

// The in-cell list by keyboard, as a combo box: Alt+Down opens it (Down
// alone still goes to the next row), and a choice made with Enter hands the
// keys back to the sheet on the next cell, so the price typed next lands
// there, not in the list.
TEST_F(LineSheetTest, TheInCellListOpensWithAltDownAndAnEnterChoiceMovesOnToTheNextCell)
{
    LineSheetSpec l;
    LineColumn unit = LineColumn::text(S("單位"), 4, 4);
    unit.listCategory = S("01-單位");
    l.columns = {LineColumn::text(S("品名"), 10, 20), unit, LineColumn::number(S("單價"), 6, 10, 4)};
    build(l);
    MessageRecorder msgs;
    phrases = RowArray();
    phrases.appendRow({S("001"), S("01-單位"), S("張"), S("")});
    phrases.appendRow({S("002"), S("01-單位"), S("捲"), S("")});
    sheet->setTextRC(1, 1, S("圓標"));
    lines->LineCount = 1;
    sheet->view()->setFocus();
    moveTo(1, 2);
    // Where the keyboard's next key goes: the open list, else the window's
    // focus (offscreen, a closed list leaves no window active).
    const auto keys = [&]() -> QWidget * {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return page->focusWidget();
    };
    QComboBox *list = sheet->dropDownWidget();
    ASSERT_TRUE(list && list->isVisible());

    QTest::keyClick(keys(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(list->view()->isVisible()) << "Alt+Down opens the list";
    EXPECT_EQ(sheet->row(), 1);
    QTest::keyClick(keys(), Qt::Key_Down);
    QTest::keyClick(keys(), Qt::Key_Down);
    QTest::keyClick(keys(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(sheet->textRC(1, 2), S("捲"));
    EXPECT_EQ(keys(), sheet->view());
    EXPECT_EQ(sheet->col(), 3);
    for (const char ch : {'0', '.', '5'})
        QTest::keyClick(keys(), ch);
    QTest::keyClick(keys(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheet->textRC(1, 3), S("0.5"));

    // A choice by a click stays on its cell, the keys with the cells.
    moveTo(1, 2);
    QTest::mouseClick(list, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(list->view()->isVisible()) << "a click opens the list";
    QAbstractItemView *items = list->view();
    QTest::qWait(QApplication::doubleClickInterval() + 50);  // the list ignores a release that quick
    const QRect first = items->visualRect(items->model()->index(1, 0));
    // Through the list's window, as the window system sends a click.
    const QPoint at = items->viewport()->mapTo(items->window(), QPoint(4, first.center().y()));
    QTest::mouseMove(items->window()->windowHandle(), at);
    QTest::mouseClick(items->window()->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_FALSE(items->isVisible());
    EXPECT_EQ(sheet->textRC(1, 2), S("張"));
    EXPECT_EQ(sheet->col(), 2);
    EXPECT_EQ(keys(), sheet->view());
    // Down alone goes to the next row.
    QTest::keyClick(keys(), Qt::Key_Down);
    EXPECT_EQ(sheet->row(), 2);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

// With no phrase stored, or the phrases never read, Alt+Down still opens
// every list column's list on its cell: the flag column offers N and Y, the
// unit column the cell's own text; the row never moves.
TEST_F(LineSheetTest, AltDownOpensEveryListColumnsListWhateverThePhrasesHold)
{
    build();
    MessageRecorder msgs;
    sheet->setTextRC(1, 1, S("貼紙"));
    sheet->setTextRC(1, 6, S("張"));
    lines->LineCount = 1;
    const auto keys = [&]() -> QWidget * {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return page->focusWidget();
    };
    struct Case {
        const char *phrasesHeld;
        int col;
        QStringList items;
    };
    const Case cases[] = {
        {"none stored", 5, {S(""), S("N"), S("Y")}},
        {"none stored", 6, {S("張")}},
        {"never read", 5, {S(""), S("N"), S("Y")}},
        {"never read", 6, {S("張")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.phrasesHeld) + " col " + std::to_string(c.col));
        phrases = RowArray::emptyResult();
        lines->phraseRows = std::string(c.phrasesHeld) == "never read" ? nullptr : &phrases;
        sheet->view()->setFocus();
        moveTo(1, c.col);
        QTest::keyClick(keys(), Qt::Key_Down, Qt::AltModifier);
        QComboBox *list = sheet->dropDownWidget();
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->view()->isVisible()) << "Alt+Down opens the list";
        EXPECT_EQ(sheet->row(), 1);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, c.items);
        QTest::keyClick(keys(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(list->view()->isVisible());
        EXPECT_EQ(keys(), sheet->view());
    }
    // A list offered on one cell is not opened from the next.
    phrases = RowArray::emptyResult();
    lines->phraseRows = &phrases;
    moveTo(1, 6);
    sheet->setActiveCell(1, 7);
    QTest::keyClick(keys(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(sheet->dropDownWidget()->view()->isVisible());
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

}  // namespace
