/*
 * Builds the column set that describes a material line and copies a picked material into one row
 * of a sheet made from it. The copy finds its cells by heading, so the headings written in the
 * first function are the keys used by the second. The values come through picked(), which holds
 * the choice once the picker has returned true.
 */
#include "purchasing/material_line_columns.h"

#include "core/document_form.h"
#include "core/picked_row.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/material_picker.h"
#include "masters/phrase_store.h"
#include "platform/sheet/sheet.h"

std::vector<LineColumn> MaterialLineColumns(bool priced)
{
    // The message repeats the limit as separate text, so both change together: 15 for the code, 50
    // for the name.
    auto text = [](const char *heading, double width, int limit, const char *message) {
        LineColumn c = LineColumn::text(QString::fromUtf8(heading), width, limit);
        c.limitMessage = QString::fromUtf8(message);
        return c;
    };
    LineColumn code = text("物料代號", 16, 15, "最多只可輸入15個字元!");
    code.picks = true;
    code.upperCase = true;
    LineColumn quantity = LineColumn::number(QStringLiteral("數量"), 9, 10, 2);
    quantity.format = QStringLiteral("0.00");
    quantity.limitMessage = QStringLiteral("最多只可輸入10個字!");
    LineColumn unit = text("單位", 6, 4, "最多只可輸入4個字!");
    unit.listCategory = PhraseUnitCategory();
    std::vector<LineColumn> columns = {code, text("物料名稱", 37, 50, "最多只可輸入50個字!"),
                                       text("規格", 16, 20, "最多只可輸入20個字!"), quantity, unit};
    // A material is corrected, not retyped: typing goes on with its code, name and 規格.
    for (int i = 0; i < 3; ++i)
        columns[size_t(i)].continuesText = true;
    if (priced) {
        LineColumn price = LineColumn::number(QStringLiteral("單價"), 9, 10, 3);
        price.format = QStringLiteral("0.000");
        price.limitMessage = quantity.limitMessage;
        LineColumn amount = LineColumn::whole(QStringLiteral("小計"), 9, 10).shownAs(Qt::AlignRight, QStringLiteral("0"));
        amount.limitMessage = quantity.limitMessage;
        // These follow the five common columns, so the positions of those five are the same with
        // and without prices.
        columns.insert(columns.end(), {price, amount, text("備註", 15, 50, "最多只可輸入50個字元!")});
    }
    return columns;
}

bool PickMaterialIntoRow(DocumentForm &form, int row, const QString &seed, const QString &vendor, bool withCost)
{
    if (!PickMaterial(seed, vendor, &form))
        return false;
    const auto put = [&](const char *heading, MaterialPick element) {
        form.fml明細->setTextRC(row, form.columnOf(QString::fromUtf8(heading)), picked(element));
    };
    put("物料代號", MaterialPick::Code);
    put("物料名稱", MaterialPick::Name);
    put("規格", MaterialPick::Spec);
    put("單位", MaterialPick::Unit);
    // 單價 is only among the priced columns, so withCost belongs to a sheet built with priced set.
    if (withCost)
        form.fml明細->setTextRC(row, form.columnOf(QStringLiteral("單價")),
                               vb::NumberText(vb::Val(picked(MaterialPick::Cost, PickedTrim::None))));
    return true;
}
