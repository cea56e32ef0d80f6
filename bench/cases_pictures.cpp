// A product's picture as a phone takes it (3 MB of bytes that do not
// compress): saved with its product and read back through the product
// store, beside the engine's own library writing and reading the same bytes.

#include "bench/cases.h"

#include <QRandomGenerator>

#include <stdexcept>

#include "masters/product_store.h"
#include "platform/db/db.h"

namespace bench {

namespace {

constexpr qsizetype kPhotoBytes = 3 * 1024 * 1024;
constexpr quint32 kPhotoSeed = 20240229;

}  // namespace

void benchPictures(const Context &c, std::vector<Row> &out)
{
    const QString code = db::scalar(QStringLiteral("select 產品代號 from 產品資料 order by 產品代號 desc limit 1")).toString();
    const std::optional<QVariantMap> stored = products::read(code);
    if (!stored)
        return;
    QByteArray photo(kPhotoBytes, '\0');
    QRandomGenerator(kPhotoSeed).fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    const double megabytes = double(kPhotoBytes) / (1024 * 1024);
    const double budget = kPictureMsPerMB * megabytes;
    const QString size = QStringLiteral("%1 MB").arg(megabytes);

    // As the product form saves an edit: the record as read, its picture
    // chosen anew, compared with the stored one by the save.
    QVariantMap values;
    for (const QString &column : products::columns())
        values.insert(column, stored->value(column));
    values.insert(products::kPictureKey, photo);
    ScreenEdit screen(Document{*stored, {}});
    const Sample save = timeRuns(c.runs, [&] { products::save(values, screen.request(code)); });
    const QString update = QStringLiteral("update 產品資料 set \"IMAGE\" = ? where 產品代號 = ?");
    Row saved{QStringLiteral("產品管理系統 picture of %1 saved (edit)").arg(size), 1, save,
              timeRuns(c.runs, [&] { rawWrite(c.dbFile, {{update, {photo, code}}}); }), Budget::Absolute, budget, {}};
    if (saved.ratio() > 2)
        saved.note = QStringLiteral("產品管理系統 picture: the save first compares the stored picture with the one "
                                    "shown by their MD5 digests (the engine's of the stored bytes, the program's of "
                                    "the shown ones), then writes the product's other values too, in one transaction; ")
                     + baselineName() + QStringLiteral(" writes the bytes alone");
    out.push_back(saved);

    qint64 read = 0;
    const Sample shown = timeRuns(c.runs, [&] {
        read = products::read(code)->value(products::kPictureKey).toByteArray().size();
    });
    if (read != kPhotoBytes)
        throw std::runtime_error("the picture read back is not the one saved");
    out.push_back({QStringLiteral("產品管理系統 picture of %1 read with its record").arg(size), 1, shown,
                   timeRuns(c.runs,
                            [&] {
                                rawSelectBytes(c.dbFile, QStringLiteral("select \"IMAGE\" from 產品資料 where 產品代號 = ?"),
                                               {code});
                            }),
                   Budget::Absolute, budget, {}});

    // The shop's product as it was, for the groups after this one.
    db::Connection restore;
    db::writeBlob(restore, QStringLiteral("產品資料"), products::kPictureKey, QStringLiteral("產品代號 = ?"), {code},
                  stored->value(products::kPictureKey).toByteArray());
}

}  // namespace bench
