// The purchase-order form: an order written for a vendor with materials
// picked from the sheet (the amount following the picked price), saved with
// the materials' cost, edited with a received line that cannot be deleted,
// listed on the query panel, and the printouts with their page ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/material_picker.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "purchasing/purchase_form.h"
#include "purchasing/purchase_print.h"
#include "purchasing/purchase_report.h"
#include "purchasing/purchase_store.h"
#include "tests/support/print_fixture.h"

namespace {

// Drives the purchase form as a user would and checks each step twice over: in the texts of its
// boxes and sheet, and in the database rows left by a save. The fixture supplies one vendor, one
// buyer and one material under a fixed day, so numbers and dates come out known. Tests of a stored
// order save it through the purchase store before the form opens, since the form loads it on its
// first activation. The printout tests leave the form aside and lay out reports from rows,
// comparing field texts page by page.
class PurchaseForm : public PrintTest {
protected:
    // The day decides the expected values below: 2024-05-03 is 1130503 in the ROC calendar (2024 -
    // 1911 = 113), and the first order number of that month is 113050001.
    PurchaseForm() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        insertRow("廠商資料", {"廠商代號", "廠商簡稱", "廠商全銜", "電話1", "傳真號碼", "聯絡人"},
                  {"V01", "大榮", "大榮紙業有限公司", "02-1234", "02-5678", "王小明"});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"E01", "林採購"});
        // The only material row, so the tests can read 物料資料 without a where clause. Its 成本 12.5 is
        // the price the picker brings into the sheet.
        insertRow("物料資料", {"物料號碼", "物料代號", "物料名稱", "規格", "單位", "成本", "庫存", "廠商代號", "廠商簡稱"},
                  {"1130501001", "P01", "銅版貼紙", "A4", "張", 12.5, 30, "V01", "大榮"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-001", "01-單位", "張"});
        addCompany({.name = "好印標籤"});
    }
    void open(frm採購作業系統 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    // Stands in for typing into a cell. editEnding gets a copy of the text that it may rewrite
    // (rounded, or replaced by the picked code), and only an accepted text is written to the
    // sheet; after a refusal the cell keeps its old value.
    static bool edit(frm採購作業系統 &f, int row, int col, const QString &text)
    {
        f.fml明細->setActiveCell(row, col);
        QString t = text;
        const bool taken = f.fml明細->editEnding(row, col, t);
        if (taken)
            f.fml明細->setTextRC(row, col, t);
        return taken;
    }
    // The material picker answered with its first row.
    static ModalAnswerer pickFirstMaterial(QString *vendorFilter = nullptr)
    {
        // The answerer works only while the returned object lives, so the caller holds it in a
        // scope around the edit that opens the picker. The lambda keeps the pointer, so the
        // caller's string must outlive it too.
        return ModalAnswerer([vendorFilter](QDialog *d) {
            auto *p = static_cast<frm物料輔助視窗 *>(d);
            // The filter is read before the Return key, which makes the choice and ends the
            // dialog.
            if (vendorFilter)
                *vendorFilter = p->txt廠商->text();
            p->MSHFlexGrid1->setCurrentRow(1);
            QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
        });
    }
};

TEST_F(PurchaseForm, AnOrderWrittenWithPickedMaterialsSavesItsCost)
{
    MessageRecorder messages;
    frm採購作業系統 f;
    open(f);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(f.txt採購單號->text(), QStringLiteral("113050001"));
    EXPECT_EQ(f.txt採購日期->text(), QStringLiteral("1130503"));

    // The short name is typed where the code belongs; VendorEnter finds the vendor by it, puts the
    // code V01 in the box and fills in the short name and the contact.
    f.txt廠商代號->setText(QStringLiteral("大榮"));
    f.VendorEnter();
    EXPECT_EQ(f.txt廠商代號->text(), QStringLiteral("V01"));
    EXPECT_EQ(f.lbl廠商簡稱->text(), QStringLiteral("大榮"));
    EXPECT_EQ(f.txt聯絡人->text(), QStringLiteral("王小明"));
    f.txt業務員代號->setText(QStringLiteral("E01"));
    f.BuyerEnter();
    EXPECT_EQ(f.lbl業務員名稱->text(), QStringLiteral("林採購"));

    // A quantity typed first, then the code edited: the picker (filtered by the
    // order's vendor) sets the price and the amount follows it.
    const int qty = f.columnOf("數量"), price = f.columnOf("單價"), amount = f.columnOf("小計");
    EXPECT_TRUE(edit(f, 1, qty, QStringLiteral("3")));
    QString vendorFilter;
    {
        ModalAnswerer pick = pickFirstMaterial(&vendorFilter);
        EXPECT_TRUE(edit(f, 1, 1, QStringLiteral("P")));
    }
    // The picker is filtered by the vendor's short name, not by the code V01.
    EXPECT_EQ(vendorFilter, QStringLiteral("大榮"));
    EXPECT_EQ(f.fml明細->textRC(1, 1), QStringLiteral("P01"));
    EXPECT_EQ(f.fml明細->textRC(1, f.columnOf("單位")), QStringLiteral("張"));
    EXPECT_EQ(f.fml明細->textRC(1, price), QStringLiteral("12.5"));
    // 3 x 12.5 = 37.5, which rounds up to 38: amounts are whole numbers.
    EXPECT_EQ(f.fml明細->textRC(1, amount), QStringLiteral("38"));

    // The rounding of each column and of the amount.
    const struct {
        // Quantities keep two decimals, prices three, amounts none. The last case fixes how a half
        // is rounded: 2.5 x 1 gives 3, where rounding to the even number would give 2.
        const char *quantity, *price, *shownQuantity, *shownPrice, *amount;
    } cases[] = {{"2.346", "1", "2.35", "1", "2"},
                 {"2.344", "1", "2.34", "1", "2"},
                 {"1", "0.12345", "1", "0.123", "0"},
                 {"2.5", "1", "2.5", "1", "3"}};
    for (const auto &c : cases) {
        edit(f, 2, qty, QString::fromUtf8(c.quantity));
        edit(f, 2, price, QString::fromUtf8(c.price));
        EXPECT_EQ(f.fml明細->textRC(2, qty), QString::fromUtf8(c.shownQuantity));
        EXPECT_EQ(f.fml明細->textRC(2, price), QString::fromUtf8(c.shownPrice));
        EXPECT_EQ(f.fml明細->textRC(2, amount), QString::fromUtf8(c.amount)) << c.quantity << " x " << c.price;
    }
    // A number over ten bytes is refused and the cell keeps its value.
    EXPECT_FALSE(edit(f, 2, qty, QStringLiteral("12345678901")));
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入10個字!")));
    EXPECT_EQ(f.fml明細->textRC(2, qty), QStringLiteral("2.5"));
    // Row 1 gives 38 and row 2 still holds the 3 of the last case, as the refused quantity changed
    // nothing: 38 + 3 = 41.
    EXPECT_EQ(f.txt合計->text(), QStringLiteral("41"));

    // The price window on a counted row's quantity.
    f.fml明細->setActiveCell(1, qty);
    f.ShowPriceWindow();
    EXPECT_FALSE(f.pic價格視窗->isHidden());
    EXPECT_EQ(f.lbl成本金額->text(), QStringLiteral("12.500"));
    EXPECT_EQ(f.lbl庫存數->text(), QStringLiteral("30.00"));

    ASSERT_TRUE(f.SaveRecord());
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(f.ModeWord, kModeEdit);
    // The order's contact is stored in the column 發票號碼, whatever that name suggests.
    EXPECT_EQ(db::scalar("select 發票號碼 from 採購資料").toString(), QStringLiteral("王小明"));
    EXPECT_EQ(db::scalar("select 合計 from 採購資料").toDouble(), 41);
    EXPECT_EQ(db::scalar("select 入清 from 採購明細資料 where 序 = 1").toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(db::scalar("select 成本 from 物料資料").toDouble(), 12.5);
}

TEST_F(PurchaseForm, AReceivedLineCannotBeDeletedAndOthersKeepTheirSequence)
{
    Document d;
    d.header = {{"採購單號", "113050001"}, {"採購日期", "1130503"}, {"廠商代號", "V01"}, {"廠商簡稱", "大榮"}};
    for (const char *code : {"A", "B", "C"})
        d.lines << QVariantMap{{"物料代號", QString::fromUtf8(code)}, {"數量", "1"}, {"單價", "1"}, {"小計", "1"}};
    purchases::store().save(d, SaveRequest::forNew());
    insertRow("物料入庫資料", {"入庫單號", "採購單號"}, {"R1", "113050001"});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序"}, {"R1", 1, 3});

    MessageRecorder messages;
    frm採購作業系統 f;
    open(f);
    ASSERT_EQ(f.CurrentCode(), QStringLiteral("113050001"));
    f.fml明細->setActiveCell(3, 1);
    f.scmd刪除->click();
    EXPECT_TRUE(messages.saw(purchases::lineReceivedRefusal(3), QStringLiteral("刪除錯誤")));
    EXPECT_EQ(f.lineSheet()->LineCount, 3);
    f.fml明細->setActiveCell(2, 1);
    f.scmd刪除->click();
    EXPECT_EQ(f.lineSheet()->LineCount, 2);
    // C moves up to row 2 of the sheet but keeps 序 3, the number the receipt refers to.
    // Renumbering the rows at save would break that link.
    EXPECT_EQ(f.fml明細->textRC(2, 1), QStringLiteral("C"));
    // The receipt marks line 3 meanwhile; the edit keeps the mark.
    db::execute("update 採購明細資料 set 入清 = 'Y' where 序 = 3");
    ASSERT_TRUE(f.SaveRecord(true));
    // The mark was set after the form had loaded the order, so the save must not write the sheet's
    // older 入清 over it. The stored lines are now 序 1 and 3, with a gap where B was.
    EXPECT_EQ(countRows("採購明細資料", "序 = 3 and 物料代號 = 'C' and 入清 = 'Y'"), 1);
    EXPECT_EQ(countRows("採購明細資料"), 2);

    // The query panel lists the order's lines, newest first.
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.MSHFlexGrid1->rowCount(), 2);
    // The print panel offers the order, with ten "z" as the range's end.
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), QString(10, QLatin1Char('z')));
    EXPECT_TRUE(f.sopt條件設定[1]->isHidden());
}

// A line added on a screen that stays after its save takes the 序 it was
// stored under: the next save from the same screen updates it in place, so
// a receipt naming it meanwhile refuses nothing.
TEST_F(PurchaseForm, AnOrderSavedTwiceFromOneScreenKeepsItsNewLine)
{
    Document d;
    d.header = {{"採購單號", "113050001"}, {"採購日期", "1130503"}, {"廠商代號", "V01"}, {"廠商簡稱", "大榮"}};
    for (const char *code : {"A", "B"})
        d.lines << QVariantMap{{"物料代號", QString::fromUtf8(code)}, {"數量", "1"}, {"單價", "1"}, {"小計", "1"}};
    purchases::store().save(d, SaveRequest::forNew());

    MessageRecorder messages;
    frm採購作業系統 f;
    open(f);
    ASSERT_EQ(f.lineSheet()->LineCount, 2);
    // Row 3 is the first one below the two stored lines; typing there makes it a counted line.
    ASSERT_TRUE(edit(f, 3, f.columnOf("物料名稱"), QStringLiteral("新紙")));
    ASSERT_EQ(f.lineSheet()->LineCount, 3);
    ASSERT_TRUE(f.SaveRecord(true));
    // The save hands the stored 序 back to the sheet as the row's key. Taking it over must not
    // count as a change by the user, hence the check on RecordChanged.
    EXPECT_EQ(f.lineSheet()->rowKey(3).toInt(), 3);
    EXPECT_FALSE(f.RecordChanged());

    // A receipt names the new line; the same screen saves again.
    insertRow("物料入庫資料", {"入庫單號", "採購單號"}, {"R1", "113050001"});
    insertRow("物料入庫明細", {"入庫單號", "序", "採購序"}, {"R1", 1, 3});
    ASSERT_TRUE(edit(f, 3, f.columnOf("數量"), QStringLiteral("5")));
    ASSERT_TRUE(f.SaveRecord(true)) << messages.last().toStdString();
    EXPECT_FALSE(messages.saw(purchases::lineReceivedRefusal(3)));
    // joinedRows puts the columns together without a separator: 序 3, the name 新紙, the quantity 5.
    // The count below shows that no second copy was added.
    EXPECT_EQ(joinedRows("select 序, 物料名稱, 數量 from 採購明細資料 where 物料名稱 = '新紙'"), QStringLiteral("3新紙5"));
    EXPECT_EQ(countRows("採購明細資料"), 3);
}

TEST_F(PurchaseForm, PrintoutsEndEachPageAndContinue)
{
    Document d;
    d.header = {{"採購單號", "113050001"}, {"採購日期", "1130503"}, {"廠商代號", "V01"}, {"廠商簡稱", "大榮"},
                {"合計", "16"}, {"業務員名稱", "林採購"}};
    for (int i = 0; i < 16; ++i)
        d.lines << QVariantMap{{"物料代號", QStringLiteral("P%1").arg(i)}, {"數量", "1"}, {"單價", "1"}, {"小計", "1"}};
    purchases::store().save(d, SaveRequest::forNew());
    insertRow("採購備註預設", {"備註1"}, {"貨到付款"});
    const CompanyHeading company{QStringLiteral("好印標籤"), QString(), QString(), QString()};

    const RowArray full = purchaseprint::printRows({"-8", "113050001"}, purchaseprint::kFullPageLines);
    rpt採購單 page(full, company);
    const report::Document p = page.layout();
    ASSERT_EQ(p.pages.size(), 2u);
    // Each page fills the total field once: a page with more to follow prints the continuation
    // words, and only the last prints the total 16.
    EXPECT_EQ(p.texts("fld合計"), QStringList({"接 下 頁", "16"}));
    EXPECT_TRUE(p.pages[1].hasText(QStringLiteral("貨到付款")));
    EXPECT_EQ(p.texts("fld序").mid(0, 2), QStringList({"1", "2"}));

    const RowArray half = purchaseprint::printRows({"-8", "113050001"}, purchaseprint::kHalfSheetLines);
    // The 16 lines are filled up with two blank rows to 18, so that the half sheets come out as
    // three whole pages of six.
    EXPECT_EQ(half.rowCount(), 18);
    rpt採購單2_xp sheet(half, company, QStringLiteral("9"));
    const report::Document h = sheet.layout();
    ASSERT_EQ(h.pages.size(), 3u);
    for (const report::Page &pg : h.pages)
        EXPECT_TRUE(pg.hasText(PurchaseCopyLabels()));
    EXPECT_FALSE(h.pages[2].hasText(QStringLiteral("接 下 頁")));
    // The buyer printed is the order's 業務員名稱.
    EXPECT_EQ(h.texts("fld買方").front(), QStringLiteral("林採購"));
}

TEST_F(PurchaseForm, ProductSheetsKeepARunningTotalPerSheet)
{
    const CompanyHeading company{QStringLiteral("好印標籤"), QString(), QString(), QString()};
    // Two sheets: twelve products (two pages of ten) and one (one page).
    RowArray rows(36, 30);
    for (int r = 0; r < 30; ++r) {
        const bool first = r < 20;
        rows(0, r) = first ? QStringLiteral("W1-V1") : QStringLiteral("W2-V1");
        // The numbering starts again with the second sheet: rows 0 to 19 get 1 to 20, rows 20 to
        // 29 get 1 to 10.
        rows(8, r) = (first ? r : r - 20) + 1;
        // The amounts: 10 for the first twelve rows, 5 for the first row of the second sheet, 0
        // for the filler rows.
        rows(14, r) = (first && r < 12) ? 10 : (r == 20 ? 5 : 0);
        rows(11, r) = rows(14, r).toInt() ? 1 : 0;
    }
    rpt產品採購單 full(rows, company);
    const report::Document d = full.layout();
    ASSERT_EQ(d.pages.size(), 3u);
    // The first sheet's total runs over both its pages, 100 + 20 = 120, and starts from zero for
    // the second sheet, which gives 5 and not 125.
    EXPECT_EQ(d.texts("fld合計"), QStringList({"接 下 頁", "120", "5"}));

    RowArray half(18, 6);
    for (int r = 0; r < 6; ++r) {
        half(0, r) = QStringLiteral("W1-V1");
        half(9, r) = QStringLiteral("0");
        half(11, r) = QStringLiteral("0.000");
        half(17, r) = QString("");
    }
    half(11, 0) = QStringLiteral("1.500");
    rpt產品採購單2 shortSheet(half, company);
    const report::Document h = shortSheet.layout();
    ASSERT_EQ(h.pages.size(), 1u);
    // The price prints as the text it was given, with its trailing zeros.
    EXPECT_EQ(h.texts("fld單價").front(), QStringLiteral("1.500"));
    EXPECT_EQ(h.texts("fld採購日期"), QStringList({""}));
    EXPECT_TRUE(h.pages[0].hasText(PurchaseCopyLabels()));
}

}  // namespace
