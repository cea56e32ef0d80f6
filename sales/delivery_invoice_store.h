#pragma once
// What the delivery form reads of a note's uniform invoices: whether the note
// already has a valid one, and the invoice number stored on the note, which
// invoice printing writes back while the delivery form polls for it. Each
// read opens its own connection and closes it before returning.

#include <QString>

#include <optional>

#include "platform/db/statement.h"

namespace deliveries {

// Whether 發票列印作業 holds an invoice of the note whose 作廢 is other than
// "Y"; an invoice with a Null 作廢 does not count.
bool hasValidInvoice(const QString &number);

// 發票號碼 of the note in 送貨資料, trimmed (missing as empty); none when the
// note is not stored.
std::optional<QString> storedInvoiceNumber(const QString &number);
// The statement of that read (one row of 發票號碼 while the note is stored),
// for a look that does not wait for its answer.
db::Statement storedInvoiceNumberStatement(const QString &number);

}  // namespace deliveries
