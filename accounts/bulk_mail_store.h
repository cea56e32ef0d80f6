#pragma once
// The bulk-mail lists of customers (大宗郵件) and of vendors (大宗郵件1):
// the candidates of a code range (of one billing or payment month), and the
// list a workstation outputs, saved over the table's former list and read
// back, joined with the master, in the same transaction, so the list a
// workstation previews is the one it saved even when another outputs its own
// at the same moment. The table keeps the last list saved.

#include <QList>
#include <QString>

#include "platform/db/rowarray.h"
#include "platform/db/statement.h"

namespace bulkmail {

// Which parties a list names.
struct Side {
    QString party;        // 客戶 / 廠商
    QString workTable;    // 大宗郵件 / 大宗郵件1
    QString monthView;    // 每月請款 / 每月付款
    QString monthColumn;  // 請款年月 / 付款年月

    QString master() const { return party + QStringLiteral("資料"); }
    QString code() const { return party + QStringLiteral("代號"); }
    QString shortName() const { return party + QStringLiteral("簡稱"); }
    QString fullName() const { return party + QStringLiteral("全銜"); }
};
Side Customers();
Side Vendors();

// Code, short name, telephone and contact of every party, in code order.
db::Statement LookupRows(const Side &side);
// The columns of LookupRows, by which a row found there is read from PickedRow.
enum class LookupColumn { Code, ShortName, Telephone, Contact };
// The candidates of the code range: code, short name, telephone, contact
// and "Y", each party once, in code order; with a month only those billed
// (paid) in it.
db::Statement CandidateRows(const Side &side, const QString &from, const QString &to, const QString &month);

// One ticked row of the list.
struct Entry {
    QString code;
    QString contact;
};

// Replaces the work table's list by `entries` (a code given twice is kept
// once) and returns, from the same transaction, the list as the printouts
// print it: code, short name, full name, mailing address and contact of
// each listed code the master has, in code order. Throws DbError; on a
// failure the former list stays.
RowArray SaveList(const Side &side, const QList<Entry> &entries);

} // namespace bulkmail
