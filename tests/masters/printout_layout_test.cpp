// Every printout of the masters, laid out with long but real-looking data
// under a long company name, and measured with the metrics of the fonts the
// pages are printed in: each text stays inside its box and the page's
// printable area, and no two texts' ink overlaps or touches.
//
// MAROVEL_PRINTOUT_DIR=<folder> also writes each printout there as a PDF,
// to look at.

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "accounts/billing_statement_report.h"
#include "accounts/bulk_mail_reports.h"
#include "accounts/monthly_billing_report.h"
#include "accounts/receivable_list_reports.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/bank_roster_report.h"
#include "masters/customer_roster_reports.h"
#include "masters/die_reports.h"
#include "masters/employee_roster_reports.h"
#include "masters/memo_reports.h"
#include "masters/memo_store.h"
#include "masters/phrase_reports.h"
#include "masters/product_reports.h"
#include "masters/vendor_roster_reports.h"
#include "platform/db/db.h"
#include "platform/report/render.h"
#include "sales/delivery_list_report.h"
#include "sales/delivery_print.h"
#include "sales/delivery_report.h"
#include "sales/quotation_print.h"
#include "sales/quotation_report.h"
#include "sales/workorder_list_report.h"
#include "sales/workorder_print.h"
#include "sales/workorder_tickets.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Texts on one line closer than this (about 1 mm) read as one.
const double kLeastGap = 60;

// Where a text is drawn in its box, before any cutting: its lines as the
// renderer breaks them, placed by the box's alignment.
QRectF drawnExtent(const Item &i)
{
    // Measuring with twipFont keeps the metrics in the same twips as the item's box, so the widths
    // and heights below compare with i.rect directly, with no scaling.
    const QFontMetricsF fm(twipFont(i.font));
    int flags = i.verticalCentre ? Qt::AlignVCenter : Qt::AlignTop;
    flags |= i.align == Align::Right ? Qt::AlignRight : i.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    // Text that just fits, its advance equal to the box width, still counts as one line. A line
    // break in the text rules that out however short the parts are.
    const bool oneLine = !i.text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(i.text) <= i.rect.width();
    // Wrapping is asked for only when the control allows it and the text needs it. A long text in
    // a control without wordWrap stays on one line here and runs past its box, which is how
    // textProblems comes to see it as cut.
    if (i.wordWrap && !oneLine)
        flags |= Qt::TextWordWrap;
    // The box is only a starting point for this call: a text that needs more room gets back a
    // rectangle larger than the box. Callers compare the two, so the result must not be clipped
    // here.
    return fm.boundingRect(QRectF(i.rect), flags, i.text);
}

// The ink of a text as the renderer draws it: one line at the top or in the
// middle of its box, placed by its alignment, cut at the box.
QRectF inkExtent(const Item &i)
{
    // The fit test below has to stay the same as the one in drawnExtent, so that both functions
    // agree on which texts are a single line.
    const QFontMetricsF fm(twipFont(i.font));
    const QRectF box(i.rect);
    const bool oneLine = !i.text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(i.text) <= box.width();
    // Text that wraps, breaks or overflows is not measured glyph by glyph: its whole block of
    // lines, cut at the box, stands for the ink. That is wider than the real ink where a line has
    // blank at its ends.
    if (!oneLine)
        return drawnExtent(i).intersected(box);
    const double advance = fm.horizontalAdvance(i.text);
    // The left end of the advance, not yet of the ink. With a box from 100 to 500 and an advance
    // of 300, right alignment starts at 200, centred at 150 and left at 100. QRectF's right() is
    // left plus width, so no unit is lost as it would be with QRect.
    const double x = i.align == Align::Right    ? box.right() - advance
                     : i.align == Align::Center ? box.left() + (box.width() - advance) / 2
                                                : box.left();
    const double top = i.verticalCentre ? box.top() + (box.height() - fm.height()) / 2 : box.top();
    // tightBoundingRect measures from the baseline at the origin, with glyph tops at negative y.
    // Adding the ascent to the line's top puts the baseline in its place on the page. Leaving it
    // out would lift the ink by nearly a line and hide or invent collisions.
    return fm.tightBoundingRect(i.text).translated(x, top + fm.ascent()).intersected(box);
}

// Half a twip of slack on each side keeps rounding in the font metrics from being told as an
// overrun. An extent from 99.6 passes in a box from 100, one from 99.4 does not.
bool inside(const QRectF &outer, const QRectF &r)
{
    const double slack = 0.5;
    return r.left() >= outer.left() - slack && r.top() >= outer.top() - slack &&
           r.right() <= outer.right() + slack && r.bottom() <= outer.bottom() + slack;
}

// Gives the box size beside the size the text needs, so a failure shows at once how much is
// lacking: "box 400x240 needs 460x240" is 60 twips too narrow. The needed size is rounded to whole
// twips.
QString describe(const Item &i, const QRectF &e)
{
    return QStringLiteral("%1 \"%2\" (%3 pt) at %4 box %5x%6 needs %7x%8")
        .arg(i.name, i.text)
        .arg(i.font.points)
        .arg(i.rect.left())
        .arg(i.rect.width())
        .arg(i.rect.height())
        .arg(e.width(), 0, 'f', 0)
        .arg(e.height(), 0, 'f', 0);
}

// Every text that does not keep to its place, told once for each control
// (or pair of controls) however many rows and pages show it.
QStringList textProblems(const Document &d)
{
    // Works page by page in two passes: first each text against its own box and the printable
    // area, then each pair of texts on that page. Findings come out in page and item order, and an
    // empty list means nothing was found.
    QStringList out;
    // Declared outside the page loop, so a control that fails on row after row is told for its
    // first failure alone. The text quoted is therefore that of the first failing row, not of the
    // worst one.
    QSet<QString> told;
    const auto tell = [&](const QString &key, const QString &text) {
        if (!told.contains(key)) {
            told.insert(key);
            out << text;
        }
    };
    // The printable area is the paper less its four margins. Paper 12000 wide with margins of 600
    // and 400 leaves 11000, starting at x = 600.
    const QSize paper = d.layout.paperTwips();
    const QRectF printable(d.layout.leftMargin, d.layout.topMargin,
                           paper.width() - d.layout.leftMargin - d.layout.rightMargin,
                           paper.height() - d.layout.topMargin - d.layout.bottomMargin);
    for (size_t p = 0; p < d.pages.size(); ++p) {
        // Holds both measures of one text, since the pair check needs them together. The item
        // pointer leads into d.pages, which outlives this list.
        struct Placed {
            const Item *item;
            QRectF drawn, ink;
        };
        std::vector<Placed> texts;
        for (const Item &i : d.pages[p].items) {
            // Blank texts put no ink on the page, so an empty field may lie over or beside another
            // control without being told.
            if (i.kind != ItemKind::Text || i.text.trimmed().isEmpty())
                continue;
            // The uncut extent is used for both checks below. The ink is cut at the box and could
            // not show an overrun.
            const QRectF e = drawnExtent(i);
            if (!inside(QRectF(i.rect), e))
                tell(QStringLiteral("cut ") + i.name, QStringLiteral("cut at its box: ") + describe(i, e));
            // Keyed apart from the "cut" finding, so one control can be told for both: a box may
            // itself reach past the margin while the text fits the box.
            if (!inside(printable, e))
                tell(QStringLiteral("past ") + i.name, QStringLiteral("past the printable area: ") + describe(i, e));
            // Texts with a finding are kept for the pair check too, so one run shows their
            // collisions as well.
            texts.push_back({&i, e, inkExtent(i)});
        }
        // Starting b after a takes each pair once and never pairs a text with itself. The key
        // names the two controls in item order.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                // Whether two texts share a line is judged by their full line heights, not their
                // ink. A dash and a tall character have ink at different heights but still read as
                // one line.
                const QRectF &x = texts[a].drawn;
                const QRectF &y = texts[b].drawn;
                // Some height must really be shared. Two rows where one ends at 500 and the next
                // starts at 500 are separate lines and may stand one above the other.
                const bool sameLine = qMin(x.bottom(), y.bottom()) > qMax(x.top(), y.top());
                // Between the ink: a caption's full-width colon carries its
                // own blank, so a value set right after its box reads apart.
                const QRectF &xi = texts[a].ink;
                // The ink here is already cut at the box, so an overlong text is not counted
                // against its neighbour for the part that is not printed.
                const QRectF &yi = texts[b].ink;
                // Takes whichever side the other text is on. Ink from 100 to 500 beside ink from
                // 540 to 900 gives the larger of 40 and -800, so 40, which is under 60 and told.
                // Overlapping ink makes both terms negative and is told as well.
                const double gap = qMax(yi.left() - xi.right(), xi.left() - yi.right());
                if (sameLine && gap < kLeastGap)
                    tell(texts[a].item->name + QLatin1Char('/') + texts[b].item->name,
                         QStringLiteral("too close: ") + describe(*texts[a].item, x) + QStringLiteral(" / ") +
                             describe(*texts[b].item, y));
            }
    }
    // Left for the caller to judge, so one check can show the whole list at once instead of
    // stopping at the first text.
    return out;
}

// A text closer to a rule or a box edge beside it than about half a
// millimetre (less for a small text: 0.15 of its size) reads as touching it.
double ruleGap(const Font &f) { return qMin(30.0, 0.15 * f.points * 20); }

// A straight edge that text must keep clear of: either a drawn line or one side of a box. The line
// runs through the middle of the stroke, so half the stroke's width has to come off any distance
// measured to it.
struct Rule {
    QLineF line;
    double halfWidth;
    QString name;
};

// Every text that crosses or touches a rule or a box edge beside it, told
// once for each pair of controls. A mark box's own "V" is measured the
// same way, so it too keeps clear of its edges.
QStringList ruleProblems(const Document &d)
{
    // For each page the rules are gathered first and the texts measured afterwards, so a text is
    // also held against a line or box that comes later in the page's items.
    QStringList out;
    QSet<QString> told;
    for (const Page &page : d.pages) {
        std::vector<Rule> rules;
        for (const Item &i : page.items) {
            // A width of zero is measured as one twip, which gives half a twip on either side.
            const double half = qMax(1, i.lineWidth) / 2.0;
            if (i.kind == ItemKind::Line) {
                rules.push_back({QLineF(i.line), half, i.name});
            } else if (i.kind == ItemKind::Box) {
                const QRectF r(i.rect);
                // The four sides carry the box's own name, so a text close to two sides of one box
                // is told once. Being separate lines, they also let a text inside the box be
                // measured from within.
                rules.push_back({QLineF(r.topLeft(), r.topRight()), half, i.name});
                rules.push_back({QLineF(r.bottomLeft(), r.bottomRight()), half, i.name});
                rules.push_back({QLineF(r.topLeft(), r.bottomLeft()), half, i.name});
                rules.push_back({QLineF(r.topRight(), r.bottomRight()), half, i.name});
            }
        }
        for (const Item &i : page.items) {
            if (i.kind != ItemKind::Text || i.text.trimmed().isEmpty())
                continue;
            // Ink rather than the full line height: the blank above and below the glyphs would
            // otherwise make nearly any snug box count as touched.
            const QRectF ink = inkExtent(i);
            // With nothing left to see inside its box, the text has no place from which to measure
            // a gap.
            if (ink.isEmpty())
                continue;
            for (const Rule &r : rules) {
                double gap;
                // A vertical rule matters only to text beside it, so the heights must overlap. The
                // ends are sorted first because a line may be drawn from the bottom up.
                if (r.line.x1() == r.line.x2()) {
                    const double top = qMin(r.line.y1(), r.line.y2()), bottom = qMax(r.line.y1(), r.line.y2());
                    if (ink.bottom() <= top || ink.top() >= bottom)
                        continue;
                    // With a rule at x = 1000 and half width 10, ink from 1030 to 1400 gives 30 -
                    // 10 = 20, too near at 10 pt where 30 is asked. Ink from 980 to 1400 straddles
                    // the rule and gives -20 - 10 = -30.
                    gap = qMax(ink.left() - r.line.x1(), r.line.x1() - ink.right()) - r.halfWidth;
                } else if (r.line.y1() == r.line.y2()) {
                    // The same measure turned by a quarter: a horizontal rule counts for texts
                    // that share some of its width, and the gap is taken above or below it.
                    const double left = qMin(r.line.x1(), r.line.x2()), right = qMax(r.line.x1(), r.line.x2());
                    if (ink.right() <= left || ink.left() >= right)
                        continue;
                    gap = qMax(ink.top() - r.line.y1(), r.line.y1() - ink.bottom()) - r.halfWidth;
                } else {
                    // Slanted lines are left out, since the gap to them changes along the text.
                    continue;
                }
                // A gap of exactly ruleGap passes. The limit goes by the text's own size: 30 twips
                // from 10 pt up, 24 at 8 pt.
                if (gap >= ruleGap(i.font))
                    continue;
                // The check for earlier findings comes after the gap test, so only a real finding
                // uses up the key, and a later bad row is still told when earlier rows were fine.
                const QString key = i.name + QLatin1Char('|') + r.name;
                if (told.contains(key))
                    continue;
                told.insert(key);
                // The start of this sentence is what the `near` texts of check are matched
                // against. Changing its wording or order would stop those allowances from
                // matching. A negative gap reads "crosses", a small positive one "touches".
                out << QStringLiteral("%1 \"%2\" %3 %4 by %5 twips")
                           .arg(i.name, i.text, gap < 0 ? QStringLiteral("crosses") : QStringLiteral("touches"), r.name)
                           .arg(qAbs(gap), 0, 'f', 0);
            }
        }
    }
    return out;
}

// Shared by the tests as the heading text, so the company's name puts the same strain on the title
// of one printout as on the next.
const QString kCompany = QStringLiteral("台灣好印標籤貼紙印刷股份有限公司");

// A customer or vendor row with every box filled as a busy shop fills it.
QVariantList partnerValues(const QString &code, const QString &payTerms)
{
    // These values pair with partnerColumns by position alone. Both lists hold 20 entries, and one
    // added, dropped or moved in one must be changed the same way in the other, or texts end up in
    // the wrong columns.
    return {code,
            QStringLiteral("好印標籤社"),
            QStringLiteral("台灣好印標籤貼紙印刷事業股份有限公司"),
            payTerms,
            QStringLiteral("歐陽振華"),
            QStringLiteral("林淑芬小姐"),
            5,
            QStringLiteral("(02)2345-6789#123"),
            QStringLiteral("(02)2345-6790#456"),
            QStringLiteral("25"),
            QStringLiteral("0912-345-678"),
            QStringLiteral("(02)2345-6791"),
            QStringLiteral("12345678"),
            QStringLiteral("新北市三重區重新路五段六百零九巷十二號三樓之二"),
            QStringLiteral("桃園市龜山區文化一路二百五十九號B1倉庫收貨處"),
            QStringLiteral("新竹縣竹北市光明六路東一段一百二十號十五樓"),
            QStringLiteral("臺中市西屯區工業區三十八路一百八十九號"),
            QStringLiteral("service.department@haoyin-label.com.tw"),
            QStringLiteral("每月二十五日前對帳，請款單需附送貨簽收單影本"),
            QStringLiteral("1151213")};
}

QStringList partnerColumns(const QString &who, const QString &payTerms)
{
    // Customers and vendors differ in the prefix of the first three columns and in the name of the
    // payment column. With 客戶 the first becomes 客戶代號, with 廠商 it becomes 廠商代號.
    return {who + QStringLiteral("代號"), who + QStringLiteral("簡稱"), who + QStringLiteral("全銜"), payTerms,
            QStringLiteral("負責人"), QStringLiteral("聯絡人"), QStringLiteral("發票稅率"), QStringLiteral("電話1"),
            QStringLiteral("電話2"), QStringLiteral("結帳日"), QStringLiteral("行動電話"), QStringLiteral("傳真號碼"),
            QStringLiteral("統一編號"), QStringLiteral("通訊地址"), QStringLiteral("送貨地址1"),
            QStringLiteral("送貨地址2"), QStringLiteral("送貨地址3"), QStringLiteral("EMAIL"), QStringLiteral("備註"),
            QStringLiteral("建檔日期")};
}

// Fills the master tables once for each test and gives the tests one way of judging a report,
// check. Tests for sales and accounts printouts add their own orders, notes and receipts on top,
// relying on the customer and vendor codes inserted here.
class PrintoutLayouts : public PrintTest {
protected:
    PrintoutLayouts() : PrintTest(QDate(2026, 12, 13)) {}  // 115/12/13: a date as wide as they come
    void SetUp() override
    {
        // The base fixture's SetUp runs first, so the shared values set next are not overwritten
        // by it and the rows go into what it has prepared.
        PrintTest::SetUp();
        shared().PrintFrom = QStringLiteral("-9");
        shared().PrintTo.clear();
        shared().ReportCompanyName = kCompany;
        // Forty rows are enough to push the rosters onto a second page, which the tests demand
        // through leastPages. The codes are also what later rows refer to, from CU00000001 to
        // CU00000040 and likewise for VE.
        for (int i = 1; i <= 40; ++i) {
            // Padding to three digits keeps the codes the same length and in numeric order when
            // sorted as text: 1 becomes 001, and CU00000001 has ten characters.
            const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            insertRow(QStringLiteral("客戶資料"), partnerColumns(QStringLiteral("客戶"), QStringLiteral("收款方式")),
                      partnerValues(QStringLiteral("CU00000") + n, QStringLiteral("月結60天期票")));
            insertRow(QStringLiteral("廠商資料"), partnerColumns(QStringLiteral("廠商"), QStringLiteral("付款方式")),
                      partnerValues(QStringLiteral("VE00000") + n, QStringLiteral("貨到30天匯款")));
            insertRow(QStringLiteral("員工資料"),
                      {QStringLiteral("員工代號"), QStringLiteral("員工姓名"), QStringLiteral("身份證號"),
                       QStringLiteral("聯絡電話"), QStringLiteral("行動電話"), QStringLiteral("通訊地址")},
                      {QStringLiteral("EMP0000") + n, QStringLiteral("歐陽振華"), QStringLiteral("A123456789"),
                       QStringLiteral("(02)2345-6789#12"), QStringLiteral("0912-345-678"),
                       QStringLiteral("新北市三重區重新路五段六百零九巷十二號三樓")});
            insertRow(QStringLiteral("片語資料"),
                      {QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容"), QStringLiteral("備註")},
                      {QStringLiteral("10-") + n, QStringLiteral("10-加工內容"),
                       QStringLiteral("上霧面PP膜後模切成圓角並排廢料，每卷一千張"),
                       QStringLiteral("客戶指定使用進口膜料，不可代用")});
            insertRow(QStringLiteral("銀行資料"),
                      {QStringLiteral("銀行代號"), QStringLiteral("銀行名稱"), QStringLiteral("戶名"),
                       QStringLiteral("帳號"), QStringLiteral("聯絡電話")},
                      {QStringLiteral("B") + n, QStringLiteral("臺灣土地銀行三重分行"),
                       QStringLiteral("台灣好印標籤貼紙公司"), QStringLiteral("123-456789-0123456"),
                       QStringLiteral("(02)2345-6789#12")});
        }
        // The sixty products are dealt out to three customers in turn by i % 3 + 1. Product 1
        // becomes CU00000002-0001 and product 3 becomes CU00000001-0003, so the customer code
        // inside the product code agrees with the customer column.
        for (int i = 1; i <= 60; ++i)
            insertRow(QStringLiteral("產品資料"),
                      {QStringLiteral("產品代號"), QStringLiteral("產品名稱"), QStringLiteral("成品規格"),
                       QStringLiteral("售價"), QStringLiteral("庫存"), QStringLiteral("單位"),
                       QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
                      {QStringLiteral("CU00000%1-%2").arg(i % 3 + 1, 3, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"),
                       QStringLiteral("120x80mm圓角R3"), 123456.125, QStringLiteral("12345678"),
                       QStringLiteral("卷"), QStringLiteral("CU00000%1").arg(i % 3 + 1, 3, 10, QLatin1Char('0')),
                       QStringLiteral("好印標籤社")});
        // Two memos, because the memo sheet and the notice are each expected to give at least two
        // pages.
        for (int i = 1; i <= 2; ++i) {
            QStringList cols = {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")};
            QVariantList values = {QStringLiteral("11512130%1").arg(i), QStringLiteral("1151213"),
                                   QStringLiteral("全體業務人員、生產部門主管及倉管人員")};
            // The number of 摘要 columns follows kMemoLines, so each line of the memo is filled and
            // a change to that constant carries over to the test.
            for (int n = 1; n <= kMemoLines; ++n) {
                cols << QStringLiteral("摘要%1").arg(n);
                values << QStringLiteral("十二月份起所有出貨單一律附上品檢紀錄，並由倉管人員簽名後才能出貨");
            }
            insertRow(QStringLiteral("備忘錄"), cols, values);
        }
        // The date 1151213 lies inside the range 1151201 to 1151231 that the die list is printed
        // for, and the vendor codes are those of the vendors inserted above. A date outside that
        // range would leave the die list short of its two pages.
        for (int i = 1; i <= 40; ++i)
            insertRow(QStringLiteral("刀模資料"),
                      {QStringLiteral("刀模編號"), QStringLiteral("說明"), QStringLiteral("儲位"), QStringLiteral("最近異動日"),
                       QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"), QStringLiteral("尺寸2"), QStringLiteral("模數"),
                       QStringLiteral("跳距"), QStringLiteral("模距"), QStringLiteral("刀模數"), QStringLiteral("跳模數"),
                       QStringLiteral("R角"), QStringLiteral("費用"), QStringLiteral("廠商代號")},
                      {QStringLiteral("ABCDEFGHIJK%1").arg(i, 5, 10, QLatin1Char('0')),
                       QStringLiteral("圓角貼紙專用，第二代改良刀模，請勿與舊版混用，使用後歸位"),
                       QStringLiteral("第三倉庫B區二十四號架上層左側"), QStringLiteral("1151213"), QStringLiteral("ABCDEFGHIJK"),
                       QStringLiteral("1234.5"), QStringLiteral("9876.5"), QStringLiteral("999999"), QStringLiteral("12.345"),
                       QStringLiteral("98.765"), QStringLiteral("999.99"), QStringLiteral("999.99"), QStringLiteral("12.345"),
                       QStringLiteral("123456789012.5"), QStringLiteral("VE00000%1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    // The company's row with every box as long as the shop fills it.
    static void addLongCompany()
    {
        // The two tests that build a report with RequireCompanyHeading() call this first. The
        // delivery note and billing tests hand the same name, address and numbers to their reports
        // as arguments instead.
        addCompany({.name = kCompany, .address = QStringLiteral("新北市三重區重新路五段六百零九巷十二號三樓之二"),
                    .phone = QStringLiteral("(02)2345-6789#123"), .fax = QStringLiteral("(02)2345-6790#456")});
    }

    // `near`: texts allowed nearer a rule or box than ruleGap, each named
    // by the start of its finding ("<control> \"<text>\" touches <rule>").
    void check(const char *name, Report &r, size_t leastPages, const QStringList &near = {})
    {
        // The trace puts the printout's name on failures raised below, which one test needs when
        // it checks many reports in a row.
        SCOPED_TRACE(name);
        // Laid out once, so the pages measured are the very pages handed on for the PDF.
        const Document d = r.layout();
        // Guards against a pass for nothing: a report that found no rows has no text to misplace.
        // The expectations do not stop the test, so the later measures still run and the PDF can
        // still be kept.
        EXPECT_GE(d.pages.size(), leastPages);
        const QStringList problems = textProblems(d);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        QStringList touching = ruleProblems(d);
        // An allowance matches by its beginning, so it may end at the rule's name and leave out
        // the number of twips. Since it includes "touches", the same text crossing that rule still
        // fails. Only rule findings can be allowed, not findings about boxes, margins or other
        // texts.
        touching.removeIf([&near](const QString &finding) {
            return std::any_of(near.begin(), near.end(), [&finding](const QString &n) { return finding.startsWith(n); });
        });
        EXPECT_TRUE(touching.isEmpty()) << touching.join(QLatin1Char('\n')).toStdString();
        keepPdfIfAsked(d, QString::fromUtf8(name));
    }
};

} // namespace

// Runs the master printouts over the rows from SetUp. The font assertion is wrapped because a
// fatal failure inside a helper ends only the helper; the wrapper makes it end this test too,
// before widths from a substitute font are judged.
TEST_F(PrintoutLayouts, EveryTextKeepsToItsBoxAndClearOfTheOthers)
{
    // The measures are only worth something in the fonts the pages print in.
    ASSERT_NO_FATAL_FAILURE(assertPrintFonts());

    rpt客戶名冊資料表_簡表1 customersUpright;
    check("客戶名冊資料表_簡表1", customersUpright, 2);
    rpt客戶名冊資料表_簡表2 customersSideways;
    check("客戶名冊資料表_簡表2", customersSideways, 2);
    rpt客戶名冊資料表 customersDetailed;
    check("客戶名冊資料表", customersDetailed, 2);
    rpt廠商名冊資料表_簡表 vendorsBrief;
    check("廠商名冊資料表_簡表", vendorsBrief, 2);
    rpt廠商名冊資料表 vendorsDetailed;
    check("廠商名冊資料表", vendorsDetailed, 2);
    // The same pair of bounds that SetUp stores in PrintFrom and PrintTo, handed over directly
    // here.
    rpt銀行名冊資料表 banks({QStringLiteral("-9"), QString()});
    check("銀行名冊資料表", banks, 2);
    rpt員工名冊資料表 employees;
    check("員工名冊資料表", employees, 2);
    rpt片語名冊資料表 phrases;
    check("片語名冊資料表", phrases, 2);
    rpt備忘錄資料表 memos;
    check("備忘錄資料表", memos, 2);
    rpt公告 notices;
    check("公告", notices, 2);
    rpt刀模明細表 dieList(QString(), QStringLiteral("1151201"), QStringLiteral("1151231"));
    check("刀模明細表", dieList, 2);
    rpt刀模請購單 dieRequisition(QStringLiteral("-9"), QString());
    // One page at least for each of the forty dies, unlike the list above, which runs them
    // together.
    check("刀模請購單", dieRequisition, 40);

    // The bounds take in the sixty products. The lowest code is CU00000001-0003 and the highest
    // CU00000003-0059, both between -0001 of the first customer and -9999 of the third.
    products::PrintChoice products;
    products.productFrom = QStringLiteral("CU00000001-0001");
    products.productTo = QStringLiteral("CU00000003-9999");
    products.customerFrom = QStringLiteral("CU00000001");
    products.customerTo = QStringLiteral("CU00000003");
    rpt產品名冊資料表 productsSideways(products);
    check("產品名冊資料表", productsSideways, 2);
    rpt產品名冊資料表_直印 productsUpright(products);
    check("產品名冊資料表_直印", productsUpright, 2);
    rpt庫存價值總表 stockValue(products);
    check("庫存價值總表", stockValue, 1);
}

TEST_F(PrintoutLayouts, QuotationKeepsEveryTextInItsBox)
{
    // The heading has to be in place before the quotation is built further down, where
    // RequireCompanyHeading() is called.
    addLongCompany();
    // One quotation of two pages and one of a single page, every box full.
    for (const auto &[number, lines] : {std::pair{QStringLiteral("Q11512130001"), 13}, {QStringLiteral("Q11512130002"), 4}}) {
        // The header figures agree with one another: 987654321 and 49382716 make 1037037037. The
        // line amounts do not add up to them, as they are chosen for their width; this test
        // measures places, not sums.
        insertRow(QStringLiteral("報價資料"),
                  {QStringLiteral("報價單號"), QStringLiteral("報價日期"), QStringLiteral("客戶代號"), QStringLiteral("聯絡電話"),
                   QStringLiteral("傳真電話"), QStringLiteral("聯絡人"), QStringLiteral("品名"), QStringLiteral("合計"),
                   QStringLiteral("稅額"), QStringLiteral("總計"), QStringLiteral("備註")},
                  {number, QStringLiteral("1151213"), QStringLiteral("CU00000001"), QStringLiteral("(02)2345-6789#123"),
                   QStringLiteral("(02)2345-6790#456"), QStringLiteral("林淑芬小姐（採購部經理，分機一二三）"),
                   QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張，含打樣及版費）"), 987654321.0, 49382716.0,
                   1037037037.0,
                   QStringLiteral("一、本報價有效期限為三十天，逾期請重新詢價。\n二、以上價格未含稅及運費，打樣費另計。\n"
                                  "三、交貨期限為確認稿件後十四個工作天，急件另議。\n四、付款方式：月結六十天期票，"
                                  "請款單需附送貨簽收單影本。\n五、如有任何問題請洽業務人員，謝謝惠顧。")});
        // The first line's item is short: one line beside the others' two.
        for (int i = 1; i <= lines; ++i)
            insertRow(QStringLiteral("報價明細"),
                      {QStringLiteral("報價單號"), QStringLiteral("序"), QStringLiteral("項目"), QStringLiteral("材質"),
                       QStringLiteral("顏色"), QStringLiteral("規格"), QStringLiteral("數量"), QStringLiteral("單位"),
                       QStringLiteral("單價"), QStringLiteral("小計")},
                      {number, i, i == 1 ? QStringLiteral("圓形標籤") : QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙"),
                       QStringLiteral("進口銅版紙加霧膜"),
                       QStringLiteral("四色加特別色金"), QStringLiteral("120x80mm圓角R3"), 1234567.1234, QStringLiteral("卷"),
                       12345.6789, 15241578750.0});
    }
    // A round red stamp, as scanned.
    QImage stamp(300, 300, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels. Clearing it to transparent leaves
    // only the ring and the characters to cover what lies under the stamp.
    stamp.fill(Qt::transparent);
    {
        // The braces end the painter before the image is saved. A painter still active on the
        // image would leave the drawing open while it is being read.
        QPainter p(&stamp);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the ellipse, so 12 pixels of stroke reach 6 beyond it. The ring
        // runs from 14 to 286 in an image of 300 and is not clipped at the edge.
        p.setPen(QPen(Qt::red, 12));
        p.drawEllipse(20, 20, 260, 260);
        QFont font(fontFamily(QStringLiteral("標楷體")));
        font.setPixelSize(90);
        p.setFont(font);
        p.drawText(QRect(20, 20, 260, 260), Qt::AlignCenter, QStringLiteral("好印"));
    }
    QByteArray stampBytes;
    // The buffer writes into stampBytes, which is what the report takes. PNG keeps the
    // transparency that a format without alpha would lose.
    QBuffer buffer(&stampBytes);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "PNG");
    rpt報價單1_xp quotation(quoteprint::printRows({QStringLiteral("-9"), QString()}), RequireCompanyHeading(),
                           stampBytes);
    // Three pages: two for the quotation of thirteen lines and one for that of four. Fewer would
    // mean that the page break inside a quotation was not tested.
    check("報價單", quotation, 3);
    // The texts of a line stand on one middle line, whether an item takes
    // one line or two.
    const Document laidOut = quotation.layout();
    // The item pointers taken from this page point into laidOut, so that document has to stay
    // alive, under its own name, until the last comparison.
    const Page &first = laidOut.pages.at(0);
    const std::vector<const Item *> items = first.all(QStringLiteral("fld項目"));
    const std::vector<const Item *> amounts = first.all(QStringLiteral("fld金額"));
    // Stops the test on a mismatch, because the loop below uses one row index for both lists.
    ASSERT_EQ(items.size(), amounts.size());
    // Two rows cover both cases: row 0 has the short item on one line, row 1 the long one on two.
    // The amount serves as the yardstick, and the middles may differ by one twip.
    for (size_t r = 0; r < 2; ++r)
        for (const char *name : {"fld項目", "fld材質", "fld規格", "fld數量", "fld單位"})
            EXPECT_NEAR(drawnExtent(*first.all(QString::fromUtf8(name)).at(r)).center().y(),
                        drawnExtent(*amounts[r]).center().y(), 1)
                << name << " row " << r;
    // Proves that the two rows really differ in height. If the long item also fitted on one line,
    // the middles would agree without the two-line case having been tried.
    EXPECT_LT(drawnExtent(*items[0]).height(), drawnExtent(*items[1]).height());
}

// Lays out two notes with long lines and long closing remarks, thirteen lines and four, so both
// the break inside a note and the single page are measured.
TEST_F(PrintoutLayouts, DeliveryNoteKeepsEveryTextInItsBox)
{
    // One note of two pages and one of a single page, every box full.
    for (const auto &[number, lines] : {std::pair{QStringLiteral("S115121300001"), 13}, {QStringLiteral("S115121300002"), 4}}) {
        insertRow(QStringLiteral("送貨資料"),
                  {QStringLiteral("送貨單號"), QStringLiteral("送貨日期"), QStringLiteral("客戶代號"), QStringLiteral("統一編號"),
                   QStringLiteral("發票號碼"), QStringLiteral("送貨地址"), QStringLiteral("聯絡電話"),
                   QStringLiteral("業務員名稱"), QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")},
                  {number, QStringLiteral("1151213"), QStringLiteral("CU00000001"), QStringLiteral("12345678"),
                   QStringLiteral("AB12345678"), QStringLiteral("桃園市龜山區文化一路二百五十九號B1倉庫收貨處"),
                   QStringLiteral("(02)2345-6789#123"), QStringLiteral("歐陽振華"), 987654321.0, 49382716.0, 1037037037.0});
        for (int i = 1; i <= lines; ++i) {
            const QString order = QStringLiteral("W1151213%1").arg(i, 4, 10, QLatin1Char('0'));
            insertRow(QStringLiteral("送貨明細資料"),
                      {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("印件名稱"),
                       QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("備品"), QStringLiteral("單價"),
                       QStringLiteral("小計"), QStringLiteral("備註")},
                      {number, i, order, QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙"), 1234567.1234,
                       QStringLiteral("卷"), 12345.6789, 12345.6789, 15241578750.0,
                       QStringLiteral("客戶指定使用進口膜料，不可代用")});
            // Only the note ending in 1 inserts the orders. Its thirteen include the four that the
            // second note refers to, and doing it for both would insert the same order numbers
            // twice.
            if (number.endsWith(QLatin1Char('1'))) {
                insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2")},
                          {order, QStringLiteral("1234.5"), QStringLiteral("9876.5")});
                insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("貼紙")}, {order, QStringLiteral("1")});
            }
        }
    }
    // The closing remarks are whole sentences, as long as a shop would write them, since they
    // share the foot of the form with other texts.
    DeliveryNoteTexts texts{kCompany, QStringLiteral("新北市三重區重新路五段六百零九巷十二號三樓之二"),
                            QStringLiteral("(02)2345-6789#123"), QStringLiteral("(02)2345-6790#456"),
                            {QStringLiteral("一、貨品請當面點清，如有短缺或損壞請於三日內通知本公司，逾期恕不受理。"),
                             QStringLiteral("二、本送貨單經客戶簽收後即視同驗收完成，請款以本單為憑。"),
                             QStringLiteral("三、退貨須附本單影本並事先聯絡業務人員，特殊規格品恕不退換。"),
                             QStringLiteral("四、付款方式：月結六十天期票，請款單需附送貨簽收單影本。")},
                            QString()};
    rpt送貨單_xp note(deliveryprint::printRows({QStringLiteral("-9"), QString()}), texts);
    check("送貨單", note, 3);
}

// The billing statements (both layouts, half and whole sheets), the monthly
// summary and the bulk-mail list and labels, with the widest values.
TEST_F(PrintoutLayouts, BillingAndBulkMailKeepEveryTextInItsBox)
{
    // Three notes of six lines give one customer eighteen lines in month 11512, with a note's own
    // total after each group of lines as well as a longer run to break across half sheets.
    for (int n = 1; n <= 3; ++n) {
        const QString note = QStringLiteral("S11512130000%1").arg(n);
        insertRow(QStringLiteral("送貨資料"),
                  {QStringLiteral("送貨單號"), QStringLiteral("送貨日期"), QStringLiteral("客戶代號"), QStringLiteral("請款年月"),
                   QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")},
                  {note, QStringLiteral("1151213"), QStringLiteral("CU00000001"), QStringLiteral("11512"), 987654321.0,
                   49382716.0, 1037037037.0});
        for (int i = 1; i <= 6; ++i) {
            const QString order = QStringLiteral("W11512%1%2").arg(n).arg(i, 3, 10, QLatin1Char('0'));
            insertRow(QStringLiteral("送貨明細資料"),
                      {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("印件代號"),
                       QStringLiteral("印件名稱"), QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("單價"),
                       QStringLiteral("小計")},
                      {note, i, order, QStringLiteral("CU00000001-0001"), QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"),
                       987654.5, QStringLiteral("卷"), 12345.6789, 12193263352.0});
            insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2")},
                      {order, QStringLiteral("1234.5"), QStringLiteral("9876.5")});
            // The customer's order number is kept in this second table under the same 工單單號. It is
            // what the layouts with orderNumbers set have to find room for.
            insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("客戶單號")},
                      {order, QStringLiteral("PO-2026121300")});
        }
    }
    // The first pair keeps to month 11512. The next starts at CU00000001, and "zzzzzzzzzz" sorts
    // after the codes beginning with CU, so it serves as an open upper end.
    const ListRanges s{QStringLiteral("11512"), QStringLiteral("11512"), QStringLiteral("CU00000001"),
                       QStringLiteral("zzzzzzzzzz"), QString(), QStringLiteral("zzzzzzzzzz")};
    const db::Statement lines = BillingStatementRows(s);
    const CompanyHeading company{kCompany, QStringLiteral("新北市三重區重新路五段六百零九巷十二號三樓之二"),
                                 QStringLiteral("(02)2345-6789#123"), QStringLiteral("(02)2345-6790#456")};
    for (const bool orderNumbers : {false, true})
        for (const bool half : {false, true}) {
            // The four layouts come from two independent options, and the same statement is
            // selected anew for each report. A half sheet holds less, so the eighteen lines must
            // take at least two there, while a whole sheet may hold them on one.
            BillingStatementOptions options;
            options.orderNumbers = orderNumbers;
            options.halfSheet = half;
            rpt請款明細表 statement(db::select(lines.sql, lines.params), company, options);
            check(orderNumbers ? (half ? "請款明細表_客戶單號_中一刀" : "請款明細表_客戶單號") : (half ? "請款明細表_中一刀" : "請款明細表"),
                  statement, half ? 2 : 1);
        }

    // These notes are dated in month 11511, outside the range of the statements above, and there
    // is one for each of the forty customers. The amounts agree: 98765432 and 4938271 make
    // 103703703.
    for (int i = 1; i <= 40; ++i)
        insertRow(QStringLiteral("送貨資料"),
                  {QStringLiteral("送貨單號"), QStringLiteral("客戶代號"), QStringLiteral("請款年月"), QStringLiteral("合計"),
                   QStringLiteral("稅額"), QStringLiteral("總計")},
                  {QStringLiteral("M%1").arg(i), QStringLiteral("CU00000%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("11511"),
                   98765432.0, 4938271.0, 103703703.0});
    // Covers both months, so CU00000001 appears with its three notes of 11512 as well as its note
    // of 11511.
    const db::Statement months =
        MonthlyBillingRows({QStringLiteral("11511"), QStringLiteral("11512"), QString(), QStringLiteral("zzzzzzzzzz"), {}, {}});
    rpt每月請款總表 summary(db::select(months.sql, months.params), kCompany);
    check("每月請款總表", summary, 3);

    // The forty entries name customers that SetUp inserted. SaveList turns them into the rows that
    // both the postal list and the labels are printed from.
    QList<bulkmail::Entry> entries;
    for (int i = 1; i <= 40; ++i)
        entries.append({QStringLiteral("CU00000%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("林淑芬小姐")});
    const RowArray mail = bulkmail::SaveList(bulkmail::Customers(), entries);
    rpt大宗郵件明細 postal(bulkmail::Customers(), mail, company);
    check("大宗郵件明細表", postal, 2);
    rpt橫式標籤 labels(bulkmail::Customers(), mail);
    // A label page for each of the forty entries, where the postal list above runs the same rows
    // together.
    check("橫式標籤", labels, 40);
}

// Fills one order through several tables tied together by 工單單號 115120001, then prints it as two
// different tickets. A row with another number would leave its boxes empty and unmeasured.
TEST_F(PrintoutLayouts, WorkOrderTicketsKeepEveryTextInTheirBoxes)
{
    addLongCompany();
    // Every box of an order filled as long as the screen lets it be, every mark set.
    QStringList cols;
    QVariantList values;
    // Adds a column and its value together, so the two lists cannot drift apart over this long
    // row.
    const auto put = [&](const QString &column, const QVariant &value) {
        cols << column;
        values << value;
    };
    put(QStringLiteral("工單單號"), QStringLiteral("115120001"));
    put(QStringLiteral("客戶代號"), QStringLiteral("CU00000001"));
    put(QStringLiteral("異動日期"), QStringLiteral("1151213"));
    put(QStringLiteral("交貨日期"), QStringLiteral("1151231"));
    put(QStringLiteral("產品代號"), QStringLiteral("CU00000001-0001"));
    put(QStringLiteral("品名"), QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"));
    put(QStringLiteral("單位"), QStringLiteral("卷"));
    put(QStringLiteral("數量"), 123456789.1234);
    put(QStringLiteral("單價"), 12345.6789);
    put(QStringLiteral("合計"), 9876543210.0);
    put(QStringLiteral("加工_費用合計"), 987654321.5);
    for (const char *c : {"印刷車數", "放數", "模數", "印刷度數", "刀距", "跳距", "直刀", "虛線刀", "切張交貨1", "沖孔折紙交貨1",
                          "沖孔折紙交貨2", "成捲交貨1", "顏色", "正色", "反色", "令數1", "令數2"})
        put(QString::fromUtf8(c), QStringLiteral("123456.78"));
    for (const char *c : {"紙寬1", "紙寬2", "紙寬3", "紙長1", "紙長2", "紙長3"})
        put(QString::fromUtf8(c), QStringLiteral("12345.5"));
    put(QStringLiteral("刀模尺寸1"), QStringLiteral("1234.5"));
    put(QStringLiteral("刀模尺寸2"), QStringLiteral("9876.5"));
    // Colours 1 to 6 belong to this table. Colours 7 to 18 go into 訂單外發 further down, so together
    // the eighteen are filled.
    for (int i = 1; i <= 6; ++i)
        put(QStringLiteral("顏色%1").arg(i), QStringLiteral("特別色金銀"));
    for (const char *c : {"用紙", "上光", "燙金", "機台", "紙質", "印刷尺寸", "成品尺寸"})
        put(QString::fromUtf8(c), QStringLiteral("進口銅版紙加霧膜120x80"));
    put(QStringLiteral("刀模編號"), QStringLiteral("ABCDEFGHIJK00001"));
    put(QStringLiteral("品管"), QStringLiteral("歐陽振華品管"));
    put(QStringLiteral("印刷技師"), QStringLiteral("歐陽振華技師"));
    // One short remark among long ones.
    for (int i = 1; i <= 8; ++i)
        put(QStringLiteral("備註%1").arg(i), i == 2 ? QStringLiteral("打樣") : QStringLiteral("出貨前請先打樣確認顏色，並附上品檢紀錄與簽收單影本"));
    for (const char *c : {"新版", "新刀", "附樣", "油墨", "切張交貨", "沖孔折紙交貨", "成捲交貨", "大紙管", "中紙管", "小紙管",
                          "內捲", "外捲", "出紙方向_上", "出紙方向_下", "出紙方向_左", "出紙方向_右"})
        put(QString::fromUtf8(c), QStringLiteral("1"));
    // The first seven shapes are here; the eighth is a column of 訂單資料1 and is set with that row.
    for (int i = 1; i <= 7; ++i)
        put(QStringLiteral("刀模型狀%1").arg(i), 1);
    insertRow(QStringLiteral("訂單資料"), cols, values);
    insertRow(QStringLiteral("訂單資料1"),
              {QStringLiteral("工單單號"), QStringLiteral("種"), QStringLiteral("貼紙"), QStringLiteral("用紙1"),
               QStringLiteral("紙寬4"), QStringLiteral("紙長4"), QStringLiteral("開單"), QStringLiteral("刀模型狀8"),
               QStringLiteral("單排出"), QStringLiteral("雙排出"), QStringLiteral("修邊")},
              {QStringLiteral("115120001"), QStringLiteral("99"), QStringLiteral("1"), QStringLiteral("進口銅版紙加霧膜120x80"),
               QStringLiteral("12345.5"), QStringLiteral("12345.5"), QStringLiteral("歐陽振華開單"), 1, QStringLiteral("1"),
               QStringLiteral("1"), QStringLiteral("1")});
    QStringList outside{QStringLiteral("工單單號"), QStringLiteral("紙張尺寸")};
    QVariantList outsideValues{QStringLiteral("115120001"), QStringLiteral("787x1092mm全開")};
    for (int i = 7; i <= 18; ++i) {
        outside << QStringLiteral("顏色%1").arg(i);
        outsideValues << QStringLiteral("特別色金銀");
    }
    insertRow(QStringLiteral("訂單外發"), outside, outsideValues);
    // Twenty processing steps and, below, thirty ganged products are more than a short form needs,
    // so that the tickets run on to a second page, as check demands of both.
    for (int i = 1; i <= 20; ++i)
        insertRow(QStringLiteral("訂單加工"),
                  {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("種類"), QStringLiteral("廠商代號"),
                   QStringLiteral("廠商簡稱"), QStringLiteral("內容"), QStringLiteral("費用")},
                  {QStringLiteral("115120001"), i, QStringLiteral("上光貼合"), QStringLiteral("VE00000001"),
                   QStringLiteral("好印標籤社光華廠"), QStringLiteral("上霧面PP膜後模切成圓角並排廢料，每卷一千張"),
                   123456789.5});
    for (int i = 1; i <= 30; ++i)
        insertRow(QStringLiteral("訂單合版"),
                  {QStringLiteral("工單單號"), QStringLiteral("序"), QStringLiteral("產品代號"), QStringLiteral("品名"),
                   QStringLiteral("數量"), QStringLiteral("單位")},
                  {QStringLiteral("115120001"), i, QStringLiteral("CU00000001-0001"),
                   QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"), 123456789.5, QStringLiteral("卷")});
    insertRow(QStringLiteral("送貨明細資料"),
              {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("數量")},
              {QStringLiteral("11512130001"), 1, QStringLiteral("115120001"), 123456789.0});

    // Both tickets are printed for this one selection, but from different rows: the work ticket
    // takes the ganged products, the print ticket the processing steps.
    const PrintSelection one{QStringLiteral("-8"), QStringLiteral("115120001")};
    const ticketprint::TicketRows work = ticketprint::ticketRows(ticketprint::Ticket::Work, one);
    rpt工作傳票 workTicket(work.orders, work.ganged);
    // Two captions' written boxes leave them 20 twips more than their text
    // at 14 pt (沖孔折紙交貨：between its mark box and its value, 張一捲… before
    // the ↑ mark box): their insets give way to those 20 rather than the
    // type getting smaller.
    check("工作傳票", workTicket, 2,
          {QStringLiteral("lbl沖孔折紙交貨 \"沖孔折紙交貨：\" touches fld沖孔折紙交貨框"),
           QStringLiteral("lbl張一捲（客戶使用出紙方向，正面看 \"張一捲（客戶使用出紙方向，正面看\" touches fld出紙方向_上框")});
    const ticketprint::TicketRows print = ticketprint::ticketRows(ticketprint::Ticket::Print, one);
    rpt印刷傳票 printTicket(print.orders, print.steps, RequireCompanyHeading(), false);
    check("印刷傳票", printTicket, 2);
    // The remark block reads in one size: the long remarks set the short one.
    for (Report *ticket : std::initializer_list<Report *>{&workTicket, &printTicket}) {
        const Document d = ticket->layout();
        // A set keeps one entry for each different size, so a single entry left over both pages
        // and the eight remarks means they agree.
        QSet<double> sizes;
        for (const Page &page : d.pages)
            for (int i = 1; i <= 8; ++i)
                for (const Item *remark : page.all(QStringLiteral("fld備註%1").arg(i)))
                    sizes.insert(remark->font.points);
        EXPECT_EQ(sizes.size(), 1) << d.title.toStdString();
        // Below 14 shows that the long remarks did bring the size down. If nothing had shrunk, the
        // short remark would match the others without the rule having been tried.
        EXPECT_LT(*sizes.begin(), 14);
    }
}

// Prints the same forty orders in two arrangements, by date and by customer. One customer owns
// them all, so the customer arrangement has to carry its group over a page break.
TEST_F(PrintoutLayouts, WorkOrderListsKeepEveryTextInItsBox)
{
    shared().ReportCompanyName = kCompany;  // the fixture's customer CU00000001 gives the short name
    for (int i = 1; i <= 40; ++i)
        insertRow(QStringLiteral("訂單資料"),
                  {QStringLiteral("工單單號"), QStringLiteral("單別"), QStringLiteral("客戶代號"), QStringLiteral("異動日期"),
                   QStringLiteral("產品代號"), QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("刀模尺寸1"),
                   QStringLiteral("刀模尺寸2")},
                  {QStringLiteral("1151200%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("AB"),
                   QStringLiteral("CU00000001"), QStringLiteral("11512%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                   QStringLiteral("PRD-ABCDEFGHIJK"), QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"),
                   9876543.25, QStringLiteral("120.5"), QStringLiteral("80.25")});
    // The first pair runs from 1151201, which takes in the order dates: i % 28 + 1 gives days 01
    // to 28, so order 27 falls on 1151228 and order 28 on 1151201.
    const ListRanges s{QStringLiteral("1151201"), QStringLiteral("9999999"), QStringLiteral("CU00000001"),
                                   QStringLiteral("zzzzzzzzzz"), QString(), QStringLiteral("zzzzzzzzz")};
    for (const bool byCustomer : {false, true}) {
        // The flag and the selection go to both the query and the report, which must be given the
        // same ones so that the rows arrive in the arrangement the report is laid out for.
        const db::Statement st = WorkOrderListRows(byCustomer, s);
        rpt訂單明細表 list(byCustomer, db::select(st.sql, st.params), s);
        check(byCustomer ? "訂單明細表依客戶" : "訂單明細表依日期", list, 2);
    }
}

TEST_F(PrintoutLayouts, DeliveryListsKeepEveryTextInItsBox)
{
    // Widest values: long names and sizes, big quantities and amounts, every
    // order overdue.
    for (int i = 1; i <= 40; ++i) {
        const QString order = QStringLiteral("1151200%1").arg(i, 2, 10, QLatin1Char('0'));
        // The delivery date 1151128 is fifteen days before the fixture's date of 115/12/13, and 送清
        // is N, so the orders are both open and late.
        insertRow(QStringLiteral("訂單資料"),
                  {QStringLiteral("工單單號"), QStringLiteral("單別"), QStringLiteral("客戶代號"), QStringLiteral("異動日期"),
                   QStringLiteral("交貨日期"), QStringLiteral("送清"), QStringLiteral("產品代號"), QStringLiteral("品名"),
                   QStringLiteral("數量"), QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2")},
                  {order, QStringLiteral("商標"), QStringLiteral("CU00000001"), QStringLiteral("1151201"),
                   QStringLiteral("1151128"), QStringLiteral("N"), QStringLiteral("PRD-ABCDEFGHIJK"),
                   QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"), 9876543.25, QStringLiteral("120.5"),
                   QStringLiteral("80.25")});
        // One note for each order, with a single line that refers back to it. The daily list has
        // these notes to show, the open list the orders themselves.
        const QString note = QStringLiteral("115121300%1").arg(i, 2, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("送貨資料"), {QStringLiteral("送貨單號"), QStringLiteral("送貨日期"), QStringLiteral("客戶代號")},
                  {note, QStringLiteral("1151213"), QStringLiteral("CU00000001")});
        insertRow(QStringLiteral("送貨明細資料"),
                  {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"), QStringLiteral("印件名稱"),
                   QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("備品"), QStringLiteral("單價"),
                   QStringLiteral("小計")},
                  {note, 1, order, QStringLiteral("上霧面PP膜圓角模切防水耐候標籤貼紙（每卷一千張）"), 9876543.25,
                   QStringLiteral("卷"), 123456.5, 12345.125, 987654321.5});
    }
    // One selection serves both lists, so they are measured over the same forty orders.
    const ListRanges s = AllOpenDeliveryListSelection();
    const db::Statement daily = DailyDeliveryRows(s);
    rpt每日送貨明細表 dailyList(db::select(daily.sql, daily.params));
    check("每日送貨明細表", dailyList, 2);
    const db::Statement open = UndeliveredRows(s);
    rpt未送清明細表 openList(db::select(open.sql, open.params));
    check("未送清明細表", openList, 2);
}

// Builds both sides of the accounts from one loop, delivery notes with receipts of money for
// customers and goods received for vendors, then prints the open items, the ageing, the monthly
// payments and the reconciliation sheet.
TEST_F(PrintoutLayouts, ReceivableAndPayableListsKeepEveryTextInTheirBoxes)
{
    // The widest values: nine-digit amounts with cents, long material texts,
    // the fixture's long telephone numbers; every party has two months.
    for (int i = 1; i <= 40; ++i) {
        // Together with the month this gives each of twenty parties one entry in either month: i =
        // 1 makes party 002 in 11511, and i = 21 makes 002 again in 11512.
        const QString party = QStringLiteral("%1").arg(i % 20 + 1, 3, 10, QLatin1Char('0'));
        const QString month = i <= 20 ? QStringLiteral("11511") : QStringLiteral("11512");
        const QString note = QStringLiteral("115121300%1").arg(i, 2, 10, QLatin1Char('0'));
        insertRow(QStringLiteral("送貨資料"),
                  {QStringLiteral("送貨單號"), QStringLiteral("客戶代號"), QStringLiteral("請款年月"), QStringLiteral("總計"),
                   QStringLiteral("已收金額")},
                  {note, QStringLiteral("CU00000") + party, month, 987654321.5, 876543210.25});
        // The settlement accounts for the amount marked as received: 866543210.25 and the
        // allowance of 10000000 make 876543210.25. Of the total of 987654321.5 that leaves
        // 111111111.25 open, still nine digits wide.
        insertRow(QStringLiteral("收款銷帳明細"),
                  {QStringLiteral("送貨單號"), QStringLiteral("本次沖帳"), QStringLiteral("折讓金額"), QStringLiteral("序"),
                   QStringLiteral("銷帳單號")},
                  {note, 866543210.25, 10000000, 1, QStringLiteral("W") + note});
        const QString order = QStringLiteral("P") + note;
        // The vendor is named only on the purchase order. The goods receipt below carries the
        // order's number, so the order is the link from a receipt to its vendor.
        insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號"), QStringLiteral("採購日期"), QStringLiteral("廠商代號")},
                  {order, QStringLiteral("1151213"), QStringLiteral("VE00000") + party});
        const QString receipt = QStringLiteral("11512%1").arg(i, 4, 10, QLatin1Char('0'));
        // Paid in part, 123456789 of 987654321.5, so 864197532.5 stays open and the receipt
        // belongs on the payable lists.
        insertRow(QStringLiteral("物料入庫資料"),
                  {QStringLiteral("入庫單號"), QStringLiteral("採購單號"), QStringLiteral("付款年月"), QStringLiteral("合計"),
                   QStringLiteral("已付金額")},
                  {receipt, order, month, 987654321.5, 123456789});
        for (int n = 1; n <= 3; ++n)
            insertRow(QStringLiteral("物料入庫明細"),
                      {QStringLiteral("入庫單號"), QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("物料名稱"),
                       QStringLiteral("規格"), QStringLiteral("數量"), QStringLiteral("單位"), QStringLiteral("單價"),
                       QStringLiteral("小計")},
                      {receipt, n, QStringLiteral("MAT-ABCDEFGHIJ"), QStringLiteral("上霧面PP膜防水耐候標籤紙捲"),
                       QStringLiteral("1000mmx500M"), 9876543.25, QStringLiteral("捲"), 12345.125, 329218107.5});
    }
    // Takes in both months and leaves the party range open, from blank up to a text that sorts
    // after the CU and VE codes alike.
    const ListRanges s{QStringLiteral("11511"), QStringLiteral("11512"), QString(), QStringLiteral("zzzzzzzzzz"), QString(),
                       QStringLiteral("zzzzzzzzz")};
    for (const AccountSide side : {AccountSide::Receivable, AccountSide::Payable})
        for (const OpenItemsList list : {OpenItemsList::Outstanding, OpenItemsList::Ageing}) {
            // The list and side given to the query are given to the report as well. The four
            // combinations share one report class, so a change to its columns has to hold for
            // customers and vendors, and for open items and ageing.
            const db::Statement st = OpenItemsRows(list, side, s, true);
            OpenItemsReport r(list, side, db::select(st.sql, st.params), s);
            check(side == AccountSide::Receivable ? (list == OpenItemsList::Outstanding ? "未收款明細表" : "未收帳齡分析")
                                                  : (list == OpenItemsList::Outstanding ? "未付款明細表" : "未付帳齡分析"),
                  r, 2);
        }
    const db::Statement summary = MonthlyPaymentRows(s);
    rpt每月付款總表 summaryList(db::select(summary.sql, summary.params));
    check("每月付款總表", summaryList, 2);
    const db::Statement sheet = ReconciliationRows(s);
    rpt應付帳款核對單 sheetList(db::select(sheet.sql, sheet.params));
    check("應付帳款核對單", sheetList, 2);
}
