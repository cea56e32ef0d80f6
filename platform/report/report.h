#pragma once
// A report layout: sections holding controls placed in twips, a row source
// (a statement or a row array), and hooks the layout code fills in. layout()
// runs the report and gives the laid-out pages; preview(), printWithDialog(),
// print() and exportPdf() run it and send the pages on.
//
// A layout is usually a subclass that declares its sections in the
// constructor and sets the hooks as lambdas:
//
//   auto &g = addGroup();                       // one group, whole report
//   g.header.height = 2085; g.header.repeatOnEveryPage = true;
//   addLabel(g.header, "lbl標題", "客戶名冊資料表", 3870, 540, 3150, 540, kai(18));
//   addField(detail(), "fld代號", "客戶代號", 90, 60, 990, 270);
//   detail().onFormat = [this](Section &) { ++m_rows; };

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/db/rowarray.h"
#include "platform/report/document.h"
#include "platform/report/font.h"

class QPageSize;
class QWidget;

namespace report {

// A report that cannot be laid out or printed; text() is for the message box.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

class Report;

enum class ControlKind { Label, Field, Line, Box, Image, Summary, PageNumber, PageCount, SubReport };
enum class SummaryFunc { Count, Sum };
// Group: the rows of the group whose header or footer holds the field (the
// innermost group in the detail); Report: every row.
enum class SummaryScope { Group, Report };

struct Control {
    ControlKind kind = ControlKind::Label;
    QString name;
    int left = 0, top = 0, width = 0, height = 0;  // twips in the section
    QString text;     // labels; fields set by code; a bound field's text each row
    QString column;   // bound column of a field or the summed column
    Font font;
    Align align = Align::Left;
    bool visible = true;
    bool canGrow = false;   // the text's height may make the control and band taller
    bool wordWrap = true;
    // A text too big for the box is set smaller, down to half its size (not
    // under 6 pt), so it fits; whatever still does not fit, or any text of a
    // control without this, is cut at the box's edges.
    bool shrinkToFit = false;
    // Shrinking controls of one pass that name the same group are all set in
    // the smallest size any of them needs, so a block reads in one size.
    QString shrinkGroup;
    // The text stands in the middle of its box's height, not at its top.
    bool verticalCentre = false;
    // Twips kept clear inside the box's left and right edges: the text is
    // aligned, fitted and cut in what is left, so a box may start or end on
    // a rule or a neighbour and its text still keep clear of it. The inset
    // gives way before the type does: a text that fits its box at its size
    // only with less of the inset keeps that much less, and one that fits
    // only smaller or cut keeps none.
    int insetLeft = 0, insetRight = 0;
    int lineWidth = 15;     // lines and boxes
    QImage image;           // pictures
    SummaryFunc summary = SummaryFunc::Count;
    SummaryScope scope = SummaryScope::Group;
    QVariant value;         // a summary's number after it is computed
    std::shared_ptr<Report> subReport;  // laid out inside this control's band

    // Pictures: from a file or from bytes (e.g. a binary column). An empty
    // or unreadable source leaves the control empty; returns whether a
    // picture was loaded.
    bool setImageFile(const QString &path);
    bool setImageBytes(const QByteArray &bytes);
};

enum class SectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };
enum class NewPage { None, Before, After, BeforeAndAfter };

struct Section {
    SectionKind kind = SectionKind::Detail;
    QString name;
    int height = 0;  // twips; a format hook may change it (controls below are clipped)
    bool visible = true;
    NewPage newPage = NewPage::None;
    bool repeatOnEveryPage = false;  // group headers: again at the top of each page

    // Called before each pass of the section is laid out, after bound fields
    // and summaries are filled: may set texts, hide or show controls or the
    // section, change the height, ask for another pass or a new page.
    std::function<void(Section &)> onFormat;
    // Called after the pass is measured, before it goes onto the page.
    std::function<void(Section &)> onBeforePrint;

    // From a hook: lay this section out once more after this pass (filler
    // rows, or one pass per array row kept by the layout itself).
    void layoutAgain() { m_again = true; }
    // From a hook: start a new page after this pass (the newPage setting
    // itself, when a hook changes it, applies from the next pass).
    void breakAfter() { m_breakAfter = true; }

    std::deque<Control> controls;

private:
    friend class Engine;
    bool m_again = false;
    bool m_breakAfter = false;
};

struct Group {
    QString column;  // empty: one group over the whole report
    bool restartPageNumbers = false;  // each group starts again at page 1
    Section header;
    Section footer;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // ---- layout ----
    Section &reportHeader() { return m_reportHeader; }
    Section &pageHeader() { return m_pageHeader; }
    Section &detail() { return m_detail; }
    Section &pageFooter() { return m_pageFooter; }
    Section &reportFooter() { return m_reportFooter; }
    // Groups nest in the order they are added (the first is outermost).
    Group &addGroup(const QString &column = QString(), int headerHeight = 0, int footerHeight = 0);
    Group &group(int index);  // 0 = outermost
    int groupCount() const { return static_cast<int>(m_groups.size()); }

    Control &addLabel(Section &s, const QString &name, const QString &text, int left, int top,
                      int width, int height, const Font &font = Font());
    // A field bound to a column (empty column: set by code).
    Control &addField(Section &s, const QString &name, const QString &column, int left, int top,
                      int width, int height, const Font &font = Font());
    Control &addLine(Section &s, const QString &name, int x1, int y1, int x2, int y2,
                     int lineWidth = 15);
    Control &addBox(Section &s, const QString &name, int left, int top, int width, int height,
                    int lineWidth = 15);
    Control &addImage(Section &s, const QString &name, int left, int top, int width, int height);
    Control &addSummary(Section &s, const QString &name, SummaryFunc func, const QString &column,
                        int left, int top, int width, int height, const Font &font = Font(),
                        SummaryScope scope = SummaryScope::Group);
    // The running page number and the pages of its run, filled in when the
    // pass lands on its page (hooks read pageNumber() instead).
    Control &addPageNumber(Section &s, const QString &name, int left, int top, int width,
                           int height, const Font &font = Font());
    Control &addPageCount(Section &s, const QString &name, int left, int top, int width,
                          int height, const Font &font = Font());
    Control &addSubReport(Section &s, const QString &name, int left, int top, int width,
                          int height);

    // The control of that name in any section; throws ReportError when none.
    Control &control(const QString &name);

    // What the report is called where it is offered as a file (the preview's
    // 存成PDF proposes it as the file name).
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

    // ---- page set-up (usually set in onReportStart) ----
    // Until the layout names a paper, the paper the default printer is set
    // to when the set-up is first read (printerPaper()): a layout that keeps
    // pageSetup().paperSize prints on the printer's current paper.
    PageSetup &pageSetup();
    void setPage(int orientation, int paperSize, int left, int top, int right, int bottom);

    // ---- row source (usually set in onInitialize) ----
    // A statement run with bound values through db::Connection when the
    // report starts.
    void setSource(const QString &sql, const QVariantList &params = {});
    // A row array handed in: first index column, second record.
    void setRows(const RowArray &rows);

    // ---- for the hooks ----
    const RowArray &rows() const { return m_rows; }
    int row() const { return m_row; }            // current record, -1 before the first
    int rowCount() const { return m_rows.rowCount(); }
    QVariant value(const QString &column) const { return valueAt(m_row, column); }
    QString text(const QString &column) const { return textAt(m_row, column); }
    // Look-ahead/behind: any record of the source; empty outside it.
    QVariant valueAt(int row, const QString &column) const;
    QString textAt(int row, const QString &column) const;
    int pageNumber() const { return m_pageNumber; }

    // Events, in the order a run raises them.
    std::function<void()> onInitialize;         // set the row source
    std::function<void()> onReportStart;        // page set-up
    std::function<void(int page)> onPageStart;
    std::function<void(int page)> onPrintProgress;  // after each page
    std::function<void()> onReportEnd;          // may still change the printer's paper

    // ---- running ----
    // Runs the report and returns its pages. Database errors come as DbError.
    Document layout();
    // Modal preview window (pages, zoom, moves, print, save as PDF); true
    // when its pages left it, printed or saved as a PDF.
    bool preview(QWidget *parent = nullptr);
    // Printer dialog, then print; false when the dialog was cancelled.
    bool printWithDialog(QWidget *parent = nullptr);
    // Straight to the default printer; ReportError when there is none.
    void print();
    // A PDF file of the pages.
    void exportPdf(const QString &file);

private:
    friend class Engine;
    Control &add(Section &s, ControlKind kind, const QString &name, int left, int top, int width,
                 int height, const Font &font);

    Section m_reportHeader, m_pageHeader, m_detail, m_pageFooter, m_reportFooter;
    std::deque<Group> m_groups;
    PageSetup m_setup;
    bool m_paperKnown = false;  // the printer's paper read, or one set
    QString m_title;

    // Looked up by name for every row: kept once found (controls never
    // move, and a control added later clears what was kept).
    QHash<QString, Control *> m_controls;
    mutable QHash<QString, int> m_columns;  // of m_rows
    void setRowArray(RowArray rows);

    QString m_sql;
    QVariantList m_params;
    bool m_hasSql = false;
    bool m_hasRows = false;
    RowArray m_rows;
    int m_row = -1;
    int m_pageNumber = 0;
};

// The paper of a printer paper code, upright, in twips; 256 takes the given
// width and height. An unknown code gives A4.
QSize paperSizeTwips(int paperCode, int width = 0, int height = 0);

// The paper the default printer is set to now, upright: its paper code, or
// 256 with its size when it has none; A4 when there is no printer. Only the
// paper fields of the set-up are filled.
PageSetup printerPaper();
// Stands in for the default printer's paper from now on; an invalid size
// for a machine without a printer.
void setPrinterPaperForTests(const QPageSize &paper);

} // namespace report
