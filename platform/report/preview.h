#pragma once
// The preview window of a laid-out report: one page at a time, zoom, page
// moves, printing through the printer dialog and saving as PDF. It opens on
// the available screen with the page fitted: a sideways page to the window's
// width, an upright one whole.

#include <QDialog>

#include "platform/report/document.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class PreviewDialog : public QDialog {
public:
    // Zooms that follow the window's size: the whole page, or its width.
    enum class Fit { None, WholePage, PageWidth };

    explicit PreviewDialog(Document doc, QWidget *parent = nullptr);

    const Document &document() const { return m_doc; }
    int pageIndex() const { return m_page; }  // 0-based
    int pageCount() const { return static_cast<int>(m_doc.pages.size()); }
    void setPage(int index);
    int zoom() const { return m_zoom; }       // percent, also the one a fit gives
    void setZoom(int percent);                // a fixed zoom
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);

    // The buttons' actions, also for the keys.
    void printPages();
    void savePdf();
    // Whether the pages went to a printer from this window; whether they
    // were written into a PDF file from it.
    bool printed() const { return m_printed; }
    bool savedPdf() const { return m_savedPdf; }
    // The file 存成PDF proposes: the report's title and today's ROC date
    // (yyyMMdd) in the user's documents folder.
    QString proposedPdfFile() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void applyFit();
    void refresh();

    Document m_doc;
    int m_page = 0;
    int m_zoom = 100;
    bool m_printed = false;
    bool m_savedPdf = false;
    Fit m_fit = Fit::WholePage;
    QLabel *m_image = nullptr;
    QLabel *m_position = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace report
