#include "masters/subject_picker.h"

#include "core/text_helpers.h"

PickerDefinition SubjectPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm科目輔助視窗");
    d.caption = QStringLiteral("科目輔助視窗");
    d.widthTwips = 4590;
    d.heightTwips = 6660;
    // A % or _ in the seed is a character sought, as in every other search.
    d.listSql = QStringLiteral("select 代號, 科目 from 科目資料 "
                               "Where 代號 Like '%' || ? || '%'%1 or 科目 Like '%' || ? || '%'%1 "
                               "order by 代號")
                    .arg(kLikeEscape);
    d.order = {db::ascending(0)};
    d.shortList = true;  // the shop's chart of accounts
    d.columnWidthsTwips = {0, 4000};
    d.errorTitle = QStringLiteral("取得所有科目資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    return d;
}

frm科目輔助視窗::frm科目輔助視窗(QWidget *parent) : PickerForm(SubjectPickerDefinition(), parent) {}

bool PickSubject(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm科目輔助視窗(p); });
}
