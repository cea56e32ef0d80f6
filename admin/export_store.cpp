#include "admin/export_store.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/text/table_file.h"

ExportMasterInfo ExportMasterInfoOf(ExportMasterKind kind)
{
    switch (kind) {
    case ExportMasterKind::Vendors:
        return {QStringLiteral("匯出「廠商資料」至"), QStringLiteral("廠商.TXT"), QStringLiteral("select * from [廠商資料]")};
    case ExportMasterKind::Employees:
        return {QStringLiteral("匯出「業務員資料」至"), QStringLiteral("業務員.TXT"), QStringLiteral("select * from [員工資料]")};
    case ExportMasterKind::Customers:
        break;
    }
    return {QStringLiteral("匯出「客戶資料」至"), QStringLiteral("客戶.TXT"), QStringLiteral("select * from [客戶資料]")};
}

void ExportMaster(ExportMasterKind kind, const QString &path)
{
    TableFileFormat format;
    format.encoding = TextEncoding::Big5;
    format.quoting = FieldQuoting::WhenNeeded;
    format.lineEnd = QStringLiteral("\r\n");
    db::Connection c;
    QSqlQuery q = c.exec(ExportMasterInfoOf(kind).statement);
    TableFileWriter out(path, format);
    const int n = q.record().count();
    QVariantList fields;
    while (q.next()) {
        fields.clear();
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            fields << (v.isNull() ? QVariant() : QVariant(vb::Trim(v.toString())));
        }
        out.writeRow(fields);
    }
    out.commit();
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
    if (text.contains(QLatin1String("no such table")) || text.contains(QLatin1String("syntax error")))
        return QStringLiteral("業務檔路徑錯誤!");
    if (text.contains(QLatin1String("no such column")))
        return QStringLiteral("業務檔格式錯誤!");
    return text;
}
