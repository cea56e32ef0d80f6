#pragma once
// The function gate: a group's level enables its category, a function's
// character in the group's detail string opens or refuses that function.

#include <QString>

#include "core/shared_values.h"

// Twenty "1"s: what an administrator holds in every detail string.
QString AdministratorRights();

// A category (and the maintenance menu) is enabled by a level of "1" or "2".
bool GroupLevelEnables(const QString &level);

// Function `position` (1-based) of the logged-in user's group: only "1" at
// its place allows; an empty or short string, or any other character there,
// refuses. The one rule for the main window's tiles and menu and for every
// work form.
bool FunctionGranted(PermissionGroup group, int position);
// The gate as the windows use it: a refusal shows "你的權限無法使用該項功能!".
bool CheckFunctionGranted(PermissionGroup group, int position);
