/*
 * Lets the user pick a material from a list narrowed by code or name, 規格 and vendor. PickMaterial
 * leaves the vendor in shared().HandoffText and starts RunPicker with the seed. The first list is
 * built from those two values, and beforeFirstList copies the same values into the boxes so that
 * they agree with it. After that 確定 reloads the list from whatever the boxes hold.
 */
#include "masters/material_picker.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/form_keys.h"
#include "core/shared_values.h"
#include "masters/material_store.h"
#include "platform/listgrid/listgrid.h"

PickerDefinition MaterialPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm物料輔助視窗");
    d.caption = QStringLiteral("物料輔助視窗");
    d.widthTwips = 11200;
    d.heightTwips = 6660;
    // The first list: the seed and the handed vendor, no 規格 (the boxes
    // start so).
    d.searchSteps = [](const QString &seed) {
        // HandoffText is read when the step runs, not when the definition is made, so it must
        // still hold the vendor then.
        return std::vector<db::Statement>{materials::pickerStatement(seed, QString(), shared().HandoffText)};
    };
    d.columnWidthsTwips = {1400, 2800, 1400, 800, 800, 0, 1000};
    d.columnLooks = {{3, Qt::AlignRight}, {4, Qt::AlignRight}};  // 成本, 庫存
    d.errorTitle = QStringLiteral("取得所有物料資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    d.doubleClickPicks = false;
    return d;
}

frm物料輔助視窗::frm物料輔助視窗(QWidget *parent) : PickerForm(MaterialPickerDefinition(), parent)
{
    auto *filters = new QWidget(this);
    auto *g = new QGridLayout(filters);
    const auto filter = [&](const char *name, const QString &caption, int column) {
        auto *box = new QLineEdit(filters);
        box->setObjectName(QString::fromUtf8(name));
        SelectAllOnFocus(box);
        g->addWidget(new QLabel(caption, filters), 0, column);
        g->addWidget(box, 1, column);
        return box;
    };
    txt篩選 = filter("txt篩選", QStringLiteral("篩選代號或名稱:"), 0);
    txt規格 = filter("txt規格", QStringLiteral("規格:"), 1);
    txt廠商 = filter("txt廠商", QStringLiteral("廠商:"), 2);
    scmd確定 = new QPushButton(QStringLiteral("確定"), filters);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    // Keeps a dialog from making this button its default, which would let Enter in a filter box
    // press it instead of moving on.
    scmd確定->setAutoDefault(false);
    g->addWidget(scmd確定, 1, 3);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, filters);

    connect(scmd確定, &QPushButton::clicked, this, [this] { LoadMaterialPickerList(); });
    // Enter moves on between the boxes; in the list it picks.
    InstallEnterAsTab(this, {MSHFlexGrid1});
    // Qt calls the filter installed last first, so eventFilter sees the grid's keys before filters
    // put on it earlier.
    MSHFlexGrid1->installEventFilter(this);
}

void frm物料輔助視窗::beforeFirstList()
{
    txt篩選->setText(shared().PickerSeed);
    txt廠商->setText(shared().HandoffText);
}

void frm物料輔助視窗::LoadMaterialPickerList()
{
    LoadPickerRows(materials::pickerStatement(txt篩選->text(), txt規格->text(), txt廠商->text()));
}

void frm物料輔助視窗::keyPressEvent(QKeyEvent *event)
{
    // No Esc: the window closes only by its close box or a pick.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key without calling the base ends its handling here; it is not passed on
        // to the parent.
        event->accept();
        return;
    }
    PickerForm::keyPressEvent(event);
}

bool frm物料輔助視窗::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on an empty list chooses nothing and leaves the picker open.
    if (watched == MSHFlexGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows the key. With one row or more it goes on to PickerForm.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && MSHFlexGrid1->gridModel()->rowCount() == 0)
            return true;
    }
    return PickerForm::eventFilter(watched, event);
}

bool PickMaterial(const QString &seed, const QString &vendor, QWidget *parent)
{
    // Must be set before RunPicker, since both the first list and the vendor box read it.
    shared().HandoffText = vendor;
    return RunPicker(seed, parent, [](QWidget *p) { return new frm物料輔助視窗(p); });
}
