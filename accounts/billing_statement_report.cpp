/*
 * Queries the billing lines and lays them out as statements. The constructor builds nested groups,
 * month around customer around note, and installs handlers that fill in the texts as each section
 * is formatted. The rows have to arrive sorted as the query sorts them, since a group ends where
 * its column changes. Sums pass through m_sums: each note's footer adds to it, and the statement's
 * footer prints it and sets it back to zero for the next statement.
 */
#include "accounts/billing_statement_report.h"

#include "core/half_sheet_form.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"

using namespace report;

namespace {

// The half sheet the statements are laid out on.
constexpr int kHalfWidth = 12240;
// At 1440 twips to the inch the sheet is 8.5 by 5.5 inches. Less the side margins of 400 and 200
// set below, 11640 of the width is left, so the rules that end at 10800 fit.
constexpr int kHalfHeight = 7920;

// The order 合計, 稅額, 總計 is shared by index with noteTotals, m_sums and the names in the statement
// footer; change all four together.
const char *const kSumColumns[3] = {"合計", "稅額", "總計"};

}  // namespace

QString BillingMonthCaption(const QString &month, bool spaced)
{
    // Going through a number drops the leading zeros: "09708" splits into "097" and "08", which
    // become 97 and 8. The positions hold only for a month padded to five characters.
    const QString m = vb::Trim(month);
    const QString year = QString::number(static_cast<long long>(vb::Val(m.left(3))));
    const QString number = QString::number(static_cast<long long>(vb::Val(m.mid(3, 2))));
    return spaced ? year + QStringLiteral(" 年 ") + number + QStringLiteral(" 月")
                  : year + QStringLiteral("年") + number + QStringLiteral("月");
}

// The six placeholders are filled by position: months, customers, then notes. likelihood() is
// SQLite's planner hint and leaves the result alone; 0.9 says the test is expected to pass for
// nearly every row, which makes it a poor reason to pick an index. The test on 小計 drops null
// amounts as well as zero ones, as a comparison with null is not true.
db::Statement BillingStatementRows(const ListRanges &s)
{
    // The month range leads the search (its index); most lists take in
    // every customer and every note.
    return {QStringLiteral("select * from 請款明細表 where 請款年月 between ? and ? "
                           "and likelihood(客戶代號 between ? and ?, 0.9) and likelihood(送貨單號 between ? and ?, 0.9) "
                           "and 小計 <> 0 order by 客戶代號, 請款年月, 送貨單號, 序"),
            s.values()};
}

rpt請款明細表::rpt請款明細表(const RowArray &rows, const CompanyHeading &company,
                            const BillingStatementOptions &options)
{
    setTitle(QStringLiteral("請款明細表"));
    setRows(rows);
    const QMargins margins(400, 400, 200, 500);
    if (options.halfSheet)
        UseHalfSheetPaper(*this, kHalfWidth, kHalfHeight, options.halfSheetPaperSize, margins);
    else
        onReportStart = [this, margins] {
            setPage(1, 1, margins.left(), margins.top(), margins.right(), margins.bottom());
        };

    const Font f = ming(11);
    const Font small = ming(10);

    // Nothing before the first statement, so that it starts on the first page.
    reportHeader().visible = false;
    // The month and the note group only; the statement is the customer group
    // within them.
    Group &month = addGroup(QStringLiteral("請款年月"));
    month.header.name = QStringLiteral("GroupHeader1");
    // The month group prints nothing and is there for its break. With rows A 09707, A 09708, B
    // 09708 the first change ends the month and the customer group inside it, the second the
    // customer group alone, which gives three statements.
    month.header.visible = false;
    month.footer.name = QStringLiteral("GroupFooter1");
    month.footer.visible = false;

    // ---- statement header, on every page of the statement ----
    Group &statement = addGroup(QStringLiteral("客戶代號"));
    statement.restartPageNumbers = true;
    Section &h = statement.header;
    h.name = QStringLiteral("GroupHeader2");
    h.height = 2895;
    h.repeatOnEveryPage = true;
    h.newPage = NewPage::Before;
    addField(h, QStringLiteral("txt公司名稱"), QString(), 90, 0, 10710, 540, kai(20)).align = Align::Center;
    addField(h, QStringLiteral("txt地址"), QString(), 90, 540, 10710, 270, small).align = Align::Center;
    Control &title = addLabel(h, QStringLiteral("Label1"), QStringLiteral("請款明細表"), 4230, 900, 2430, 540, kai(18));
    title.align = Align::Center;
    title.verticalCentre = true;
    addBox(h, QStringLiteral("Label1框"), 4230, 900, 2430, 540);
    addField(h, QStringLiteral("txt請款年月"), QStringLiteral("請款年月"), 90, 1350, 900, 270, f).visible = false;
    // Each caption and value ends a text's gap before the next begins.
    const struct {
        const char *name, *text;
        int left, top, width;
    } captions[] = {
        {"Label10", "客戶名稱：", 90, 1710, 1020},  {"Label17", "[", 2160, 1710, 120},
        {"Label18", "]", 8550, 1710, 120},         {"Label29", "頁　次：", 8820, 1710, 840},
        {"Label14", "通訊地址：", 90, 1980, 1020},  {"Label30", "日　期：", 8820, 1980, 840},
        {"Label33", "聯  絡  人：", 90, 2250, 1020}, {"Label15", "聯絡電話：", 3060, 2250, 1020},
        {"Label16", "傳真號碼：", 6030, 2250, 1020}, {"Label6", "請款月：", 8820, 2250, 840},
    };
    for (const auto &c : captions)
        addLabel(h, QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.left, c.top, c.width, 270, f).shrinkToFit =
            true;
    // An empty column name leaves the field unbound; the header's onFormat below writes those two,
    // the date and the month caption.
    const struct {
        const char *name, *column;
        int left, top, width;
    } fields[] = {
        {"txt客戶代號", "客戶代號", 1170, 1710, 930}, {"txt通訊地址", "通訊地址", 1170, 1980, 7590},
        {"txt聯絡人", "聯絡人", 1170, 2250, 1830},    {"txt電話1", "電話1", 4140, 2250, 1830},
        {"txt傳真號碼", "傳真號碼", 7110, 2250, 1650}, {"fld日期", "", 9720, 1980, 1080},
        {"txt請款月", "", 9720, 2250, 1080},
    };
    for (const auto &c : fields)
        addField(h, QString::fromUtf8(c.name), QString::fromUtf8(c.column), c.left, c.top, c.width, 270, f)
            .shrinkToFit = true;
    // The full name sits between the brackets with 60 twips clear on either side: "[" ends at
    // 2280, the name runs from 2340 to 8490, "]" begins at 8550. Its taller box starts 45 higher
    // to keep the same centre line, 1845, as its neighbours.
    addField(h, QStringLiteral("txt客戶全銜"), QStringLiteral("客戶全銜"), 2340, 1665, 6150, 360, ming(14))
        .shrinkToFit = true;
    addPageNumber(h, QStringLiteral("txt頁次"), 9720, 1710, 1080, 270, f);
    addLine(h, QStringLiteral("Line4"), 90, 2520, 10800, 2520);

    // Column headings, each underlined over its own width; the two layouts
    // swap the third and fourth.
    struct Column {
        const char *heading, *name;
        int left, width;
    };
    const Column third = options.orderNumbers ? Column{"客戶單號", "Label221", 1980, 1080}
                                              : Column{"產 品 代 號", "Label209", 1980, 1530};
    // Either pair fills the same span, so the columns after it need not move: 1980 to 3060 and
    // 3105 to 4545 with order numbers, 1980 to 3510 and 3555 to 4545 without. The detail fields
    // below repeat these figures and must change with them.
    const Column fourth = options.orderNumbers ? Column{"產 品 代 號", "Label209", 3105, 1440}
                                               : Column{"成品尺寸", "Label221", 3555, 990};
    const Column columns[] = {
        {"送貨單號", "Label208", 90, 990},  {"送貨日", "Label5", 1125, 810},
        third,
        fourth,
        {"產　　品　　名　　稱", "Label7", 4590, 3330}, {"數   量", "Label200", 7965, 1035},
        {"單  價", "Label8", 9045, 810},    {"小   計", "Label35", 9900, 900},
    };
    // One name for each of the eight columns, taken in step by u; a column added without a name
    // here would read past the end.
    const char *const underlines[] = {"Line30", "Line22", "Line34", "Line35", "Line9", "Line24", "Line15", "Line16"};
    int u = 0;
    for (const Column &c : columns) {
        addLabel(h, QString::fromUtf8(c.name), QString::fromUtf8(c.heading), c.left, 2610, c.width, 255, small).align =
            Align::Center;
        addLine(h, QString::fromUtf8(underlines[u++]), c.left, 2880, c.left + c.width, 2880);
    }
    // Runs while the report is being formatted, after the constructor has returned, so company is
    // captured by value.
    h.onFormat = [this, company](Section &) {
        control(QStringLiteral("txt公司名稱")).text = company.name;
        control(QStringLiteral("txt地址")).text = company.address + QStringLiteral("  TEL：") + company.phone +
                                                  QStringLiteral("  FAX：") + company.fax;
        control(QStringLiteral("fld日期")).text = TodayRocSlashed();
        control(QStringLiteral("txt請款月")).text = BillingMonthCaption(text(QStringLiteral("請款年月")));
    };

    // ---- delivery notes: nothing above, a rule below, their totals summed ----
    Group &note = addGroup(QStringLiteral("送貨單號"));
    note.header.name = QStringLiteral("GroupHeader3");
    note.header.visible = false;
    Section &noteEnd = note.footer;
    noteEnd.name = QStringLiteral("GroupFooter3");
    noteEnd.height = 15;
    addLine(noteEnd, QStringLiteral("Line33"), 90, 0, 10800, 0);
    const char *const noteTotals[3] = {"txt單號合計", "txt單號稅額", "txt單號總計"};
    for (int i = 0; i < 3; ++i)
        addField(noteEnd, QString::fromUtf8(noteTotals[i]), QString::fromUtf8(kSumColumns[i]), 90, 0, 900, 15).visible =
            false;
    // Adds once a note and not once a line: where three lines each carry their note's 合計 of 1000,
    // the statement gains 1000, not 3000. The hidden fields above serve only to bring the values
    // here.
    noteEnd.onFormat = [this, noteTotals](Section &) {
        for (int i = 0; i < 3; ++i)
            m_sums[i] += vb::Val(control(QString::fromUtf8(noteTotals[i])).text);
    };

    // ---- one delivery line ----
    Section &d = detail();
    d.height = 330;
    const struct {
        const char *name;
        int left, width;
        Align align;
    } line[] = {
        {"txt送貨單號", 90, 990, Align::Center},  {"txt送貨日期", 1125, 810, Align::Center},
        {"txt代料", options.orderNumbers ? 3105 : 1980, options.orderNumbers ? 1440 : 1530, Align::Left},
        {"txtDESC", 4590, 3330, Align::Left},     {"txt應出數量", 7965, 1035, Align::Right},
        {"txt單價", 9045, 810, Align::Right},      {"txt小計", 9900, 900, Align::Right},
    };
    for (const auto &c : line)
        addField(d, QString::fromUtf8(c.name), QString(), c.left, 60, c.width, 270, small).align = c.align;
    if (options.orderNumbers)
        addField(d, QStringLiteral("txt客戶單號"), QStringLiteral("客戶單號"), 1980, 60, 1080, 270, small);
    else
        addField(d, QStringLiteral("txt成品尺寸"), QString(), 3555, 60, 990, 270, small).align = Align::Center;
    // A line's texts stay on their line, set smaller when long, and keep
    // clear of their neighbours inside the columns.
    for (Control &c : d.controls) {
        // Has to follow the last addField on the detail, or a later field would miss the inset. 單價
        // goes from left 9045, width 810 to 9075 and 750; with the 45 twips between columns,
        // neighbouring texts stay 105 apart.
        c.left += 30;
        c.width -= 60;
        c.shrinkToFit = true;
        c.wordWrap = false;
    }
    d.onFormat = [this, options](Section &) {
        const QString noteNo = text(QStringLiteral("送貨單號"));
        // A note's number and date on its first line only, not again where it
        // continues on a new page.
        const bool first = row() == 0 || textAt(row() - 1, QStringLiteral("送貨單號")) != noteNo;
        control(QStringLiteral("txt送貨單號")).text = noteNo;
        control(QStringLiteral("txt送貨單號")).visible = first;
        control(QStringLiteral("txt送貨日期")).text = ListDateText(text(QStringLiteral("送貨日期")));
        control(QStringLiteral("txt送貨日期")).visible = first;
        control(QStringLiteral("txt代料")).text = text(QStringLiteral("印件代號"));
        control(QStringLiteral("txtDESC")).text = text(QStringLiteral("印件名稱"));
        control(QStringLiteral("txt應出數量")).text =
            vb::Trim(FormatAmount(text(QStringLiteral("數量"))) + QLatin1Char(' ') + text(QStringLiteral("單位")));
        control(QStringLiteral("txt單價")).text = FormatAmount(text(QStringLiteral("單價")));
        control(QStringLiteral("txt小計")).text = FormatAmount(text(QStringLiteral("小計")));
        // txt成品尺寸 exists only in this layout, so the test must match the one that added it. Sizes
        // 210 and 297 give "210*297"; a single zero is still printed, and only two zeros leave the
        // field blank.
        if (!options.orderNumbers) {
            const double a = vb::Val(text(QStringLiteral("刀模尺寸1")));
            const double b = vb::Val(text(QStringLiteral("刀模尺寸2")));
            control(QStringLiteral("txt成品尺寸")).text =
                a == 0 && b == 0 ? QString() : vb::NumberText(a) + QLatin1Char('*') + vb::NumberText(b);
        }
    };

    // ---- statement footer: the sums of its notes ----
    Section &foot = statement.footer;
    foot.name = QStringLiteral("GroupFooter2");
    foot.height = 1455;
    addLine(foot, QStringLiteral("Line8"), 90, 0, 10800, 0);
    const struct {
        const char *name, *text;
        int left, top, width;
        Font font;
    } footLabels[] = {
        {"Label22", "合　　計：", 90, 135, 1020, f},    {"Label204", "稅　　額：", 3870, 135, 1020, f},
        {"Label205", "總　　計：", 7650, 135, 1020, f}, {"Label206", "收款方式：", 90, 450, 1020, f},
        {"Label207", "統一編號：", 3870, 450, 1020, f}, {"Label23", "客戶簽收：", 7650, 450, 1020, f},
        {"Label211", "已附回郵信封", 450, 765, 1800, ming(9)},
        {"Label213", "發票 ˍˍˍˍˍ 張", 4230, 765, 1800, ming(9)},
        {"lbl註", "PS.若金額或發票有任何問題，請於10日前與本公司會計部聯絡。", 90, 1170, 5760, ming(9)},
    };
    for (const auto &c : footLabels)
        addLabel(foot, QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.left, c.top, c.width, 255, c.font)
            .shrinkToFit = true;
    addField(foot, QStringLiteral("txt合計"), QString(), 1170, 135, 1980, 270, f);
    addField(foot, QStringLiteral("txt稅額"), QString(), 4950, 135, 1980, 270, f);
    addField(foot, QStringLiteral("txt總計"), QString(), 8730, 110, 2070, 360, ming(12));
    addField(foot, QStringLiteral("txt收款方式"), QStringLiteral("收款方式"), 1170, 450, 1980, 270, f).shrinkToFit = true;
    addField(foot, QStringLiteral("txt統一編號"), QStringLiteral("統一編號"), 4950, 450, 1980, 270, f).shrinkToFit = true;
    addBox(foot, QStringLiteral("Label210"), 90, 720, 270, 270);
    addBox(foot, QStringLiteral("Label212"), 3870, 720, 270, 270);
    addLine(foot, QStringLiteral("Line28"), 90, 1080, 10800, 1080);
    // The note footers inside the statement have run by now, so the sums are complete. Each is
    // written out first, 12345.6 as "12,346", and then zeroed; without the reset the next
    // customer's statement would start from this one's totals.
    foot.onFormat = [this](Section &) {
        const char *const names[3] = {"txt合計", "txt稅額", "txt總計"};
        for (int i = 0; i < 3; ++i) {
            control(QString::fromUtf8(names[i])).text = vb::Format(m_sums[i], QStringLiteral("#,##0"));
            m_sums[i] = 0;
        }
    };
}
