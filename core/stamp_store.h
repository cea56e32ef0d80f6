#pragma once
// The company stamp: the bytes of one picture file in the single row of
// 公司章, printed on the quotations.

#include <QByteArray>
#include <QString>

// The largest picture file accepted (500 KB).
constexpr qint64 kStampMaxBytes = 500 * 1024;

struct StoredStamp {
    bool hasRow = false;
    QByteArray bytes;  // empty: no stamp (a NULL or 0-byte value)
};
// The first row's picture. Throws DbError.
StoredStamp LoadStamp();

// Replaces the table's content by one row holding `bytes` (NULL when empty),
// written in one statement. The delete and the new row are one
// transaction, so a failure keeps the previous stamp; so does a stamp
// another workstation stored since `shown` was read (RecordOvertaken).
// Throws DbError.
void SaveStamp(const QByteArray &bytes, const StoredStamp *shown = nullptr);

enum class StampFileResult { Ok, TooLarge, Unreadable };
// Reads a chosen picture file: refused when larger than kStampMaxBytes, or
// when it cannot be read or is no picture the program can show (*error then
// says why). *bytes is set only on Ok.
StampFileResult ReadStampFile(const QString &path, QByteArray *bytes, QString *error);
