/*
 * Drives the die picker through PickDie and its own filter boxes, then checks the listed numbers
 * and the elements left in shared().PickedRow. The function given to ModalAnswerer runs while
 * PickDie is waiting, so it stores what it sees in local variables that are compared after the
 * call returns. The first search comes from the seed; later ones start when scmd確定 is clicked.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/shared_values.h"
#include "masters/die_picker.h"
#include "platform/listgrid/listgrid.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// The four dies differ in number, shape, sizes and die counts so that each filter leaves a
// different set. The one phrase row is there for the shape box.
class DiePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        insertRow("片語資料", {"代號", "類別", "內容"}, {"P1", "04-刀模型狀", "A"});
        const QStringList cols{"刀模編號", "刀模型狀", "尺寸1", "尺寸2", "R角", "刀模數", "跳模數", "模數", "模距", "跳距", "儲位"};
        // 刀模數 4 times 跳模數 6 gives the 模數 of 24. C1200 reaches the same 24 with 3 times 8, so a
        // search for the total must find both.
        insertRow("刀模資料", cols, {"A0012", "A", "50", "30", "3", "4", "6", "24", "2", "5", "架1"});
        insertRow("刀模資料", cols, {"A0120", "A", "30", "50", "5", "2", "2", "4", "1", "1", "架2"});
        insertRow("刀模資料", cols, {"B0001", "B", "50", "50", "3", "1", "1", "1", "0", "0", "架3"});
        insertRow("刀模資料", cols, {"C1200", "C", "100", "60", "3", "3", "8", "24", "1", "1", "架4"});
    }
    static QStringList listed(frm刀模輔助視窗 *p)
    {
        QStringList out;
        for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
            out << p->MSHFlexGrid1->text(r, 0);
        return out;
    }
    TempDataFolder folder;
};

}  // namespace

TEST_F(DiePickerTest, TheSeedMatchesAnywhereAndAPickFillsSevenElements)
{
    QStringList first;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm刀模輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("刀模輔助視窗"));
        first = listed(p);
        // With a single shape phrase in the table, the box must still have two entries and start
        // with an empty text, which leaves the shape out of the first search.
        EXPECT_EQ(p->cbo查詢內容->count(), 2);
        EXPECT_EQ(p->cbo查詢內容->currentText(), QString());
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(PickDie(QStringLiteral("12")));
    EXPECT_EQ(first, (QStringList{"A0012", "A0120", "C1200"}));
    // Two elements are joined from two columns each: 50 and 30 become "50*30", and 4 and 6 become
    // "4*6". The total of 24 is not handed back.
    ExpectPickedRow<DiePick>({{DiePick::Number, "A0012"},
                              {DiePick::Size, "50*30"},
                              {DiePick::CornerRadius, "3"},
                              {DiePick::Dies, "4*6"},
                              {DiePick::LeftRightPitch, "2"},
                              {DiePick::UpDownPitch, "5"},
                              {DiePick::StoragePlace, "架1"}});
}

TEST_F(DiePickerTest, TheCombinedFilterKeepsTheCurrentRowsPlaceAndEscChoosesNothing)
{
    QStringList sizes, total;
    int kept = -1;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm刀模輔助視窗 *>(d);
        // Row 2 still exists in the three-row result of the size search, so the current row must
        // stay at 2 and not jump to the top.
        p->MSHFlexGrid1->setCurrentRow(2);
        p->txt查詢內容[1]->setText(QStringLiteral("30"));
        p->txt查詢內容[2]->setText(QStringLiteral("50"));
        p->scmd確定->click();
        sizes = listed(p);
        kept = p->MSHFlexGrid1->currentRow();
        // The boxes work together, so the sizes have to be emptied first: C1200, at 100 by 60, was
        // dropped by them and is expected in the search for 24.
        p->txt查詢內容[1]->clear();
        p->txt查詢內容[2]->clear();
        p->txt查詢內容[4]->setText(QStringLiteral("24"));
        p->scmd確定->click();
        total = listed(p);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    EXPECT_FALSE(PickDie(QString()));
    // B0001 is listed although it measures 50 by 50 and has no side of 30.
    EXPECT_EQ(sizes, (QStringList{"A0012", "A0120", "B0001"}));
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(total, (QStringList{"A0012", "C1200"}));
    for (const QVariant &v : shared().PickedRow)
        EXPECT_TRUE(v.toString().isEmpty());
}
