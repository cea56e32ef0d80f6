#pragma once
// The history deletion: the documents dated in a month or earlier, in
// fifteen document tables, with the lines and side rows then left without
// their document, all in one transaction.

#include <QString>

#include "platform/db/maintenance.h"

// yyyMM + "31": every ROC date (yyyMMdd) of that month or earlier is not
// greater as text.
QString HistoryCutOff(const QString &yearMonth);
// yyy-MM-31, the same for the invoices' creation dates (yyy-MM-dd).
QString InvoiceHistoryCutOff(const QString &yearMonth);

// Deletes up to and including the month (yyyMM). A document whose date is
// empty or Null is kept, and its lines with it; lines without their
// document go whatever the month. False when the user stopped it (nothing
// changed); throws DbError (nothing changed).
bool DeleteHistory(const QString &yearMonth, const db::ProgressFn &progress = {});

// The record of a deletion: the maintenance stamp, two spaces and the
// month as typed between parentheses.
QString DeletionStamp(const QString &yearMonth);
