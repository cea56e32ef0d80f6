/*
 * Checks which employees the picker lists for a seed, what a pick hands back, and where the form
 * is placed among the open windows. The listing test goes through PickEmployee with a
 * ModalAnswerer that presses Enter, so the first listed row lands in shared().PickedRow. The
 * placement test constructs the form directly, since the position is already settled by then.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "masters/employee_picker.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// W王1 carries 王 in its code and 明 in its name, while E01 has both in its name. Either seed
// therefore has to find the same two employees.
class EmployeePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        insertRow("員工資料", {"員工代號", "員工姓名", "聯絡電話"}, {"E01", "王大明", "0911"});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"E02", "李小華"});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"W王1", "陳志明"});
    }
    TempDataFolder folder;
};

// The cast is unchecked: the dialog must be the employee picker.
QStringList listed(QDialog *d)
{
    auto *g = static_cast<frm員工輔助視窗 *>(d)->MSHFlexGrid1;
    QStringList codes;
    for (int r = 0; r < g->rowCount(); ++r)
        codes << g->text(r, 0);
    return codes;
}

TEST_F(EmployeePickerTest, CodeOrNameContainsSeedAndPickGivesTwoElements)
{
    QStringList seen;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm員工輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), "員工輔助視窗");
        seen = listed(d);
        EXPECT_EQ(p->MSHFlexGrid1->columnCount(), 2);
        EXPECT_EQ(p->MSHFlexGrid1->columnWidthTwips(0), 1400);
        EXPECT_EQ(p->MSHFlexGrid1->columnWidthTwips(1), 1700);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    // Old text in every element shows whether a pick also empties the elements it does not fill.
    shared().PickedRow.fill(QVariant("stale"));
    ASSERT_TRUE(PickEmployee("王"));
    EXPECT_EQ(seen, (QStringList{"E01", "W王1"}));  // by name, and by code
    ExpectPickedRow<EmployeePick>({{EmployeePick::Code, "E01"}, {EmployeePick::Name, "王大明"}});

    // The same answerer handles this call and the next, replacing seen each time. For 張 its Enter
    // falls on the first row of the full list, so the call still returns true.
    ASSERT_TRUE(PickEmployee("明"));
    EXPECT_EQ(seen, (QStringList{"E01", "W王1"}));
    ASSERT_TRUE(PickEmployee("張"));
    EXPECT_EQ(seen, (QStringList{"E01", "E02", "W王1"}));  // no match: every employee
}

TEST_F(EmployeePickerTest, PlacedAgainstTheFormTwoPlacesBefore)
{
    QWidget first, second, third;
    first.setGeometry(40, 30, 600, 400);
    second.setGeometry(120, 90, 600, 400);
    third.setGeometry(300, 200, 600, 400);
    first.show();
    second.show();
    // Three forms with the picker: placed against the first.
    {
        // The block ends this picker's life before the third form is shown, so that it does not
        // count as one of the forms before the next picker.
        frm員工輔助視窗 p;
        // Measured at the frame's right edge, so the check holds whatever width the picker has.
        EXPECT_EQ(p.x() + p.frameGeometry().width(), first.x() + twipsToPixels(11850));
        EXPECT_EQ(p.y(), first.y() + twipsToPixels(1150));
    }
    // Four: against the second, never the form loaded just before the picker.
    third.show();
    frm員工輔助視窗 p;
    EXPECT_EQ(p.x() + p.frameGeometry().width(), second.x() + twipsToPixels(11850));
    EXPECT_EQ(p.y(), second.y() + twipsToPixels(1150));
}

}  // namespace
