#include "core/permissions.h"

#include "platform/ui/msgbox.h"

QString AdministratorRights() { return QString(20, QLatin1Char('1')); }

bool GroupLevelEnables(const QString &level)
{
    return level == QLatin1String("1") || level == QLatin1String("2");
}

bool FunctionAllowed(const QString &detailRights, int position)
{
    if (detailRights.isEmpty())
        return false;
    if (position < 1)
        return false;
    if (position > detailRights.size())
        return true;
    return detailRights.at(position - 1) != QLatin1Char('0');
}

bool FunctionAllowed(PermissionGroup group, int position)
{
    if (group < 0 || group >= kPermissionGroupCount)
        return false;
    return FunctionAllowed(shared().DetailRights[static_cast<size_t>(group)], position);
}

bool CheckFunctionRight(PermissionGroup group, int position)
{
    if (FunctionAllowed(group, position))
        return true;
    MsgBox(QStringLiteral("你的權限無法使用該項功能!"), vbOKOnly | vbExclamation, QStringLiteral("訊息"));
    return false;
}

bool FunctionGranted(PermissionGroup group, int position)
{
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
