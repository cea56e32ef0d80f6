/*
 * Shows a laid-out document one page at a time and sends it to a printer or a PDF file. Buttons,
 * keys and the zoom box lead to setPage, setZoom or setFit, which change the shared page, zoom and
 * fit state and end in refresh, where the page is drawn again as an image. While a fit is in force
 * the zoom is derived from the scroll area, so each resize works it out anew. Printing and saving
 * work from the document itself, not from the image on screen.
 */
#include "platform/report/preview.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace report {

namespace {

const int kZooms[] = {50, 75, 100, 125, 150, 200};
// The fits' entries in the zoom box, apart from the percentages.
const int kWholePage = -1;
// Both fits are negative, so they cannot clash with a percentage in the same item data.
const int kPageWidth = -2;
// Dark background left around a fitted page, in pixels.
const int kFitMargin = 8;

} // namespace

// The widgets must all exist before setFit at the end, which reaches them through applyFit and
// refresh.
PreviewDialog::PreviewDialog(Document doc, QWidget *parent) : QDialog(parent), m_doc(std::move(doc))
{
    setWindowTitle(QStringLiteral("預覽列印"));
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text, auto action) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise Enter in the dialog could press one of these buttons.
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
    m_zoomBox->addItem(QStringLiteral("整頁"), kWholePage);
    m_zoomBox->addItem(QStringLiteral("頁寬"), kPageWidth);
    for (int z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    // The activated signal comes from the user's choice only, so setZoom and setFit can move the
    // box without being called back.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
        const int z = m_zoomBox->itemData(i).toInt();
        if (z == kWholePage)
            setFit(Fit::WholePage);
        else if (z == kPageWidth)
            setFit(Fit::PageWidth);
        else
            setZoom(z);
    });
    bar->addWidget(m_zoomBox);
    button("cmdPrint", QStringLiteral("列印"), [this] { printPages(); });
    button("cmdPdf", QStringLiteral("存成PDF"), [this] { savePdf(); });
    bar->addStretch();
    // Closing gives Accepted even if nothing was output; printed() and savedPdf() tell the
    // difference.
    button("cmdClose", QStringLiteral("關閉"), [this] { accept(); });

    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    // The label fills the viewport when the page is smaller, which lets its alignment centre the
    // page.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(m_scroll, 1);

    // As much of the screen as it offers, the window's frame included.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // resize() excludes the window frame, so the title bar and borders come off first: 1920 x
        // 1040 free, a title of 30 and a frame width of 1 give 1918 x 1008.
        resize(free.width() - border, free.height() - title - border);
        move(free.topLeft());
    } else {
        resize(900, 700);
    }
    // The fit measures the scroll area: give it its place before the first show.
    v->activate();
    const QSize paper = m_doc.layout.paperTwips();
    setFit(paper.width() > paper.height() ? Fit::PageWidth : Fit::WholePage);
}

void PreviewDialog::setPage(int index)
{
    // Out-of-range moves stop at the nearest end, so callers pass m_page + 1 or - 1 unchecked. An
    // empty document stays at index 0.
    m_page = qBound(0, index, qMax(0, pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(int percent)
{
    // Ends the fit, so a later resize leaves this percentage alone.
    m_fit = Fit::None;
    m_zoom = qBound(10, percent, 400);
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    refresh();
}

void PreviewDialog::setFit(Fit fit)
{
    if (fit == Fit::None) {
        // Dropping the fit keeps the percentage it last gave.
        setZoom(m_zoom);
        return;
    }
    m_fit = fit;
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(fit == Fit::WholePage ? kWholePage : kPageWidth));
    applyFit();
}

void PreviewDialog::applyFit()
{
    // The page at 100 %, and the room the scroll area gives it.
    const QSize paper = m_doc.layout.paperTwips();
    // Twips are 1440 to the inch: a width of 12240 at 96 dpi is 816 pixels. Both sides use the
    // horizontal dpi, as refresh does, so the proportions hold.
    const double w = paper.width() / 1440.0 * logicalDpiX();
    const double h = paper.height() / 1440.0 * logicalDpiX();
    const int frame = 2 * m_scroll->frameWidth() + 2 * kFitMargin;
    double roomW = m_scroll->width() - frame;
    const double roomH = m_scroll->height() - frame;
    double scale = roomW / w;
    if (m_fit == Fit::WholePage) {
        // The tighter side decides: a page of 816 x 1056 in a room of 1000 x 700 gets 0.66 from
        // its height, not 1.22 from its width.
        scale = qMin(scale, roomH / h);
    } else if (h * scale > roomH) {
        // The page runs below the window: the scroll bar takes its width.
        roomW -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll->verticalScrollBar());
        scale = roomW / w;
    }
    // Cut down, not rounded, so that the percentage does not overshoot the room; the lower bound
    // also catches a room too small or negative.
    m_zoom = qBound(10, static_cast<int>(scale * 100), 400);
    refresh();
}

void PreviewDialog::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // m_fit starts as WholePage, so m_scroll has to be set before the first resize event arrives.
    if (m_fit != Fit::None)
        applyFit();
}

void PreviewDialog::refresh()
{
    // The index is 0-based and the label 1-based; an empty document reads 0 / 0.
    m_position->setText(QStringLiteral("第 %1 / %2 頁").arg(pageCount() ? m_page + 1 : 0).arg(pageCount()));
    const double dpi = logicalDpiX() * m_zoom / 100.0;
    // For an index without a page, pageImage returns blank white paper, which is what an empty
    // document shows.
    m_image->setPixmap(QPixmap::fromImage(pageImage(m_doc, m_page, dpi)));
}

void PreviewDialog::printPages()
{
    try {
        // A cancelled dialog returns false and an error throws, so neither sets the flag; once
        // set, it stays set.
        if (report::printWithDialog(m_doc, this))
            m_printed = true;
    } catch (const ReportError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("印表錯誤"));
    }
}

QString PreviewDialog::proposedPdfFile() const
{
    const QDate today = QDate::currentDate();
    // The ROC year is the Gregorian one less 1911, padded to three digits: 5 March 2024 becomes
    // 1130305.
    const QString date = QStringLiteral("%1%2%3")
                             .arg(today.year() - 1911, 3, 10, QLatin1Char('0'))
                             .arg(today.month(), 2, 10, QLatin1Char('0'))
                             .arg(today.day(), 2, 10, QLatin1Char('0'));
    QString title = m_doc.title.trimmed();
    if (title.isEmpty())
        title = QStringLiteral("報表");
    // A slash would be read as a folder separator in the path built below.
    title.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(title + QLatin1Char('_') + date + QStringLiteral(".pdf"));
}

void PreviewDialog::savePdf()
{
    const QFileInfo proposed(proposedPdfFile());
    // Creates the folder if needed, so the dialog can open in it.
    QDir().mkpath(proposed.absolutePath());
    QFileDialog dialog(this, QStringLiteral("存成PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    const int rc = showModal(&dialog);
    if (rc != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        // A ReportError skips the next line, so the flag is set only after writePdf has returned
        // normally.
        writePdf(m_doc, dialog.selectedFiles().constFirst());
        m_savedPdf = true;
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
        // Home and End move between pages only with Ctrl; alone they fall through to the base
        // class.
        if (e->modifiers() & Qt::ControlModifier) { setPage(0); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { setPage(pageCount() - 1); return; }
        break;
    default:
        break;
    }
    // Unhandled keys go on to QDialog, which keeps Escape closing the window.
    QDialog::keyPressEvent(e);
}

} // namespace report
