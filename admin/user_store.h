#pragma once
// The users and their rights: the two user tables, the ten permission
// groups with their functions, and the record operations the user list and
// the user editor run. Passwords are written only as Argon2id hashes and
// never read back into the program.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "core/document.h"
#include "core/shared_values.h"
#include "platform/db/rowarray.h"

// One permission group: its name (the group box caption), the stored column
// names and the captions of its function boxes in string order.
struct PermissionGroupInfo {
    QString name;          // 訂單作業
    QString levelColumn;   // 訂單作業權限 in 使用者資料
    QString flagColumn;    // 訂單作業 in 使用者資料明細
    QString detailColumn;  // 訂單作業細部 in 使用者資料明細
    QStringList functions; // one caption per position
};
// The ten groups in their stored order (the order of GroupLevels).
const std::array<PermissionGroupInfo, kPermissionGroupCount> &permissionGroups();

// A group's level from its detail string: "0" none, "1" every function,
// "2" some.
QString GroupLevelOf(const QString &detailRights);

// A detail string from the function boxes, index 0 first: "1" ticked, "0" not.
QString DetailStringOf(const std::vector<bool> &ticked);
// Whether function box `index` (0-based) is ticked for a stored string; a
// missing character clears it.
bool DetailBoxTicked(const QString &detailRights, int index);

// A user as the editor shows it. The password is deliberately absent.
struct UserRecord {
    QString adminFlag;  // 管理者, "Y" for an administrator
    QString name;
    std::array<QString, kPermissionGroupCount> levels;
    bool hasDetailRow = false;
    std::array<QString, kPermissionGroupCount> groupFlags;
    std::array<QString, kPermissionGroupCount> detailRights;
    // Both rows as a save compares them, the password's hash by its digest only.
    RecordContent stored;
};

// The user's rows, or nothing when the user does not exist. Throws DbError.
std::optional<UserRecord> LoadUser(const QString &name);

// Every user for the list, administrators first, then by name. Columns:
// 0 管理者, 1 使用者, 2..11 the ten levels in group order. No password.
RowArray LoadUserList();
// Column of the list that holds group g's level.
constexpr int userListLevelColumn(int group) { return 2 + group; }

// The employees' names in code order, trimmed (the editor's name list).
QStringList LoadEmployeeNames();

// One save of the editor.
struct UserSave {
    bool isNew = true;
    QString originalName;  // the stored name of the row being edited
    QString name;          // the name to save under (renames on an edit)
    // Typed password. On an edit an empty box keeps the stored one.
    QString password;
    // The logged-in administrator's own row: every right, whatever the boxes say.
    bool allRights = false;
    std::array<bool, kPermissionGroupCount> groupFlags{};
    std::array<QString, kPermissionGroupCount> detailRights;
    // An edit: the user as the editor read it (UserRecord::stored); null:
    // nothing compared.
    const RecordContent *shown = nullptr;
};

// Writes both rows in one transaction (names and password trimmed). A new
// user gets 管理者 "N"; an edit keeps the stored flag. Throws DbError: a
// name another user holds is a duplicate key; an edited user that no
// longer exists (UserNotFoundMessage), or an empty name, fails without
// writing; so does an edit of rights, or of the password, that another
// workstation changed since `shown` was read (RecordOvertaken). Returns the
// user as written, for a later save from the same screen to compare.
RecordContent SaveUser(const UserSave &save);

// The report of a save or delete whose user is no longer stored.
QString UserNotFoundMessage(const QString &name);

// The user on row `row` of LoadUserList's rows as the list shows it, for
// its delete to compare.
RecordContent UserListRecord(const RowArray &rows, int row);

enum class UserDeleteResult { Deleted, NotFound, Administrator };
// Deletes both rows of the user in one transaction. An administrator is
// never deleted; an empty name deletes nothing; a user whose listed values
// another workstation changed since `shown` was read is refused
// (RecordOvertaken). Throws DbError.
UserDeleteResult DeleteUser(const QString &name, const RecordContent *shown = nullptr);
