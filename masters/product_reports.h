#pragma once
// The product printouts: the stock list 產品庫存表 sideways
// (rpt產品名冊資料表) and upright (rpt產品名冊資料表_直印), one line per
// product grouped by customer, and the stock value summary 庫存價值總表, one
// line per customer. Each values a product's stock at its sale price (rounded
// to whole dollars), sums the values per customer and over the selection, and
// heads every page with the company name, the ranges, the date and the page.

#include <QString>

#include "masters/product_store.h"
#include "platform/report/report.h"

class QWidget;

// A product's stock value: stock × price, rounded half away from zero.
double ProductStockValue(const QString &stock, const QString &price);

class ProductStockList : public report::Report {
public:
    ProductStockList(const products::PrintChoice &choice, bool sideways);

    QString rememberedCustomer;
    double subtotal = 0;
    double total = 0;
    int pageCounter = 0;
};

class rpt產品名冊資料表 : public ProductStockList {
public:
    explicit rpt產品名冊資料表(const products::PrintChoice &choice) : ProductStockList(choice, true) {}
};

class rpt產品名冊資料表_直印 : public ProductStockList {
public:
    explicit rpt產品名冊資料表_直印(const products::PrintChoice &choice) : ProductStockList(choice, false) {}
};

class rpt庫存價值總表 : public report::Report {
public:
    explicit rpt庫存價值總表(const products::PrintChoice &choice);

    double total = 0;
    int pageCounter = 0;
};

// The print panel's run: style 0 the upright list, 1 the sideways list,
// 2 the summary; previewed (modal) or printed after the printer dialog.
// Nothing selected says "查無任何資料!"; a failure, a missing company record
// included, shows its text under "印表錯誤".
void PrintProductReport(int style, const products::PrintChoice &choice, bool preview, QWidget *parent = nullptr);
