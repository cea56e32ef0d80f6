/*
 * Lays out the printed list of indirect document lines and works out its subtotals and total while
 * the rows are formatted. One group spans the whole list: its header repeats on every page and its
 * footer closes the list. The detail callback adds each amount to two running sums and looks one
 * row ahead to see where a run of equal keys ends, printing and clearing the subtotal there. The
 * rows must therefore arrive sorted by the chosen key, and be formatted once each and in order.
 */
#include "accounts/indirect_list_report.h"

#include <iterator>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/vb.h"

using namespace report;

namespace {

// The field is the name of the detail control, not of a data column; the detail callback sets its
// text.
struct Column {
    const char *heading;
    const char *field;
    int left, width;
    Align align;
};

// Right edge of the rules.
constexpr int kRight = 10710;

// A missing amount prints as blank while a real zero prints "0"; 1234567 prints "1,234,567".
QString amountText(const QVariant &v) { return v.isNull() || v.toString().isEmpty() ? QString() : vb::Format(v.toDouble(), QStringLiteral("#,##0")); }

// The captions are a little wider than their boxes at 11 points: one line,
// set smaller, rather than wrapped out of sight.
void fitOneLine(Control &c)
{
    c.wordWrap = false;
    c.shrinkToFit = true;
}

}  // namespace

IndirectListReport::IndirectListReport(indirect::Kind kind, const indirect::ListSelection &selection,
                                       const RowArray &rows)
{
    // Must be the column the rows are sorted by. The form meets this by giving the same selection
    // to listRows and to this report.
    const QString keyColumn = selection.bySubject ? QStringLiteral("科目") : QStringLiteral("日期");
    // Set before the heading is built, because the heading takes its text from title().
    setTitle(indirect::names(kind).lineView);
    // Both sums start from zero on each run; otherwise a second run would add to the first one's
    // total.
    onReportStart = [this] {
        setPage(1, 1, 400, 300, 400, 1000);
        m_subtotal = 0;
        m_total = 0;
    };
    setRows(rows);
    const Font f = ming(11);

    Group &whole = addGroup();
    Section &head = whole.header;
    head.name = QStringLiteral("GroupHeader1");
    head.height = 2265;
    head.repeatOnEveryPage = true;
    RosterHeading h;
    h.title = title();
    h.titleName = QStringLiteral("Label1");
    h.companyLeft = 90;
    h.companyWidth = 10620;
    h.titleLeft = 3870;
    h.titleWidth = 3060;
    h.pageCaption = {QStringLiteral("Label頁次"), 8640, 1305, 1080, 270};
    h.page = {QStringLiteral("txt頁次"), 9720, 1305, 990, 270};
    h.dateCaption = {QStringLiteral("Label印表日期"), 8640, 1575, 1080, 270};
    h.date = {QStringLiteral("txt印表日期"), 9720, 1575, 990, 270};
    h.pageCaptionText = QStringLiteral("頁       次：");
    h.font = f;
    h.centred = true;
    // Creates the controls named in h, so it has to come before the two look-ups below.
    AddRosterHeading(*this, head, h);
    fitOneLine(control(QStringLiteral("Label頁次")));
    fitOneLine(control(QStringLiteral("Label印表日期")));
    // The ranges as the selection gave them, open ends filled.
    const auto range = [&](const char *caption, const char *from, const char *to, int top, int width,
                           const QString &fromText, const QString &toText) {
        fitOneLine(addLabel(head, QStringLiteral("Label") + QString::fromUtf8(from), QString::fromUtf8(caption), 90, top,
                            630, 270, f));
        addLabel(head, QString::fromUtf8(from), fromText, 720, top, width, 270, f).shrinkToFit = true;
        addLabel(head, QStringLiteral("Label") + QString::fromUtf8(to), QStringLiteral("～"), 720 + width, top, 270, 270, f);
        addLabel(head, QString::fromUtf8(to), toText, 990 + width, top, width, 270, f).shrinkToFit = true;
    };
    // With width 900 the first date spans 720 to 1620, the ～ runs to 1890 and the second date to
    // 2790. The number row below uses 1080 and ends at 3150.
    range("日期：", "txt日期起", "txt日期迄", 1305, 900, ListDateText(selection.dateFrom),
          ListDateText(selection.dateToText()));
    range("單號：", "txt單號起", "txt單號迄", 1575, 1080, selection.numberFrom, selection.numberToText());
    addLine(head, QStringLiteral("Line1"), 90, 1890, kRight, 1890);

    // Each detail field stands under its heading with the same left and width. The last column
    // ends at 9675 + 1035 = 10710, which is kRight; keep that sum when changing widths.
    static const Column columns[] = {
        {"單     號", "txt單號", 90, 1125, Align::Center},   {"日    期", "txt日期", 1260, 900, Align::Center},
        {"科　　　　目", "txt科目", 2205, 2160, Align::Left}, {"經   辦", "txt經辦", 4410, 900, Align::Left},
        {"說　　　　　　　明", "txt說明", 5355, 3330, Align::Left}, {"金    額", "txt金額", 8730, 900, Align::Right},
        {"小    計", "txt小計", 9675, 1035, Align::Right},
    };
    Section &d = detail();
    d.height = 420;
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const Column &c = columns[i];
        addLabel(head, QStringLiteral("Label%1").arg(i + 10), QString::fromUtf8(c.heading), c.left, 1950, c.width, 270, f)
            .align = Align::Center;
        addLine(head, QStringLiteral("Line%1").arg(i + 10), c.left, 2250, c.left + c.width, 2250);
        // Index 6 is 小計, set at 12 points like the grand total in the footer. A column inserted
        // before it would shift this index.
        Control &field = addField(d, QString::fromUtf8(c.field), QString(), c.left, 75, c.width, 270,
                                  i == 6 ? ming(12) : f);
        field.align = c.align;
        field.shrinkToFit = true;
    }
    addLine(d, QStringLiteral("Line2"), 90, 405, kRight, 405);
    d.onFormat = [this, keyColumn](Section &) {
        for (const char *name : {"單號", "科目", "經辦", "說明"})
            control(QStringLiteral("txt") + QString::fromUtf8(name)).text = vb::Trim(text(QString::fromUtf8(name)));
        control(QStringLiteral("txt日期")).text = ListDateText(text(QStringLiteral("日期")));
        const QVariant amount = value(QStringLiteral("金額"));
        control(QStringLiteral("txt金額")).text = amountText(amount);
        // A null or empty amount counts as 0 here, though its cell prints blank.
        m_subtotal += amount.toDouble();
        m_total += amount.toDouble();
        // The last row of its run of one key carries the run's subtotal.
        const QString key = vb::Trim(text(keyColumn));
        // Keys 甲, 甲, 乙 with amounts 100, 200 and 50 print no subtotal on the first row, 300 on the
        // second and 50 on the third, for a total of 350. The row count is tested first, so the
        // last row closes its run without reading past the end. Both keys are trimmed, so padding
        // does not split a run.
        const bool last = row() + 1 >= rowCount() || vb::Trim(textAt(row() + 1, keyColumn)) != key;
        Control &subtotal = control(QStringLiteral("txt小計"));
        // Set on every row, since the one control serves all rows and would otherwise keep the
        // state of the row before.
        subtotal.visible = last;
        if (last) {
            subtotal.text = vb::Format(m_subtotal, QStringLiteral("#,##0"));
            m_subtotal = 0;
        }
    };

    Section &foot = whole.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 525;
    addLine(foot, QStringLiteral("Line3"), 90, 0, kRight, 0);
    addLine(foot, QStringLiteral("Line4"), 90, 450, kRight, 450);
    fitOneLine(addLabel(foot, QStringLiteral("Label合計"), QStringLiteral("合　　計："), 90, 120, 1080, 270, f));
    addField(foot, QStringLiteral("Field2"), QString(), 1170, 120, 720, 270, f).align = Align::Center;
    addLabel(foot, QStringLiteral("Label件"), QStringLiteral("件"), 1890, 120, 360, 270, f);
    Control &sum = addField(foot, QStringLiteral("Field4"), QString(), 8730, 90, 1980, 300, ming(12));
    sum.align = Align::Right;
    sum.shrinkToFit = true;
    foot.onFormat = [this](Section &) {
        // Counts the lines printed, not the documents: a document with three lines adds 3.
        control(QStringLiteral("Field2")).text = QString::number(rowCount());
        control(QStringLiteral("Field4")).text = vb::Format(m_total, QStringLiteral("#,##0"));
    };
}
