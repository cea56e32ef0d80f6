/*
 * Lays out and prints the list of materials with their stock, cost and stock value.
 * PrintMaterialStockList fills shared print values and hands RunListPrint a one-row statement with
 * a factory; the report from that factory makes its own full statement from the same choice when
 * it initializes. The constructor places the controls and installs handlers that fill in texts as
 * a section is formatted. The header and detail handlers wrap the ones already on their sections,
 * so they are installed after AddRosterHeading and AddRosterCount.
 */
#include "masters/material_stock_report.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"

using namespace report;

// Val reads the number a text begins with, 0 when there is none, so an empty stock or cost gives a
// value of 0. Stock "3" at cost "2.5" is 7.5 and gives 8; stock "-3" gives -8.
double MaterialStockValue(const QString &stock, const QString &cost)
{
    // + 0.0: a value that rounds to nothing prints 0, never -0.
    return vb::RoundHalfAway(vb::Val(stock.trimmed()) * vb::Val(cost.trimmed()), 0) + 0.0;
}

rpt物料名冊資料表::rpt物料名冊資料表(const materials::StockListChoice &choice)
{
    setTitle(QStringLiteral("物料庫存表"));
    // The choice is captured by value: the handlers run after the constructor has returned, when
    // the caller's object may be gone.
    onInitialize = [this, choice] {
        m_count = 0;
        const db::Statement s = materials::stockListStatement(choice);
        setSource(s.sql, s.params);
    };
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };

    const Font body = ming(10);
    const int right = 10710;
    Group &g = addGroup();
    Section &h = g.header;
    h.name = QStringLiteral("GroupHeader1");
    h.height = 2220;
    h.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = title();
    heading.companyLeft = 90;
    heading.companyWidth = 10620;
    heading.titleLeft = 4140;
    heading.titleWidth = 2520;
    heading.pageCaption = {QStringLiteral("Label頁次"), 8460, 1170, 1170, 270};
    heading.page = {QStringLiteral("fld頁次"), 9630, 1170, 1080, 270};
    heading.dateCaption = {QStringLiteral("Label列表日期"), 8460, 1470, 1170, 270};
    heading.date = {QStringLiteral("txt列表日期"), 9630, 1470, 1080, 270};
    heading.font = body;
    heading.centred = true;
    heading.slashedDate = false;
    AddRosterHeading(*this, h, heading);
    addLabel(h, "Label代號", QStringLiteral("物料代號起迄："), 90, 1470, 1440, 270, body);
    addField(h, "txt代號1", QString(), 1530, 1470, 1800, 270, body).shrinkToFit = true;
    addLabel(h, "Label至", QStringLiteral("～"), 3330, 1470, 270, 270, body);
    addField(h, "txt代號2", QString(), 3600, 1470, 2160, 270, body).shrinkToFit = true;
    // own holds the handler the section had before; assigning this one without calling it would
    // drop whatever that handler fills.
    h.onFormat = [this, choice, own = h.onFormat](Section &s) {
        own(s);
        control(QStringLiteral("txt代號1")).text = choice.codeFrom;
        control(QStringLiteral("txt代號2")).text = choice.codeTo;
    };
    addLine(h, "Line1", 90, 1800, right, 1800);

    struct Column {
        const char *heading, *field, *column;
        int left, width;
        bool number;
    };
    // A row with an empty column name is bound to no column, and the detail handler writes its
    // text. The last column ends at 9810 + 900 = 10710, the right end of the ruled lines.
    const Column columns[] = {
        {"物  料  代  號", "txt物料代號", "物料代號", 90, 1485, false},
        {"物　　料　　名　　稱", "txt物料名稱", "物料名稱", 1620, 3240, false},
        {"規　　格", "txt規格", "規格", 4905, 1530, false},
        {"廠　商", "txt廠商簡稱", "廠商簡稱", 6480, 900, false},
        {"成   本", "txt成本", "", 7425, 900, true},
        {"庫   存", "txt庫存", "", 8370, 900, true},
        {"單位", "txt單位", "單位", 9315, 450, false},
        {"庫存價值", "txt庫存價值", "", 9810, 900, true},
    };
    Section &d = detail();
    d.height = 330;
    int n = 0;
    for (const Column &c : columns) {
        ++n;
        addLabel(h, QStringLiteral("lbl欄%1").arg(n), QString::fromUtf8(c.heading), c.left, 1860, c.width, 270, body)
            .align = Align::Center;
        Control &f = addField(d, QString::fromUtf8(c.field), QString::fromUtf8(c.column), c.left, 30, c.width, 270, body);
        if (c.number)
            f.align = Align::Right;
    }
    ShrinkFieldsToFit(d);
    addLine(h, "Line2", 90, 2190, right, 2190);

    AddRosterCount(*this, d, g.footer, right, m_count);
    d.onFormat = [this, counted = d.onFormat](Section &s) {
        counted(s);
        // The value from the stored texts, before they are formatted.
        const QString stock = text(QStringLiteral("庫存")), cost = text(QStringLiteral("成本"));
        control(QStringLiteral("txt庫存價值")).text = vb::NumberText(MaterialStockValue(stock, cost));
        control(QStringLiteral("txt成本")).text = FormatAmount(cost.trimmed());
        control(QStringLiteral("txt庫存")).text = FormatAmount(stock.trimmed());
    };
}

void PrintMaterialStockList(const materials::StockListChoice &choice, bool preview, QWidget *parent)
{
    SharedValues &v = shared();
    v.PrintDateFrom = choice.codeFrom;
    v.PrintDateTo = choice.codeTo;
    v.PrintFrom2 = choice.vendor;
    db::Statement first = materials::stockListStatement(choice);
    // One row is enough to tell whether there is anything to print; the report's own statement has
    // no such limit.
    first.sql += QStringLiteral(" limit 1");
    RunListPrint(preview, choice.name, choice.grade, first,
                 [choice] { return std::make_unique<rpt物料名冊資料表>(choice); }, parent, true);
}
