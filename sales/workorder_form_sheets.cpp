// The work-order screen's two line sheets at work: the outsourcing lines
// (加工) and the purchase lines (採購) look up their vendors and products,
// keep a vendor's code and name together and propose the payment month.
#include "sales/workorder_form.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "core/grid_helpers.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/lookups.h"
#include "masters/product_picker.h"
#include "masters/vendor_picker.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "sales/workorder_store.h"

namespace {

// Halves go away from zero, so an amount of 37.5 is written as 38 and -37.5 as -38.
QString whole(double x) { return vb::NumberText(vb::RoundHalfAway(x, 0)); }

}  // namespace

// ---- Sheets -----------------------------------------------------------------------------------

void frm訂單作業系統::ProposePaymentMonth(LineSheet *s, int row)
{
    // The sheets head this column differently, 付款年月 for outsourcing and 付款月 for purchases. Column
    // 0 means there is no such column, and a cell that already holds a month is left as it is.
    const int col = s->columnOf(s == outsourcing ? QStringLiteral("付款年月") : QStringLiteral("付款月"));
    if (col == 0 || !vb::Trim(s->sheet->textRC(row, col)).isEmpty())
        return;
    // An empty date box ends the proposal silently; only a date that is filled in and fails the
    // check brings up the message.
    const QString date = txt異動日期->text().trimmed();
    if (date.isEmpty())
        return;
    // Any result but 0 means a date that cannot be used. The month cell stays empty, so the next
    // guarded key on the row tries again.
    if (CheckRocDate(date) != 0) {
        MsgBox(orders::kDateMessage, vbExclamation, QStringLiteral("錯誤"));
        txt異動日期->setFocus();
        return;
    }
    s->sheet->setTextRC(row, col, orders::paymentMonth(PadRocDateText(date, 7)));
}

// Wraps a sheet's own key handler: partner cells are cleared before it runs and the payment month
// is proposed after it. The result is the handler's alone, false when there is none.
bool frm訂單作業系統::sheetKey(LineSheet *s, const std::function<bool(int, Qt::KeyboardModifiers)> &own, int key,
                             Qt::KeyboardModifiers modifiers)
{
    Sheet *sheet = s->sheet;
    // Row and guard are read before the handler, which may move the current cell; the proposal
    // then still goes to the row where the key was pressed.
    const int row = sheet->row();
    const bool guarded = PrevRowHasData(*sheet);
    if (guarded && key == Qt::Key_Delete) {
        // The vendor's name (outsourcing) or code (purchases) goes with the other half.
        const QString h = sheet->columnHeading(sheet->col());
        // Only the partner cell is cleared here; the current cell is left to the key's normal
        // handling. The outsourcing name is found by heading, the purchase code sits in fixed
        // column 1.
        if (s == outsourcing && h == QStringLiteral("廠商代號"))
            sheet->setTextRC(row, outsourcing->columnOf(QStringLiteral("廠商")), QString());
        else if (s == purchases && h == QStringLiteral("廠商"))
            sheet->setTextRC(row, 1, QString());
    }
    // Testing own first matters: calling an empty std::function throws.
    const bool handled = own && own(key, modifiers);
    if (guarded)
        ProposePaymentMonth(s, row);
    return handled;
}

void frm訂單作業系統::sheetTaken(LineSheet *s, int row, int col)
{
    Q_UNUSED(col);
    // Rows above holding only a proposed payment month count as lines too,
    // so a line typed below them is saved rather than left beyond the count.
    s->LineCount = std::max(s->LineCount, row);
    EnableWhenPastRow(s->LineCount, *s->sheet, *s->deleteButton);
    // A vendor's name never stays without its code, nor its code without the name.
    if (s == outsourcing) {
        // Column 2 is the one typed into on both sheets: the vendor's code for outsourcing, with
        // the name in 3, and the short name for purchases, with the code in 1. Blanks alone count
        // as empty.
        if (vb::Trim(fml加工->textRC(row, 2)).isEmpty())
            fml加工->setTextRC(row, 3, QString());
    } else if (vb::Trim(fml採購->textRC(row, 2)).isEmpty()) {
        fml採購->setTextRC(row, 1, QString());
    }
}

void frm訂單作業系統::lineChanged(int row, int col) { sheetTaken(outsourcing, row, col); }

bool frm訂單作業系統::lineEditEnding(int row, int col, QString &text) { return outsourcingEdit(row, col, text); }

bool frm訂單作業系統::outsourcingEdit(int row, int col, QString &text)
{
    // The limit counts Big5 bytes, two to a Chinese character. A longer text skips the vendor
    // look-up and goes through the ordinary column rules, like the other columns.
    if (fml加工->columnHeading(col) != QStringLiteral("廠商代號") || vb::Big5Len(text) > 10)
        return outsourcing->applyColumnRules(row, col, text);
    const QString seed = vb::Trim(text);
    shared().PickerSeed = seed;
    // Look-up and picker both leave their answer in the shared picked row, so one test of the code
    // serves both. The picker opens only when the look-up found no vendor.
    LookUpIntoPickedRow(&lookups::vendor, seed, QStringLiteral("依廠商代號取得廠商資料錯誤"));
    if (picked(VendorPick::Code).isEmpty())
        PickVendor(seed, this);
    // The cell being edited gets its code through text, while the name's cell is written directly.
    // Without a vendor the typed text stands and the edit still returns true.
    if (!picked(VendorPick::Code).isEmpty()) {
        text = picked(VendorPick::Code);
        fml加工->setTextRC(row, 3, picked(VendorPick::ShortName));
    }
    return true;
}

bool frm訂單作業系統::outsourcingPick(int row, int col)
{
    if (fml加工->columnHeading(col) != QStringLiteral("廠商代號"))
        return false;
    // A cancelled picker or a row without a code returns false before either cell is written, so
    // code and name change together.
    if (!PickVendor(vb::Trim(fml加工->textRC(row, col)), this) || picked(VendorPick::Code).isEmpty())
        return false;
    fml加工->setTextRC(row, 2, picked(VendorPick::Code));
    fml加工->setTextRC(row, 3, picked(VendorPick::ShortName));
    return true;
}

// Fills the line from the picked row, so call it only after a look-up or picker has left a product
// code there.
void frm訂單作業系統::purchaseTakeProduct(int row)
{
    auto col = [this](const char *h) { return purchases->columnOf(QString::fromUtf8(h)); };
    auto raw = [](ProductPick e) { return picked(e, PickedTrim::None); };
    // The texts are taken untrimmed and cut by bytes, not characters, to the width given for each
    // cell.
    fml採購->setTextRC(row, col("產品代號"), TruncateToBytes(raw(ProductPick::Code), 15));
    fml採購->setTextRC(row, col("成品尺寸"), TruncateToBytes(raw(ProductPick::FinishedSize), 15));
    fml採購->setTextRC(row, col("產品名稱"), TruncateToBytes(raw(ProductPick::Name), 100));
    fml採購->setTextRC(row, col("單位"), TruncateToBytes(raw(ProductPick::Unit), 4));
    fml採購->setTextRC(row, col("單價"), vb::NumberText(vb::Val(raw(ProductPick::Price))));
    // The amount follows the price the product brought.
    const double amount = vb::Val(fml採購->textRC(row, col("數量"))) * vb::Val(fml採購->textRC(row, col("單價")));
    // Both factors are read back from the cells: quantity 3 at 12.5 gives 37.5, written as 38, and
    // an empty quantity gives 0.
    fml採購->setTextRC(row, col("小計"), whole(amount));
}

bool frm訂單作業系統::purchaseEdit(int row, int col, QString &text)
{
    const QString h = fml採購->columnHeading(col);
    if (h == QStringLiteral("廠商") && vb::Big5Len(text) <= 20) {
        const QString seed = vb::Trim(text);
        shared().PickerSeed = seed;
        LookUpIntoPickedRow(&lookups::vendor, seed, QStringLiteral("依廠商代號取得廠商資料錯誤"));
        if (picked(VendorPick::Code).isEmpty())
            PickVendor(seed, this);
        if (!picked(VendorPick::Code).isEmpty()) {
            // The reverse of the outsourcing sheet: here the edited cell ends up with the short
            // name, and the code goes to column 1.
            fml採購->setTextRC(row, 1, picked(VendorPick::Code));
            text = picked(VendorPick::ShortName);
        }
        return true;
    }
    if (h == QStringLiteral("產品代號")) {
        // Upper case is set before the look-up and stays in the cell even when no product is
        // found.
        text = text.toUpper();
        LookUpIntoPickedRow(&lookups::product, text, QStringLiteral("依產品代號取得產品資料錯誤"));
        if (picked(ProductPick::Code).isEmpty())
            PickProduct(text, QStringLiteral("採購"), QString(), this);
        if (!picked(ProductPick::Code).isEmpty()) {
            purchaseTakeProduct(row);
            // Read back from the cell so that text carries the product code as cut to 15 bytes;
            // otherwise the edit would end with what was typed.
            text = fml採購->textRC(row, col);
        }
        return true;
    }
    return purchases->applyColumnRules(row, col, text);
}

bool frm訂單作業系統::purchasePick(int row, int col)
{
    const QString h = fml採購->columnHeading(col);
    // The cell's present text, trimmed, is the seed for either picker.
    const QString seed = vb::Trim(fml採購->textRC(row, col));
    if (h == QStringLiteral("廠商")) {
        if (!PickVendor(seed, this) || picked(VendorPick::Code).isEmpty())
            return false;
        fml採購->setTextRC(row, 1, picked(VendorPick::Code));
        fml採購->setTextRC(row, 2, picked(VendorPick::ShortName));
        return true;
    }
    if (h == QStringLiteral("產品代號")) {
        if (!PickProduct(seed, QStringLiteral("採購"), QString(), this) || picked(ProductPick::Code).isEmpty())
            return false;
        purchaseTakeProduct(row);
        return true;  // the sheet goes on to 成品尺寸, the next cell
    }
    return false;
}
