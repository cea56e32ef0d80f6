#include "platform/report/render.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/report.h"
#include "platform/ui/modal.h"

namespace report {

namespace {

int flagsOf(const Item &i)
{
    int f = i.verticalCentre ? Qt::AlignVCenter : Qt::AlignTop;
    switch (i.align) {
    case Align::Left: f |= Qt::AlignLeft; break;
    case Align::Center: f |= Qt::AlignHCenter; break;
    case Align::Right: f |= Qt::AlignRight; break;
    }
    if (i.wordWrap)
        f |= Qt::TextWordWrap;
    return f;
}

} // namespace

void renderPage(QPainter &p, const Page &page)
{
    for (const Item &i : page.items) {
        switch (i.kind) {
        case ItemKind::Text: {
            if (i.text.isEmpty())
                break;
            const TwipFont &tf = twipFontAndMetrics(i.font);
            // A text that fits on one line is drawn unwrapped, so a rounding
            // difference from the measuring scale cannot break it.
            const bool fitsLine = !i.text.contains(QLatin1Char('\n'))
                                  && tf.metrics.horizontalAdvance(i.text) <= i.rect.width();
            int flags = flagsOf(i);
            if (fitsLine)
                flags &= ~Qt::TextWordWrap;
            p.setFont(tf.font);
            p.setPen(Qt::black);
            // A line that fits its box has nothing to cut: drawn without a
            // clip and a saved state, which cost the PDF most of its time.
            if (fitsLine && tf.metrics.height() <= i.rect.height()) {
                p.drawText(i.rect, flags, i.text);
                break;
            }
            p.save();
            // Cut at the box: a text never runs into its neighbours.
            p.setClipRect(i.rect);
            p.drawText(i.rect, flags, i.text);
            p.restore();
            break;
        }
        case ItemKind::Line:
            p.setPen(QPen(Qt::black, qMax(1, i.lineWidth), Qt::SolidLine, Qt::FlatCap));
            p.drawLine(i.line);
            break;
        case ItemKind::Box:
            p.setPen(QPen(Qt::black, qMax(1, i.lineWidth)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(i.rect);
            break;
        case ItemKind::Image: {
            // Kept in proportion, centred in its frame.
            const QSize s = i.image.size().scaled(i.rect.size(), Qt::KeepAspectRatio);
            QRect r(QPoint(0, 0), s);
            r.moveCenter(i.rect.center());
            p.drawImage(r, i.image);
            break;
        }
        }
    }
}

void applyPaper(QPagedPaintDevice &device, const PageSetup &setup)
{
    QPageSize size;
    if (setup.paperSize == 256 && setup.paperWidth > 0 && setup.paperHeight > 0)
        size = QPageSize(QSizeF(setup.paperWidth / 20.0, setup.paperHeight / 20.0), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    else
        size = QPageSize(QPageSize::id(setup.paperSize) == QPageSize::Custom
                             ? QPageSize::A4
                             : QPageSize::id(setup.paperSize));
    const QPageLayout layout(size,
                             setup.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
}

void paintDocument(const Document &doc, QPagedPaintDevice &device, bool setPaper)
{
    if (doc.pages.empty())
        return;
    if (setPaper)
        applyPaper(device, doc.printer);
    QPainter p;
    if (!p.begin(&device))
        throw ReportError(QStringLiteral("無法開始列印"));
    const double scale = device.logicalDpiX() / 1440.0;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        p.save();
        p.scale(scale, scale);
        renderPage(p, doc.pages[i]);
        p.restore();
    }
    p.end();
}

QImage pageImage(const Document &doc, int pageIndex, double dpi)
{
    const QSize paper = doc.layout.paperTwips();
    const double scale = dpi / 1440.0;
    QImage img(qMax(1, qRound(paper.width() * scale)), qMax(1, qRound(paper.height() * scale)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    if (pageIndex < 0 || pageIndex >= static_cast<int>(doc.pages.size()))
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
    renderPage(p, doc.pages[static_cast<size_t>(pageIndex)]);
    return img;
}

void writePdf(const Document &doc, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Marovel"));
    paintDocument(doc, writer);
}

void printToDefaultPrinter(const Document &doc)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError(QStringLiteral("找不到預設的印表機"));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);
    paintDocument(doc, printer);
}

bool printWithDialog(const Document &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    applyPaper(printer, doc.printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, qMax(1, static_cast<int>(doc.pages.size())));
    if (showModal(&dialog) != QDialog::Accepted)
        return false;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        Document part = doc;
        const int from = printer.fromPage() - 1;
        const int to = qMin(printer.toPage(), static_cast<int>(doc.pages.size()));
        part.pages.assign(doc.pages.begin() + qMin(from, to), doc.pages.begin() + to);
        paintDocument(part, printer, false);
    } else {
        paintDocument(doc, printer, false);
    }
    return true;
}

} // namespace report
