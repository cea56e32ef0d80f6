/*
 * Builds up a report's layout and row source and hands the finished pages on. Every function that
 * adds a control goes through add(); control() later finds it by name and keeps the pointer.
 * setSource() and setRows() choose where the rows come from, and valueAt() reads them by column
 * name through a cache of column indexes. preview(), printWithDialog(), print() and exportPdf()
 * each run layout() anew and pass its pages on.
 */
#include "platform/report/report.h"

#include <QBuffer>
#include <QImageReader>
#include <QPageSize>
#include <QPrinterInfo>

#include <optional>

namespace report {

ReportError::ReportError(const QString &text)
    : std::runtime_error(text.toStdString()), m_text(text)
{
}

// ---- document helpers ----

QSize PageSetup::paperTwips() const
{
    QSize s = paperSizeTwips(paperSize, paperWidth, paperHeight);
    // The size comes upright, so A4 turns from 11906 x 16838 into 16838 x 11906; a custom size is
    // swapped too.
    if (orientation == 2)
        s.transpose();
    return s;
}

namespace {

// From the size's own unit: points would round A4 off by a few twips.
QSize twipsOf(const QPageSize &size)
{
    // A4 is defined as 210 x 297 mm, and 210 * 1440 / 25.4 rounds to 11906 twips; its 595 whole
    // points would give 11900.
    const QPageSize::Unit unit = size.definitionUnits();
    const QSizeF s = size.definitionSize();
    double perUnit = 20;  // twips per point
    switch (unit) {
    case QPageSize::Millimeter: perUnit = 1440 / 25.4; break;
    case QPageSize::Inch: perUnit = 1440; break;
    case QPageSize::Cicero: perUnit = 1440 / 25.4 * 4.512; break;
    case QPageSize::Didot: perUnit = 1440 / 25.4 * 0.376; break;
    default: break;
    }
    return {qRound(s.width() * perUnit), qRound(s.height() * perUnit)};
}

std::optional<QPageSize> &testPaper()
{
    static std::optional<QPageSize> paper;
    return paper;
}

}  // namespace

QSize paperSizeTwips(int paperCode, int width, int height)
{
    if (paperCode == 256 && width > 0 && height > 0)
        return {width, height};
    // A 256 without a positive width and height ends as A4 here, like an unknown code.
    QPageSize::PageSizeId id = QPageSize::id(paperCode);
    if (id == QPageSize::Custom)
        id = QPageSize::A4;
    return twipsOf(QPageSize(id));
}

PageSetup printerPaper()
{
    QPageSize size;
    if (testPaper()) {
        size = *testPaper();
    } else {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (!printer.isNull())
            size = printer.defaultPageSize();
    }
    PageSetup p;
    p.paperSize = 9;
    if (!size.isValid())
        return p;
    const int code = size.windowsId();
    // A paper whose code names another size (or none) goes by its own size.
    if (code > 0 && code != 256 && QPageSize::id(code) == size.id()) {
        p.paperSize = code;
        return p;
    }
    const QSize twips = twipsOf(size);
    p.paperSize = 256;
    // Stored upright whichever way the printer reports it, since paperTwips() does the turning:
    // 8000 x 5000 becomes width 5000, height 8000.
    p.paperWidth = qMin(twips.width(), twips.height());
    p.paperHeight = qMax(twips.width(), twips.height());
    return p;
}

void setPrinterPaperForTests(const QPageSize &paper) { testPaper() = paper; }

// First match in item order, or null. The pointer refers into this page's items and must not
// outlive them.
const Item *Page::find(const QString &name) const
{
    for (const Item &i : items)
        if (i.name == name)
            return &i;
    return nullptr;
}

std::vector<const Item *> Page::all(const QString &name) const
{
    std::vector<const Item *> out;
    for (const Item &i : items)
        if (i.name == name)
            out.push_back(&i);
    return out;
}

QStringList Document::texts(const QString &name) const
{
    QStringList out;
    for (const Page &p : pages)
        for (const Item *i : p.all(name))
            out << i->text;
    return out;
}

bool Page::hasText(const QString &text) const
{
    for (const Item &i : items)
        if (i.kind == ItemKind::Text && i.text == text)
            return true;
    return false;
}

// ---- controls ----

bool Control::setImageFile(const QString &path)
{
    // Dropped before anything can fail, so an unreadable source does not leave the previous
    // record's picture standing.
    image = QImage();
    if (path.isEmpty())
        return false;
    QImageReader r(path);
    r.setAutoTransform(true);
    image = r.read();
    return !image.isNull();
}

bool Control::setImageBytes(const QByteArray &bytes)
{
    image = QImage();
    if (bytes.isEmpty())
        return false;
    // QBuffer needs a non-const array to point at, and this one must outlive the reader.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    QImageReader r(&buf);
    r.setAutoTransform(true);
    image = r.read();
    return !image.isNull();
}

// ---- report ----

Report::Report()
{
    m_reportHeader.kind = SectionKind::ReportHeader;
    m_reportHeader.name = QStringLiteral("ReportHeader");
    m_pageHeader.kind = SectionKind::PageHeader;
    m_pageHeader.name = QStringLiteral("PageHeader");
    m_detail.kind = SectionKind::Detail;
    m_detail.name = QStringLiteral("Detail");
    m_pageFooter.kind = SectionKind::PageFooter;
    m_pageFooter.name = QStringLiteral("PageFooter");
    m_reportFooter.kind = SectionKind::ReportFooter;
    m_reportFooter.name = QStringLiteral("ReportFooter");
}

Report::~Report() = default;

Group &Report::addGroup(const QString &column, int headerHeight, int footerHeight)
{
    Group &g = m_groups.emplace_back();
    // Counted after the append, so names start at 1 while group() starts at 0: group(0) has
    // GroupHeader1.
    const QString n = QString::number(m_groups.size());
    g.column = column;
    g.header.kind = SectionKind::GroupHeader;
    g.header.name = QStringLiteral("GroupHeader") + n;
    g.header.height = headerHeight;
    g.footer.kind = SectionKind::GroupFooter;
    g.footer.name = QStringLiteral("GroupFooter") + n;
    g.footer.height = footerHeight;
    return g;
}

Group &Report::group(int index)
{
    if (index < 0 || index >= groupCount())
        throw ReportError(QStringLiteral("No group %1 in the report").arg(index));
    return m_groups[static_cast<size_t>(index)];
}

Control &Report::add(Section &s, ControlKind kind, const QString &name, int left, int top, int width,
                     int height, const Font &font)
{
    // A kept name may now belong to another control: if it was found in the page footer and is now
    // added to the page header, the header's one comes first in control()'s search.
    m_controls.clear();
    Control &c = s.controls.emplace_back();
    c.kind = kind;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.font = font;
    return c;
}

Control &Report::addLabel(Section &s, const QString &name, const QString &text, int left, int top,
                          int width, int height, const Font &font)
{
    Control &c = add(s, ControlKind::Label, name, left, top, width, height, font);
    c.text = text;
    return c;
}

Control &Report::addField(Section &s, const QString &name, const QString &column, int left, int top,
                          int width, int height, const Font &font)
{
    Control &c = add(s, ControlKind::Field, name, left, top, width, height, font);
    c.column = column;
    return c;
}

// From (500, 100) to (200, 100) gives left 500, width -300 and height 0, so the direction is kept.
Control &Report::addLine(Section &s, const QString &name, int x1, int y1, int x2, int y2,
                         int lineWidth)
{
    // A line keeps its two ends as left/top and a signed width/height.
    Control &c = add(s, ControlKind::Line, name, x1, y1, x2 - x1, y2 - y1, Font());
    c.lineWidth = lineWidth;
    return c;
}

Control &Report::addBox(Section &s, const QString &name, int left, int top, int width, int height,
                        int lineWidth)
{
    Control &c = add(s, ControlKind::Box, name, left, top, width, height, Font());
    c.lineWidth = lineWidth;
    return c;
}

Control &Report::addImage(Section &s, const QString &name, int left, int top, int width, int height)
{
    return add(s, ControlKind::Image, name, left, top, width, height, Font());
}

Control &Report::addSummary(Section &s, const QString &name, SummaryFunc func,
                            const QString &column, int left, int top, int width, int height,
                            const Font &font, SummaryScope scope)
{
    Control &c = add(s, ControlKind::Summary, name, left, top, width, height, font);
    c.summary = func;
    c.column = column;
    c.scope = scope;
    return c;
}

Control &Report::addPageNumber(Section &s, const QString &name, int left, int top, int width,
                               int height, const Font &font)
{
    return add(s, ControlKind::PageNumber, name, left, top, width, height, font);
}

Control &Report::addPageCount(Section &s, const QString &name, int left, int top, int width,
                              int height, const Font &font)
{
    return add(s, ControlKind::PageCount, name, left, top, width, height, font);
}

Control &Report::addSubReport(Section &s, const QString &name, int left, int top, int width,
                              int height)
{
    return add(s, ControlKind::SubReport, name, left, top, width, height, Font());
}

// Searches the five fixed sections, then the groups from the outermost in, header before footer.
// When a name occurs twice the first match wins. A miss is not kept, so a control added later is
// still found.
Control &Report::control(const QString &name)
{
    if (Control *known = m_controls.value(name))
        return *known;
    auto look = [&](Section &s) -> Control * {
        for (Control &c : s.controls)
            if (c.name == name)
                return &c;
        return nullptr;
    };
    Control *found = nullptr;
    for (Section *s : {&m_reportHeader, &m_pageHeader, &m_detail, &m_pageFooter, &m_reportFooter})
        if (!found)
            found = look(*s);
    for (Group &g : m_groups) {
        if (!found)
            found = look(g.header);
        if (!found)
            found = look(g.footer);
    }
    // The pointer stays good because appending to a deque does not move its elements; removing
    // controls or inserting before the end would break that.
    if (found)
        return *m_controls.insert(name, found).value();
    throw ReportError(QStringLiteral("No control %1 in the report").arg(name));
}

PageSetup &Report::pageSetup()
{
    if (!m_paperKnown) {
        m_paperKnown = true;
        const PageSetup printer = printerPaper();
        m_setup.paperSize = printer.paperSize;
        m_setup.paperWidth = printer.paperWidth;
        m_setup.paperHeight = printer.paperHeight;
    }
    return m_setup;
}

void Report::setPage(int orientation, int paperSize, int left, int top, int right, int bottom)
{
    // Without this the first pageSetup() call would replace the paper size given here with the
    // printer's.
    m_paperKnown = true;
    m_setup.orientation = orientation;
    m_setup.paperSize = paperSize;
    m_setup.leftMargin = left;
    m_setup.topMargin = top;
    m_setup.rightMargin = right;
    m_setup.bottomMargin = bottom;
}

// The last call of setSource() or setRows() decides the source, as each clears the other's flag.
void Report::setSource(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
    m_hasSql = true;
    m_hasRows = false;
}

void Report::setRowArray(RowArray rows)
{
    m_rows = std::move(rows);
    // The kept indexes belong to the old array: a column at 0 there may be at 2 in the new one.
    m_columns.clear();
}

void Report::setRows(const RowArray &rows)
{
    setRowArray(rows);
    m_hasRows = true;
    m_hasSql = false;
}

QVariant Report::valueAt(int row, const QString &column) const
{
    // Checked before the column, so looking ahead from the last record, or reading at row -1,
    // gives an empty value even for an unknown name.
    if (row < 0 || row >= m_rows.rowCount())
        return {};
    auto known = m_columns.constFind(column);
    if (known == m_columns.constEnd())
        known = m_columns.insert(column, m_rows.columnIndex(column));
    const int c = *known;
    if (c < 0) {
        // Arrays handed in without names are read by position in the hooks.
        if (!m_rows.columns.isEmpty())
            throw ReportError(QStringLiteral("No column %1 in the report's rows").arg(column));
        return {};
    }
    return m_rows(c, row);
}

QString Report::textAt(int row, const QString &column) const
{
    const QVariant v = valueAt(row, column);
    if (!v.isValid() || v.isNull())
        return QString("");
    // Padding is removed at both ends, so a stored "A01   " gives "A01".
    return v.toString().trimmed();
}

} // namespace report

// ---- running ----

#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/ui/modal.h"

namespace report {

// The layout runs before the dialog exists, so an error in it is thrown without a window having
// opened.
bool Report::preview(QWidget *parent)
{
    PreviewDialog dialog(layout(), parent);
    showModal(&dialog);
    return dialog.printed() || dialog.savedPdf();
}

bool Report::printWithDialog(QWidget *parent)
{
    // Qualified to reach the free function; the bare name would find this one-argument member and
    // not compile.
    return report::printWithDialog(layout(), parent);
}

void Report::print()
{
    printToDefaultPrinter(layout());
}

// The pages are finished before writePdf() starts, so a failed layout does not touch an existing
// file.
void Report::exportPdf(const QString &file)
{
    writePdf(layout(), file);
}

} // namespace report
