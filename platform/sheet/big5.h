#pragma once
// Lengths in Big5 bytes, as the shop's database columns were sized. A
// character Big5 cannot hold counts as one byte (it would be stored as '?').

#include <QString>

int big5ByteCount(const QString &text);

// The longest leading part of text that takes at most `bytes` Big5 bytes,
// cut between whole characters.
QString cutToBig5Bytes(const QString &text, int bytes);
