#pragma once
// What a printed invoice stands for of the delivery note it names: the
// note's 合計, 稅額 and 總計, and its lines as the note's save writes them
// from the screen but their remarks. While a valid printed invoice names a
// note, the note's save keeps these as they are (Mend 40); an invoice is
// marked printed only while its note still holds what it was printed over.

#include <QHash>
#include <QString>
#include <QStringList>

#include "core/stored_record_check.h"
#include "platform/db/db.h"

namespace invoices {

// The note's parts that hold it, as the record check compares them.
const recordcheck::Shape &invoicedNoteShape();

// Each note's invoiced content, read on the caller's connection in a few
// statements, each value as the check compares it; equal lists, the same
// lines and amounts. By the numbers as given; a note not stored is left out.
QHash<QString, QStringList> invoicedNoteContents(db::Connection &c, const QStringList &notes);

}  // namespace invoices
