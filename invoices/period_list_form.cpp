#include "invoices/period_list_form.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

#include "core/form_helpers.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "invoices/invoice_tracks.h"
#include "invoices/period_list.h"
#include "invoices/period_list_report.h"
#include "platform/ui/look.h"
#include "platform/ui/toolbar.h"

frm統一發票明細::frm統一發票明細(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frm統一發票明細"));
    setWindowTitle(QStringLiteral("統一發票明細"));
    auto *outer = new QVBoxLayout(this);
    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QLatin1String("exit"))
            close();
    });
    outer->addWidget(Toolbar1);

    Frame1 = new QGroupBox(QStringLiteral("條件設定"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(Frame1);
    txt發票月份 = new QLineEdit(Frame1);
    txt發票月份->setObjectName(QStringLiteral("txt發票月份"));
    txt發票月份->setMaxLength(7);
    AttachFilterKey(txt發票月份, 1);
    SelectAllOnFocus(txt發票月份);
    txt發票號碼 = new QLineEdit(Frame1);
    txt發票號碼->setObjectName(QStringLiteral("txt發票號碼"));
    txt發票號碼->setMaxLength(10);
    AttachUpperKey(txt發票號碼);
    SelectAllOnFocus(txt發票號碼);
    scmd發票號碼 = MakePickButton(Frame1, QStringLiteral("scmd發票號碼"), QStringLiteral("發票月份輔助視窗"));
    g->addWidget(new QLabel(QStringLiteral("發票月份:"), Frame1), 0, 0);
    g->addWidget(txt發票月份, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("發票號碼:"), Frame1), 1, 0);
    g->addWidget(txt發票號碼, 1, 1);
    g->addWidget(scmd發票號碼, 1, 2);
    g->setColumnStretch(3, 1);
    outer->addWidget(Frame1);
    // A new period names no run yet.
    connect(txt發票月份, &QLineEdit::textChanged, txt發票號碼, [this] { txt發票號碼->clear(); });
    connect(txt發票月份, &QLineEdit::editingFinished, this, [this] { PadRocDate(txt發票月份); });
    connect(scmd發票號碼, &QPushButton::clicked, this, [this] { PickTrack(); });

    auto *buttons = new QHBoxLayout;
    ssc列印 = new QPushButton(QStringLiteral("列印"), this);
    ssc列印->setObjectName(QStringLiteral("ssc列印"));
    ssc預覽列印 = new QPushButton(QStringLiteral("預覽列印"), this);
    ssc預覽列印->setObjectName(QStringLiteral("ssc預覽列印"));
    ssc回前畫面_列印 = new QPushButton(QStringLiteral("離　　開"), this);
    ssc回前畫面_列印->setObjectName(QStringLiteral("ssc回前畫面_列印"));
    buttons->addStretch(1);
    for (QPushButton *b : {ssc列印, ssc預覽列印, ssc回前畫面_列印}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(ssc列印, &QPushButton::clicked, this, [this] { PrintPeriodInvoiceList(false); });
    connect(ssc預覽列印, &QPushButton::clicked, this, [this] { PrintPeriodInvoiceList(true); });
    connect(ssc回前畫面_列印, &QPushButton::clicked, this, [this] { close(); });

    StatusBar1 = new QLabel(QStringLiteral("系統日期  ") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), this);
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->addWidget(StatusBar1);

    InstallFormKeys(this, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        close();
        return true;
    });
    InstallEnterAsTab(this);
    CenterForm(this);
    ClearFormControls(this);
}

void frm統一發票明細::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || !m_firstActivation)
        return;
    m_firstActivation = false;
    txt發票月份->setText(CurrentInvoicePeriod());
    txt發票月份->setFocus();
    SelectAllText(txt發票月份);
}

void frm統一發票明細::PickTrack()
{
    shared().PickedRow.fill(QVariant());
    if (!PickInvoiceTrack(txt發票月份->text().trimmed(), QString(), this))
        return;
    // The period first: its change empties the number.
    txt發票月份->setText(shared().PickedRow[0].toString().trimmed());
    txt發票號碼->setText(shared().PickedRow[1].toString().trimmed());
}

void frm統一發票明細::PrintPeriodInvoiceList(bool preview)
{
    PadRocDate(txt發票月份);
    const QString period = txt發票月份->text().trimmed();
    const QString first = txt發票號碼->text().trimmed();
    auto build = std::make_shared<periodlist::Build>();
    ListPrintJob job;
    job.preview = preview;
    job.fill = [period, first, build](db::Connection &c) {
        return periodlist::BuildPeriodInvoiceList(c, period, first, *build) ? QString() : periodlist::kNothingMessage;
    };
    job.rows = periodlist::PeriodListRows();
    job.noRowsText = periodlist::kNothingMessage;
    job.noRowsTitle = QStringLiteral("注意");
    job.noRowsIcon = 0;
    job.errorTitle = QStringLiteral("查詢錯誤");
    job.make = [build](const RowArray &rows) { return std::make_unique<rpt統一發票明細>(rows, *build); };
    RunListPrint(job, this);
}
