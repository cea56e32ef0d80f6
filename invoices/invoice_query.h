#pragma once
// The invoice form's query list as a statement: five conditions (number,
// customer code or short name, 統一編號, period, tax kind), the creation-date
// range for all but the period, the void filter and four orders. Typed text
// is bound and matched anywhere (LIKE with its wildcards escaped); an
// invoice whose customer row is gone is listed with an empty name.

#include <QString>

#include "platform/db/statement.h"

namespace invoices {

struct InvoiceListQuery {
    enum Condition { ByNumber = 0, ByCustomer = 1, ByTaxId = 2, ByPeriod = 3, ByTaxKind = 4 };
    enum Order { NumberDown = 0, DateDown = 1, CustomerDown = 2, TotalUp = 3 };
    Condition condition = ByNumber;
    QString text;  // the search text, or the tax kind
    QString dateFrom, dateTo;  // yyy-MM-dd
    bool voidOnly = false;
    Order order = DateDown;
};

// Columns: 發票號碼, 建檔日期, 發票月份, 客戶, 課稅別, 作廢 ("Y" or empty),
// 合計, 稅額, 總計, and hidden 建檔時間, 客戶代號 (what two orders order
// by), H發票號碼.
db::Statement InvoiceListStatement(const InvoiceListQuery &q);

}  // namespace invoices
