/*
 * Answers a typed code with one matching row as a list of trimmed texts. Products, employees and
 * dies run their own query through firstRow, while customers and vendors are handed to functions
 * shared with other screens. Callers read the elements by position, so the column order in each
 * select must stay.
 */
#include "sales/workorder_lookups.h"

#include "core/text_helpers.h"
#include "masters/vendor_store.h"
#include "platform/db/db.h"
#include "sales/quotation_store.h"

namespace orders {

namespace {

// No match gives an empty list, which callers can tell from a row of empty texts.
QStringList firstRow(const QString &sql, const QVariantList &params)
{
    const RowArray rows = db::select(sql, params);
    QStringList out;
    if (rows.rowCount() == 0)
        return out;
    // RowArray is indexed by column first, then row.
    for (int c = 0; c < rows.columnCount(); ++c)
        out << TrimmedValueText(rows(c, 0));
    return out;
}

}  // namespace

// The quotation screen asks the same of its customers.
QStringList lookUpCustomer(const QString &text) { return quotes::lookUpCustomer(text); }

QStringList lookUpProduct(const QString &text)
{
    // The text is bound twice, once against the code and once against the name.
    return firstRow(QStringLiteral("select 產品代號, 產品名稱, 售價 as 單價, 庫存, 成品規格 as 成品尺寸, 單位, 刀模型狀, "
                                   "刀模編號, 尺寸1, 尺寸2, 模數, 跳距, 模距, 色數, 跳模數, 刀模數 from \"產品資料\" "
                                   "where 產品代號 = ? or 產品名稱 = ? limit 1"),
                    {text, text});
}

QStringList lookUpEmployee(const QString &text)
{
    return firstRow(
        QStringLiteral("select 員工代號, 員工姓名 from \"員工資料\" where (員工代號 = ? or 員工姓名 = ?) limit 1"),
        {text, text});
}

// The vendor look-up of the master forms.
QStringList lookUpVendor(const QString &text) { return FindVendorRow(text); }

QStringList lookUpDie(const QString &text)
{
    return firstRow(QStringLiteral("select 刀模編號, 說明 from \"刀模資料\" where 刀模編號 = ? limit 1"), {text});
}

}  // namespace orders
