#pragma once
// The text export of a master table for other programs: Big5, one line per
// row ended by CR LF, no header line, every column in the table's order,
// trimmed, "," between fields. A field holding ",", a quote, CR or LF goes
// between quotes with its quotes doubled, and a Null is an empty field, so
// a spreadsheet reads every row column by column. Written beside the chosen
// name and put in place only when whole.

#include <QString>

#include "platform/db/maintenance.h"

enum class ExportMasterKind { Customers = 0, Vendors = 1, Employees = 2 };

struct ExportMasterInfo {
    QString dialogTitle;   // "匯出「客戶資料」至"
    QString proposedName;  // "客戶.TXT"
    QString statement;     // select * from "客戶資料"
    QString table;         // "客戶資料"
};
ExportMasterInfo ExportMasterInfoOf(ExportMasterKind kind);

// Writes the table's rows to `path`, telling `progress` the table and the
// rows written. False when the user stopped it, true when the file is in
// place. Throws DbError when the table cannot be read and TextFileError when
// the file cannot be written. Stopped or failed, an earlier file of that
// name stays as it was.
bool ExportMaster(ExportMasterKind kind, const QString &path, const db::ProgressFn &progress = {});

// The message of a failed export ("資料庫路徑錯誤!", "業務檔格式錯誤!",
// "業務檔路徑錯誤!", or the error's own text).
QString ExportFailureText(int nativeCode, const QString &text);
