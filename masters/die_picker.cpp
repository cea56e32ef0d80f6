/*
 * Shows a modal list of dies to choose from, built on the shared picker form. The definition
 * supplies the opening statement and column widths, the constructor puts a row of filter boxes
 * above the inherited list, and one load method serves both searches. A number search goes to
 * LoadPickerList with the seed; the button gathers the boxes into dies::Conditions and hands the
 * finished statement to LoadPickerRows.
 */
#include "masters/die_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/form_keys.h"
#include "masters/die_store.h"
#include "masters/phrase_combo.h"
#include "platform/listgrid/listgrid.h"

PickerDefinition DiePickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm刀模輔助視窗");
    d.caption = QStringLiteral("刀模輔助視窗");
    d.widthTwips = 10800;
    d.heightTwips = 6660;
    d.listSql = dies::pickerStatement(QString()).sql;
    d.order = dies::pickerStatement(QString()).order;
    // One width for each of the seven elements of a pick, in DiePick order; together they take
    // 9500 of the form's 10800 twips. A column added to the statement needs its width here.
    d.columnWidthsTwips = {1500, 1500, 800, 1500, 1100, 1100, 2000};
    d.errorTitle = QStringLiteral("取得所有刀模資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    return d;
}

frm刀模輔助視窗::frm刀模輔助視窗(QWidget *parent) : PickerForm(DiePickerDefinition(), parent)
{
    auto *filters = new QWidget(this);
    auto *g = new QGridLayout(filters);
    cbo查詢內容 = new QComboBox(filters);
    cbo查詢內容->setObjectName(QStringLiteral("cbo查詢內容"));
    cbo查詢內容->setEditable(true);
    cbo查詢內容->setInsertPolicy(QComboBox::NoInsert);
    // Indexed by box number, so the entry for box 0 is only a filler: the loop starts at 1 and
    // leaves txt查詢內容[0] null.
    const int limits[5] = {0, 6, 6, 10, 10};
    for (int i = 1; i < 5; ++i) {
        txt查詢內容[i] = new QLineEdit(filters);
        txt查詢內容[i]->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i));
        txt查詢內容[i]->setMaxLength(limits[i]);
        SelectAllOnFocus(txt查詢內容[i]);
    }
    scmd確定 = new QPushButton(QStringLiteral("確定"), filters);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    g->addWidget(new QLabel(QStringLiteral("刀模型狀:"), filters), 0, 0);
    g->addWidget(cbo查詢內容, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("刀模尺寸:"), filters), 1, 0);
    g->addWidget(txt查詢內容[1], 1, 1);
    g->addWidget(new QLabel(QStringLiteral("＊"), filters), 1, 2);
    g->addWidget(txt查詢內容[2], 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Ｒ　　角:"), filters), 0, 4);
    g->addWidget(txt查詢內容[3], 0, 5);
    g->addWidget(new QLabel(QStringLiteral("總  模  數:"), filters), 1, 4);
    g->addWidget(txt查詢內容[4], 1, 5);
    g->addWidget(scmd確定, 0, 6, 2, 1);
    // The cast is unchecked, so it holds only while the base form's layout is a QVBoxLayout; index
    // 0 puts the filters above the list.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, filters);

    connect(scmd確定, &QPushButton::clicked, this,
            [this] { LoadDiePickerList(QString(), QStringLiteral("綜合條件")); });
    // Enter moves on between the boxes; in the list it picks.
    InstallEnterAsTab(this, {MSHFlexGrid1});
}

void frm刀模輔助視窗::beforeFirstList() { FillPhraseCombo(dies::kShapeCategory, cbo查詢內容); }

void frm刀模輔助視窗::LoadDiePickerList(const QString &seed, const QString &mode)
{
    if (mode.trimmed() != QStringLiteral("綜合條件")) {
        LoadPickerList(seed);
        return;
    }
    dies::Conditions cond;
    cond.shape = cbo查詢內容->currentText();
    cond.size1 = txt查詢內容[1]->text();
    cond.size2 = txt查詢內容[2]->text();
    cond.radius = txt查詢內容[3]->text();
    cond.total = txt查詢內容[4]->text();
    LoadPickerRows(dies::pickerStatement(cond));
}

bool PickDie(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm刀模輔助視窗(p); });
}
