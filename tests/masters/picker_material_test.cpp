/*
 * Runs the material picker through PickMaterial, with its starting filters and with filters typed
 * later, and checks lists, current row and picked elements. The work happens in the function
 * passed to ModalAnswerer while the dialog is open; results are kept in locals and compared once
 * PickMaterial has returned. The name, specification and vendor boxes narrow the list together,
 * and a search without a match leaves it empty.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/shared_values.h"
#include "masters/material_picker.h"
#include "platform/listgrid/listgrid.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// P01 exists twice with different specifications, so a code alone does not identify a row. A4 is
// inserted before A3, which lets the expected order P01A3, P01A4 show that rows of one code are
// sorted by specification.
class MaterialPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "成本", "庫存", "單位", "廠商代號", "廠商簡稱"};
        insertRow("物料資料", cols, {"1", "P01", "銅版貼紙", "A4", 12.5, "30", "卷", "V01", "大華"});
        insertRow("物料資料", cols, {"2", "P01", "銅版貼紙", "A3", 13, "0", "卷", "V01", "大華"});
        insertRow("物料資料", cols, {"3", "P02", "PET貼紙", "A4", 20, "5", "張", "V02", "永豐"});
        insertRow("物料資料", cols, {"4", "I01", "UV油墨", "", 800, "2", "罐", "V02", "永豐"});
    }
    // Joins the code with a second column, by default the specification, to tell the two P01 rows
    // apart. I01 has no specification and appears as plain "I01".
    static QStringList listed(frm物料輔助視窗 *p, int column = 2)
    {
        QStringList out;
        for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
            out << p->MSHFlexGrid1->text(r, 0) + p->MSHFlexGrid1->text(r, column);
        return out;
    }
    TempDataFolder folder;
};

}  // namespace

TEST_F(MaterialPickerTest, TheSeedAndVendorStartTwoBoxesAndAPickFillsSevenElements)
{
    QStringList first;
    QString grade;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm物料輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("物料輔助視窗"));
        EXPECT_EQ(p->txt篩選->text(), QStringLiteral("貼紙"));
        EXPECT_EQ(p->txt廠商->text(), QStringLiteral("大華"));
        grade = p->txt規格->text();
        first = listed(p);
        EXPECT_EQ(p->MSHFlexGrid1->columnWidthTwips(5), 0);  // 單位 hidden
        // Row 1 is the A4 material, so the expected cost 12.5 and stock 30 prove that the current
        // row is handed back and not the first.
        p->MSHFlexGrid1->setCurrentRow(1);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    // From a purchase order of 大華: the name fragment and the vendor.
    ASSERT_TRUE(PickMaterial(QStringLiteral("貼紙"), QStringLiteral("大華")));
    EXPECT_TRUE(grade.isEmpty());
    // Three names contain 貼紙; the vendor 大華 removes the PET one and leaves two.
    EXPECT_EQ(first, (QStringList{"P01A3", "P01A4"}));
    ExpectPickedRow<MaterialPick>({{MaterialPick::Code, "P01"},
                                   {MaterialPick::Name, "銅版貼紙"},
                                   {MaterialPick::Spec, "A4"},
                                   {MaterialPick::Cost, "12.5"},
                                   {MaterialPick::Stock, "30"},
                                   {MaterialPick::Unit, "卷"},
                                   {MaterialPick::VendorShortName, "大華"}});
}

TEST_F(MaterialPickerTest, TheThreeFiltersSearchAgainAndAnEmptyListChoosesNothing)
{
    QStringList bySpec, byVendorCode, none;
    int keptRow = -1;
    bool openAfterEsc = false, openAfterEnter = false;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm物料輔助視窗 *>(d);
        EXPECT_EQ(listed(p).size(), 4);  // nothing typed: every material
        // The last of four rows is current before the search. Only two rows remain after it, so
        // row 3 no longer exists and the current row must become 1.
        p->MSHFlexGrid1->setCurrentRow(3);
        // Lower case on purpose: it has to find the specification A4.
        p->txt規格->setText(QStringLiteral("a4"));
        p->scmd確定->click();
        bySpec = listed(p);
        keptRow = p->MSHFlexGrid1->currentRow();  // the last row of the shorter list
        p->txt規格->clear();
        // The vendor box takes a vendor code as well as the short name used in the test above.
        p->txt廠商->setText(QStringLiteral("V02"));
        p->scmd確定->click();
        byVendorCode = listed(p);
        QTest::keyClick(p, Qt::Key_Escape);
        // Visibility is read here, inside the dialog's lifetime, because it says nothing about Esc
        // once PickMaterial has returned.
        openAfterEsc = p->isVisible();
        // A quote is searched for as plain text. No material name contains one, so the list is
        // empty and Enter has no row to choose.
        p->txt篩選->setText(QStringLiteral("'"));
        p->scmd確定->click();
        none = listed(p);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
        openAfterEnter = p->isVisible();
    });
    EXPECT_FALSE(PickMaterial(QString(), QString()));
    EXPECT_EQ(bySpec, (QStringList{"P01A4", "P02A4"}));
    EXPECT_EQ(keptRow, 1);
    EXPECT_EQ(byVendorCode, (QStringList{"I01", "P02A4"}));
    EXPECT_TRUE(openAfterEsc) << "Esc closed the picker";
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(openAfterEnter) << "Enter on an empty list closed the picker";
    EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
}
