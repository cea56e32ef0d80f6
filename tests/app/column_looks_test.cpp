// Numbers that read as numbers: each document sheet and picker shows its
// columns aligned and formatted as written, while what the form reads back
// (a line to save, a cell to edit, a picked row) is the value as stored.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTableView>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "core/document_form.h"
#include "core/main_form.h"
#include "core/picker_form.h"
#include "core/shared_values.h"
#include "invoices/register_invoices.h"
#include "masters/material_picker.h"
#include "masters/product_picker.h"
#include "masters/register_masters.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "sales/workorder_pickers.h"
#include "stock/register_stock.h"
#include "stock/stock_order_picker.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

// Horizontal flags alone, with no vertical part, so a cell's alignment has to go through
// horizontal() before it is compared with one of them.
constexpr Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;

// Adds nothing to the fixture; the name groups these tests, and the forms they look up are the
// ones the base SetUp registers.
class ColumnLooks : public EveryFormTest {
protected:

};

// One cell to check: stored is put in the column under heading on the named sheet of form, and the
// cell must then show the text in shown, placed by alignment. The names are UTF-8 and go through
// QString::fromUtf8 before any lookup.
struct SheetCase {
    const char *form;
    const char *sheet;  // the sheet's name
    const char *heading;
    // The type held here decides the comparison: text must come back as it stands, a number as its
    // digits. So 付款年月 is given as the text "11412", not as a number.
    QVariant stored;
    const char *shown;
    Qt::Alignment alignment;
};

// A model usually joins a vertical flag to the horizontal one, and right with vertical centre
// would not equal plain right. The mask drops the vertical part. A cell that gives no alignment
// yields 0, which matches none of L, R and C, so it fails the check.
Qt::Alignment horizontal(const QModelIndex &i)
{
    return Qt::Alignment(i.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
}

} // namespace

TEST_F(ColumnLooks, EachDocumentSheetShowsItsColumnsAsWrittenAndKeepsTheStoredValue)
{
    const char *lines = "fml明細";
    // Decimals belong to the form's column, not to the heading: 數量 2.5 shows as 2.50 on the
    // quotation, while 5 shows as 5 on the delivery. Amounts without decimals round halves up, so
    // 0.5 shows as 1 and 1234.5 as 1235, where rounding to even would give 0 and 1234. A zero
    // amount shows as 0, not as a blank.
    const SheetCase cases[] = {
        {"frm報價作業系統1", lines, "數量", 2.5, "2.50", R},
        {"frm報價作業系統1", lines, "單價", 1.5, "1.500", R},
        {"frm報價作業系統1", lines, "小計", 1200, "1200", R},
        {"frm報價作業系統1", lines, "項目", "貼紙", "貼紙", L},
        {"frm訂單作業系統", "fml加工", "費用", 1500, "1500", R},
        {"frm訂單作業系統", "fml加工", "付款年月", "11412", "11412", C},
        {"frm訂單作業系統", "fml採購", "數量", 3, "3.00", R},
        {"frm訂單作業系統", "fml採購", "單價", 2.5, "2.500", R},
        {"frm訂單作業系統", "fml採購", "小計", 8, "8", R},
        {"frm訂單作業系統", "fml採購", "單位", "張", "張", L},
        {"frm訂單作業系統", "fml採購", "付款月", "11501", "11501", C},
        {"frm訂單作業系統", "fml採購", "交貨日期", "1150105", "1150105", C},
        {"frm送貨作業系統", lines, "數量", 5, "5", R},
        {"frm送貨作業系統", lines, "單價", 0.1234, "0.1234", R},
        {"frm送貨作業系統", lines, "小計", 300, "300", R},
        {"frm送貨作業系統", lines, "品名", "方標", "方標", L},
        {"frm發票列印作業", lines, "數量", 2, "2.00", R},
        {"frm發票列印作業", lines, "單價", 3.5, "3.50", R},
        {"frm發票列印作業", lines, "金額", 7, "7", R},
        {"frm發票列印作業", lines, "發票品名", "標籤", "標籤", L},
        {"frm收款銷帳作業", lines, "年月", "11412", "11412", C},
        {"frm收款銷帳作業", lines, "送貨單號", "114120001", "114120001", C},
        {"frm收款銷帳作業", lines, "應收金額", 1050.4567, "1050", R},
        {"frm收款銷帳作業", lines, "已收金額", 0, "0", R},
        {"frm收款銷帳作業", lines, "未收金額", 1050.4567, "1050", R},
        {"frm收款銷帳作業", lines, "本次沖帳", 300, "300", R},
        {"frm收款銷帳作業", lines, "折讓金額", 0.5, "1", R},
        {"frm付款銷帳作業", lines, "應付金額", 99.5, "100", R},
        {"frm付款銷帳作業", lines, "入庫單號", "114120001", "114120001", C},
        {"frm採購作業系統", lines, "數量", 12.5, "12.50", R},
        {"frm採購作業系統", lines, "單價", 0.25, "0.250", R},
        {"frm採購作業系統", lines, "小計", 3, "3", R},
        {"frm採購作業系統", lines, "物料代號", "M01", "M01", L},
        {"frm物料入庫作業", lines, "數量", 7, "7.00", R},
        {"frm物料入庫作業", lines, "單價", 12, "12.000", R},
        {"frm物料入庫作業", lines, "小計", 1234.5, "1235", R},
        {"frm物料入庫作業", lines, "備註", "急件", "急件", L},
        {"frm物料出庫作業", lines, "數量", 0.5, "0.50", R},
        {"frm物料出庫作業", lines, "單位", "張", "張", L},
        {"frm間接費用管理", lines, "金額", 1500, "1500", R},
        {"frm間接收入管理", lines, "金額", 20, "20", R},
        {"frm間接費用管理", lines, "科目", "郵電費", "郵電費", L},
    };
    for (const SheetCase &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.sheet + " " + c.heading);
        auto *form = qobject_cast<DocumentForm *>(workFormInstance(QString::fromUtf8(c.form)));
        ASSERT_NE(form, nullptr);
        // A form can hold several sheets, as the order form does with fml加工 and fml採購, so the
        // sheet is found by name; a misspelt name leaves null and stops the test here.
        LineSheet *s = nullptr;
        for (LineSheet *each : form->lineSheets())
            if (each->definition().sheetName == QString::fromUtf8(c.sheet))
                s = each;
        ASSERT_NE(s, nullptr);
        // Sheet columns count from 1, so anything below that means the heading was not found, and
        // col - 1 would be no column of the model.
        const int col = s->columnOf(QString::fromUtf8(c.heading));
        ASSERT_GT(col, 0);
        // The heading is what the clerk reads; lines go in and come out keyed by the table's
        // column, which may be named differently.
        const QString column = s->columnAt(col)->tableColumn();
        s->show({QVariantMap{{column, c.stored}}});

        // The model counts from 0: the sheet's column 3 is model column 2, and row 0 is the one
        // line just shown.
        const QModelIndex cell = s->sheet->view()->model()->index(0, col - 1);
        EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(horizontal(cell), c.alignment);
        // What an edit starts from and what the save reads: the stored value.
        const QString stored = c.stored.typeId() == QMetaType::QString ? c.stored.toString()
                                                                       : QString::number(c.stored.toDouble(), 'g', 15);
        // Formatting must not reach the value: 1050.4567 shows as 1050, yet editing and saving
        // must both give 1050.4567. Fifteen significant digits write such decimals without the
        // noise of binary fractions.
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), stored);
        ASSERT_EQ(s->lines().size(), 1);
        EXPECT_EQ(s->lines().front().value(column).toString(), stored);
    }
}

TEST_F(ColumnLooks, EachPickerShowsItsNumbersAgainstTheRightAndHandsBackTheCellsAsRead)
{
    struct PickerCase {
        PickerDefinition definition;
        QString row;  // a select of one row in the list's column order
        // Columns count from 0 here, in the order of the select, unlike the sheet columns above.
        // Those not listed go unchecked.
        std::vector<std::pair<int, Qt::Alignment>> columns;
    };
    // Quantities and stock as the tables keep them: stock is text.
    const PickerCase cases[] = {
        {PurchaseLinePickerDefinition(), "select 'P1', 'M01', '銅版紙', 'A4', 12.5, '張', 3, 37.5, '30'",
         {{1, L}, {2, L}, {4, R}, {5, L}, {8, R}}},
        {ProductPickerDefinition(), "select 'P01', '方標', 1.5, '120', '5*5', '張'", {{1, L}, {2, R}, {3, R}, {4, L}}},
        {MaterialPickerDefinition(), "select 'M01', '銅版紙', 'A4', 2.75, '40', '張', 'V01'",
         {{1, L}, {3, R}, {4, R}, {6, L}}},
        {ExtraChargePickerDefinition(), "select '114120001', '打樣', 1, 500, 500", {{1, L}, {2, R}, {3, R}, {4, R}}},
        {DeliveryOrderPickerDefinition(),
         "select '114120001', '1141201', 'P01', '', '方標', '', 1000, '250', 1.5, '張', 0, 0",
         {{4, L}, {6, R}, {7, R}}},
        {StockOrderPickerDefinition(), "select '114120001', '1141201', 'P01', '方標', 1000, 'C01', '大華'",
         {{3, L}, {4, R}, {6, L}}},
    };
    for (const PickerCase &c : cases) {
        SCOPED_TRACE(c.definition.formName.toStdString());
        PickerForm picker(c.definition);
        ListGrid *grid = picker.MSHFlexGrid1;
        // The select has no from clause, so the row comes from its own literals and no table needs
        // filling. Quoted stock such as '30' in column 8 of the purchase lines arrives as text and
        // must still stand at the right.
        grid->fill(c.row);
        ASSERT_EQ(grid->rowCount(), 1);
        const QStringList asRead = grid->rowTexts(0);
        for (const auto &[column, alignment] : c.columns) {
            SCOPED_TRACE(column);
            const QModelIndex cell = grid->model()->index(0, column);
            EXPECT_EQ(horizontal(cell), alignment);
            // Pickers align without reformatting: the text on screen must equal what rowTexts
            // gives for the same row.
            EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), asRead.value(column));
        }
    }
}
