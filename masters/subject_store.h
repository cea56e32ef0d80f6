#pragma once
// The account-subject master 科目資料 without widgets: moves in code order,
// the newest code, one subject, the proposed code, the save (an edit updates
// the row in place, its code included), the delete and the query list. No
// table holds a subject's code (expense and income lines keep its name as
// text): no copies, no delete guard. Failures come back as DbError with the
// text the form shows.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

#include "core/record_form.h"
#include "core/record_form_store.h"

namespace subjects {

const QStringList &columns();  // 代號, 科目
const MasterStoreSpec &storeSpec();

std::optional<QString> newestCode();
std::optional<QString> move(const QString &directionWord, const QString &current);
std::optional<QVariantMap> read(const QString &code);
// The next code after the greatest (by number, among the codes sharing its
// prefix); "" while the table is empty (the code is typed).
QString proposeCode();
QString save(const QVariantMap &values, const SaveRequest &request);
void remove(const QString &code, const RecordContent *shown = nullptr);

// The query list: options 0 代號, 1 科目, the text anywhere in the column,
// in code order; any other option: every subject.
db::Statement queryStatement(int option, const QString &text);
const QList<int> &queryWidthsTwips();  // code, name, the hidden key column

}  // namespace subjects
