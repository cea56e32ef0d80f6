/*
 * Reads the company record into a CompanyHeading, either on the caller's connection or on one
 * opened for the call, and copies its first four fields to the shared report values.
 */
#include "core/company_heading.h"

#include "core/print_work.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"

std::optional<CompanyHeading> ReadCompanyHeading(db::Connection &c, ListCompany name)
{
    // Only these two fixed column names can enter the SQL text.
    const QString column = name == ListCompany::BillingName ? QStringLiteral("請款名稱") : QStringLiteral("公司名稱");
    const RowArray r = c.select(QStringLiteral("select %1, 公司地址, 電話, 傳真, 統一編號, 稅藉編號 from 公司基本資料 "
                                                  "order by rowid limit 1")
                                    .arg(column));
    if (r.rowCount() == 0)
        return std::nullopt;
    const auto text = [&](int col) { return vb::Trim(WorkTableText(r(col, 0))); };
    // The indexes follow the select list and must match the field order of CompanyHeading, so a
    // new column has to be added in all three places.
    return CompanyHeading{text(0), text(1), text(2), text(3), text(4), text(5)};
}

CompanyHeading RequireCompanyHeading(ListCompany name)
{
    db::Connection c;
    if (std::optional<CompanyHeading> heading = ReadCompanyHeading(c, name))
        return *heading;
    throw DbError(kNoCompanyRecord);
}

void SetReportCompany(const CompanyHeading &heading)
{
    SharedValues &s = shared();
    s.ReportCompanyName = heading.name;
    s.ReportCompanyAddress = heading.address;
    s.ReportCompanyPhone = heading.phone;
    s.ReportCompanyFax = heading.fax;
}
