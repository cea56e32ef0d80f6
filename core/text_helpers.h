#pragma once
// Text, number and row-lookup helpers shared by every form and printout:
// Big5 byte limits, the amount format of the printouts, the look-up of a
// typed code or name in a cached row array, and the computer's name.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cstddef>
#include <optional>

#include "platform/db/rowarray.h"

// The longest leading part of the text within n Big5 bytes, cut only
// between characters; n of 0 or less gives the empty text.
QString TruncateToBytes(const QString &text, int n);

// The warning of a byte limit: "最多只可輸入20個字元!".
QString ByteLimitMessage(int n);

// The field check every box and sheet column does: when the text takes more
// than n Big5 bytes it is cut to n and `message` is shown (title "訊息",
// exclamation icon). Returns true when the text was cut.
bool ApplyByteLimit(QString &text, int n, const QString &message);
inline bool ApplyByteLimit(QString &text, int n) { return ApplyByteLimit(text, n, ByteLimitMessage(n)); }

// A number held as text in the printouts' display form: thousands
// separators and as many decimals (up to four) as the value carries;
// 1234.5 -> "1,234.5", 12.50 -> "12.5". More than four decimals are rounded
// to four first. The empty text stays empty; a text that is no number comes
// back as it stands.
QString FormatAmount(const QString &text);

// A key as the case-blind (NOCASE) key columns compare it: ASCII letters
// only are folded, so ｎ2 and Ｎ2 stay two keys.
QString NoCaseKey(const QString &key);

// A value of a row array as the forms hand it on: trimmed of spaces (only
// spaces), a number in its plain text, a missing value as the empty text.
QString TrimmedValueText(const QVariant &value);
// A stored or typed value as a number: a number as it is, a text by its
// leading number (vb::Val), a Null 0.
double ValueNumber(const QVariant &value);

// Looks a typed key up in a cached row array: the first record whose trimmed
// column 0 or column 1 equals the key (exactly; the key is not trimmed) is
// copied, each value as trimmed text, into `picked`, which is erased first.
// An empty key matches nothing.
// An array of a single column holds no rows; one never filled (no column)
// is reported under "依條件搜尋陣列錯誤". The caller passes the shared
// picked-row array (shared().PickedRow).
void FindRowInArray(const RowArray &rows, const QString &key, QVariant *picked, int size);
template <std::size_t N>
void FindRowInArray(const RowArray &rows, const QString &key, QVariant (&picked)[N])
{
    FindRowInArray(rows, key, picked, int(N));
}
template <std::size_t N>
void FindRowInArray(const RowArray &rows, const QString &key, std::array<QVariant, N> &picked)
{
    FindRowInArray(rows, key, picked.data(), int(N));
}
// A list is first made 26 long.
void FindRowInArray(const RowArray &rows, const QString &key, QVariantList &picked);

// ---- what the stores write ----
// A text as a store writes it: NUL characters and unpaired UTF-16 surrogates
// removed. Neither survives the database faithfully (a NUL ends the text for
// other readers, so "C012\0X" would read as "C012"; a lone surrogate has no
// UTF-8 form), so every text a store writes passes through here.
QString StorableText(const QString &text);

// A number box's text as a store writes it: the empty text is 0 (as the box
// has always saved it); plain decimals with an optional sign and point are
// their value; anything else ("abc", "5%", "1,000", "1e309") is no number.
std::optional<double> StorableNumber(const QString &text);
// The refusal of a number box that holds no number: "「發票稅率」輸入錯誤!".
QString NumberInputMessage(const QString &column);
// The refusal of a party code that names nobody: "客戶代號「C9」不存在!".
QString UnknownPartyCodeMessage(const QString &codeName, const QString &code);

// Typed text inside a LIKE pattern matches itself: %, _ and the escape
// character \ are escaped, and every statement that takes such a pattern
// writes "like ? escape '\'" (kLikeEscape after the placeholder).
inline const QString kLikeEscape = QStringLiteral(" escape '\\'");
QString LikeEscaped(const QString &text);
// The text anywhere in the column ("%text%") / at its start ("text%").
QString LikeContaining(const QString &text);
QString LikeStartingWith(const QString &text);

// The machine's network name, empty when it cannot be read.
QString ComputerName();
