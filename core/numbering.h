#pragma once
// Proposals for the next code or document number. The greatest serial is
// taken by numeric value among the keys that share the prefix, so C99 is
// followed by C100 and then C101 (text order would propose C100 again), and
// a serial is widened only when it no longer fits its width.

#include <QString>

#include "platform/db/db.h"

// Next master code (customers, vendors, employees, banks, subjects): the
// greatest code in text order gives the prefix (its characters before the
// first digit) and the width (the characters from that digit on); the
// serial is one more than the greatest leading number among the codes with
// that prefix. A greatest code without a digit (ZZZ) is passed over for the
// greatest code that has one; when no code has a digit, or the table is
// empty, the proposal is empty (the code is typed). `where` narrows the rows
// ("1=1" for all), with its values in `params`.
//
// Neither helper ever proposes a code that exists: a proposal that is taken
// (in the whole table, whatever `where` chose) moves on to the next free one.
QString NextMasterCode(db::Connection &c, const QString &table, const QString &column,
                       const QString &where = QStringLiteral("1=1"), const QVariantList &params = {});

// Next number made of a fixed prefix and a serial of `width` digits
// (monthly document numbers yyymm + 4 digits, daily numbers, phrase codes):
// one more than the greatest serial among the keys that are the prefix
// followed by digits only; the first is 1. Wider than `width` only on
// overflow.
QString NextSerialNumber(db::Connection &c, const QString &table, const QString &column,
                         const QString &prefix, int width,
                         const QString &where = QStringLiteral("1=1"), const QVariantList &params = {});

// The same for several numbers from one read: the select of the keys the
// serials of `prefix` are chosen among (its values added to `params`), and
// the next `count` free numbers from the keys it read, the first as
// NextSerialNumber gives it and then the following free serials. Only a
// prefix of digits (a date's) is numbered so, since every key that could
// clash is then among those read; for another, none.
QString SerialKeysSelect(const QString &table, const QString &column, const QString &prefix, QVariantList &params);
QStringList NextSerialNumbers(const QStringList &keys, const QString &prefix, int width, int count);
// The keys NextSerialNumbers needs for a prefix of digits and serials of
// `width`: those longer than the usual and the greatest few of the usual
// length when they settle the greatest serial, else every key
// SerialKeysSelect reads.
QStringList SerialKeys(db::Connection &c, const QString &table, const QString &column, const QString &prefix,
                       int width);

// The next number of the day: today's ROC date (yyyMMdd) and a serial of
// `width` digits, as NextSerialNumber proposes it. A day whose serials are
// used up throws DbError with `fullText` rather than give a number one
// character longer than the key holds.
QString NextDailyNumber(db::Connection &c, const QString &table, const QString &column, int width,
                        const QString &fullText);

// The code that follows `code` with the same prefix and width rules
// (C0099 -> C0100, K12B -> K013, ABC -> ABC, "" -> ""): the written rule on
// one code, used by the retry after a clash on a proposed number.
QString IncrementCode(const QString &code);
