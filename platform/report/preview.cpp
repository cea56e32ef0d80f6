#include "platform/report/preview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace report {

namespace {
const int kZooms[] = {50, 75, 100, 125, 150, 200};
}

PreviewDialog::PreviewDialog(Document doc, QWidget *parent) : QDialog(parent), m_doc(std::move(doc))
{
    setWindowTitle(QStringLiteral("預覽列印"));
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text, auto action) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        bar->addWidget(b);
        return b;
    };
    button("cmdFirst", QStringLiteral("第一頁"), [this] { setPage(0); });
    button("cmdPrevious", QStringLiteral("上一頁"), [this] { setPage(m_page - 1); });
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPage"));
    bar->addWidget(m_position);
    button("cmdNext", QStringLiteral("下一頁"), [this] { setPage(m_page + 1); });
    button("cmdLast", QStringLiteral("最後頁"), [this] { setPage(pageCount() - 1); });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cboZoom"));
    for (int z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(m_zoom));
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toInt()); });
    bar->addWidget(m_zoomBox);
    button("cmdPrint", QStringLiteral("列印"), [this] { printPages(); });
    button("cmdPdf", QStringLiteral("存成PDF"), [this] { savePdf(); });
    bar->addStretch();
    button("cmdClose", QStringLiteral("關閉"), [this] { accept(); });

    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_scroll, 1);
    resize(900, 700);
    refresh();
}

void PreviewDialog::setPage(int index)
{
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 400);
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    refresh();
}

void PreviewDialog::refresh()
{
    m_position->setText(QStringLiteral("第 %1 / %2 頁").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    const double dpi = logicalDpiX() * m_zoom / 100.0;
    m_image->setPixmap(QPixmap::fromImage(pageImage(m_doc, m_page, dpi)));
}

void PreviewDialog::printPages()
{
    try {
        report::printWithDialog(m_doc, this);
    } catch (const ReportError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("印表錯誤"));
    }
}

void PreviewDialog::savePdf()
{
    QFileDialog dialog(this, QStringLiteral("存成PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const int rc = showModal(&dialog);
    if (rc != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        writePdf(m_doc, dialog.selectedFiles().constFirst());
    } catch (const ReportError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("印表錯誤"));
    }
}

void PreviewDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: setPage(m_page + 1); return;
    case Qt::Key_PageUp: setPage(m_page - 1); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { setPage(0); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { setPage(pageCount() - 1); return; }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

} // namespace report
