#pragma once
// The company heading of printouts: the first row of 公司基本資料 (the
// company record), read in this one place by the rosters, the lists and
// the document printouts.

#include <QString>

#include <optional>

namespace db {
class Connection;
}

// Which name of 公司基本資料 heads a printout.
enum class ListCompany { CompanyName, BillingName };

struct CompanyHeading {
    QString name, address, phone, fax;
    QString taxId{}, taxRegistration{};  // 統一編號, 稅藉編號
};

// The text a print run shows when the company record it needs is missing.
inline const QString kNoCompanyRecord = QStringLiteral("公司基本資料沒有任何資料!");

// The name (公司名稱 or 請款名稱), 公司地址, 電話, 傳真, 統一編號 and 稅藉編號 of the first row
// of 公司基本資料, each trimmed (a number in its plain text, a Null empty);
// none when the table has no row.
std::optional<CompanyHeading> ReadCompanyHeading(db::Connection &c, ListCompany name = ListCompany::CompanyName);
// The same on a connection of its own, the record required: DbError with
// kNoCompanyRecord when there is none.
CompanyHeading RequireCompanyHeading(ListCompany name = ListCompany::CompanyName);
// The shared report values ReportCompanyName, ReportCompanyAddress,
// ReportCompanyPhone and ReportCompanyFax set from the heading, as the
// printouts that read them expect before they run.
void SetReportCompany(const CompanyHeading &heading);
