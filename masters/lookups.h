#pragma once
// The look-up of a typed code on a form: the first row of a master whose
// code (or name) equals the text exactly, its columns trimmed in the order
// of the picker that stands in when nothing matches, so a caller reads the
// same elements whichever answered. Empty when nothing matches. Each opens
// its own connection and throws DbError.

#include <QString>
#include <QStringList>

namespace lookups {

// 客戶代號 or 客戶簡稱: 客戶代號, 客戶簡稱, 電話1, 傳真號碼, 聯絡人, 發票稅率
// (a percentage), 統一編號, 結帳日, 通訊地址, 送貨地址1-3, 業務員代號,
// 業務員名稱. Of several, the one whose code it is, else the lowest code.
QStringList customer(const QString &text);
// 產品代號 or 產品名稱: code, name, price (售價), stock, finished size, unit,
// die shape, die number, the two sizes, 模數, 跳距, 模距, colours, 跳模數, 刀模數.
QStringList product(const QString &text);
// 員工代號 or 員工姓名: code, name.
QStringList employee(const QString &text);
// 廠商代號 or 廠商簡稱 (the first the database gives): code, short name,
// telephone, fax, contact, tax rate, business number, closing day and the
// four addresses.
QStringList vendor(const QString &text);
// 刀模編號 only: number, description.
QStringList die(const QString &text);
// 代號 or 科目: code, name.
QStringList subject(const QString &text);

}  // namespace lookups
