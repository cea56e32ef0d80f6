/*
 * Keeps the half-sheet paper code in step between its database table and the shared
 * HalfSheetPaperSize, and applies such a code to a report. Opening the form loads the stored code
 * into the shared value; choosing a paper changes that value and saves it at once, so cancelling
 * the form afterwards does not undo the choice. UseHalfSheetPaper reads neither of them: it takes
 * the code as an argument and sets handlers that act while the report runs.
 */
#include "core/half_sheet_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/print_work.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/report/paper_dialog.h"
#include "platform/report/report.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

std::optional<QString> readHalfSheetPaperSize()
{
    db::Connection c;
    const RowArray r = c.select(QStringLiteral("select 半張紙 from 邊界設定 order by rowid limit 1"));
    if (r.rowCount() == 0)
        return std::nullopt;
    return vb::Trim(WorkTableText(r(0, 0)));
}

void saveHalfSheetPaperSize(const QString &code)
{
    db::Connection c;
    // Delete and insert share one transaction, so the old code is not lost when the insert fails.
    db::Transaction t(c);
    c.execute(QStringLiteral("delete from 邊界設定"));
    // A null string is replaced by an empty one, so both are bound alike.
    c.execute(QStringLiteral("insert into 邊界設定 (半張紙) values (?)"), {code.isNull() ? QString("") : code});
    t.commit();
}

frm邊界設定::frm邊界設定(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm邊界設定"));
    setWindowTitle(QStringLiteral("邊界設定"));

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("變更後必須下次進入軟體時才生效。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Image1);
    top->addWidget(Label1, 1);
    outer->addLayout(top);

    scmd設定半張紙 = new QPushButton(QStringLiteral("設定半張紙"), this);
    scmd設定半張紙->setObjectName(QStringLiteral("scmd設定半張紙"));
    scmd確定 = new QPushButton(QStringLiteral(" 確 定"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral(" 取 消     "), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    // Push buttons in a QDialog are auto-default, so Enter would click one of them; in this form
    // Enter is meant to act as Tab.
    for (QPushButton *b : {scmd設定半張紙, scmd確定, scmd取消})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(scmd設定半張紙);
    buttons->addStretch(1);
    buttons->addWidget(scmd確定);
    buttons->addWidget(scmd取消);
    outer->addLayout(buttons);

    connect(scmd設定半張紙, &QPushButton::clicked, this, [this] { ChoosePaper(); });
    // 儲存資料 reports a database error itself and returns normally, so the form closes in either
    // case.
    connect(scmd確定, &QPushButton::clicked, this, [this] {
        儲存資料();
        accept();
    });
    connect(scmd取消, &QPushButton::clicked, this, &QDialog::reject);

    // Form Load.
    ClearFormControls(this);
    CenterForm(this);
    InstallEnterAsTab(this);
    // Replaces the shared value with the stored code at each opening. If the read fails, the
    // message appears before the form is shown and the shared value stays as it was.
    取得資料();
}

void frm邊界設定::取得資料()
{
    // Handles pending events, repaints among them, before the database call holds up the thread.
    QApplication::processEvents();
    WaitCursor wait;
    try {
        if (const auto code = readHalfSheetPaperSize())
            shared().HalfSheetPaperSize = *code;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("取得資料錯誤"));
    }
}

void frm邊界設定::儲存資料()
{
    QApplication::processEvents();
    WaitCursor wait;
    try {
        saveHalfSheetPaperSize(shared().HalfSheetPaperSize);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("儲存資料錯誤"));
    }
}

void frm邊界設定::ChoosePaper()
{
    // A reference to the shared value: assigning to it below is what hands the new code to 儲存資料.
    QString &code = shared().HalfSheetPaperSize;
    report::PaperDialog dialog(code.isEmpty() ? 0 : static_cast<int>(vb::Val(code)));
    // A cancelled dialog leaves the printer on the paper it opened with.
    const int opened = dialog.paperCode();
    const int chosen = showModal(&dialog) == QDialog::Accepted ? dialog.paperCode() : opened;
    // Also reached after a cancel, so an empty setting becomes the code the dialog opened with,
    // and that is saved.
    code = QString::number(chosen);
    儲存資料();
}

void UseHalfSheetPaper(report::Report &r, int width, int height, const QString &halfSheetCode, QMargins margins)
{
    // The handlers run after this function has returned, so the size, margins and code are
    // captured by value. The report is held by reference and must still be the same object when
    // they run.
    const auto customPaper = [&r, width, height] {
        r.pageSetup().paperSize = 256;
        r.pageSetup().paperWidth = width;
        r.pageSetup().paperHeight = height;
    };
    // Replaces a start handler set on the report earlier. The size is set after setPage, which
    // receives the paper code and margins but no width or height.
    r.onReportStart = [&r, customPaper, margins] {
        r.setPage(1, 256, margins.left(), margins.top(), margins.right(), margins.bottom());
        customPaper();
    };
    r.onPrintProgress = [customPaper](int) { customPaper(); };
    // The pages keep the half sheet's geometry on the paper chosen for half sheets.
    r.onReportEnd = [&r, halfSheetCode] {
        if (!vb::Trim(halfSheetCode).isEmpty())
            r.pageSetup().paperSize = static_cast<int>(vb::Val(halfSheetCode));
    };
}
