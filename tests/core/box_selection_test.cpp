#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"

TEST(SelectAllText, WholeTextOrNothing)
{
    QLineEdit box;
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), -1);  // nothing to select
    EXPECT_EQ(box.selectedText(), "");
    EXPECT_EQ(box.cursorPosition(), 0);
    box.setText(QStringLiteral("大同ABC"));
    box.setCursorPosition(2);
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), QStringLiteral("大同ABC"));
}

// Text the program puts into the box that has the keys is selected, as on
// receiving the focus, so typing replaces it; what the clerk types (and the
// byte limit's cut of it) keeps the caret where the typing left it.
TEST(SelectAllOnFocus, TextTheProgramPutsIntoTheFocusedBoxIsSelectedTypedTextIsNot)
{
    QWidget window;
    auto *box = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    LimitBig5Bytes(box, 6, QString());
    SelectAllOnFocus(box);
    SelectAllOnFocus(other);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QApplication::processEvents();

    box->setText(QStringLiteral("C0001"));  // a proposal arrives
    EXPECT_EQ(box->selectedText(), QStringLiteral("C0001"));
    QTest::keyClicks(box, QStringLiteral("AB"));
    EXPECT_EQ(box->text(), QStringLiteral("AB"));
    EXPECT_FALSE(box->hasSelectedText());
    QTest::keyClicks(box, QStringLiteral("CDEFG"));  // past the limit: cut, caret at the end
    QApplication::processEvents();
    EXPECT_EQ(box->text(), QStringLiteral("ABCDEF"));
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 6);

    other->setText(QStringLiteral("X1"));  // a box without the keys keeps its caret
    EXPECT_FALSE(other->hasSelectedText());
    // After a message box no window may be active: the window's own focus counts.
    QApplication::setActiveWindow(nullptr);
    box->setText(QStringLiteral("D0002"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("D0002"));
}
