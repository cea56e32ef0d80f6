#pragma once
// The material picker: the materials whose code or name holds the first
// filter, whose 規格 holds the second and whose vendor code or short name
// holds the third, in code and 規格 order; an empty result stays empty. The
// caller's PickerSeed starts the first filter and HandoffText the vendor
// filter; 確定 lists again for the boxes as typed. A pick (Enter or the
// right button) fills PickedRow elements 0 to 6: code, name, 規格, cost,
// stock, unit (a hidden column) and the vendor's short name. It has no Esc
// key: closing the window chooses nothing.

#include <QString>

#include "core/picker_form.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;

// The elements of a pick, in the order of the picker's columns.
enum class MaterialPick {
    Code,
    Name,
    Spec,  // 規格
    Cost,
    Stock,
    Unit,
    VendorShortName  // 廠商
};

class frm物料輔助視窗 : public PickerForm {
public:
    explicit frm物料輔助視窗(QWidget *parent = nullptr);

    // Lists the materials for the three boxes.
    void LoadMaterialPickerList();

    QLineEdit *txt篩選 = nullptr;
    QLineEdit *txt規格 = nullptr;
    QLineEdit *txt廠商 = nullptr;
    QPushButton *scmd確定 = nullptr;

protected:
    void beforeFirstList() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

PickerDefinition MaterialPickerDefinition();

// Sets PickerSeed (code or name) and HandoffText (vendor), shows a fresh
// picker modally; true when a material was chosen.
bool PickMaterial(const QString &seed, const QString &vendor, QWidget *parent = nullptr);
