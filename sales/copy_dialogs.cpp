/*
 * Supplies the layouts of two copy dialogs and connects their answers to the shared values. The
 * base class builds the widgets from the layout and the check passed to it, and the constructors
 * here then keep pointers to them. The confirmed number replaces the proposal in the same shared
 * field, so a caller that still needs its proposal must keep a copy.
 */
#include "sales/copy_dialogs.h"

#include "core/shared_values.h"
#include "sales/quotation_store.h"

namespace {

CopyDialogLayout copyDataLayout()
{
    CopyDialogLayout l;
    l.formName = QStringLiteral("frm複製資料");
    l.caption = QStringLiteral("複製資料");
    l.numberBoxName = QStringLiteral("txt代號");
    l.dateBoxName = QStringLiteral("txt日期");
    l.numberLabelName = QStringLiteral("lbl代號");
    l.dateLabelName = QStringLiteral("lbl日期");
    // The kind is read while the dialog is being constructed, so the caller must set it first;
    // with another kind both captions keep the layout's defaults.
    if (shared().CopyDataKind == QStringLiteral("報價")) {
        l.numberCaption = QStringLiteral("新報價單號:");
        l.dateCaption = QStringLiteral("新報價日期:");
    }
    l.okCaption = QStringLiteral("複 製");
    l.cancelCaption = QStringLiteral("取 消");
    return l;
}

CopyDialogLayout orderCopyLayout()
{
    CopyDialogLayout l;
    l.formName = QStringLiteral("frm複製報價單");
    l.caption = QStringLiteral("複製");
    l.numberBoxName = QStringLiteral("txt報價單號");
    l.dateBoxName = QStringLiteral("txt報價日期");
    l.numberLabelName = QStringLiteral("Label1(1)");
    l.dateLabelName = QStringLiteral("Label1(3)");
    if (shared().HandoffKind == QStringLiteral("訂單")) {
        l.numberCaption = QStringLiteral("新訂單單號:");
        l.dateCaption = QStringLiteral("訂單日期:");
    }
    l.okCaption = QStringLiteral(" 確 定     ");
    l.cancelCaption = QStringLiteral(" 取 消     ");
    l.fullBoxTakesNoKeys = true;
    return l;
}

} // namespace

frm複製資料::frm複製資料(QWidget *parent) : frm複製資料(quotes::copyRefusal, parent) {}

frm複製資料::frm複製資料(CopyCheck check, QWidget *parent) : CopyDialog(copyDataLayout(), std::move(check), parent)
{
    Frame1 = frame();
    lbl代號 = numberLabel();
    txt代號 = numberBox();
    lbl日期 = dateLabel();
    txt日期 = dateBox();
    scmd複製 = okButton();
    scmd取消 = cancelButton();
}

QString frm複製資料::proposedNumber() const { return shared().HandoffNumber; }

void frm複製資料::handOverConfirmed(const QString &number, const QString &date)
{
    shared().HandoffNumber = number;
    shared().CopyDataDate = date;
    shared().CopyDataConfirmed = true;
}

// The number and date fields keep what they held, so the caller must test the flag before using
// them.
void frm複製資料::handOverCancelled() { shared().CopyDataConfirmed = false; }

frm複製報價單::frm複製報價單(CopyCheck check, QWidget *parent) : CopyDialog(orderCopyLayout(), std::move(check), parent)
{
    Frame1 = frame();
    // The indices follow the object names Label1(1) and Label1(3); items 0 and 2 stay null, so a
    // loop over the array must test each pointer.
    Label1[1] = numberLabel();
    Label1[3] = dateLabel();
    txt報價單號 = numberBox();
    txt報價日期 = dateBox();
    scmd複製 = okButton();
    scmd取消 = cancelButton();
}

QString frm複製報價單::proposedNumber() const { return shared().CopyNewNumber; }

void frm複製報價單::handOverConfirmed(const QString &number, const QString &date)
{
    shared().CopyNewNumber = number;
    shared().CopyNewDate = date;
    shared().CopyConfirmed = true;
}

void frm複製報價單::handOverCancelled() { shared().CopyConfirmed = false; }
