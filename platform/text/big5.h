#pragma once
// Lengths in Big5 bytes, as the shop's database columns were sized, and
// text in Big5 for files other programs read. A character Big5 cannot hold
// counts as one byte (it is written as '?').

#include <QByteArray>
#include <QString>

// The Big5 code of one character (0xA4A4 for 中, 0x41 for A), -1 when Big5
// has none.
int big5Code(char32_t c);
// 1 or 2; 1 for a character Big5 cannot hold.
int big5CharBytes(char32_t c);

int big5ByteCount(const QString &text);

// The longest leading part of text that takes at most `bytes` Big5 bytes,
// cut between whole characters.
QString cutToBig5Bytes(const QString &text, int bytes);

// The text in Big5 bytes; a character Big5 cannot hold becomes "?".
QByteArray toBig5(const QString &text);
