#pragma once
// The preview window of a laid-out report: one page at a time, zoom, page
// moves, printing through the printer dialog and saving as PDF.

#include <QDialog>

#include "platform/report/document.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class PreviewDialog : public QDialog {
public:
    explicit PreviewDialog(Document doc, QWidget *parent = nullptr);

    int pageIndex() const { return m_page; }  // 0-based
    int pageCount() const { return static_cast<int>(m_doc.pages.size()); }
    void setPage(int index);
    int zoom() const { return m_zoom; }       // percent
    void setZoom(int percent);

    // The buttons' actions, also for the keys.
    void printPages();
    void savePdf();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();

    Document m_doc;
    int m_page = 0;
    int m_zoom = 100;
    QLabel *m_image = nullptr;
    QLabel *m_position = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace report
