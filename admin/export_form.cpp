/*
 * Exports one of three master tables to a text file. The start button runs scmd確定_Click, which
 * locks the buttons and calls the member ExportMaster; that asks for a path, then hands the chosen
 * kind to the free function of the same name along with a progress window. A click on the small
 * label instead ends the dialog with a result of its own, which ShowExportWindow reads to open the
 * conversion window.
 */
#include "admin/export_form.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "admin/conversion_form.h"
#include "admin/export_store.h"
#include "core/form_boxes.h"
#include "core/form_placement.h"
#include "core/progress_window.h"
#include "platform/db/db.h"
#include "platform/text/table_file.h"
#include "platform/ui/file_choosers.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

frm資料匯出::frm資料匯出(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm資料匯出"));
    setWindowTitle(QStringLiteral("資料匯出"));
    auto *grid = new QGridLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("選擇一項欲匯出的資料"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *options = new QVBoxLayout(Frame1);
    // The order must match the values of ExportMasterKind, because selectedKind() casts the
    // button's index: button 1 is Vendors.
    const QString captions[3] = {QStringLiteral("客戶資料"), QStringLiteral("廠商資料"), QStringLiteral("業務員資料")};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(captions[i], Frame1);
        o->setObjectName(QStringLiteral("opt匯出資料(%1)").arg(i));
        options->addWidget(o);
        opt匯出資料[size_t(i)] = o;
    }
    opt匯出資料[0]->setChecked(true);
    scmd確定 = new QPushButton(QStringLiteral("開始匯出"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd離開 = new QPushButton(QStringLiteral("回前畫面"), this);
    scmd離開->setObjectName(QStringLiteral("scmd離開"));
    // Keeps Enter from pressing one of these buttons by itself, as QDialog otherwise allows.
    for (QPushButton *b : {scmd確定, scmd離開})
        b->setAutoDefault(false);
    lbl轉檔 = new QLabel(QStringLiteral("."), this);
    lbl轉檔->setObjectName(QStringLiteral("lbl轉檔"));
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
    lbl轉檔->installEventFilter(this);
    grid->addWidget(Frame1, 0, 0, 3, 1);
    grid->addWidget(scmd確定, 0, 1);
    grid->addWidget(scmd離開, 1, 1);
    grid->addWidget(lbl轉檔, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    connect(scmd確定, &QPushButton::clicked, this, [this] { scmd確定_Click(); });
    connect(scmd離開, &QPushButton::clicked, this, &QDialog::reject);
    CenterForm(this);
    ClearFormControls(this);
}

bool frm資料匯出::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == lbl轉檔 && e->type() == QEvent::MouseButtonRelease) {
        // kOpenConversion is 2, apart from QDialog's Rejected (0) and Accepted (1), so the caller
        // can tell this way of closing from the others.
        done(kOpenConversion);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

ExportMasterKind frm資料匯出::selectedKind() const
{
    for (int i = 0; i < 3; ++i)
        if (opt匯出資料[size_t(i)]->isChecked())
            return ExportMasterKind(i);
    return ExportMasterKind::Customers;
}

QString frm資料匯出::ChooseExportFile()
{
    QApplication::processEvents();
    const ExportMasterInfo info = ExportMasterInfoOf(selectedKind());
    SaveFileRequest request;
    request.title = info.dialogTitle;
    request.proposed = QDir::home().filePath(info.proposedName);
    request.filter = QStringLiteral("Export Files 匯出檔案(*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    // With no chooser set the path is empty, which ExportMaster treats like a cancel.
    return chooseSaveFile ? chooseSaveFile(this, request) : QString();
}

void frm資料匯出::ExportMaster()
{
    const QString path = ChooseExportFile();
    if (path.isEmpty())
        return;
    const ExportMasterKind kind = selectedKind();
    bool done = false;
    try {
        // Both objects live only inside the try block, so the wait cursor and the progress window
        // are gone before any message is shown.
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("資料匯出"));
        // The leading :: is needed: without it the name would find this member function.
        done = ::ExportMaster(kind, path, progress.callback());
    } catch (const DbError &e) {
        MsgBox(ExportFailureText(e.nativeCode(), e.text()), vbCritical, QStringLiteral("匯出資料錯誤"));
        return;
    } catch (const TextFileError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("匯出資料錯誤"));
        return;
    }
    // Stopped by the user: the earlier file stays, and so does the window.
    if (done)
        MsgBox(QStringLiteral("資料匯出至檔案完畢!"), vbInformation, QStringLiteral("訊息"));
}

void frm資料匯出::scmd確定_Click()
{
    // Events are still handled during the run, so an enabled button could start a second export or
    // close the window in the middle of one.
    scmd確定->setEnabled(false);
    scmd離開->setEnabled(false);
    QApplication::processEvents();
    ExportMaster();
    scmd確定->setEnabled(true);
    scmd離開->setEnabled(true);
}

void ShowExportWindow(QWidget *parent)
{
    // Kept outside the block so that the export window is destroyed before the conversion window
    // opens.
    int result;
    {
        frm資料匯出 w(parent);
        result = showModal(&w);
    }
    if (result == frm資料匯出::kOpenConversion)
        ShowConversionWindow(parent);
}
