/*
 * Decides from the strings in the shared values whether the user may use a function, and tells the
 * user on refusal.
 */
#include "core/permissions.h"

#include "platform/ui/msgbox.h"

QString AdministratorRights() { return QString(20, QLatin1Char('1')); }

bool GroupLevelEnables(const QString &level)
{
    return level == QLatin1String("1") || level == QLatin1String("2");
}

bool FunctionGranted(PermissionGroup group, int position)
{
    // The group indexes DetailRights, so it is checked first; position 1 reads character 0, and
    // "1011" refuses position 2.
    if (group < 0 || group >= kPermissionGroupCount || position < 1)
        return false;
    const QString &rights = shared().DetailRights[static_cast<size_t>(group)];
    return position <= rights.size() && rights.at(position - 1) == QLatin1Char('1');
}

bool CheckFunctionGranted(PermissionGroup group, int position)
{
    if (FunctionGranted(group, position))
        return true;
    MsgBox(QStringLiteral("你的權限無法使用該項功能!"), vbOKOnly | vbExclamation, QStringLiteral("訊息"));
    return false;
}
