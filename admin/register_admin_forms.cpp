/*
 * Registers three administration forms by name, each with a factory that builds a new window when
 * called; registering itself creates none.
 */
#include "admin/register_admin_forms.h"

#include "admin/company_form.h"
#include "admin/maintenance_form.h"
#include "admin/user_list_form.h"
#include "core/main_form.h"

void RegisterAdminForms()
{
    registerWorkForm(QStringLiteral("frm公司基本資料"), [] { return new frm公司基本資料; });
    registerWorkForm(QStringLiteral("frm系統維護作業"), [] { return new frm系統維護作業; });
    registerWorkForm(QStringLiteral("frm系統權限管理"), [] { return new frm系統權限管理; });
}
