#pragma once
// The die picker: the dies whose number contains the seed; the filter boxes
// (shape, the two sizes in either order, corner radius, the stored total of
// dies) and 確定 list the dies of the combined condition instead. A pick
// fills PickedRow elements 0 to 6: number, size ("50*30"), corner radius,
// dies ("4*6"), left-right and up-down pitch, storage place.

#include <QString>

#include "core/picker_form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The elements of a pick, in the order of the picker's columns.
enum class DiePick {
    Number,
    Size,  // 刀模尺寸 "50*30"
    CornerRadius,  // R角
    Dies,  // 模數 "4*6"
    LeftRightPitch,  // 左右模距
    UpDownPitch,  // 上下模距
    StoragePlace  // 儲位
};

class frm刀模輔助視窗 : public PickerForm {
public:
    explicit frm刀模輔助視窗(QWidget *parent = nullptr);

    // seed with any mode but "綜合條件": the number search; "綜合條件":
    // the filter boxes.
    void LoadDiePickerList(const QString &seed, const QString &mode);

    QComboBox *cbo查詢內容 = nullptr;
    QLineEdit *txt查詢內容[5] = {};  // 1 and 2 the sizes, 3 the corner radius, 4 the total; 0 unused
    QPushButton *scmd確定 = nullptr;

protected:
    void beforeFirstList() override;
};

PickerDefinition DiePickerDefinition();

// Sets PickerSeed, shows a fresh picker modally; true when a die was
// chosen (PickedRow element 0 not empty).
bool PickDie(const QString &seed, QWidget *parent = nullptr);
