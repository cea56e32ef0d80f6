/*
 * Takes one line edit through locking, enabling and the three looks, each step starting from the
 * state the last one left, then enables a button.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "core/control_locks.h"
#include "platform/ui/look.h"

TEST(ControlLooks, LockEnableAndTheThreeLooks)
{
    QLineEdit box("x");
    LockControl(&box);
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));
    // Disabled on top of locked, so EnableControl has both states and the lost tab stop to undo.
    box.setEnabled(false);
    EnableControl(&box);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_FALSE(IsLocked(&box));
    EXPECT_TRUE(IsTabStop(&box));

    SetReadOnlyLook(&box);
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(255, 255, 192));

    // The lock and missing tab stop seen below are still those set by SetReadOnlyLook.
    SetHighlightLook(&box);  // only the colour changes
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(255, 224, 192));
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));

    SetEditableLook(&box);
    EXPECT_FALSE(IsLocked(&box));
    EXPECT_TRUE(IsTabStop(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), vbColor(vbWindowBackground));

    // A button has no locked state: it is still enabled and made a tab stop.
    QPushButton button("OK");
    button.setEnabled(false);
    // ClickFocus leaves out the Tab key, so the tab stop found afterwards comes from
    // EnableControl.
    button.setFocusPolicy(Qt::ClickFocus);
    EnableControl(&button);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(IsTabStop(&button));
}
