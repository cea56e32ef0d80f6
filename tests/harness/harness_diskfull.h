#pragma once
// What the disk-full tests of both engines save and how they read a refusal.

#include <QString>
#include <QVariantMap>

#include <utility>

#include "platform/db/db.h"
#include "sales/quotation_store.h"

// The program's words about the disk, then the engine's.
inline bool saysDiskFull(const QString &message)
{
    const QString words = db::diskFullText(QString());
    return message.startsWith(words) && message.size() > words.size();
}

// Long remarks on every line, so a save needs new pages.
inline Document bigQuotation(int lines, const QString &mark)
{
    Document doc;
    doc.header = {{quotes::kDate, QStringLiteral("1130315")}, {QStringLiteral("客戶代號"), QStringLiteral("C00001")},
                  {quotes::kWon, QStringLiteral("N")}, {QStringLiteral("備註"), mark}};
    for (int i = 0; i < lines; ++i)
        doc.lines << QVariantMap{{QStringLiteral("數量"), 100 + i},
                                 {QStringLiteral("單價"), 1.5},
                                 {QStringLiteral("項目"), mark},
                                 {QStringLiteral("備註"), QString(400, QChar(0x4E00 + i))}};
    return doc;
}

// Saves a new 60-line quotation and grows the stored `number` to 60 lines
// on a full disk; the texts they were refused with (empty: not refused).
inline std::pair<QString, QString> refusedNewAndGrownSaves(const QString &number)
{
    QString newRefusal, editRefusal;
    try {
        quotes::store().save(bigQuotation(60, QStringLiteral("新")), SaveRequest::forNew());
    } catch (const DbError &e) {
        newRefusal = e.text();
    }
    try {
        Document grown = bigQuotation(60, QStringLiteral("改"));
        grown.header[quotes::kNumber] = number;
        quotes::store().save(grown, SaveRequest::forEdit(number, false));
    } catch (const DbError &e) {
        editRefusal = e.text();
    }
    return {newRefusal, editRefusal};
}
