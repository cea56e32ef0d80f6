#include "masters/employee_picker.h"

PickerDefinition EmployeePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm員工輔助視窗");
    d.caption = QStringLiteral("員工輔助視窗");
    d.widthTwips = 3690;
    d.heightTwips = 6660;
    d.listSql = QStringLiteral(
        "select 員工代號, 員工姓名 "
        "from 員工資料 "
        "where 員工代號 Like '%' || ? || '%' escape '\\' OR "
        "員工姓名 Like '%' || ? || '%' escape '\\' "
        "order By 員工代號");
    d.fallbackSql = QStringLiteral(
        "select 員工代號, 員工姓名 "
        "from 員工資料 "
        "order By 員工代號");
    d.columnWidthsTwips = {1400, 1700};
    d.errorTitle = QStringLiteral("取得所有員工資料錯誤");
    // Placed against the form loaded two places before the picker.
    d.referenceDistance = 2;
    return d;
}

frm員工輔助視窗::frm員工輔助視窗(QWidget *parent) : PickerForm(EmployeePickerDefinition(), parent) {}

bool PickEmployee(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm員工輔助視窗(p); });
}
