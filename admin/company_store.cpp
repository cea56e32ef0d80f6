/*
 * Reads and writes the first row of the company table, the one with the lowest rowid. Loading and
 * saving go through kColumns and field, which pair column names with struct members by index. Both
 * public writers open a transaction and share writeFirstRow, which updates the row or adds it;
 * only SaveCompanyData checks the date and compares with what the form had shown.
 */
#include "admin/company_store.h"

#include "core/roc_dates.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace {

// The columns the form writes, in the order of its boxes.
const char *const kColumns[] = {"公司名稱", "請款名稱", "公司地址", "電話", "傳真",
                                "統一編號", "稅藉編號", "啟用日期", "系統設定"};

// The members must stand in the same order as kColumns, or values land in the wrong columns. The
// index is not checked, so it must stay below kColumnCount.
QString *field(CompanyData &d, int i)
{
    QString *fields[] = {&d.公司名稱, &d.請款名稱, &d.公司地址, &d.電話, &d.傳真,
                         &d.統一編號, &d.稅藉編號, &d.啟用日期, &d.系統設定};
    return fields[i];
}

constexpr int kColumnCount = int(sizeof kColumns / sizeof kColumns[0]);

// Expects one value per column and runs in the caller's transaction, so that finding the row and
// writing it belong together.
void writeFirstRow(db::Connection &c, const QStringList &columns, const QVariantList &values,
                   const QStringList &nullWhenAdded)
{
    // min() over an empty table still returns one row, holding NULL, so a null result means there
    // is no row yet.
    const QVariant first = c.scalar(QStringLiteral("select min(rowid) from \"公司基本資料\""));
    if (first.isNull()) {
        QStringList cols = columns, marks(columns.size(), QStringLiteral("?"));
        // These columns get a literal NULL and no bound value: columns A and B with C in this list
        // give ("A","B","C") values (?,?,NULL), still matching two values.
        for (const QString &col : nullWhenAdded) {
            cols << col;
            marks << QStringLiteral("NULL");
        }
        c.exec(QStringLiteral("insert into \"公司基本資料\" (\"%1\") values (%2)")
                   .arg(cols.join(QStringLiteral("\",\"")), marks.join(QLatin1Char(','))),
               values);
    } else {
        QStringList sets;
        for (const QString &col : columns)
            sets << QStringLiteral("\"%1\" = ?").arg(col);
        QVariantList params = values;
        // The rowid belongs to the last placeholder, after those of the set list, so it is
        // appended last.
        params << first;
        c.exec(QStringLiteral("update \"公司基本資料\" set %1 where rowid = ?").arg(sets.join(QLatin1Char(','))), params);
    }
}

} // namespace

QString CompanySystemText() { return QStringLiteral("Marovel 標籤印刷管理系統"); }

QString CompanyStartDateMessage() { return QStringLiteral("「啟用日期」日期輸入錯誤!"); }

std::optional<CompanyData> LoadCompanyData()
{
    const RowArray rows = db::select(QStringLiteral("select * from \"公司基本資料\" order by rowid limit 1"));
    if (rows.rowCount() == 0)
        return std::nullopt;
    CompanyData d;
    for (int i = 0; i < kColumnCount; ++i)
        *field(d, i) = vb::Trim(rows.text(rows.columnIndex(QString::fromUtf8(kColumns[i])), 0));
    return d;
}

void SaveCompanyData(const CompanyData &data, const CompanyData *shown)
{
    // A working copy, because the date is changed and field needs an object it may modify.
    CompanyData d = data;
    // Checked as the forms' other dates are (MENDS 35).
    d.啟用日期 = PadRocDateText(vb::Trim(d.啟用日期));
    if (CheckRocDate(d.啟用日期) != 0)
        throw DbError(CompanyStartDateMessage());
    CompanyData asShown = shown ? *shown : CompanyData();
    QStringList cols;
    QVariantList values, compared;
    for (int i = 0; i < kColumnCount; ++i) {
        cols << QString::fromUtf8(kColumns[i]);
        values << vb::Trim(StorableText(*field(d, i)));
        compared << *field(asShown, i);
    }

    db::Connection c;
    db::Transaction t(c);
    // Compared inside the transaction that writes, before the update; a refusal throws and leaves
    // the row as it was.
    if (shown)
        recordcheck::refuseIfRowOvertaken(c, QStringLiteral("公司基本資料"), cols, compared);
    writeFirstRow(c, cols, values, {QStringLiteral("備份時間"), QStringLiteral("重整時間"), QStringLiteral("刪除時間")});
    t.commit();
}

// Makes no comparison with earlier values; in an existing row, columns not named here keep their
// contents.
void WriteFirstCompanyRow(const QStringList &columns, const QVariantList &values, const QStringList &nullWhenAdded)
{
    db::Connection c;
    db::Transaction t(c);
    writeFirstRow(c, columns, values, nullWhenAdded);
    t.commit();
}
