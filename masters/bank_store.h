#pragma once
// The bank master 銀行資料 without widgets: moves in code order, the newest
// code, one bank, the proposed code, the save (an edit updates the row in
// place), the delete, the query list per condition and the bank list's
// selection. No table holds a bank's code (documents keep its name as
// text), so there are no copies to rewrite and no delete guard. Failures
// come back as DbError with the text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "core/record_form.h"
#include "core/record_form_store.h"

namespace banks {

// The seven columns in the order a save writes them.
const QStringList &columns();
const MasterStoreSpec &storeSpec();

// The proposal on an empty table.
inline const QString kFirstCode = QStringLiteral("0001");

std::optional<QString> newestCode();
std::optional<QString> move(const QString &directionWord, const QString &current);
std::optional<QVariantMap> read(const QString &code);
// The next code after the greatest (by number, among the codes sharing its
// prefix); "0001" while the table is empty.
QString proposeCode();
// Returns the code used (a clashing proposal moves on to the next free code).
QString save(const QVariantMap &values, const SaveRequest &request);
void remove(const QString &code, const RecordContent *shown = nullptr);

// The query list: options 0 銀行代號, 1 銀行名稱, 2 戶名, 3 通訊地址, the
// text anywhere in the column, in code order; any other option: every bank.
db::Statement queryStatement(int option, const QString &text);
// The list widths in twips: code, name, holder, account, telephone, then
// the fax and the key column, both hidden.
const QList<int> &queryWidthsTwips();

// The bank list's rows: "-8" the bank in `to`, "-9" all, else the codes from
// `from` to `to` (both included, compared as text), in code order.
db::Statement listStatement(const PrintSelection &selection);

}  // namespace banks
