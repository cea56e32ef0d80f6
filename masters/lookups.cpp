/*
 * Turns a code or name typed on a form into the texts of one master row. Each look-up holds only
 * its own select and binds the typed text to all its placeholders; firstRow runs the statement and
 * flattens the row. An element's place in the result is therefore its column's place in the
 * select, so reordering a select shifts what callers read.
 */
#include "masters/lookups.h"

#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace lookups {

namespace {

QStringList firstRow(const QString &sql, const QVariantList &params)
{
    const RowArray rows = db::select(sql, params);
    QStringList out;
    if (rows.rowCount() == 0)
        return out;
    for (int c = 0; c < rows.columnCount(); ++c)
        out << TrimmedValueText(rows(c, 0));
    return out;
}

}  // namespace

QStringList customer(const QString &text)
{
    // The comparison sorts false before true: for the text A01 the customer whose code is A01
    // comes before one only named A01, and the code orders the rest.
    return firstRow(
        QStringLiteral("select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, 統一編號, 結帳日, "
                       "通訊地址, 送貨地址1, 送貨地址2, 送貨地址3, 業務員代號, 業務員名稱 from 客戶資料 "
                       "where 客戶代號 = ? or 客戶簡稱 = ? order by 客戶代號 <> ?, 客戶代號 limit 1"),
        {text, text, text});
}

QStringList product(const QString &text)
{
    return firstRow(QStringLiteral("select 產品代號, 產品名稱, 售價 as 單價, 庫存, 成品規格 as 成品尺寸, 單位, 刀模型狀, "
                                   "刀模編號, 尺寸1, 尺寸2, 模數, 跳距, 模距, 色數, 跳模數, 刀模數 from 產品資料 "
                                   "where 產品代號 = ? or 產品名稱 = ? limit 1"),
                    {text, text});
}

QStringList employee(const QString &text)
{
    return firstRow(
        QStringLiteral("select 員工代號, 員工姓名 from 員工資料 where (員工代號 = ? or 員工姓名 = ?) limit 1"),
        {text, text});
}

QStringList vendor(const QString &text)
{
    return firstRow(QStringLiteral("select 廠商代號, 廠商簡稱, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, "
                                   "統一編號, 結帳日, 通訊地址, 送貨地址1, 送貨地址2, 送貨地址3 "
                                   "from 廠商資料 where 廠商代號 = ? or 廠商簡稱 = ? limit 1"),
                    {text, text});
}

QStringList die(const QString &text)
{
    return firstRow(QStringLiteral("select 刀模編號, 說明 from 刀模資料 where 刀模編號 = ? limit 1"), {text});
}

QStringList subject(const QString &text)
{
    return firstRow(QStringLiteral("select 代號, 科目 from 科目資料 where 代號 = ? or 科目 = ? limit 1"), {text, text});
}

}  // namespace lookups
