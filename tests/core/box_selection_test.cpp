#include <gtest/gtest.h>

#include <QLineEdit>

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
