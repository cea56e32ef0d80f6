#pragma once
// The values that forms hand to each other for the whole process: connection
// settings, the logged-in user and rights, picker answers, report choices and
// the hand-overs between one form and the next. Each starts as listed here;
// the forms that use a value set and clear it themselves.

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

#include "platform/db/rowarray.h"

// The ten permission groups in their stored order; GroupLevels and
// DetailRights are indexed by these.
enum PermissionGroup : int {
    grp訂單作業 = 0,
    grp應收帳款,
    grp產品管理,
    grp基本資料,
    grp採購作業,
    grp應付帳款,
    grp報價作業,
    grp電子發票,
    grp其他作業,
    grp維護,
    kPermissionGroupCount
};

// The seven list-grid colours, each an &HBBGGRR colour number as decimal text.
enum GridColour : int {
    kGridOutside = 0,       // background beyond the cells
    kGridCells,             // background of the cells
    kGridHeadingBack,       // heading cells' background
    kGridHeadingText,       // heading cells' text
    kGridSelectedBack,      // selected cells' background
    kGridSelectedText,      // selected cells' text
    kGridLines,             // the further grid colour: the grid lines
    kGridColourCount
};

struct SharedValues {
    // Set once at start-up. ConnectionString is the database file the
    // connections open; the password is only for an engine that takes one.
    QString ConnectionString;
    QString DatabasePassword;
    QString ProgramFolder;  // the data folder, ending in "/"
    bool LoginOk = false;

    // The logged-in user and rights.
    QString CurrentUser;
    QString AdminName;  // CurrentUser for an administrator, "******" otherwise
    std::array<QString, kPermissionGroupCount> GroupLevels;
    std::array<QString, kPermissionGroupCount> DetailRights;

    std::array<QString, kGridColourCount> GridColours;

    // Pickers.
    QString PickerSeed;
    std::array<QVariant, 26> PickedRow;  // element 0 empty: nothing chosen
    QString CallerMode;
    QString ProductPickerCustomer;

    // Report choices: PrintFrom "-8" one record (key in PrintTo), "-9" all.
    QString PrintFrom;
    QString PrintTo;
    QString PrintFrom2;
    QString PrintTo2;
    QString PrintDateFrom;
    QString PrintDateTo;
    QString ReportCompanyName;
    QString ReportCompanyAddress;
    QString ReportCompanyPhone;
    QString ReportCompanyFax;
    QString ReportCompanyTaxId;
    QString HalfSheetPaperSize;  // empty: not set

    // Hand-overs between forms.
    double TaxRate = 0;  // a fraction (發票稅率 / 100)
    QString CustomerClosingDay;
    QString OpenWithKey;
    QString HandoffKey;
    QString HandoffText;
    QString HandoffNumber;
    QString HandoffKind;
    bool DialogConfirmed = false;
    QString CopyNewNumber;
    QString CopyNewDate;
    bool CopyConfirmed = false;
    QString InvoiceDeliveryNo;
    QString InvoiceHandoffNo;
    qint16 QueryCondition = 0;
    QString UserEditMode;  // "新增" or "修改"
    QString UserEditName;

    // Quotations.
    bool QuoteSealReady = false;
    QString QuoteSealFile;
    QString CopyDataKind;
    QString CopyDataDate;
    bool CopyDataConfirmed = false;
    QString DefaultQuoteRemark;

    // Order ganging.
    double GangTotalQuantity = 0;
    double GangOrderQuantity = 0;
    double GangOrderPrice = 0;
    QString GangItemCount;

    // Products.
    QString PrintCustomerFrom;
    QString PrintCustomerTo;
    bool PrintStockOnly = false;

    // Delivery.
    bool AddWorkOrderToDelivery = false;
    std::array<QString, 4> DeliveryRemarks;

    // Billing statements.
    bool BillingHalfSheet = false;

    // Uniform invoices.
    QString InvoiceTopMargin;   // twips
    QString InvoiceLeftMargin;  // twips
    QString InvoiceOsSetting;   // "1" or "2"
    bool InvoiceOmitTime = false;
    std::array<std::vector<double>, 10> PeriodTrackTotals;

    // Purchasing.
    qint16 PurchaseLinesPerPage = 0;

    // The user list's rows.
    RowArray UserRows;
};

// The one instance of the process.
SharedValues &shared();
// Back to the starting values (tests).
void resetSharedValues();

// The list-grid colours in their stored order.
std::array<QString, kGridColourCount> defaultGridColours();

// The data folder: $MAROVEL_HOME, else the platform's application-data
// folder; always absolute and ending in "/".
QString dataFolder();
// The database password setting: $MAROVEL_DB_PASSWORD, else the old fixed
// value. Never shown or logged.
QString databasePasswordSetting();
// The database file of a data folder.
QString databaseFileIn(const QString &folder);
