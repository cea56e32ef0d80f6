#pragma once
// The work-order screen's look-ups of a typed code: the first row whose
// code (or name) equals the text exactly, its columns trimmed in the order
// of the picker that stands in when nothing matches, so a caller reads the
// same elements whichever answered. Empty when nothing matches. Each opens
// its own connection and throws DbError.

#include <QString>
#include <QStringList>

namespace orders {

// 客戶代號 or 客戶簡稱: code, short name, phone, fax, contact, tax rate (a
// percentage), tax id, closing day, the four addresses, salesman code and name.
QStringList lookUpCustomer(const QString &text);
// 產品代號 or 產品名稱: code, name, price (售價), stock, finished size, unit,
// die shape, die number, the two sizes, 模數, 跳距, 模距, colours, 跳模數, 刀模數.
QStringList lookUpProduct(const QString &text);
// 員工代號 or 員工姓名: code, name.
QStringList lookUpEmployee(const QString &text);
// 廠商代號 or 廠商簡稱: code, short name, phone, fax, contact, tax rate, tax
// id, closing day, the four addresses.
QStringList lookUpVendor(const QString &text);
// 刀模編號 only: number, description.
QStringList lookUpDie(const QString &text);

}  // namespace orders
