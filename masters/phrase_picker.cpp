/*
 * Defines the phrase picker's query, columns and size, and runs it with the category as its seed.
 */
#include "masters/phrase_picker.h"

PickerDefinition PhrasePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm片語輔助視窗");
    d.caption = QStringLiteral("片語輔助視窗");
    d.widthTwips = 5850;
    d.heightTwips = 6660;
    // The seed is matched as a prefix, so an empty one lists every phrase that has a category. The
    // doubled backslash reaches the database as a single one, the LIKE escape character.
    d.listSql = QStringLiteral(
        "Select 代號, 內容, 備註 "
        "From 片語資料 "
        "Where 類別 like ? || '%' escape '\\' "
        "Order By 代號");
    d.order = {db::ascending(0)};
    d.columnWidthsTwips = {1100, 3000, 1150};
    d.errorTitle = QStringLiteral("取得所有片語資料錯誤");
    d.referenceDistance = 1;
    d.captionShowsSeed = true;
    return d;
}

frm片語輔助視窗::frm片語輔助視窗(QWidget *parent) : PickerForm(PhrasePickerDefinition(), parent) {}

bool PickPhrase(const QString &category, QWidget *parent)
{
    return RunPicker(category, parent, [](QWidget *p) { return new frm片語輔助視窗(p); });
}
