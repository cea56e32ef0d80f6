#pragma once
// Painting laid-out pages: onto a printer, a PDF file or a preview image.
// The painter works in twips from the paper's top-left corner.

#include <QImage>

#include "platform/report/document.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

// Draws one page; the painter's unit must be one twip.
void renderPage(QPainter &painter, const Page &page);
// Paints every page, first setting the device's paper from the document's
// printer set-up unless the user chose it already. Throws ReportError when
// the device cannot be opened.
void paintDocument(const Document &doc, QPagedPaintDevice &device, bool setPaper = true);
// The paper of a page set-up as the printer gets it.
void applyPaper(QPagedPaintDevice &device, const PageSetup &setup);
// One page as an image at the given resolution (dots per inch).
QImage pageImage(const Document &doc, int pageIndex, double dpi);

void writePdf(const Document &doc, const QString &file);
// Straight to the default printer; ReportError when there is none.
void printToDefaultPrinter(const Document &doc);
// The printer dialog (through showModal), then printing; false when cancelled.
bool printWithDialog(const Document &doc, QWidget *parent);

} // namespace report
