#pragma once
// The conversions the forms were written against: reading the leading number
// of a text, number masks, rounding, space trimming and Big5 byte counts.
// Every form and store uses these instead of its own variant, so a text read
// or printed on one screen reads and prints the same on every other.

#include <QString>

namespace vb {

// The leading number of a text: blanks, tabs and line feeds are skipped
// anywhere, reading stops at the first character that cannot continue the
// number (sign, digits, one decimal point, an exponent with E or D), and a
// text that does not begin with a number reads as 0. "12abc" -> 12.
double Val(const QString &text);

// True when the whole text (spaces around it allowed) is a number; commas in
// the whole part are taken as thousands separators. The value goes to *value.
bool IsNumeric(const QString &text, double *value = nullptr);

// Rounds to `digits` decimals on the number's 15-significant-digit decimal
// form, so 2.675 rounds up as written rather than down as stored in binary.
double RoundHalfAway(double x, int digits = 0);
double RoundHalfEven(double x, int digits = 0);

// A number's plain text: at most 15 significant digits, "." as the decimal
// point, no separators, no trailing zeros, no exponent (1234.5, 0.1, -3).
QString NumberText(double x);

// Number masks of the forms and printouts: "0", "00"..."00000000", "#",
// "0.0" ... "0.000000", "#,##0", "###,###,##0.00" and the like. '0' is a
// digit always written, '#' one written only when needed, a comma in the
// whole part groups it by threes, '.' starts the decimals. Rounding is half
// away from zero; a value that rounds to zero carries no minus sign.
QString Format(double value, const QString &mask);
// A text is formatted when it is a number (IsNumeric) and comes back as it
// stands otherwise; the empty text stays empty.
QString Format(const QString &text, const QString &mask);

// Spaces only (not tabs or other blanks), as the stored texts are padded.
QString Trim(const QString &text);
QString LTrim(const QString &text);
QString RTrim(const QString &text);

// Bytes of the text in the Big5 code page: ASCII 1, Chinese 2, and a
// character Big5 cannot hold 1 (it would be written as "?").
int Big5Len(const QString &text);
// Bytes of one character (a code point).
int Big5CharLen(char32_t c);
// The Big5 code of one character (0xA4A4 for 中, 0x41 for A), -1 when Big5
// cannot hold it.
int Big5Code(char32_t c);
// The longest leading part of at most n bytes; a character is never split,
// so a double-byte character crossing the limit is left out whole.
QString Big5Left(const QString &text, int n);
// The characters lying wholly within bytes start .. start + length - 1
// (1-based); a negative length runs to the end. Split characters are left
// out at both ends.
QString Big5Mid(const QString &text, int start, int length = -1);

} // namespace vb
