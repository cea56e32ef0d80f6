/*
 * Builds the bank master form from a description and a thin layer over the bank store. bankSpec()
 * gives the record form its boxes, messages, query options and print settings; the constructor
 * then ties the created boxes to the named members. The store overrides and buildQuery() pass the
 * base form's requests to the functions in banks, and printing goes to the bank list report.
 */
#include "masters/bank_form.h"

#include <QLineEdit>

#include "core/main_form.h"
#include "masters/bank_roster_report.h"
#include "masters/bank_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"

namespace {

RecordFormSpec bankSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm銀行基本資料");
    s.caption = QStringLiteral("銀行基本資料");
    s.table = QStringLiteral("銀行資料");
    s.keyBox = QStringLiteral("txt銀行代號");
    s.readsOpenWithKey = false;
    s.firstBox = QStringLiteral("txt銀行名稱");
    s.fieldsPerRow = 2;
    // Built apart from the list because the wide flag has to be set before the field is copied
    // into it.
    F address = F::make("txt通訊地址", "通訊地址:", 100);
    address.wide = true;
    s.fields = {
        F::make("txt銀行代號", "銀行代號:", 4, F::Upper),
        F::make("txt銀行名稱", "銀行名稱:", 20),
        F::make("txt戶名", "戶　　名:", 20),
        F::make("txt帳號", "帳　　號:", 20),
        F::make("txt聯絡電話", "聯絡電話:", 20),
        F::make("txt傳真號碼", "傳真號碼:", 20),
        address,
    };
    s.requiredBoxes = {QStringLiteral("txt銀行代號"), QStringLiteral("txt銀行名稱")};
    s.requiredMessage = QStringLiteral("「銀行代號」、「銀行名稱」欄位不可為空白!");
    s.showErrorMessage = QStringLiteral("依銀行代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改銀行代號?");
    s.newestErrorTitle = QStringLiteral("取得所有銀行代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得代號流水號錯誤");
    // A move that failed has reported its error; a reload that finds nothing
    // only leaves the boxes cleared.
    s.limitMessageAfterMoveFailure = false;
    s.reloadReportsFailure = false;

    // The order is a contract with banks::queryStatement, which picks the searched column by
    // option number: 2 has to be 戶名 both here and there.
    s.queryOptions = {
        {QStringLiteral("銀行代號"), QStringLiteral("銀行代號:"), QStringLiteral("銀行代號"), 4},
        {QStringLiteral("銀行名稱"), QStringLiteral("銀行名稱:"), QStringLiteral("銀行名稱"), 20},
        {QStringLiteral("戶　　名"), QStringLiteral("戶　　名:"), QStringLiteral("戶名"), 20},
        {QStringLiteral("通訊地址"), QStringLiteral("通訊地址:"), QStringLiteral("通訊地址"), 50},
    };
    s.defaultQueryOption = 0;
    s.queryUpper = false;
    s.queryOptionFocusesBox = false;
    s.queryEntryFocusesList = true;
    // The widths come from the store, where they stand beside the SELECT whose columns they fit.
    s.listWidthsTwips = banks::queryWidthsTwips();

    s.defaultPrintOption = 1;
    s.rangeLimit = 5;
    s.rangeUpper = false;
    return s;
}

}  // namespace

frm銀行基本資料::frm銀行基本資料(QWidget *parent) : RecordForm(bankSpec(), parent)
{
    // Same order as the fields in bankSpec(), since the loop below pairs them by position. A field
    // added or moved there needs the same change here, or a member points at the wrong box or the
    // index runs past this array.
    QLineEdit **boxes[] = {&txt銀行代號, &txt銀行名稱, &txt戶名, &txt帳號, &txt聯絡電話, &txt傳真號碼, &txt通訊地址};
    // The index is the distance of f from the start of the list: txt帳號 is at 3, so boxes[3]
    // receives its box. f has to stay a reference, as a copy would lie outside the list.
    for (const RecordField &f : definition().fields)
        *boxes[&f - definition().fields.data()] = box(f.box);
    // The record panel is short: the list still shows a screenful of rows.
    MSHFlexGrid1->setMinimumHeight(twipsToPixels(4000));
}

std::optional<QString> frm銀行基本資料::storeNewestCode() { return banks::newestCode(); }
std::optional<QString> frm銀行基本資料::storeMove(const QString &w, const QString &c) { return banks::move(w, c); }
std::optional<QVariantMap> frm銀行基本資料::storeRead(const QString &code) { return banks::read(code); }
QString frm銀行基本資料::storeProposeCode() { return banks::proposeCode(); }
QString frm銀行基本資料::storeSave(const QVariantMap &v, const SaveRequest &r) { return banks::save(v, r); }
void frm銀行基本資料::storeDelete(const QString &code, const RecordContent *shown) { banks::remove(code, shown); }

db::Statement frm銀行基本資料::buildQuery() const { return banks::queryStatement(queryOption(), txt查詢內容->text()); }

// The leading :: is needed because this member hides the free function of the same name.
void frm銀行基本資料::PrintBankList(bool preview) { ::PrintBankList(printSelection(), preview, this); }

void RegisterBankForm()
{
    registerWorkForm(QStringLiteral("frm銀行基本資料"), [] { return new frm銀行基本資料; });
}
