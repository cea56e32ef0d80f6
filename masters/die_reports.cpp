/*
 * Lays out and runs two die printouts: a list with a count and a cost total, and a requisition
 * slip on half a Letter sheet for each die number. The constructors only place controls and
 * register callbacks; the rows are bound in onInitialize, and texts that need joining or
 * formatting are set in the sections' onFormat. The two run functions at the end build the same
 * statement as the report does and pass it to RunListPrint together with a factory for the report.
 */
#include "masters/die_reports.h"

#include <memory>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/die_store.h"
#include "masters/memo_reports.h"

using namespace report;

QString DieReportDate(const QString &stored) { return MemoListDate(stored); }

// ---- The die list ----------------------------------------------------------------------------

rpt刀模明細表::rpt刀模明細表(const QString &shape, const QString &dateFrom, const QString &dateTo)
{
    setTitle(QStringLiteral("刀模明細表"));
    // The filters are captured by value because the callback runs after the constructor's
    // reference parameters may be gone. Both totals restart here, so a report that is initialised
    // again does not add to the old figures.
    onInitialize = [this, shape, dateFrom, dateTo] {
        rowCounter = 0;
        costTotal = 0;
        const db::Statement s = dies::listStatement(shape, dateFrom, dateTo);
        setSource(s.sql, s.params);
    };
    onReportStart = [this] { setPage(2, 1, 300, 500, 200, 1000); };
    const int right = 14850;
    const Font f = ming(12);

    Group &g = addGroup();
    Section &h = g.header;
    h.height = 1995;
    h.repeatOnEveryPage = true;
    Control &company = addField(h, "txt公司名稱", QString(), 180, 0, 14670, 540, kai(20));
    company.align = Align::Center;
    company.shrinkToFit = true;
    addLabel(h, "Label1", QStringLiteral("刀模明細表"), 6465, 540, 2250, 540, kai(18)).align = Align::Center;
    addLabel(h, "Label2", QStringLiteral("日期起迄："), 180, 1170, 1260, 300, f);
    addField(h, "txt入庫日期_起", QString(), 1440, 1170, 1170, 300, f);
    addLabel(h, "Label3", QStringLiteral("～"), 2610, 1170, 360, 300, f);
    addField(h, "txt入庫日期_末", QString(), 3060, 1170, 1170, 300, f);
    // 11 pt: five characters of 12 pt would not fit the caption's place.
    addLabel(h, "Label4", QStringLiteral("印表日期："), 12330, 1170, 1170, 300, ming(11));
    addField(h, "txt列表日期", QString(), 13500, 1170, 1350, 300, f);
    addLine(h, "Line1", 180, 1530, right, 1530);
    // The two dates are printed just as the caller gave them, without going through DieReportDate
    // as the rows' dates do.
    h.onFormat = [this, dateFrom, dateTo](Section &) {
        control("txt公司名稱").text = shared().ReportCompanyName;
        control("txt列表日期").text = TodayRoc();
        control("txt入庫日期_起").text = dateFrom;
        control("txt入庫日期_末").text = dateTo;
    };

    struct Column {
        const char *heading;
        const char *name;
        const char *column;  // empty: set by the detail's format
        int left, width;
        Align align;
    };
    // Each column starts 90 twips after the one before it ends: the first covers 180 to 1260 and
    // the second starts at 1350. The last ends at 13770 + 1080 = 14850, the same right edge as the
    // ruled lines, so widening one column means moving those after it.
    const Column columns[] = {
        {"刀模編號", "txt刀模編號", "刀模編號", 180, 1080, Align::Left},
        {"異動日期", "txt最近異動日", "", 1350, 1080, Align::Left},
        {"刀模尺寸", "txt刀模尺寸", "", 2520, 1530, Align::Left},
        {"Ｒ  角", "txtR角", "R角", 4140, 810, Align::Center},
        {"左右模數", "txt刀模數", "刀模數", 5040, 1080, Align::Center},
        {"上下模數", "txt跳模數", "跳模數", 6210, 1080, Align::Center},
        {"左右模距", "txt模距", "模距", 7380, 1080, Align::Center},
        {"上下模距", "txt跳距", "跳距", 8550, 1080, Align::Center},
        {"儲　　　位", "txt儲位", "儲位", 9720, 2700, Align::Left},
        {"廠　商", "txt廠商簡稱", "廠商簡稱", 12510, 1170, Align::Left},
        {"費　用", "txt費用", "", 13770, 1080, Align::Right},
    };
    Section &d = detail();
    d.height = 465;
    int n = 0;
    // One pass makes the heading, its underline and the detail field from the same left and width,
    // which keeps all three in line. The header and the detail must therefore both exist before
    // the loop.
    for (const Column &c : columns) {
        ++n;
        Control &head = addLabel(h, QStringLiteral("lbl欄%1").arg(n), QString::fromUtf8(c.heading), c.left, 1620, c.width, 300, f);
        head.align = Align::Center;
        addLine(h, QStringLiteral("Line欄%1").arg(n), c.left, 1980, c.left + c.width, 1980);
        addField(d, QString::fromUtf8(c.name), QString::fromUtf8(c.column), c.left, 60, c.width, 360, f).align = c.align;
    }
    ShrinkFieldsToFit(d);
    addLine(d, "Line2", 180, 450, right, 450);
    // The footer's count and sum are gathered while rows are formatted, so they are right only if
    // this runs once for each row.
    d.onFormat = [this](Section &) {
        control("txt最近異動日").text = DieReportDate(text(QStringLiteral("最近異動日")));
        control("txt刀模尺寸").text = vb::Trim(text(QStringLiteral("尺寸1"))) + QStringLiteral(" * ")
                                      + vb::Trim(text(QStringLiteral("尺寸2")));
        // The cell shows whole units, but the sum takes the unrounded value. Two rows of 100.4
        // print as 100 each, while the total of 200.8 prints as 201.
        const QString cost = text(QStringLiteral("費用"));
        control("txt費用").text = vb::Format(cost, QStringLiteral("#,##0"));
        ++rowCounter;
        costTotal += vb::Val(cost);
    };

    Section &foot = g.footer;
    foot.height = 585;
    addLabel(foot, "Label5", QStringLiteral("合　　計："), 180, 90, 1260, 300, f);
    addField(foot, "txt筆數", QString(), 1440, 90, 720, 300, f).align = Align::Center;
    addLabel(foot, "Label6", QStringLiteral("件"), 2160, 90, 360, 300, f);
    Control &sum = addField(foot, "txt費用合計", QString(), 12510, 60, 2340, 360, ming(14));
    sum.align = Align::Right;
    ShrinkFieldsToFit(foot);
    addLine(foot, "Line3", 180, 495, right, 495);
    foot.onFormat = [this](Section &) {
        control("txt筆數").text = QString::number(static_cast<long long>(rowCounter));
        control("txt費用合計").text = vb::Format(costTotal, QStringLiteral("#,##0"));
    };
}

// ---- The requisition ----------------------------------------------------------------------------

rpt刀模請購單::rpt刀模請購單(const QString &printFrom, const QString &printTo)
{
    setTitle(QStringLiteral("刀模請購單"));
    // Fetches by the same two bounds that PrintDieRequisition uses for its own statement; a change
    // to one call must be made in the other as well.
    onInitialize = [this, printFrom, printTo] {
        const db::Statement s = dies::requisitionStatement({printFrom, printTo});
        setSource(s.sql, s.params);
    };
    onReportStart = [this] {
        // Half a Letter sheet: the Letter width, half its height.
        const QSize letter = paperSizeTwips(1);
        // The size set here is overridden by the next two lines, so they have to follow it. Letter
        // is 12240 by 15840 twips, which gives a page 7920 high; the header and footer of a slip
        // take 6495 + 570 = 7065 of that.
        setPage(1, 256, 300, 300, 300, 300);
        pageSetup().paperWidth = letter.width();
        pageSetup().paperHeight = letter.height() / 2;
    };

    // Grouping by die number makes the group header the slip itself. Nothing is placed in the
    // detail section, so the box is drawn per group and not per row.
    Group &g = addGroup(QStringLiteral("刀模編號"));
    Section &h = g.header;
    h.height = 6495;
    Control &company = addField(h, "fld公司名稱", QString(), 270, 0, 10890, 540, kai(22));
    company.align = Align::Center;
    company.shrinkToFit = true;
    addLabel(h, "Label1", QStringLiteral("刀模請購單"), 4590, 630, 2250, 420, kai(18)).align = Align::Center;
    addLabel(h, "Label2", QStringLiteral("日　　期："), 270, 1005, 1440, 330, ming(14, true));
    addField(h, "fld最近異動日", QString(), 1800, 1005, 1710, 330, ming(14));

    // The ruled box: seven rows, a caption column and two value pairs.
    const int top = 1440, bottom = 6480, rows[] = {2160, 2880, 3600, 4320, 5040, 5760};
    addLine(h, "LineTop", 270, top, 11160, top);
    addLine(h, "LineBottom", 270, bottom, 11160, bottom);
    addLine(h, "LineLeft", 270, top, 270, bottom);
    addLine(h, "LineRight", 11160, top, 11160, bottom);
    addLine(h, "LineCaption", 1530, top, 1530, bottom);
    // This line and the next stop at 5760, not at the bottom, so that the last row stays one wide
    // cell for 說明.
    addLine(h, "LineMiddle", 6030, top, 6030, 5760);
    addLine(h, "LineRightCaption", 7290, top, 7290, 5760);
    int n = 0;
    for (int y : rows)
        addLine(h, QStringLiteral("LineRow%1").arg(++n), 270, y, 11160, y);

    struct Cell {
        const char *caption;
        const char *name;
        const char *column;  // empty: set by the format
        const char *unit;
        bool leftAligned;
    };
    // Paired by index with rightCells: entry i of both lands in row i. The placing loop runs to
    // six, so both arrays must keep six entries.
    const Cell left[] = {
        {"廠　　商", "fld廠商", "", "", true},        {"刀模編號", "fld刀模編號", "刀模編號", "", true},
        {"左右尺寸", "fld尺寸1", "尺寸1", "mm", false}, {"左右模數", "fld刀模數", "刀模數", "模", false},
        {"左右模距", "fld模距", "模距", "mm", false},   {"總 模 數", "fld模數", "模數", "模", false},
    };
    const Cell rightCells[] = {
        {"費　　用", "fld費用", "", "元", false},       {"儲　　位", "fld儲位", "儲位", "", true},
        {"上下尺寸", "fld尺寸2", "尺寸2", "mm", false}, {"上下模數", "fld跳模數", "跳模數", "模", false},
        {"上下模距", "fld跳距", "跳距", "mm", false},   {"Ｒ　　角", "fldR角", "R角", "Ｒ", false},
    };
    const Font caption = ming(14, true), value = ming(16);
    // Label names come from the field name with its first three characters cut off: fld刀模數 gives
    // lbl刀模數 and lbl單位刀模數. A cell name must therefore keep a three-character prefix, and must be
    // unique. The value sits 30 twips higher than its caption to suit the larger font.
    const auto place = [&](const Cell &c, int rowTop, int captionLeft, int valueLeft, int valueWidth, int unitLeft) {
        const int y = rowTop + 180;
        addLabel(h, QStringLiteral("lbl") + QString::fromUtf8(c.name).mid(3), QString::fromUtf8(c.caption), captionLeft + 60,
                 y, 1170, 390, caption)
            .align = Align::Center;
        Control &v = addField(h, QString::fromUtf8(c.name), QString::fromUtf8(c.column), valueLeft, y - 30, valueWidth, 420, value);
        v.align = c.leftAligned ? Align::Left : Align::Center;
        v.shrinkToFit = true;
        if (*c.unit)
            addLabel(h, QStringLiteral("lbl單位") + QString::fromUtf8(c.name).mid(3), QString::fromUtf8(c.unit), unitLeft, y,
                     540, 390, caption);
    };
    // Row 0 starts at the top of the box and row i at rows[i - 1]; for i = 3 that is 3600, with
    // the caption at 3780 and the value at 3750.
    for (int i = 0; i < 6; ++i) {
        const int rowTop = i == 0 ? top : rows[i - 1];
        // With a unit the value ends at 1620 + 1650 = 3270, just before the unit at 3330. Without
        // one it may run to 5970, short of the middle line at 6030.
        place(left[i], rowTop, 270, 1620, *left[i].unit ? 1650 : 4350, 3330);
        place(rightCells[i], rowTop, 6030, 7380, *rightCells[i].unit ? 1650 : 3720, 9090);
    }
    const Cell note{"說　　明", "fld說明", "說明", "", true};
    // The unit position of 0 is never used, because this cell has no unit.
    place(note, 5760, 270, 1620, 9450, 0);

    h.onFormat = [this](Section &) {
        control("fld公司名稱").text = shared().ReportCompanyName;
        control("fld最近異動日").text = DieReportDate(text(QStringLiteral("最近異動日")));
        // Code and short name are joined as code[name]; with both blank the brackets still print.
        control("fld廠商").text = vb::Trim(text(QStringLiteral("廠商代號"))) + QStringLiteral("[")
                                  + vb::Trim(text(QStringLiteral("廠商簡稱"))) + QStringLiteral("]");
        // Val turns the stored text into a number first, so a blank cost is formatted as zero.
        control("fld費用").text = FormatAmount(vb::NumberText(vb::Val(text(QStringLiteral("費用")))));
    };

    Section &foot = g.footer;
    foot.height = 570;
    // Starts a new page after each group, which gives every die number its own half sheet.
    foot.newPage = NewPage::After;
    // The spaced captions keep to their place before the signature lines in 10 pt.
    const Font sign = ming(10);
    addLabel(foot, "Label主管", QStringLiteral("主    管 ："), 180, 300, 1170, 270, sign);
    addLine(foot, "Line主管", 1350, 540, 3690, 540);
    addLabel(foot, "Label審核", QStringLiteral("審     核："), 3870, 300, 1170, 270, sign);
    addLine(foot, "Line審核", 5040, 540, 7380, 540);
    addLabel(foot, "Label經辦", QStringLiteral("經     辦："), 7560, 300, 1170, 270, sign);
    addLine(foot, "Line經辦", 8730, 540, 11160, 540);
}

// ---- The runs ----------------------------------------------------------------------------

void PrintDieRequisition(bool preview, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    const db::Statement s = dies::requisitionStatement({printFrom, printTo});
    RunListPrint(preview, printFrom, printTo, s, [printFrom, printTo]() -> std::unique_ptr<Report> {
        return std::make_unique<rpt刀模請購單>(printFrom, printTo);
    }, parent, true);
}

void PrintDieList(bool preview, const QString &shape, const QString &dateFrom, const QString &dateTo, QWidget *parent)
{
    // The date range is also left in the shared values, while the report works from its own
    // captured copies.
    shared().PrintDateFrom = dateFrom;
    shared().PrintDateTo = dateTo;
    const db::Statement s = dies::listStatement(shape, dateFrom, dateTo);
    // The shape takes the place where the requisition passes its lower bound; the dates reach the
    // report only through the statement and the factory.
    RunListPrint(preview, shape, shared().PrintTo, s, [shape, dateFrom, dateTo]() -> std::unique_ptr<Report> {
        return std::make_unique<rpt刀模明細表>(shape, dateFrom, dateTo);
    }, parent, true);
}
