#pragma once
// The material line columns the purchase order and the material documents
// share, in sheet order: 物料代號 (picks), 物料名稱, 規格, 數量, 單位 (the
// unit phrases), and when priced 單價, 小計 and 備註.

#include <vector>

#include "core/line_sheet.h"

std::vector<LineColumn> MaterialLineColumns(bool priced);
