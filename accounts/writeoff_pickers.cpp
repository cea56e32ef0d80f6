/*
 * Builds and runs the two pickers of parties that still have an open item, one for customers and
 * one for vendors. PickOpenParty creates the side's form, whose constructor hands PickerForm a
 * definition, and the definition's searchSteps calls OpenPartyPickerSearches with the seed.
 * Columns are known by their place in the select list, so the select, the column widths and the
 * picked elements must change together.
 */
#include "accounts/writeoff_pickers.h"

#include "core/text_helpers.h"

using writeoffs::Side;

// Gives two statements, the one filtered by the seed first and the unfiltered one second. A
// vendor's receipt of 1000 at 5 percent tax counts as 1050 and is open until 1050 is paid; an
// overpaid one is open too. Rounding to 4 places keeps a floating-point residue from counting as
// open.
std::vector<db::Statement> OpenPartyPickerSearches(Side side, const QString &seed)
{
    const writeoffs::Names &n = writeoffs::names(side);
    const QString p = n.partyTable;
    QString select = QStringLiteral("select %1.%2, %1.%3, %1.電話1 as 聯絡電話, %1.傳真號碼, %1.聯絡人, %1.發票稅率")
                         .arg(p, n.partyKey, n.partyName);
    // Six more columns make twelve for customers; vendors stay at six.
    if (side == Side::Receivable)
        select += QStringLiteral(", %1.統一編號, %1.結帳日, %1.通訊地址, %1.送貨地址1, %1.送貨地址2, %1.送貨地址3").arg(p);
    select += QStringLiteral(" from %1 ").arg(p);
    // One row a party: an existence test on the open items lists what a
    // distinct join over them would. A vendor's are tested on its receipts
    // under the very condition of the index of the open ones
    // (物料入庫資料_未付), so the paid history is never read.
    const QString open =
        side == Side::Receivable
            ? QStringLiteral("exists (select 1 from %1 o where o.%2 = %3.%2 and o.%4 <> 0) ")
                  .arg(n.openView, n.partyKey, p, n.viewOpen)
            : QStringLiteral("exists (select 1 from 物料入庫資料 r where r.廠商代號 = %1.廠商代號 "
                             "and round(coalesce(r.合計, 0) + round(coalesce(r.合計, 0) * "
                             "max(coalesce(r.發票稅率, 0), 0) / 100.0) - coalesce(r.已付金額, 0), 4) <> 0 "
                             "and coalesce(r.採購單號, '') <> '') ")
                  .arg(p);
    const QString order = QStringLiteral("order by %1.%2").arg(p, n.partyKey);
    // Bound twice below, once for the code and once for the short name.
    const QString pattern = LikeContaining(seed);
    const QList<db::OrderColumn> byCode{db::ascending(0)};
    return {
        {select + QStringLiteral("where (%1.%2 like ?%4 or %1.%3 like ?%4) and ").arg(p, n.partyKey, n.partyName, kLikeEscape)
             + open + order,
         {pattern, pattern}, false, {}, byCode},
        {select + QStringLiteral("where ") + open + order, {}, false, {}, byCode},
    };
}

PickerDefinition OpenPartyPickerDefinition(Side side)
{
    PickerDefinition d;
    if (side == Side::Receivable) {
        d.formName = QStringLiteral("frm客戶輔助視窗_帳款");
        d.caption = QStringLiteral("客戶輔助視窗");
        d.widthTwips = 5685;
        // One width for each selected column, in select order; a zero width leaves the column in
        // the row without showing it.
        d.columnWidthsTwips = {1300, 2000, 1800, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        d.errorTitle = QStringLiteral("取得所有客戶資料錯誤");
    } else {
        d.formName = QStringLiteral("frm廠商輔助視窗_帳款");
        d.caption = QStringLiteral("廠商輔助視窗");
        d.widthTwips = 4125;
        d.columnWidthsTwips = {1400, 2100, 0, 0, 0, 0};
        d.errorTitle = QStringLiteral("取得所有廠商資料錯誤");
    }
    d.heightTwips = 6660;
    // The side is captured by value because the definition outlives this call.
    d.searchSteps = [side](const QString &seed) { return OpenPartyPickerSearches(side, seed); };
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    return d;
}

frm客戶輔助視窗_帳款::frm客戶輔助視窗_帳款(QWidget *parent) : PickerForm(OpenPartyPickerDefinition(Side::Receivable), parent)
{
}

frm廠商輔助視窗_帳款::frm廠商輔助視窗_帳款(QWidget *parent) : PickerForm(OpenPartyPickerDefinition(Side::Payable), parent) {}

bool PickOpenParty(Side side, const QString &seed, QWidget *parent)
{
    // The return type is spelled out since the branches return different classes.
    return RunPicker(seed, parent, [side](QWidget *p) -> PickerForm * {
        if (side == Side::Receivable)
            return new frm客戶輔助視窗_帳款(p);
        return new frm廠商輔助視窗_帳款(p);
    });
}
