#include "admin/export_store.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/text/table_file.h"

namespace {
ExportMasterInfo info(const QString &title, const QString &name, const QString &table)
{
    return {title, name, QStringLiteral("select * from \"%1\"").arg(table), table};
}

// How many rows go between two reports of progress.
constexpr qint64 kRowsPerReport = 100;
} // namespace

ExportMasterInfo ExportMasterInfoOf(ExportMasterKind kind)
{
    switch (kind) {
    case ExportMasterKind::Vendors:
        return info(QStringLiteral("匯出「廠商資料」至"), QStringLiteral("廠商.TXT"), QStringLiteral("廠商資料"));
    case ExportMasterKind::Employees:
        return info(QStringLiteral("匯出「業務員資料」至"), QStringLiteral("業務員.TXT"), QStringLiteral("員工資料"));
    case ExportMasterKind::Customers:
        break;
    }
    return info(QStringLiteral("匯出「客戶資料」至"), QStringLiteral("客戶.TXT"), QStringLiteral("客戶資料"));
}

bool ExportMaster(ExportMasterKind kind, const QString &path, const db::ProgressFn &progress)
{
    TableFileFormat format;
    format.encoding = TextEncoding::Big5;
    format.quoting = FieldQuoting::WhenNeeded;
    format.lineEnd = QStringLiteral("\r\n");
    const ExportMasterInfo what = ExportMasterInfoOf(kind);
    db::Connection c;
    // The count and the rows of one moment.
    db::ReadSnapshot snapshot(c, QStringLiteral("資料匯出"));
    db::Progress p{what.table, 0, 0, 0, 0};
    p.total = c.scalar(QStringLiteral("select count(*) from \"%1\"").arg(what.table)).toLongLong();
    if (!db::report(progress, p))
        return false;
    // Every column of the table in its order, as "select *" reads them on
    // the file; a table that is not there fails as that statement would.
    QStringList columns;
    for (const db::ColumnInfo &col : c.columns(what.table))
        columns << QStringLiteral("\"%1\"").arg(col.name);
    // Read whole before the first report: what runs while the progress
    // window lets events through may use this connection, and a server's
    // drops the rows of a statement still being read.
    const RowArray rows = c.select(columns.isEmpty() ? what.statement
                                                     : QStringLiteral("select %1 from \"%2\"").arg(columns.join(','), what.table));
    TableFileWriter out(path, format);
    const int n = rows.columnCount();
    QVariantList fields;
    for (int r = 0; r < rows.rowCount(); ++r) {
        fields.clear();
        for (int i = 0; i < n; ++i) {
            const QVariant v = rows(i, r);
            fields << (v.isNull() ? QVariant() : QVariant(vb::Trim(v.toString())));
        }
        out.writeRow(fields);
        // A stop drops the file being written; the earlier one is untouched.
        if (++p.done % kRowsPerReport == 0 && !db::report(progress, p))
            return false;
    }
    p.total = std::max(p.total, p.done);
    if (!db::report(progress, p))
        return false;
    p.canCancel = false;
    db::report(progress, p);
    out.commit();
    return true;
}

QString ExportFailureText(int nativeCode, const QString &text)
{
    switch (nativeCode & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("資料庫路徑錯誤!");
    default:
        break;
    }
    // The file's texts, then the server's.
    static const QRegularExpression missingTable(QStringLiteral(R"(no such table|syntax error|relation ".*" does not exist)"));
    static const QRegularExpression missingColumn(QStringLiteral(R"(no such column|column ".*" does not exist)"));
    if (text.contains(missingTable))
        return QStringLiteral("業務檔路徑錯誤!");
    if (text.contains(missingColumn))
        return QStringLiteral("業務檔格式錯誤!");
    return text;
}
