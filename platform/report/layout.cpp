// The layout engine: walks the rows, opens and closes the groups, lets each
// section's hooks run, measures growing texts and places the passes onto
// pages. Sub-reports run through the same engine without pages, inside the
// band of their control.

#include <QFontMetricsF>
#include <QHash>

#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "platform/db/db.h"
#include "platform/report/report.h"

namespace report {

namespace {

// Stands in for the page count until the last page is known.
const QString kPageCountSlot = QStringLiteral("\x01pagecount");
// The page number, filled in when the pass lands on its page.
const QString kPageNumberSlot = QStringLiteral("\x01page");

QString numberText(double v)
{
    if (std::fabs(v - std::round(v)) < 1e-9)
        return QString::number(static_cast<long long>(std::llround(v)));
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

double numberOf(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

int textHeight(const Font &font, int width, const QString &text, bool wrap)
{
    const QFontMetricsF &fm = twipFontAndMetrics(font).metrics;
    if (!wrap || text.isEmpty())
        return static_cast<int>(std::ceil(fm.height()));
    const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1, width), 1e7), Qt::TextWordWrap, text);
    return static_cast<int>(std::ceil(r.height()));
}

// A text measured in its box at one size, as fits() asks.
struct FitQuestion {
    Font font;
    QSize box;
    bool wrap;
    QString text;
    bool operator==(const FitQuestion &) const = default;
};

size_t qHash(const FitQuestion &q, size_t seed = 0)
{
    return qHashMulti(seed, q.font.face, q.font.points, q.font.bold, q.font.italic, q.font.underline, q.box.width(),
                      q.box.height(), q.wrap, q.text);
}

// Whether the text, set as the renderer sets it, stays inside the box.
bool fits(const Font &font, const QSize &box, const QString &text, bool wrap)
{
    const QFontMetricsF &fm = twipFontAndMetrics(font).metrics;
    if (!text.contains(QLatin1Char('\n')) && fitsWidth(font, text, box.width()))
        return lineFitsHeight(font, text, box.height());
    // A text too wide is tried at one size after another, and the same
    // values (a party's name) recur row after row: each answer is kept.
    thread_local QHash<FitQuestion, bool> answers;
    FitQuestion q{font, box, wrap, text};
    if (const auto at = answers.constFind(q); at != answers.constEnd())
        return *at;
    if (answers.size() >= 20000)
        answers.clear();
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, qMax(1, box.width()), 1e7), wrap ? Qt::TextWordWrap : 0, text);
    return *answers.insert(std::move(q), r.width() <= box.width() && r.height() <= box.height());
}

// The largest size, in quarter points, at which the text fits its box; at
// most the designed size, at least half of it (and 6 pt).
Font fitted(const Font &font, const QSize &box, const QString &text, bool wrap)
{
    if (text.isEmpty() || fits(font, box, text, wrap))
        return font;
    const double least = qMin(font.points, qMax(6.0, font.points / 2));
    double points = font.points;
    // A one-line box: the width scales with the size, so start near the answer.
    const QFontMetricsF &fm = twipFontAndMetrics(font).metrics;
    if (box.height() < 2 * fm.height()) {
        const double natural = textWidth(font, text);
        if (natural > box.width())
            points = std::floor(font.points * box.width() / natural * 4) / 4 + 0.25;
    }
    Font f = font;
    for (points = qMin(points, font.points - 0.25); points > least; points -= 0.25) {
        f.points = points;
        if (fits(f, box, text, wrap))
            return f;
    }
    f.points = least;
    return f;
}

// The insets a text keeps inside its box. The inset gives way before the
// type does: in full where the text fits at its size with them, else only
// as much as leaves it room at its size (from both sides alike), and none
// where it must be set smaller or cut even so. A growing text keeps them.
std::pair<int, int> keptInsets(const Control &c)
{
    const int inset = c.insetLeft + c.insetRight;
    if (inset <= 0 || c.canGrow || c.text.isEmpty())
        return {c.insetLeft, c.insetRight};
    const auto fitsGivingUp = [&c, inset](int given) {
        return fits(c.font, QSize(c.width - inset + given, c.height), c.text, c.wordWrap);
    };
    if (fitsGivingUp(0))
        return {c.insetLeft, c.insetRight};
    if (!fitsGivingUp(inset))
        return {0, 0};
    int refused = 0, enough = inset;  // the least given up that makes room lies above refused, at most enough
    while (enough - refused > 1) {
        const int mid = (refused + enough) / 2;
        (fitsGivingUp(mid) ? enough : refused) = mid;
    }
    const int fromLeft = qMin(c.insetLeft, (enough * c.insetLeft + inset - 1) / inset);
    const int fromRight = qMin(c.insetRight, enough - fromLeft);
    return {c.insetLeft - fromLeft, c.insetRight - fromRight};
}

// One laid-out pass of a section, with items relative to its top-left.
struct Pass {
    std::vector<Item> items;
    int height = 0;
};

} // namespace

class Engine {
public:
    Engine(Report &r, bool band, int bandWidth) : R(r), m_band(band), m_bandWidth(bandWidth) {}

    Document run();
    Pass runBand();

private:
    bool loadRows();
    int breakLevel(int row) const;
    int groupEnd(int g, int start) const;
    void walkRows();
    void openGroup(int g, int row);
    void closeGroup(int g);

    void place(Section &s, bool body = true);
    void placePageFooter();
    void bind(Section &s);
    Pass measure(Section &s);
    // Binds the row, runs the format hook and measures the section; nothing
    // when the hook hid it.
    std::optional<Pass> format(Section &s);
    void put(Pass &p, int x, int y);
    void startPage();
    void finishPage();
    void newPage();
    int groupOf(const Section &s) const;

    Report &R;
    bool m_band;
    int m_bandWidth;
    Document m_doc;
    int m_passes = 0;       // detail passes the rows give
    bool m_noSource = false;

    QSize m_paper;
    int m_y = 0;
    int m_limit = INT_MAX;
    bool m_pageHasBody = false;
    bool m_breakPending = false;
    bool m_resetPending = false;
    int m_pageNumber = 0;
    std::vector<bool> m_open;
    std::vector<int> m_start;
    std::vector<int> m_end;
};

bool Engine::loadRows()
{
    R.m_row = -1;
    R.m_pageNumber = 0;
    if (R.onInitialize)
        R.onInitialize();
    m_noSource = false;
    if (R.m_hasSql) {
        db::Connection c;
        R.setRowArray(c.select(R.m_sql, R.m_params));
        m_passes = R.m_rows.rowCount();
    } else if (R.m_hasRows) {
        m_passes = R.m_rows.rowCount();
    } else {
        // No source: the sections are laid out once.
        R.setRowArray(RowArray());
        m_noSource = true;
        m_passes = 1;
    }
    if (R.onReportStart)
        R.onReportStart();
    const size_t n = R.m_groups.size();
    m_open.assign(n, false);
    m_start.assign(n, 0);
    m_end.assign(n, 0);
    return m_passes > 0;
}

int Engine::breakLevel(int row) const
{
    const int n = R.groupCount();
    if (row == 0)
        return 0;
    for (int g = 0; g < n; ++g) {
        const QString &col = R.m_groups[static_cast<size_t>(g)].column;
        if (col.isEmpty() || m_noSource)
            continue;
        if (R.valueAt(row, col).toString() != R.valueAt(row - 1, col).toString())
            return g;
    }
    return n;
}

int Engine::groupEnd(int g, int start) const
{
    int j = start + 1;
    while (j < m_passes && breakLevel(j) > g)
        ++j;
    return j - 1;
}

int Engine::groupOf(const Section &s) const
{
    for (size_t g = 0; g < R.m_groups.size(); ++g)
        if (&R.m_groups[g].header == &s || &R.m_groups[g].footer == &s)
            return static_cast<int>(g);
    if (&s == &R.m_detail)
        return R.groupCount() - 1;
    return -1;
}

void Engine::bind(Section &s)
{
    for (Control &c : s.controls) {
        switch (c.kind) {
        case ControlKind::Field:
            if (!c.column.isEmpty()) {
                const QVariant v = R.value(c.column);
                c.text = v.isNull() ? QString("") : v.toString();
            }
            break;
        case ControlKind::Summary: {
            int from = 0, to = m_passes - 1;
            const int g = c.scope == SummaryScope::Group ? groupOf(s) : -1;
            if (g >= 0 && m_open.size() > static_cast<size_t>(g)) {
                from = m_start[static_cast<size_t>(g)];
                to = m_end[static_cast<size_t>(g)];
            }
            if (m_noSource)
                to = from - 1;
            double v = 0;
            if (c.summary == SummaryFunc::Count)
                v = qMax(0, to - from + 1);
            else
                for (int r = from; r <= to; ++r)
                    v += numberOf(R.valueAt(r, c.column));
            c.value = v;
            c.text = numberText(v);
            break;
        }
        case ControlKind::PageNumber:
            c.text = kPageNumberSlot;
            break;
        case ControlKind::PageCount:
            c.text = kPageCountSlot;
            break;
        default:
            break;
        }
    }
}

Pass Engine::measure(Section &s)
{
    Pass p;
    p.items.reserve(s.controls.size());
    int height = s.height;
    // The size each shrink group is set in this pass: the smallest any of its
    // texts needs.
    std::map<QString, double> groupPoints;
    for (const Control &c : s.controls) {
        const bool text = c.kind != ControlKind::Line && c.kind != ControlKind::Box && c.kind != ControlKind::Image &&
                          c.kind != ControlKind::SubReport;
        if (!c.visible || !text || !c.shrinkToFit || c.canGrow || c.shrinkGroup.isEmpty())
            continue;
        const auto [insetLeft, insetRight] = keptInsets(c);
        const QSize room(c.width - insetLeft - insetRight, c.height);
        const double points = fitted(c.font, room, c.text, c.wordWrap).points;
        const auto [at, added] = groupPoints.try_emplace(c.shrinkGroup, points);
        if (!added)
            at->second = qMin(at->second, points);
    }
    for (Control &c : s.controls) {
        if (!c.visible)
            continue;
        Item it;
        it.name = c.name;
        it.rect = QRect(c.left, c.top, c.width, c.height);
        it.font = c.font;
        it.align = c.align;
        it.verticalCentre = c.verticalCentre;
        it.wordWrap = c.wordWrap;
        it.lineWidth = c.lineWidth;
        switch (c.kind) {
        case ControlKind::Line:
            it.kind = ItemKind::Line;
            it.line = QLine(c.left, c.top, c.left + c.width, c.top + c.height);
            break;
        case ControlKind::Box:
            it.kind = ItemKind::Box;
            break;
        case ControlKind::Image:
            if (c.image.isNull())
                continue;
            it.kind = ItemKind::Image;
            it.image = c.image;
            break;
        case ControlKind::SubReport: {
            if (!c.subReport)
                continue;
            Engine sub(*c.subReport, true, c.width);
            sub.m_pageNumber = m_pageNumber;
            Pass inner = sub.runBand();
            for (Item &i : inner.items) {
                i.rect.translate(c.left, c.top);
                i.line.translate(c.left, c.top);
                p.items.push_back(std::move(i));
            }
            // The band grows with the sub-report's rows; what lies below in
            // the band stays where it was designed.
            height = qMax(height, c.top + qMax(c.height, inner.height));
            continue;
        }
        default:
            it.kind = ItemKind::Text;
            it.text = c.text;
            const auto [insetLeft, insetRight] = keptInsets(c);
            it.rect.adjust(insetLeft, 0, -insetRight, 0);
            if (c.canGrow) {
                const int need = textHeight(c.font, it.rect.width(), c.text, c.wordWrap);
                if (need > c.height)
                    it.rect.setHeight(need);
                height = qMax(height, c.top + it.rect.height());
            } else if (c.shrinkToFit) {
                it.font = fitted(c.font, it.rect.size(), c.text, c.wordWrap);
                if (const auto g = groupPoints.find(c.shrinkGroup); g != groupPoints.end())
                    it.font.points = qMin(it.font.points, g->second);
                // A smaller one-line text stands on the line its neighbours
                // stand on, not at the top of its box (a centred one stays
                // in the middle).
                if (it.font != c.font && !c.verticalCentre) {
                    const QFontMetricsF &was = twipFontAndMetrics(c.font).metrics;
                    if (c.height < 2 * was.height()) {
                        const int drop = qRound(was.ascent() - twipFontAndMetrics(it.font).metrics.ascent());
                        it.rect.setTop(it.rect.top() + qBound(0, drop, it.rect.height()));
                    }
                }
            }
            break;
        }
        p.items.push_back(std::move(it));
    }
    // A band made shorter than its controls clips them.
    std::vector<Item> kept;
    kept.reserve(p.items.size());
    for (Item &i : p.items) {
        if (i.kind == ItemKind::Line) {
            if (qMin(i.line.y1(), i.line.y2()) >= height && height > 0)
                continue;
            if (height <= 0)
                continue;
            i.line.setP1(QPoint(i.line.x1(), qMin(i.line.y1(), height)));
            i.line.setP2(QPoint(i.line.x2(), qMin(i.line.y2(), height)));
        } else {
            if (i.rect.top() >= height)
                continue;
            if (i.rect.top() + i.rect.height() > height)
                i.rect.setHeight(height - i.rect.top());
        }
        kept.push_back(std::move(i));
    }
    p.items = std::move(kept);
    p.height = height;
    return p;
}

std::optional<Pass> Engine::format(Section &s)
{
    bind(s);
    if (s.onFormat)
        s.onFormat(s);
    if (!s.visible)
        return std::nullopt;
    Pass p = measure(s);
    if (s.onBeforePrint)
        s.onBeforePrint(s);
    return p;
}

void Engine::put(Pass &p, int x, int y)
{
    Page &page = m_doc.pages.back();
    for (Item &i : p.items) {
        if (i.kind == ItemKind::Text && i.text == kPageNumberSlot)
            i.text = QString::number(m_pageNumber);
        i.rect.translate(x, y);
        i.line.translate(x, y);
        page.items.push_back(std::move(i));
    }
}

void Engine::place(Section &s, bool body)
{
    do {
        s.m_again = false;
        s.m_breakAfter = false;
        // A new-page setting changed by a hook takes effect from the next pass.
        const NewPage np = s.newPage;
        const bool before = np == NewPage::Before || np == NewPage::BeforeAndAfter;
        // Breaks known beforehand come before the hook, so it sees its page.
        bool broken = false;
        if (!m_band && body && s.visible) {
            if ((before || m_breakPending) && m_pageHasBody)
                newPage();
            m_breakPending = false;
            broken = true;
        }
        std::optional<Pass> formatted = format(s);
        if (!formatted)
            continue;
        Pass &p = *formatted;
        if (!m_band && body) {
            if (!broken && (before || m_breakPending) && m_pageHasBody)
                newPage();
            m_breakPending = false;
            if (m_y + p.height > m_limit && m_pageHasBody)
                newPage();
        }
        put(p, m_band ? 0 : m_doc.layout.leftMargin, m_y);
        m_y += p.height;
        if (body) {
            m_pageHasBody = true;
            if (np == NewPage::After || np == NewPage::BeforeAndAfter || s.m_breakAfter)
                m_breakPending = true;
        }
    } while (s.m_again);
}

void Engine::startPage()
{
    // A page takes about as many items as the one before: room made once,
    // not grown item by item (each growth moves every item placed).
    const size_t expected = m_doc.pages.empty() ? 0 : m_doc.pages.back().items.size();
    m_doc.pages.emplace_back();
    m_doc.pages.back().items.reserve(expected + expected / 4);
    if (m_resetPending) {
        m_pageNumber = 1;
        m_resetPending = false;
    } else {
        ++m_pageNumber;
    }
    R.m_pageNumber = m_pageNumber;
    m_doc.pages.back().number = m_pageNumber;
    if (R.onPageStart)
        R.onPageStart(m_pageNumber);
    m_y = m_doc.layout.topMargin;
    m_limit = m_paper.height() - m_doc.layout.bottomMargin -
              (R.m_pageFooter.visible ? R.m_pageFooter.height : 0);
    m_pageHasBody = false;
    // The report header comes before the first page header.
    if (m_doc.pages.size() == 1 && !m_band)
        place(R.m_reportHeader);
    const bool hadBody = m_pageHasBody;
    place(R.m_pageHeader, false);
    for (size_t g = 0; g < R.m_groups.size(); ++g)
        if (m_open[g] && R.m_groups[g].header.repeatOnEveryPage)
            place(R.m_groups[g].header, false);
    m_pageHasBody = hadBody;
}

void Engine::placePageFooter()
{
    Section &s = R.m_pageFooter;
    do {
        s.m_again = false;
        std::optional<Pass> formatted = format(s);
        if (!formatted)
            continue;
        Pass &p = *formatted;
        const int y = m_paper.height() - m_doc.layout.bottomMargin - p.height;
        put(p, m_doc.layout.leftMargin, y);
    } while (false);
}

void Engine::finishPage()
{
    placePageFooter();
    if (R.onPrintProgress)
        R.onPrintProgress(m_pageNumber);
}

void Engine::newPage()
{
    finishPage();
    startPage();
}

void Engine::openGroup(int g, int row)
{
    const size_t i = static_cast<size_t>(g);
    m_start[i] = row;
    m_end[i] = m_noSource ? row : groupEnd(g, row);
    Group &grp = R.m_groups[i];
    if (grp.restartPageNumbers && row > 0 && !m_band)
        m_resetPending = true;
    place(grp.header);
    m_open[i] = true;
}

void Engine::closeGroup(int g)
{
    const size_t i = static_cast<size_t>(g);
    place(R.m_groups[i].footer);
    m_open[i] = false;
}

void Engine::walkRows()
{
    if (m_band)
        place(R.m_reportHeader);
    const int n = R.groupCount();
    for (int row = 0; row < m_passes; ++row) {
        const int level = breakLevel(row);
        if (row > 0) {
            R.m_row = row - 1;
            for (int g = n - 1; g >= level; --g)
                closeGroup(g);
        }
        R.m_row = row;
        for (int g = level; g < n; ++g)
            openGroup(g, row);
        place(R.m_detail);
    }
    R.m_row = m_passes - 1;
    for (int g = n - 1; g >= 0; --g)
        closeGroup(g);
    // A page break asked after the last section leaves no empty page.
    m_breakPending = false;
    place(R.m_reportFooter);
}

Document Engine::run()
{
    const bool any = loadRows();
    m_doc.title = R.m_title;
    m_doc.layout = R.pageSetup();
    m_paper = m_doc.layout.paperTwips();
    if (any) {
        startPage();
        walkRows();
        finishPage();
    }
    if (R.onReportEnd)
        R.onReportEnd();
    m_doc.printer = R.pageSetup();

    // Page counts, per run of page numbers.
    size_t runStart = 0;
    for (size_t i = 0; i <= m_doc.pages.size(); ++i) {
        if (i == m_doc.pages.size() || (i > runStart && m_doc.pages[i].number == 1)) {
            const int count = static_cast<int>(i - runStart);
            for (size_t k = runStart; k < i; ++k)
                m_doc.pages[k].count = count;
            runStart = i;
        }
    }
    for (Page &page : m_doc.pages)
        for (Item &it : page.items)
            if (it.kind == ItemKind::Text && it.text == kPageCountSlot)
                it.text = QString::number(page.count);
    // Handed over, not copied: the engine is done with it.
    return std::move(m_doc);
}

Pass Engine::runBand()
{
    const bool any = loadRows();
    m_doc.pages.emplace_back();
    m_y = 0;
    if (any) {
        walkRows();
    }
    if (R.onReportEnd)
        R.onReportEnd();
    Pass p;
    p.items = std::move(m_doc.pages.back().items);
    p.height = m_y;
    return p;
}

Document Report::layout()
{
    Engine e(*this, false, 0);
    return e.run();
}

} // namespace report
