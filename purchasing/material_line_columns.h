#pragma once
// The material line columns the purchase order and the material documents
// share, in sheet order: 物料代號 (picks), 物料名稱, 規格, 數量, 單位 (the
// unit phrases), and when priced 單價, 小計 and 備註.

#include <vector>

#include "core/line_sheet.h"

class DocumentForm;

std::vector<LineColumn> MaterialLineColumns(bool priced);

// The material picker (vendor filter `vendor`) for `row` of the form's
// sheet of these columns: the chosen material's code, name, 規格 and unit
// written into the row, and its cost into 單價 when `withCost`. False when
// nothing was chosen.
bool PickMaterialIntoRow(DocumentForm &form, int row, const QString &seed, const QString &vendor, bool withCost);
