#pragma once
// The material slips rpt物料入庫單 / rpt物料出庫單 (one document a page of
// seven lines on a half sheet, its header repeated on each page) and the
// lists rpt物料入庫明細表 / rpt物料出庫明細表 (one printed line per document
// line, the ranges in the heading, the count at the end), and the print runs
// of the forms' print panel.

#include "core/company_heading.h"
#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"
#include "purchasing/purchase_report.h"
#include "stock/material_print.h"

class QWidget;

class MaterialSlipReport : public PurchaseSheetReport {
public:
    // The rows as materialprint::slipRows reads them.
    MaterialSlipReport(materialprint::Kind kind, const RowArray &rows, const CompanyHeading &company);
};

class MaterialListReport : public report::Report {
public:
    // The rows of materialprint::listStatement for `choice`.
    MaterialListReport(materialprint::Kind kind, const materialprint::ListChoice &choice, const RowArray &rows);
};

// The slips of the selection, previewed or printed after the printer
// dialog; "資料庫中沒有符合條件的資料!" when it holds none.
void PrintMaterialSlips(QWidget *parent, materialprint::Kind kind, bool preview, const PrintSelection &selection);
// The list of the choice, as above.
void PrintMaterialList(QWidget *parent, materialprint::Kind kind, bool preview, const materialprint::ListChoice &choice);
