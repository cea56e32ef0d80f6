#pragma once
// The records of the maintenance window: the maintenance stamps of the
// company row, the order-data clean-up and the logged-in user's password.

#include <QString>

#include "platform/db/maintenance.h"

struct MaintenanceStamps {
    QString backup;       // 備份時間
    QString reorganise;   // 重整時間
    QString deletion;     // 刪除時間
    QString companyName;  // 公司名稱
};
// The first company row's stamps and name, trimmed; empty texts when the
// table has no row. Throws DbError.
MaintenanceStamps ReadMaintenanceStamps();

// Each argument that is not empty, trimmed, into its column of the first
// company row; a row holding only those is added when the table has none.
// One transaction. Throws DbError.
void WriteMaintenanceStamps(const QString &backup, const QString &reorganise, const QString &deletion);

// "[" + the computer's name + "] " + today as YYYY/MM/DD + two spaces + the
// time of day ("[OFFICE1] 2024/05/31  下午 03:04:05").
QString MaintenanceStamp();

// The backup file proposed when the window opens: in the home folder, the
// first four characters of the company name (all of a shorter one; leading
// and trailing spaces left out; a slash, backslash or control character
// among them as "_"), or "Marovel" when it has none, then "-", today's ROC
// date and ".db".
QString DefaultBackupPath(const QString &companyName);

// The order-data clean-up: in one transaction, every row of the thirteen
// order, delivery, purchase and quotation tables whose document number
// holds "#" anywhere is deleted, then the work orders that the saved query
// 訂單送清與送貨不符合 lists get 送清 "Y" when their delivery lines'
// greatest flag is "Y", else "N". Returns false when the user stopped it
// (nothing changed). Throws DbError (nothing changed).
bool CleanUpOrderData(const db::ProgressFn &progress = {});

enum class PasswordChange { Changed, WrongPassword };
// The user's own password: the old one checked against its stored hash, the
// new one stored as a hash. An unknown user is a wrong password. Throws
// DbError.
PasswordChange ChangeUserPassword(const QString &user, const QString &oldPassword, const QString &newPassword);
