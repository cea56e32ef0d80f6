#pragma once
// The function gate: a group's level enables its category, a function's
// character in the group's detail string opens or refuses that function.

#include <QString>

#include "core/shared_values.h"

// Twenty "1"s: what an administrator holds in every detail string.
QString AdministratorRights();

// A category (and the maintenance menu) is enabled by a level of "1" or "2".
bool GroupLevelEnables(const QString &level);

// Function `position` (1-based) of a detail string: refused when the string
// is empty or holds "0" there; any other character, or a position past the
// end, allows.
bool FunctionAllowed(const QString &detailRights, int position);
// The same against the logged-in user's strings.
bool FunctionAllowed(PermissionGroup group, int position);

// A function a work form opens from its own toolbar: only "1" at its place
// allows (an empty or short string, or any other character, refuses,
// MENDS 19); a refusal shows "你的權限無法使用該項功能!".
bool FunctionGranted(PermissionGroup group, int position);
bool CheckFunctionGranted(PermissionGroup group, int position);

// The gate as the windows use it: shows "你的權限無法使用該項功能!" when
// refused and returns whether the function may open.
bool CheckFunctionRight(PermissionGroup group, int position);
