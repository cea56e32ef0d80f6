/*
 * Lets the user choose a period and, if wanted, one of its runs, and describes the print to the
 * base form as a job: fill the work table, read it back, make the report. One Build object is
 * shared by the steps and carries the totals from the first to the last. The period box leads the
 * number box: any change of the period empties the number, so whatever sets or reads both must
 * deal with the period first.
 */
#include "invoices/period_list_form.h"

#include <QDate>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <memory>

#include "core/box_selection.h"
#include "core/form_widgets.h"
#include "core/key_filters.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "invoices/invoice_tracks.h"
#include "invoices/period_list.h"
#include "invoices/period_list_report.h"
#include "platform/ui/look.h"

frm統一發票明細::frm統一發票明細(QWidget *parent)
    : ListSelectionForm(QStringLiteral("frm統一發票明細"), QStringLiteral("統一發票明細"), parent)
{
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
    QGridLayout *g = conditionGrid();
    g->addWidget(new QLabel(QStringLiteral("發票月份:"), Frame1), 0, 0);
    g->addWidget(txt發票月份, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("發票號碼:"), Frame1), 1, 0);
    g->addWidget(txt發票號碼, 1, 1);
    g->addWidget(scmd發票號碼, 1, 2);
    g->setColumnStretch(3, 1);
    // A new period names no run yet.
    connect(txt發票月份, &QLineEdit::textChanged, txt發票號碼, [this] { txt發票號碼->clear(); });
    // If the padding alters the text, textChanged fires and the number is emptied as well.
    connect(txt發票月份, &QLineEdit::editingFinished, this, [this] { PadRocDate(txt發票月份); });
    connect(scmd發票號碼, &QPushButton::clicked, this, [this] { PickTrack(); });
    finish();

    // The date is taken when the window is built and does not move on while it stays open.
    StatusBar1 = new QLabel(QStringLiteral("系統日期  ") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), this);
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout()->addWidget(StatusBar1);
}

void frm統一發票明細::showEvent(QShowEvent *event)
{
    ListSelectionForm::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing. Filling
    // the default at the first show alone keeps a period the user has typed when the window is
    // shown again.
    if (event->spontaneous() || !m_firstShow)
        return;
    m_firstShow = false;
    txt發票月份->setText(CurrentInvoicePeriod());
    txt發票月份->setFocus();
    SelectAllText(txt發票月份);
}

void frm統一發票明細::PickTrack()
{
    // Emptied first, so that nothing from an earlier pick can be read as this one's answer.
    shared().PickedRow.fill(QVariant());
    if (!PickInvoiceTrack(txt發票月份->text().trimmed(), QString(), this))
        return;
    // The period first: its change empties the number.
    txt發票月份->setText(picked(TrackPick::Period));
    txt發票號碼->setText(picked(TrackPick::Number));
}

ListSelectionForm::Run frm統一發票明細::selection()
{
    // Padding may change the period and so empty the number box; both are read after it, so that
    // they belong together.
    PadRocDate(txt發票月份);
    const QString period = txt發票月份->text().trimmed();
    const QString first = txt發票號碼->text().trimmed();
    // Both lambdas outlive this function. The shared pointer keeps one Build alive for them,
    // filled by the first and read by the second.
    auto build = std::make_shared<periodlist::Build>();
    Run job;
    job.fill = [period, first, build](db::Connection &c) {
        return periodlist::BuildPeriodInvoiceList(c, period, first, *build) ? QString() : periodlist::kNothingMessage;
    };
    // This just forms the statement; the rows it asks for exist once fill has run.
    job.rows = periodlist::PeriodListRows(period);
    job.noRowsText = periodlist::kNothingMessage;
    job.noRowsTitle = QStringLiteral("注意");
    job.noRowsIcon = 0;
    job.fillErrorTitle = QStringLiteral("查詢錯誤");
    job.errorTitle = QStringLiteral("錯誤");
    job.make = [build](const RowArray &rows) {
        // The company goes into the build before the report is constructed from it.
        build->company = periodlist::PeriodListCompany();
        return std::make_unique<rpt統一發票明細>(rows, *build);
    };
    return job;
}
