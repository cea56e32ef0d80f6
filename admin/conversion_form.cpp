/*
 * Drives the conversion of an older database file into the current one. The start button checks
 * that a path is given and locks the buttons, ConfirmSource surveys the file and asks, and
 * ConvertOldDatabase runs the store's conversion while one callback feeds both this window's bars
 * and a separate progress window. The outcome decides what follows: an error or a finished
 * conversion closes the window after its message, while a stop by the user leaves it open. A
 * finished conversion may also change the signed-in user held in the shared values.
 */
#include "admin/conversion_form.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "admin/conversion_store.h"
#include "admin/maintenance_form.h"
#include "core/box_selection.h"
#include "core/form_placement.h"
#include "core/form_widgets.h"
#include "core/progress_window.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/ui/file_choosers.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {
// Rounds to the nearest whole number, so 3 of 7 gives "43 %". A total of zero or less gives an
// empty text, which also avoids dividing by zero.
QString percent(qint64 done, qint64 total)
{
    return total > 0 ? QStringLiteral("%1 %").arg(std::lround(100.0 * double(done) / double(total))) : QString();
}
} // namespace

frm資料轉檔::frm資料轉檔(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm資料轉檔"));
    setWindowTitle(QStringLiteral("資料轉檔"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Picture1->setStyleSheet(QStringLiteral("background-color: #1f4e79;"));
    auto *band = new QHBoxLayout(Picture1);
    Label2 = new QLabel(QStringLiteral("將舊資料庫轉換成目前資料庫格式"), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setStyleSheet(QStringLiteral("color: white; font-size: 14pt;"));
    band->addWidget(Label2, 0, Qt::AlignCenter);
    outer->addWidget(Picture1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(9, 9, 9, 9);
    auto *pathRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("來源檔路徑:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txt舊資料庫路徑 = new QLineEdit(this);
    txt舊資料庫路徑->setObjectName(QStringLiteral("txt舊資料庫路徑"));
    txt舊資料庫路徑->setMinimumWidth(twipsToPixels(5400));
    SelectAllOnFocus(txt舊資料庫路徑);
    cmd開啟舊資料庫檔案 = MakePickButton(this, QStringLiteral("cmd開啟舊資料庫檔案"), QStringLiteral("..."));
    pathRow->addWidget(Label1);
    pathRow->addWidget(txt舊資料庫路徑, 1);
    pathRow->addWidget(cmd開啟舊資料庫檔案);
    body->addLayout(pathRow);

    auto *buttons = new QHBoxLayout;
    scmd開始 = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("開始轉檔"), this);
    scmd開始->setObjectName(QStringLiteral("scmd開始"));
    scmd離開 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("回前畫面"), this);
    scmd離開->setObjectName(QStringLiteral("scmd離開"));
    // Keeps Enter in the path box from pressing a button and so starting a conversion.
    for (QPushButton *b : {scmd開始, scmd離開})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(scmd開始);
    buttons->addWidget(scmd離開);
    body->addLayout(buttons);

    auto *frame = new QGroupBox(QStringLiteral("完成進度"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto *frameLayout = new QVBoxLayout(frame);
    lbl總進度 = new QLabel(frame);
    lbl總進度->setObjectName(QStringLiteral("lbl總進度"));
    lbl總進度->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar's own text is off because the label above it shows the percentage.
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    frameLayout->addWidget(lbl總進度);
    frameLayout->addWidget(ProgressBar1);
    body->addWidget(frame);
    outer->addLayout(body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The object names count from 1 while the array counts from 0. Only the first panel stretches,
    // since it carries the long warning.
    for (int i = 0; i < 3; ++i) {
        panel[i] = new QLabel(StatusBar1);
        panel[i]->setObjectName(QStringLiteral("StatusBar1(%1)").arg(i + 1));
        StatusBar1->addWidget(panel[i], i == 0 ? 1 : 0);
    }
    outer->addWidget(StatusBar1);

    connect(cmd開啟舊資料庫檔案, &QPushButton::clicked, this, [this] { cmd開啟舊資料庫檔案_Click(); });
    connect(scmd開始, &QPushButton::clicked, this, [this] { scmd開始_Click(); });
    connect(scmd離開, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    CenterForm(this);
    panel[0]->setText(QStringLiteral("執行轉檔前請先確認其他電腦已經退出軟體!"));
    lbl總進度->clear();
}

void frm資料轉檔::cmd開啟舊資料庫檔案_Click()
{
    // The chooser is tested before it is called, as it may not be set; that case gives an empty
    // path, and an empty path leaves the box as it was.
    const QString path = chooseOpenFile ? chooseOpenFile(this, QDir::homePath(),
                                                         QStringLiteral("資料庫檔案 (*.mdb *.db);;"
                                                                        "Microsoft Access 資料庫(*.mdb);;"
                                                                        "Marovel 資料庫(*.db)"))
                                        : QString();
    if (!path.isEmpty())
        txt舊資料庫路徑->setText(path);
}

void frm資料轉檔::scmd開始_Click()
{
    if (txt舊資料庫路徑->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("請選擇來源檔路徑!"), vbCritical, QStringLiteral("訊息"));
        return;
    }
    // Both buttons stay disabled through the survey, the question and the conversion.
    // ConvertOldDatabase catches DbError itself, so after such a failure control still comes back
    // here to enable them.
    scmd離開->setEnabled(false);
    scmd開始->setEnabled(false);
    ConvertOldDatabase();
    scmd離開->setEnabled(true);
    scmd開始->setEnabled(true);
}

// False covers three cases: the survey failed and the window has been closed, the file holds none
// of the tables, or the user did not answer yes. The caller needs no distinction and simply
// returns.
bool frm資料轉檔::ConfirmSource()
{
    const QString path = txt舊資料庫路徑->text().trimmed();
    SourceSurvey survey;
    try {
        WaitCursor wait;
        survey = SurveyOldDatabase(path);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("資料庫轉檔錯誤"));
        accept();
        return false;
    }
    // Nothing of this program's: refused, and another file may be chosen.
    if (survey.found() == 0) {
        MsgBox(kNoProgramTablesMessage, vbCritical, QStringLiteral("資料庫轉檔錯誤"));
        return false;
    }
    return MsgBox(survey.question(path), vbYesNo | vbQuestion | vbDefaultButton2, QStringLiteral("詢問")) == vbYes;
}

void frm資料轉檔::clearProgress()
{
    // A run changes the range to 1..parts, so the range has to be restored along with the value.
    // The first status panel is left alone because its warning applies before each run.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    lbl總進度->clear();
    panel[1]->clear();
    panel[2]->clear();
}

void frm資料轉檔::ConvertOldDatabase()
{
    clearProgress();
    if (!ConfirmSource())
        return;
    // These two variables carry the outcome out of the block below: an error text means failure,
    // no report and no error means a stop, and a report means the conversion finished. The
    // messages wait until the block has ended, when the progress window and the wait cursor are
    // gone.
    std::optional<ConversionReport> report;
    QString error;
    {
        WaitCursor wait;
        ProgressWindow progress(this, QStringLiteral("資料轉檔"));
        // Captures the progress window by reference, so it must not be used after this block.
        const db::ProgressFn show = [&](const db::Progress &p) {
            if (p.parts > 0) {
                // The range starts at 1, so the bar runs slightly behind the label: at part 5 of
                // 20 the label reads "25 %" while the bar is filled to 4/19, about 21 %. With no
                // part count, this window keeps its last display.
                ProgressBar1->setRange(1, p.parts);
                ProgressBar1->setValue(p.part);
                lbl總進度->setText(percent(p.part, p.parts));
                panel[1]->setText(p.step);
                panel[2]->setText(percent(p.done, p.total));
            }
            // The progress window's answer goes back to the conversion; this is the way a stop by
            // the user reaches it.
            return progress.update(p);
        };
        try {
            report = ::ConvertOldDatabase(txt舊資料庫路徑->text().trimmed(), show);
        } catch (const DbError &e) {
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("資料庫轉檔錯誤"));
        accept();
        return;
    }
    // Stopped by the user: nothing changed, the window stays, and says so
    // with its progress back at the start.
    if (!report) {
        clearProgress();
        MsgBox(kConversionStoppedMessage, vbInformation, QStringLiteral("訊息"));
        return;
    }
    SharedValues &s = shared();
    // The program's current user must fit the converted database: without users both names are
    // emptied, and with the Administrator result both become the reported administrator. Any other
    // result leaves them as they are.
    if (report->users == ConversionReport::Users::None) {
        s.CurrentUser.clear();
        s.AdminName.clear();
    } else if (report->users == ConversionReport::Users::Administrator) {
        s.CurrentUser = report->administrator;
        s.AdminName = report->administrator;
    }
    // Reached only after a finished conversion, since failure and stop have returned above; it
    // runs before the user is told that the work is done.
    frm系統維護作業::檢核訂單資料();
    MsgBox(ConversionDoneText(*report), vbInformation, QStringLiteral("訊息"));
    accept();
}

void ShowConversionWindow(QWidget *parent)
{
    // Built anew for each call, so the path and the progress start empty every time.
    frm資料轉檔 w(parent);
    showModal(&w);
}
