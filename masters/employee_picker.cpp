/*
 * Describes a two-column list of employee codes and names, runs it as a picker, and ties a form's
 * code box to the employee lookup.
 */
#include "masters/employee_picker.h"

#include "masters/lookups.h"

PickerDefinition EmployeePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm員工輔助視窗");
    d.caption = QStringLiteral("員工輔助視窗");
    d.widthTwips = 3690;
    d.heightTwips = 6660;
    // The search covers both columns, so a seed may be part of a code or of a name.
    SearchCodeOrName(d, QStringLiteral("select 員工代號, 員工姓名 from 員工資料 "), QStringLiteral("員工代號"),
                     QStringLiteral("員工姓名"));
    d.columnWidthsTwips = {1400, 1700};
    d.errorTitle = QStringLiteral("取得所有員工資料錯誤");
    // Placed against the form loaded two places before the picker.
    d.referenceDistance = 2;
    return d;
}

frm員工輔助視窗::frm員工輔助視窗(QWidget *parent) : PickerForm(EmployeePickerDefinition(), parent) {}

bool PickEmployee(const QString &seed, QWidget *parent)
{
    // The factory makes a new picker for the run.
    return RunPicker(seed, parent, [](QWidget *p) { return new frm員工輔助視窗(p); });
}

PartyCodeBox EmployeeCodeBox(QLineEdit *code, QLabel *name, const QString &codeName, const QString &errorTitle)
{
    return PartyCodeBox::codeAndName(code, name, codeName, &lookups::employee, errorTitle);
}
