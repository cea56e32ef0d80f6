/*
 * Moves the company stamp between picture files and its table. A chosen file is checked for size,
 * decoded once as a test and handed back as its original bytes. Loading reads the row with the
 * lowest rowid; saving replaces all rows with one inside a transaction, refusing first if the
 * stored bytes differ from the StoredStamp the caller passes.
 */
#include "core/stamp_store.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "core/stored_record_check.h"
#include "platform/db/db.h"

StoredStamp LoadStamp()
{
    db::Connection c;
    StoredStamp s;
    const QVariant first = c.scalar(QStringLiteral("select min(rowid) from \"公司章\""));
    if (first.isNull())
        return s;
    s.hasRow = true;
    s.bytes = db::readBlob(c, QStringLiteral("公司章"), QStringLiteral("IMAGE"), QStringLiteral("rowid = ?"), {first});
    return s;
}

void SaveStamp(const QByteArray &bytes, const StoredStamp *shown)
{
    db::Connection c;
    db::Transaction t(c);
    // Must run before the delete, which would leave an empty table to compare with. Without
    // `shown` any stored stamp is replaced.
    if (shown)
        recordcheck::refuseIfRowOvertaken(c, QStringLiteral("公司章"), {QStringLiteral("IMAGE")}, {shown->bytes},
                                          {QStringLiteral("IMAGE")});
    c.exec(QStringLiteral("delete from \"公司章\""));
    const QVariant row = c.scalar(QStringLiteral("insert into \"公司章\" (\"IMAGE\") values (NULL) returning rowid"));
    if (!bytes.isEmpty())
        db::writeBlob(c, QStringLiteral("公司章"), QStringLiteral("IMAGE"), QStringLiteral("rowid = ?"), {row}, bytes);
    t.commit();
}

StampFileResult ReadStampFile(const QString &path, QByteArray *bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > kStampMaxBytes)
        return StampFileResult::TooLarge;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return StampFileResult::Unreadable;
    }
    // Asking for one byte over the limit tells a file of exactly 512,000 bytes, accepted, from a
    // longer one, even if it grew after the size check.
    const QByteArray data = f.read(kStampMaxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return StampFileResult::Unreadable;
    }
    if (data.size() > kStampMaxBytes)
        return StampFileResult::TooLarge;
    if (QImage::fromData(data).isNull()) {
        if (error)
            *error = QStringLiteral("無法辨識的圖檔格式: ") + info.fileName();
        return StampFileResult::Unreadable;
    }
    if (bytes)
        *bytes = data;
    return StampFileResult::Ok;
}
