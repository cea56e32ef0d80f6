#include "platform/report/render.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>

#include <vector>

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

// The plain texts of a page, gathered into one glyph run per font and drawn
// at once: the PDF then sets its state and opens a text object once per
// font on the page, not once per text, which halves what it writes and
// compresses. All are black, so the order they land in changes nothing.
class TextRuns {
public:
    // A one-line text that fits its box, set where QPainter::drawText sets
    // it (top of the box, aligned across it) from its glyphs.
    void add(QPainter &p, const Item &i)
    {
        if (setPlainLine(i.font, i.text, m_plain)) {
            const QPointF at = origin(i, m_plain.advance);
            Run &r = of(m_plain.face);
            r.glyphs += m_plain.glyphs;
            for (const double x : m_plain.offsets)
                r.positions.push_back(QPointF(at.x() + x, at.y() + m_plain.baseline));
            return;
        }
        const ShapedLine &line = shapedLine(i.font, i.text);
        const QPointF at = origin(i, line.advance);
        for (const QGlyphRun &run : line.runs) {
            if (run.flags() != QGlyphRun::GlyphRunFlags()) {
                // Underlined and the like: drawn with their decoration.
                p.drawGlyphRun(at, run);
                continue;
            }
            Run &r = of(run.rawFont());
            r.glyphs += run.glyphIndexes();
            for (const QPointF &pos : run.positions())
                r.positions.push_back(at + pos);
        }
    }

    void draw(QPainter &p)
    {
        for (const Run &r : m_runs) {
            QGlyphRun run;
            run.setRawFont(r.font);
            run.setGlyphIndexes(r.glyphs);
            run.setPositions(r.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        m_runs.clear();
    }

private:
    static QPointF origin(const Item &i, double advance)
    {
        QPointF at(i.rect.x(), i.rect.y());
        if (i.align == Align::Right)
            at.rx() += i.rect.width() - advance;
        else if (i.align == Align::Center)
            at.rx() += (i.rect.width() - advance) / 2;
        return at;
    }

    struct Run {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Run &of(const QRawFont &font)
    {
        for (Run &r : m_runs)
            if (r.font == font)
                return r;
        m_runs.push_back({font, {}, {}});
        return m_runs.back();
    }
    std::vector<Run> m_runs;
    PlainLine m_plain;  // the line being added, its lists reused
};

// Characters QPainter::drawText reads as other than text in a line.
bool plainLine(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c.unicode() == 0x9c)
            return false;
    return true;
}

} // namespace

void renderPage(QPainter &p, const Page &page)
{
    // Every text, line and box is black.
    p.setPen(Qt::black);
    TextRuns runs;
    for (const Item &i : page.items) {
        switch (i.kind) {
        case ItemKind::Text: {
            if (i.text.isEmpty())
                break;
            const TwipFont &tf = twipFontAndMetrics(i.font);
            // A text that fits on one line is drawn unwrapped, so a rounding
            // difference from the measuring scale cannot break it.
            const bool fitsLine = !i.text.contains(QLatin1Char('\n')) && fitsWidth(i.font, i.text, i.rect.width());
            const bool fitsBox = fitsLine && lineFitsHeight(i.font, i.text, i.rect.height());
            // Most texts: set from their glyphs, shaped once per font and
            // text, with the page's others; one centred down its box is
            // left to drawText, which places it.
            if (fitsBox && !i.verticalCentre && plainLine(i.text)) {
                runs.add(p, i);
                break;
            }
            int flags = flagsOf(i);
            if (fitsLine)
                flags &= ~Qt::TextWordWrap;
            p.setFont(tf.font);
            // A line that fits its box has nothing to cut: drawn without a
            // clip and a saved state, which cost the PDF most of its time.
            if (fitsBox) {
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
    runs.draw(p);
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
