/*
 * Reads and writes a user as two rows tied by the user name: one with the levels, password hash
 * and administrator flag, one with each group's flag and detail string. The group table supplies
 * the column names and fixes the order in which groups are handled. Loading also yields a
 * RecordContent of the values read; the caller hands it back on a save or delete, which compares
 * it with the stored rows inside its own transaction before writing. Levels are worked out at each
 * save, not taken from the caller, so they follow the detail strings.
 */
#include "admin/user_store.h"

#include "core/passwords.h"
#include "core/permissions.h"
#include "core/store_error.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace {

// The column names are built from the caption, so renaming a group here also changes the columns
// that the queries address.
PermissionGroupInfo group(const char *name, std::initializer_list<const char *> functions)
{
    PermissionGroupInfo g;
    g.name = QString::fromUtf8(name);
    g.levelColumn = g.name + QStringLiteral("權限");
    g.flagColumn = g.name;
    g.detailColumn = g.name + QStringLiteral("細部");
    for (const char *f : functions)
        g.functions << QString::fromUtf8(f);
    return g;
}

// Reads row 0 without a check; callers must first make sure that the result has a row.
QString trimmed(const RowArray &rows, const QString &column)
{
    return vb::Trim(rows.text(rows.columnIndex(column), 0));
}

const QString kUsers = QStringLiteral("使用者資料");
const QString kDetails = QStringLiteral("使用者資料明細");
const QString kName = QStringLiteral("使用者");
const QString kPassword = QStringLiteral("密碼");

// Comes in group order, which UserListRecord depends on to match names with list columns.
QStringList levelColumns()
{
    QStringList columns;
    for (const PermissionGroupInfo &g : permissionGroups())
        columns << g.levelColumn;
    return columns;
}

// What a save compares: the rights it writes, and the password when it
// writes one.
recordcheck::Shape savedShape(bool password)
{
    recordcheck::Shape shape;
    shape.header = {kUsers, kName, levelColumns(), {}};
    // An edit that keeps the password leaves it out of the comparison, so a password changed
    // elsewhere in the meantime does not block a save of rights.
    if (password) {
        shape.header.columns << kPassword;
        shape.header.binaryColumns << kPassword;
    }
    recordcheck::Part details{kDetails, kName, {}, {}};
    for (const PermissionGroupInfo &g : permissionGroups())
        details.columns << g.flagColumn;
    for (const PermissionGroupInfo &g : permissionGroups())
        details.columns << g.detailColumn;
    shape.sideRows.push_back(details);
    return shape;
}

// What the list's delete compares: what the list shows.
recordcheck::Shape listedShape()
{
    recordcheck::Shape shape;
    // 管理者 must stay first: UserListRecord treats index 0 as the flag and the rest as levels.
    shape.header = {kUsers, kName, QStringList{QStringLiteral("管理者")} + levelColumns(), {}};
    return shape;
}

} // namespace

// Both orders are part of the stored data. A group's index selects its list column, and a
// function's place selects its character in the detail string: in the first group, the third
// character belongs to 訂單明細表. Inserting or moving a caption would give existing strings a new
// meaning, which is why the unused 報價作業 positions are still listed.
const std::array<PermissionGroupInfo, kPermissionGroupCount> &permissionGroups()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::array<PermissionGroupInfo, kPermissionGroupCount> groups = {
        group("訂單作業", {"訂單作業系統", "送貨作業系統", "訂單明細表", "每日送貨明細", "未送清明細表",
                       "送貨備註預設", "報價作業系統"}),
        group("應收帳款", {"請款明細表", "每月請款總表", "收款銷帳作業", "未收款明細表", "未收帳齡分析",
                       "大宗郵件明細"}),
        group("產品管理", {"產品管理系統", "入庫作業系統", "出庫作業系統", "刀模管理系統"}),
        group("基本資料", {"客戶管理系統", "廠商管理系統", "員工管理系統", "片語基本資料", "銀行基本資料"}),
        group("採購作業", {"採購作業系統", "物料管理系統", "物料入庫作業", "物料出庫作業", "採購備註預設"}),
        group("應付帳款", {"每月付款總表", "付款銷帳作業", "應付帳款核對單", "未付款明細表", "未付帳齡分析",
                       "大宗郵件明細"}),
        // Five stored positions whose functions the program no longer has.
        group("報價作業", {"報價功能一", "報價功能二", "報價功能三", "報價功能四", "報價功能五"}),
        group("電子發票", {"發票列印作業", "發票月份資料", "統一發票明細", "依客戶排發票明細",
                       "依單號排發票明細"}),
        group("其他作業", {"備忘錄及公告", "其它收入管理", "間接費用管理", "科目基本資料", "客戶發票登錄",
                       "廠商發票登錄", "每月收支明細"}),
        group("維護", {"系統參數設定", "系統維護管理", "系統權限管理"}),
    };
    return groups;
}

// Judged only by which characters occur: "1101" holds both and gives "2", "111" gives "1", "000"
// and an empty string give "0".
QString GroupLevelOf(const QString &detailRights)
{
    if (detailRights.isEmpty())
        return QStringLiteral("0");
    const bool anyOne = detailRights.contains(QLatin1Char('1'));
    const bool anyZero = detailRights.contains(QLatin1Char('0'));
    if (!anyOne)
        return QStringLiteral("0");
    return anyZero ? QStringLiteral("2") : QStringLiteral("1");
}

// Ticks of true, false, true give "101"; no boxes give an empty string, which GroupLevelOf rates
// "0".
QString DetailStringOf(const std::vector<bool> &ticked)
{
    QString s;
    for (bool t : ticked)
        s += t ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

bool DetailBoxTicked(const QString &detailRights, int index)
{
    // The range is tested before at(), which must not be called with an index outside the string.
    // With "11", index 2 is simply not ticked.
    return index >= 0 && index < detailRights.size() && detailRights.at(index) == QLatin1Char('1');
}

// Only a missing user row gives nothing. A user without a detail row is still returned, with
// hasDetailRow false and empty flags and detail strings.
std::optional<UserRecord> LoadUser(const QString &name)
{
    db::Connection c;
    const RowArray user = c.select(
        QStringLiteral("select 管理者, 使用者, 訂單作業權限, 應收帳款權限, 產品管理權限, 基本資料權限, 採購作業權限, "
                       "應付帳款權限, 報價作業權限, 電子發票權限, 其他作業權限, 維護權限, 密碼 "
                       "from \"使用者資料\" where 使用者 = ?"),
        {name});
    if (user.rowCount() == 0)
        return std::nullopt;
    UserRecord r;
    r.adminFlag = trimmed(user, QStringLiteral("管理者"));
    r.name = trimmed(user, QStringLiteral("使用者"));
    const auto &groups = permissionGroups();
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        r.levels[g] = trimmed(user, groups[g].levelColumn);
        // The same trimmed value goes to the screen fields and to the comparison record, so the
        // two cannot differ.
        r.stored.header.insert(groups[g].levelColumn, r.levels[g]);
    }
    r.stored.header.insert(kPassword, recordcheck::digest(user(user.columnIndex(kPassword), 0)));

    const RowArray detail = c.select(QStringLiteral("select * from \"使用者資料明細\" where 使用者 = ?"), {name});
    // Taken before the row count is tested, so the entry exists, though empty, even for a user
    // without a detail row.
    QVariantMap &details = r.stored.sideRows[kDetails];
    if (detail.rowCount() > 0) {
        r.hasDetailRow = true;
        for (int g = 0; g < kPermissionGroupCount; ++g) {
            r.groupFlags[g] = trimmed(detail, groups[g].flagColumn);
            r.detailRights[g] = trimmed(detail, groups[g].detailColumn);
            details.insert(groups[g].flagColumn, r.groupFlags[g]);
            details.insert(groups[g].detailColumn, r.detailRights[g]);
        }
    }
    return r;
}

RowArray LoadUserList()
{
    // Readers address these columns by position, so the order must stay in step with
    // userListLevelColumn and FillUserSheet. Descending order puts "Y" ahead of "N".
    return db::select(QStringLiteral("select 管理者, 使用者, 訂單作業權限, 應收帳款權限, 產品管理權限, 基本資料權限, "
                                     "採購作業權限, 應付帳款權限, 報價作業權限, 電子發票權限, 其他作業權限, 維護權限 "
                                     "from \"使用者資料\" order by 管理者 desc, 使用者"));
}

QStringList LoadEmployeeNames()
{
    const RowArray rows = db::select(QStringLiteral("select 員工代號, 員工姓名 from \"員工資料\" order by 員工代號"));
    QStringList names;
    // The code in column 0 is selected for the ordering; only the name in column 1 is returned.
    for (int i = 0; i < rows.rowCount(); ++i)
        names << vb::Trim(rows.text(1, i));
    return names;
}

// Checks the input, works out the rights and the hash, then opens the transaction, compares,
// writes both rows and commits. Every refusal is a throw before the commit.
RecordContent SaveUser(const UserSave &save)
{
    const QString name = vb::Trim(StorableText(save.name));
    const QString original = vb::Trim(save.originalName);
    // Tested after trimming, so a name made only of spaces is refused as well.
    if (name.isEmpty())
        throw DbError(QStringLiteral("「使用者名稱」欄位不可為空白!"));
    // The original name is the key of both updates below.
    if (!save.isNew && original.isEmpty())
        throw DbError(QStringLiteral("找不到要修改的使用者"));

    const auto &groups = permissionGroups();
    std::array<QString, kPermissionGroupCount> flags, details, levels;
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        if (save.allRights) {
            flags[g] = QStringLiteral("1");
            details[g] = AdministratorRights();
            levels[g] = QStringLiteral("1");
        } else {
            flags[g] = save.groupFlags[g] ? QStringLiteral("1") : QStringLiteral("0");
            details[g] = save.detailRights[g];
            // The level follows the detail string, not the group flag: a ticked group with details
            // "0000" is stored with flag "1" and level "0".
            levels[g] = GroupLevelOf(save.detailRights[g]);
        }
    }
    // Hashing is slow on purpose: done before the transaction takes the lock.
    const QString password = vb::Trim(save.password);
    // Tested after trimming, so on an edit a password of spaces alone also keeps the stored one.
    const bool keepPassword = !save.isNew && password.isEmpty();
    const QString hash = keepPassword ? QString() : HashPassword(password);

    db::Connection c;
    db::Transaction t(c);
    // Done inside the transaction that also writes, so the comparison and the updates belong
    // together. A new user has nothing to compare.
    if (!save.isNew && save.shown) {
        try {
            recordcheck::refuseIfOvertaken(c, savedShape(!keepPassword), original, *save.shown);
        } catch (const RecordOvertaken &e) {
            // A vanished user becomes the message that names it; any other conflict is rethrown
            // with its own type intact.
            if (e.gone())
                throw DbError(UserNotFoundMessage(original));
            throw;
        }
    }

    // Names and values are two parallel lists and must grow in step. With ten groups they hold 1 +
    // 10 + 10 = 21 entries each.
    QStringList detailCols{QStringLiteral("使用者")};
    QVariantList detailValues{name};
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        detailCols << groups[g].flagColumn;
        detailValues << flags[g];
    }
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        detailCols << groups[g].detailColumn;
        detailValues << details[g];
    }
    // Shared by a new user and by an edit that finds no detail row to update.
    auto insertDetail = [&] {
        const QStringList marks(detailCols.size(), QStringLiteral("?"));
        c.exec(QStringLiteral("insert into \"使用者資料明細\" (\"%1\") values (%2)")
                   .arg(detailCols.join(QStringLiteral("\",\"")), marks.join(QLatin1Char(','))),
               detailValues);
    };

    QStringList userCols{QStringLiteral("使用者")};
    QVariantList userValues{name};
    // When the password is kept its column is absent from the update, so the stored hash is not
    // touched.
    if (!keepPassword) {
        userCols << QStringLiteral("密碼");
        userValues << hash;
    }
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        userCols << groups[g].levelColumn;
        userValues << levels[g];
    }

    if (save.isNew) {
        insertDetail();
        // Added to the front of both lists to keep them aligned. The edit branch never names this
        // column, so saving cannot change an existing flag.
        userCols.prepend(QStringLiteral("管理者"));
        userValues.prepend(QStringLiteral("N"));
        const QStringList marks(userCols.size(), QStringLiteral("?"));
        c.exec(QStringLiteral("insert into \"使用者資料\" (\"%1\") values (%2)")
                   .arg(userCols.join(QStringLiteral("\",\"")), marks.join(QLatin1Char(','))),
               userValues);
    } else {
        QStringList sets;
        for (const QString &col : detailCols)
            sets << QStringLiteral("\"%1\" = ?").arg(col);
        QVariantList params = detailValues;
        // Goes last because the where placeholder follows all the set placeholders. The set list
        // carries the new name and the condition the old one, which is how a rename works.
        params << original;
        // Zero updated rows means that the user had no detail row, so one is created under the new
        // name.
        if (c.execute(QStringLiteral("update \"使用者資料明細\" set %1 where 使用者 = ?").arg(sets.join(QLatin1Char(','))),
                      params)
            == 0)
            insertDetail();

        sets.clear();
        for (const QString &col : userCols)
            sets << QStringLiteral("\"%1\" = ?").arg(col);
        params = userValues;
        params << original;
        // Here zero rows is an error. The throw skips the commit, so a detail row written just
        // above is not kept either.
        if (c.execute(QStringLiteral("update \"使用者資料\" set %1 where 使用者 = ?").arg(sets.join(QLatin1Char(','))),
                      params)
            == 0)
            throw DbError(UserNotFoundMessage(original));
    }
    t.commit();

    // Built with the same keys as LoadUser's stored record, so the editor can pass it as shown in
    // its next save without reading the user again.
    RecordContent written;
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        written.header.insert(groups[g].levelColumn, levels[g]);
        written.sideRows[kDetails].insert(groups[g].flagColumn, flags[g]);
        written.sideRows[kDetails].insert(groups[g].detailColumn, details[g]);
    }
    // A kept password carries over the digest from the record that the caller supplied, as no new
    // hash was made.
    written.header.insert(kPassword, keepPassword && save.shown ? save.shown->header.value(kPassword)
                                                                : recordcheck::digest(hash));
    return written;
}

QString UserNotFoundMessage(const QString &name)
{
    return QStringLiteral("找不到使用者「%1」的資料, 可能已被刪除").arg(name);
}

// The row is 0-based. Index 0 reads column 0, index 1 reads column 2 and index 10 reads column 11;
// column 1, the name, is skipped because it is the key and not a compared value.
RecordContent UserListRecord(const RowArray &rows, int row)
{
    RecordContent r;
    const QStringList columns = listedShape().header.columns;
    for (int i = 0; i < columns.size(); ++i)
        r.header.insert(columns[i], rows.text(i == 0 ? 0 : userListLevelColumn(i - 1), row));
    return r;
}

UserDeleteResult DeleteUser(const QString &name, const RecordContent *shown)
{
    const QString key = vb::Trim(name);
    if (key.isEmpty())
        return UserDeleteResult::NotFound;
    db::Connection c;
    db::Transaction t(c);
    // Without a shown record the comparison is skipped, but the administrator test below still
    // applies.
    if (shown) {
        try {
            recordcheck::refuseDeleteIfOvertaken(c, listedShape(), key, *shown);
        } catch (const RecordOvertaken &e) {
            // A user who is already gone is an ordinary result here, not an error; changed values
            // are rethrown to the caller.
            if (e.gone())
                return UserDeleteResult::NotFound;
            throw;
        }
    }
    // Read from the table within the transaction, so the decision does not rest on what the list
    // showed.
    const QVariant flag = c.scalar(QStringLiteral("select 管理者 from \"使用者資料\" where 使用者 = ?"), {key});
    if (vb::Trim(flag.toString()) == QLatin1String("Y"))
        return UserDeleteResult::Administrator;
    const int users = c.execute(QStringLiteral("delete from \"使用者資料\" where 使用者 = ?"), {key});
    const int details = c.execute(QStringLiteral("delete from \"使用者資料明細\" where 使用者 = ?"), {key});
    t.commit();
    // Counts both tables, so removing a leftover detail row without a user row (0 + 1) still
    // reports Deleted.
    return users + details > 0 ? UserDeleteResult::Deleted : UserDeleteResult::NotFound;
}
