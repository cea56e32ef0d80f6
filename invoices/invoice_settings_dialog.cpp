/*
 * Builds the settings dialog in code and fills it from the stored settings as the constructor's
 * last step. 取得資料 and 儲存資料 are the two directions between the boxes and invoiceprint's stored row,
 * with the margins kept as text both ways. Each catches DbError itself and shows it in a message
 * box, so a database error does not reach the caller.
 */
#include "invoices/invoice_settings_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "invoices/invoice_print.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

frm發票列印作業_邊界設定::frm發票列印作業_邊界設定(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm發票列印作業_邊界設定"));
    setWindowTitle(QStringLiteral("設定"));

    auto *frame = new QGroupBox(this);
    auto *g = new QGridLayout(frame);
    const auto margin = [&](const char *name) {
        auto *box = new QLineEdit(frame);
        box->setObjectName(QString::fromUtf8(name));
        box->setMaxLength(8);
        box->setMaximumWidth(twipsToPixels(1095));
        SelectAllOnFocus(box);
        AttachFilterKey(box, 1);
        return box;
    };
    txt上 = margin("txt上");
    txt左 = margin("txt左");
    g->addWidget(new QLabel(QStringLiteral("邊界"), frame), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("上:"), frame), 0, 1, Qt::AlignRight);
    g->addWidget(txt上, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("左:"), frame), 0, 3, Qt::AlignRight);
    g->addWidget(txt左, 0, 4);
    // The two layout families are named for what they are, not for the
    // systems the first printers ran on.
    const char *families[] = {"版式1", "版式2"};
    // The index carries the meaning: button 0 is stored as "1" and button 1 as "2". Sharing the
    // frame as parent makes the two exclusive, so checking one clears the other.
    for (int i = 0; i < 2; ++i) {
        opt作業系統[i] = new QRadioButton(QString::fromUtf8(families[i]), frame);
        opt作業系統[i]->setObjectName(QStringLiteral("opt作業系統%1").arg(i));
        g->addWidget(opt作業系統[i], 1, i == 0 ? 0 : 2, 1, 2);
    }
    chk不印時間 = new QCheckBox(QStringLiteral("不印時間"), frame);
    chk不印時間->setObjectName(QStringLiteral("chk不印時間"));
    g->addWidget(chk不印時間, 1, 4);

    scmd確定 = new QPushButton(QStringLiteral(" 確 定"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral(" 取 消"), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {scmd確定, scmd取消}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a margin box
        // could then press one instead of moving on.
        b->setAutoDefault(false);
        b->setMinimumSize(twipsToPixels(1395), twipsToPixels(645));
        buttons->addStretch(1);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->addLayout(buttons);

    connect(scmd確定, &QPushButton::clicked, this, [this] {
        儲存資料();
        accept();
    });
    connect(scmd取消, &QPushButton::clicked, this, &QDialog::reject);

    // Has to run before 取得資料 below, or it would wipe the values just loaded.
    ClearFormControls(this);
    CenterForm(this);
    InstallEnterAsTab(this);
    取得資料();
}

void frm發票列印作業_邊界設定::取得資料()
{
    // Set before the read, so that with no stored row the dialog shows the first family and prints
    // the time.
    opt作業系統[0]->setChecked(true);
    chk不印時間->setChecked(false);
    try {
        // Declared inside the try, so it is already destroyed when the catch opens its message
        // box.
        WaitCursor wait;
        if (const std::optional<invoiceprint::Settings> s = invoiceprint::storedSettings()) {
            txt上->setText(s->top);
            txt左->setText(s->left);
            // Only the exact text "2" selects the second family; any other value falls back to the
            // first.
            opt作業系統[s->family == QLatin1String("2") ? 1 : 0]->setChecked(true);
            chk不印時間->setChecked(s->omitTime);
        }
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得資料錯誤"));
        // Leaves before the defaults are filled in, so a failed read does not pass them off as
        // stored margins.
        return;
    }
    // Serves both a missing row and a stored blank. With a blank top and a left of "300", the top
    // shows its default and the 300 stays.
    if (txt上->text().trimmed().isEmpty())
        txt上->setText(QString::number(invoiceprint::kDefaultTop));
    if (txt左->text().trimmed().isEmpty())
        txt左->setText(QString::number(invoiceprint::kDefaultLeft));
}

void frm發票列印作業_邊界設定::儲存資料()
{
    try {
        WaitCursor wait;
        // The values go by position, top before left, and both are texts, so a swap would compile
        // unnoticed. An emptied margin is passed on as empty text, not as its default.
        invoiceprint::saveSettings({txt上->text().trimmed(), txt左->text().trimmed(),
                                    opt作業系統[1]->isChecked() ? QStringLiteral("2") : QStringLiteral("1"),
                                    chk不印時間->isChecked()});
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("儲存資料錯誤"));
    }
}
