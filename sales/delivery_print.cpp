#include "sales/delivery_print.h"

#include <QStringList>

#include "core/print_work.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace deliveryprint {

namespace {

const int kLineColumns = 10;  // 工單單號 … 備註 of 送貨明細資料 and of the work table

QString selectionWhere(const PrintSelection &s, QVariantList &params)
{
    return PrintSelectionWhere(s, params, QStringLiteral("送貨單號"));
}

void insertRows(db::Connection &c, const QVariantList &values)
{
    InsertWorkRows(c,
                   QStringLiteral("insert into 送貨資料報表 (送貨單號, 序, 工單單號, 印件代號, 印件名稱, 數量, 單位, 備品, 單價, "
                                  "小計, 送清, 備註)"),
                   2 + kLineColumns, values);
}

}  // namespace

void fillWorkTable(db::Connection &c, const PrintSelection &selection)
{
    c.execute(QStringLiteral("delete from 送貨資料報表"));
    QVariantList params;
    const QString where = selectionWhere(selection, params);
    QSqlQuery headers = c.exec(QStringLiteral("select 送貨單號 from 送貨資料 ") + where + QStringLiteral("order by 送貨單號"), params);
    QStringList numbers;
    while (headers.next())
        numbers << headers.value(0).toString();
    headers.finish();

    for (const QString &number : numbers) {
        QSqlQuery lines = c.exec(QStringLiteral("select 工單單號, 印件代號, 印件名稱, 數量, 單位, 備品, 單價, 小計, 送清, 備註 "
                                                "from 送貨明細資料 where 送貨單號 = ? order by 序"),
                                 {number});
        QVariantList values;
        int count = 0;
        while (lines.next()) {
            values << number << ++count;
            for (int i = 0; i < kLineColumns; ++i)
                values << WorkTableText(lines.value(i));
        }
        lines.finish();
        const int padded = PaddedRowCount(count, kRowsPerPage);
        while (count < padded) {
            values << number << ++count;
            for (int i = 0; i < kLineColumns; ++i)
                values << QVariant();
        }
        insertRows(c, values);
    }
}

RowArray readRows(db::Connection &c, const PrintSelection &selection)
{
    QVariantList params;
    const QString where = selectionWhere(selection, params);
    return c.select(QStringLiteral("select * from 送貨單 ") + where + QStringLiteral("order by 送貨單號, 序"), params);
}

RowArray printRows(const PrintSelection &selection)
{
    return RunPrintWork([&](db::Connection &c) { fillWorkTable(c, selection); },
                        [&](db::Connection &c) { return readRows(c, selection); });
}

std::array<QString, 4> storedDeliveryRemarks()
{
    db::Connection c;
    const RowArray r = c.select(QStringLiteral("select 備註1, 備註2, 備註3, 備註4 from 送貨備註預設 order by rowid limit 1"));
    std::array<QString, 4> out{QString(""), QString(""), QString(""), QString("")};
    if (r.rowCount() == 0)
        return out;
    for (int i = 0; i < 4; ++i)
        out[i] = WorkTableText(r(i, 0));
    return out;
}

std::array<QString, 4> readDeliveryRemarks()
{
    std::array<QString, 4> out = storedDeliveryRemarks();
    for (QString &remark : out)
        remark = vb::RTrim(remark);
    return out;
}

void saveDeliveryRemarks(const std::array<QString, 4> &remarks)
{
    db::Connection c;
    db::Transaction t(c);
    c.execute(QStringLiteral("delete from 送貨備註預設"));
    QVariantList values;
    for (const QString &remark : remarks)
        values << (remark.isNull() ? QString("") : remark);
    c.execute(QStringLiteral("insert into 送貨備註預設 (備註1, 備註2, 備註3, 備註4) values (?, ?, ?, ?)"), values);
    t.commit();
}

std::optional<QString> readHalfSheetPaperSize()
{
    db::Connection c;
    const RowArray r = c.select(QStringLiteral("select 半張紙 from 邊界設定 order by rowid limit 1"));
    if (r.rowCount() == 0)
        return std::nullopt;
    return vb::Trim(WorkTableText(r(0, 0)));
}

void saveHalfSheetPaperSize(const QString &code)
{
    db::Connection c;
    db::Transaction t(c);
    c.execute(QStringLiteral("delete from 邊界設定"));
    c.execute(QStringLiteral("insert into 邊界設定 (半張紙) values (?)"), {code.isNull() ? QString("") : code});
    t.commit();
}

}  // namespace deliveryprint
