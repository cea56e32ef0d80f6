/*
 * Reads and writes the records behind the maintenance window: the stamps on the first company row,
 * the order-data clean-up and a user's password. The two multi-step writes, clean-up and password
 * change, each open their own connection and transaction and commit as the last step, so an early
 * return or an exception changes nothing. The stamp and backup path texts are only built here;
 * storing or showing them is left to the caller.
 */
#include "admin/maintenance_store.h"

#include <QDir>
#include <QLocale>
#include <QTime>

#include "admin/company_store.h"
#include "core/passwords.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace {

// The tables of the clean-up in the order they are cleaned, each with the
// document number it tests.
const char *const kCleanUp[][2] = {
    {"訂單資料", "工單單號"},     {"訂單資料1", "工單單號"},   {"訂單加工", "工單單號"},
    {"訂單採購", "工單單號"},     {"訂單外發", "工單單號"},    {"訂單另計", "工單單號"},
    {"訂單合版", "工單單號"},     {"訂單加工報表", "工單單號"}, {"送貨資料", "送貨單號"},
    {"送貨明細資料", "送貨單號"}, {"採購資料", "採購單號"},    {"採購明細資料", "採購單號"},
    {"報價作業", "報價單號"},
};
constexpr int kCleanUpSteps = int(sizeof kCleanUp / sizeof kCleanUp[0]);

} // namespace

MaintenanceStamps ReadMaintenanceStamps()
{
    MaintenanceStamps s;
    // The lowest rowid decides which company row counts as the first. In the result, text takes
    // the column first and then the row, so the column numbers below follow the select list.
    const RowArray rows = db::select(
        QStringLiteral("select 備份時間, 重整時間, 刪除時間, 公司名稱 from \"公司基本資料\" order by rowid limit 1"));
    if (rows.rowCount() == 0)
        return s;
    s.backup = vb::Trim(rows.text(0, 0));
    s.reorganise = vb::Trim(rows.text(1, 0));
    s.deletion = vb::Trim(rows.text(2, 0));
    s.companyName = vb::Trim(rows.text(3, 0));
    return s;
}

void WriteMaintenanceStamps(const QString &backup, const QString &reorganise, const QString &deletion)
{
    QStringList cols;
    QVariantList values;
    const QString given[3] = {backup, reorganise, deletion};
    const char *const names[3] = {"備份時間", "重整時間", "刪除時間"};
    for (int i = 0; i < 3; ++i) {
        if (given[i].isEmpty())
            continue;
        cols << QString::fromUtf8(names[i]);
        values << vb::Trim(given[i]);
    }
    // With nothing given there is no write at all, so no company row is added either.
    if (!cols.isEmpty())
        WriteFirstCompanyRow(cols, values);
}

QString MaintenanceStamp()
{
    // A fixed locale keeps the morning or afternoon marker in Chinese whatever language the
    // workstation is set to.
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    return QStringLiteral("[%1] %2  %3")
        .arg(ComputerName(), Today().toString(QStringLiteral("yyyy/MM/dd")),
             taiwan.toString(QTime::currentTime(), QStringLiteral("AP hh:mm:ss")));
}

// Trims before cutting, so leading spaces don't use up the four characters. "AB/CD" is cut to
// "AB/C" and becomes "AB_C", giving a file name that starts with "AB_C-".
QString DefaultBackupPath(const QString &companyName)
{
    // Without a name the file would start with "-", which most tools read
    // as an option.
    QString prefix = companyName.trimmed().left(4);
    if (prefix.isEmpty())
        prefix = QStringLiteral("Marovel");
    // A name is no path: a separator (of either system) or a control
    // character would leave the folder or the name unusable.
    for (QChar &ch : prefix)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            ch = QLatin1Char('_');
    return QDir::home().filePath(prefix + QLatin1Char('-') + TodayRoc() + QStringLiteral(".db"));
}

bool CleanUpOrderData(const db::ProgressFn &progress)
{
    // One part more than the deletions, for the flag correction: thirteen tables make fourteen
    // parts.
    const int parts = kCleanUpSteps + 1;
    db::Connection c;
    db::Transaction t(c);
    for (int i = 0; i < kCleanUpSteps; ++i) {
        const QString table = QString::fromUtf8(kCleanUp[i][0]);
        if (!db::report(progress, {QStringLiteral("檢核訂單資料: ") + table, 0, 0, i + 1, parts}))
            return false;
        // A Null document number doesn't match the pattern, so its row stays.
        c.execute(QStringLiteral("delete from \"%1\" where \"%2\" like '%#%'").arg(table, QString::fromUtf8(kCleanUp[i][1])));
    }
    if (!db::report(progress, {QStringLiteral("檢核訂單資料: 送清"), 0, 0, parts, parts}))
        return false;
    // Read through the transaction's own connection, so the query already sees the deletions above
    // although they aren't committed. The rows are held in memory before the updates begin.
    const RowArray wrong = c.select(QStringLiteral("select * from \"訂單送清與送貨不符合\" "));
    const int number = wrong.columnIndex(QStringLiteral("工單單號"));
    const int greatest = wrong.columnIndex(QStringLiteral("送清之最大值"));
    for (int r = 0; r < wrong.rowCount(); ++r) {
        const QString flag = vb::Trim(wrong.text(greatest, r)) == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
        c.execute(QStringLiteral("update \"訂單資料\" set 送清 = ? where 工單單號 = ?"), {flag, vb::Trim(wrong.text(number, r))});
    }
    t.commit();
    return true;
}

// Reads and verifies outside the transaction. The update then repeats the hash it read as a
// condition, so it hits one row only if the password is still the one verified; any other count
// returns without a commit.
PasswordChange ChangeUserPassword(const QString &user, const QString &oldPassword, const QString &newPassword)
{
    const RowArray row = db::select(QStringLiteral("select 密碼 from \"使用者資料\" where 使用者 = ?"), {user});
    if (row.rowCount() == 0 || !VerifyPassword(oldPassword, row.text(0, 0)))
        return PasswordChange::WrongPassword;
    // Hashing is slow on purpose: done before the write takes the lock.
    const QString hash = HashPassword(newPassword);
    db::Connection c;
    db::Transaction t(c);
    // Changed meanwhile by the user editor: the old password no longer holds.
    if (c.execute(QStringLiteral("update \"使用者資料\" set 密碼 = ? where 使用者 = ? and 密碼 = ?"),
                  {hash, user, row.text(0, 0)}) != 1)
        return PasswordChange::WrongPassword;
    t.commit();
    return PasswordChange::Changed;
}
