// Marovel: start-up, login and the main window on the data folder's
// embedded database.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "invoices/register_invoices.h"
#include "masters/register_masters.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "core/main_form.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "platform/ui/database_wait.h"

int main(int argc, char **argv)
{
    SetUpProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovel"));
    QApplication::setOrganizationName(QStringLiteral("Marovel"));

    // A wait for the database of more than a moment is shown.
    showDatabaseWaits();

    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    // Each subsystem registers its work forms here (registerWorkForm) as
    // they are built; a tile whose form is not registered stays disabled.
    RegisterAdminForms();
    RegisterMastersForms();
    RegisterSalesForms();
    RegisterStockForms();
    RegisterInvoicesForms();
    RegisterPurchasingForms();
    RegisterAccountsForms();

    const int status = Main();
    if (!shared().LoginOk)
        return status;
    const int rc = app.exec();
    destroyWorkForms();
    ReleaseMainWindow();
    return rc;
}
