#pragma once
// The material stock list 物料庫存表 (rpt物料名冊資料表): a heading block
// on every page with the code range, one line per material with its cost,
// stock and stock value, and the count of materials after the last one.

#include <QString>

#include "masters/material_store.h"
#include "platform/report/report.h"

class QWidget;

// A material's stock value: the stock's number times the cost's, rounded
// half away from zero to a whole number.
double MaterialStockValue(const QString &stock, const QString &cost);

class rpt物料名冊資料表 : public report::Report {
public:
    explicit rpt物料名冊資料表(const materials::StockListChoice &choice);

private:
    double m_count = 0;
};

// The print panel's run: the selection handed to the shared report values
// (PrintDateFrom/To the code range, PrintFrom the name, PrintTo the 規格,
// PrintFrom2 the vendor), "查無任何資料!" when it finds nothing, else the
// list previewed or printed after the printer dialog. Failures, a missing
// company record included, show under "印表錯誤".
void PrintMaterialStockList(const materials::StockListChoice &choice, bool preview, QWidget *parent = nullptr);
