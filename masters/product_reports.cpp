/*
 * Builds and runs the printed stock lists and the stock value summary. Each report's constructor
 * only lays out sections and installs callbacks; the statement is set at initialization, and the
 * callbacks fill in texts as sections are formatted. Running totals live in the report object: the
 * detail callback adds each row's value and the footer callbacks print the sums, so the footers
 * depend on the rows before them. PrintProductReport stores the print choice in shared values,
 * then hands a statement and a factory for the chosen report to the common print run.
 */
#include "masters/product_reports.h"

#include <memory>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"

using namespace report;

namespace {

// The range shown in the heading; "" when the selection has no bound there.
QString shownBound(bool bound, const QString &value) { return bound ? value : QString(); }

QString amount(double v) { return FormatAmount(vb::NumberText(v)); }

}  // namespace

// Stock 25 at price 4.14 makes 103.5, which counts as 104. The summary branch of printStatement
// repeats this rounding in SQL, so a change here needs the same change there, or the lists and the
// summary would disagree.
double ProductStockValue(const QString &stock, const QString &price)
{
    return vb::RoundHalfAway(vb::Val(stock.trimmed()) * vb::Val(price.trimmed()), 0);
}

// One layout serves both lists: sideways picks the measures, while fields, callbacks and statement
// stay the same. The callbacks hold their own copy of choice, because they run after the
// constructor has returned.
ProductStockList::ProductStockList(const products::PrintChoice &choice, bool sideways)
{
    setTitle(QStringLiteral("產品庫存表"));
    onInitialize = [this, choice] {
        // The sums and the remembered customer start afresh here, so nothing left from an earlier
        // run is added to this one.
        rememberedCustomer.clear();
        subtotal = total = 0;
        const db::Statement s = products::printStatement(choice, false);
        setSource(s.sql, s.params);
    };
    onReportStart = [this, sideways] {
        setPage(sideways ? 2 : 1, 1, 300, 500, 300, sideways ? 500 : 1000);
        pageCounter = 0;
    };
    // Picks the measure for the layout in use: the right edge below is 14760 sideways and 11070
    // upright.
    const auto L = [sideways](int wide, int upright) { return sideways ? wide : upright; };
    const int right = L(14760, 11070);
    const Font body = ming(L(12, 10));

    // The heading block, at the head of every page.
    Group &outer = addGroup();
    // The outer group is given no column, so it spans the whole selection: its header carries the
    // heading and its footer the grand total. The references to it and to the detail section are
    // used again after the second addGroup, so adding a group must not move the earlier ones.
    Section &h = outer.header;
    h.height = L(2280, 2100);
    h.repeatOnEveryPage = true;
    addField(h, "txt公司名稱", QString(), 0, 0, right, 540, kai(20)).align = Align::Center;
    addLabel(h, "Label1", QStringLiteral("產品庫存表"), L(6180, 4335), 540, 2400, 480, kai(18));
    const int row1 = L(1170, 1110), row2 = L(1470, 1380), rowH = L(300, 270);
    // Caption and box widths, from which the range rows are chained left to right. Sideways the
    // first box starts at 90 + 1750 = 1840, the tilde at 3740 and the second box at 4040.
    const int cap = L(1750, 1460), box = L(1900, 1620);
    addLabel(h, "Label2", QStringLiteral("客戶代號起迄："), 90, row1, cap, rowH, body);
    addField(h, "txt客戶起", QString(), 90 + cap, row1, box, rowH, body);
    addLabel(h, "Label3", QStringLiteral("～"), 90 + cap + box, row1, 300, rowH, body);
    addField(h, "txt客戶迄", QString(), 90 + cap + box + 300, row1, box, rowH, body);
    addLabel(h, "Label4", QStringLiteral("產品代號起迄："), 90, row2, cap, rowH, body);
    addField(h, "txt產品起", QString(), 90 + cap, row2, box, rowH, body);
    addLabel(h, "Label5", QStringLiteral("～"), 90 + cap + box, row2, 300, rowH, body);
    addField(h, "txt產品迄", QString(), 90 + cap + box + 300, row2, box, rowH, body);
    // The page and date boxes end at the right edge and their captions end where the boxes begin.
    // Sideways the box starts at 14760 - 1100 = 13660, and the caption runs from 12060 for 1600.
    const int dateLeft = right - L(1100, 900);
    addLabel(h, "Label6", QStringLiteral("頁　　次："), dateLeft - cap + 150, row1, cap - 150, rowH, body);
    addField(h, "txt頁次", QString(), dateLeft, row1, L(1100, 900), rowH, body);
    addLabel(h, "Label7", QStringLiteral("印表日期："), dateLeft - cap + 150, row2, cap - 150, rowH, body);
    addField(h, "txt印表日期", QString(), dateLeft, row2, L(1100, 900), rowH, body);
    const int lineAt = row2 + rowH + 60;
    addLine(h, "Line1", 0, lineAt, right, lineAt);

    // Each column has a sideways and an upright place. An empty column name means the field is not
    // bound to the data and the detail callback must write its text.
    struct Column {
        const char *heading;
        const char *field;
        const char *column;
        int left, width, uprightLeft, uprightWidth;
        bool number;
    };
    const Column columns[] = {
        {"客　戶", "txt客戶簡稱", "客戶簡稱", 90, 1170, 90, 930, false},
        {"產 品 代 號", "txt產品代號", "產品代號", 1350, 1620, 1080, 1260, false},
        {"產　　品　　名　　稱", "txt產品名稱", "產品名稱", 3060, 4590, 2430, 3330, false},
        {"成 品 尺 寸", "txt成品規格", "成品規格", 7740, 1980, 5850, 1530, false},
        {sideways ? "售    價" : "售  價", "txt售價", "售價", 9810, 1170, 7470, 720, true},
        {sideways ? "庫   存" : "庫  存", "txt庫存", "", 11070, 1170, 8280, 810, true},
        {"單位", "txt單位", "單位", 12330, 540, 9180, 450, false},
        {"庫  存  價  值", "txt庫存價值", "", 12960, 1890, 9720, 1440, true},
    };
    // Sideways the headings start at 1890 and their underline lies at 2205, inside the header
    // height of 2280; upright they are at 1770 and 2055 within 2100. More rows above need a taller
    // header.
    const int headTop = lineAt + 60, headH = rowH;
    Section &d = detail();
    d.height = L(450, 360);
    int n = 0;
    for (const Column &c : columns) {
        ++n;
        const int left = L(c.left, c.uprightLeft), width = L(c.width, c.uprightWidth);
        // The running number keeps the control names distinct, as controls are looked up by name.
        Control &head = addLabel(h, QStringLiteral("lbl欄%1").arg(n), QString::fromUtf8(c.heading), left, headTop,
                                 width, headH, body);
        head.align = Align::Center;
        addLine(h, QStringLiteral("Line欄%1").arg(n), left, headTop + headH + 15, left + width, headTop + headH + 15);
        Control &f = addField(d, QString::fromUtf8(c.field), QString::fromUtf8(c.column), left, 60, width, rowH, body);
        if (c.number)
            f.align = Align::Right;
    }
    // Called after the loop, when the detail fields are already in the section.
    ShrinkFieldsToFit(d);
    for (const char *name : {"txt公司名稱", "txt客戶起", "txt客戶迄", "txt產品起", "txt產品迄"})
        control(QString::fromUtf8(name)).shrinkToFit = true;

    h.onFormat = [this, choice](Section &) {
        // Counts the pages by relying on this header being formatted once for each page;
        // onReportStart sets the counter back to zero.
        ++pageCounter;
        control(QStringLiteral("txt公司名稱")).text = shared().ReportCompanyName;
        control(QStringLiteral("txt印表日期")).text = TodayRoc();
        control(QStringLiteral("txt客戶起")).text = shownBound(choice.customerBound, choice.customerFrom);
        control(QStringLiteral("txt客戶迄")).text = shownBound(choice.customerBound, choice.customerTo);
        control(QStringLiteral("txt產品起")).text = shownBound(choice.productBound, choice.productFrom);
        control(QStringLiteral("txt產品迄")).text = shownBound(choice.productBound, choice.productTo);
        control(QStringLiteral("txt頁次")).text = QString::number(pageCounter);
    };
    d.onFormat = [this](Section &) {
        control(QStringLiteral("txt庫存")).text = FormatAmount(text(QStringLiteral("庫存")).trimmed());
        // The value is computed from the raw row texts, not from the formatted field, whose
        // grouping marks must not reach the number parsing.
        const double value = ProductStockValue(text(QStringLiteral("庫存")), text(QStringLiteral("售價")));
        const QString shown = amount(value);
        // A value of zero prints as blank, though it still takes part in the sums.
        control(QStringLiteral("txt庫存價值")).text = shown == QLatin1String("0") ? QString() : shown;
        const QString customer = text(QStringLiteral("客戶代號")).trimmed();
        // The test for row 0 matters when the first customer code is blank: it equals the cleared
        // rememberedCustomer, so the comparison alone would not see a new customer and would hide
        // the name.
        const bool first = row() == 0 || customer != rememberedCustomer;
        if (first) {
            rememberedCustomer = customer;
            subtotal = 0;
        }
        // Set on every row, because the field keeps its last state: the name shows on a customer's
        // first line and is hidden on the others.
        control(QStringLiteral("txt客戶簡稱")).visible = first;
        // Added after the reset above, so a customer's first product is part of its own subtotal.
        // Values 104 and 50 give a subtotal of 154.
        subtotal += value;
        total += value;
    };

    // Each customer's subtotal.
    Group &byCustomer = addGroup(QStringLiteral("客戶代號"));
    // The group breaks when 客戶代號 changes, which gives one subtotal per customer only because the
    // statement sorts by customer first.
    Section &cf = byCustomer.footer;
    cf.height = 465;
    const int valueLeft = L(12960, 9720), valueWidth = L(1890, 1440);
    const Font sub = ming(L(12, 11));
    addLine(cf, "Line2", 0, 0, right, 0);
    addLabel(cf, "Label8", QStringLiteral("客戶別總庫存價值："), valueLeft - L(2600, 2300), 90, L(2600, 2300) - 120, rowH,
             sub)
        .align = Align::Right;
    addField(cf, "txt客戶別總庫存價值", QString(), valueLeft, 90, valueWidth, rowH, sub).align = Align::Right;
    ShrinkFieldsToFit(cf);
    addLine(cf, "Line3", 0, 450, right, 450);
    // Reads the subtotal before the next customer's first row clears it.
    cf.onFormat = [this](Section &) { control(QStringLiteral("txt客戶別總庫存價值")).text = amount(subtotal); };

    // The whole selection's total, once after the last row.
    Section &rf = outer.footer;
    rf.height = 540;
    const Font big = ming(L(14, 12));
    addLabel(rf, "Label9", QStringLiteral("全公司總庫存價值："), 90, 120, L(2600, 2250), L(330, 300), big);
    addField(rf, "txt全公司總庫存價值", QString(), L(2760, 2400), 120, 5940, L(330, 300), big);
    rf.onFormat = [this](Section &) { control(QStringLiteral("txt全公司總庫存價值")).text = amount(total); };
}

// Prints rows the statement has already summed, so there is no customer group and no subtotal
// here; only the grand total is added up while printing. The heading shows no product range,
// because the summary statement ignores one.
rpt庫存價值總表::rpt庫存價值總表(const products::PrintChoice &choice)
{
    setTitle(QStringLiteral("庫存價值總表"));
    onInitialize = [this, choice] {
        total = 0;
        // The true asks for the summary form, whose 庫存總數 and 庫存價值 columns the detail callback
        // needs.
        const db::Statement s = products::printStatement(choice, true);
        setSource(s.sql, s.params);
    };
    onReportStart = [this] {
        setPage(1, 1, 300, 500, 300, 1000);
        pageCounter = 0;
    };
    const Font body = ming(12);
    const int right = 10980;

    Group &outer = addGroup();
    Section &h = outer.header;
    h.height = 2280;
    h.repeatOnEveryPage = true;
    addField(h, "txt公司名稱", QString(), 360, 0, 10620, 540, kai(20)).align = Align::Center;
    addLabel(h, "Label1", QStringLiteral("庫存價值總表"), 4230, 540, 2700, 480, kai(18));
    addLabel(h, "Label2", QStringLiteral("頁　　次："), 8550, 1170, 1260, 300, body);
    addField(h, "txt頁次", QString(), 9810, 1170, 1170, 300, body);
    addLabel(h, "Label3", QStringLiteral("客戶代號起迄："), 360, 1470, 1780, 300, body);
    addField(h, "txt客戶起", QString(), 2160, 1470, 1320, 300, body);
    addLabel(h, "Label4", QStringLiteral("～"), 3510, 1470, 300, 300, body);
    addField(h, "txt客戶迄", QString(), 3870, 1470, 1320, 300, body);
    addLabel(h, "Label5", QStringLiteral("印表日期："), 8550, 1470, 1260, 300, body);
    addField(h, "txt印表日期", QString(), 9810, 1470, 1170, 300, body);
    addLine(h, "Line1", 360, 1830, right, 1830);
    const struct {
        const char *heading;
        int left, width;
    } heads[] = {{"客戶代號", 360, 1620}, {"客  戶  簡  稱", 2610, 2340}, {"庫  存  總  數", 5580, 2340},
                 {"庫    存    價    值", 8550, 2430}};
    int n = 0;
    for (const auto &c : heads) {
        ++n;
        addLabel(h, QStringLiteral("lbl欄%1").arg(n), QString::fromUtf8(c.heading), c.left, 1890, c.width, 300, body)
            .align = Align::Center;
        addLine(h, QStringLiteral("Line欄%1").arg(n), c.left, 2205, c.left + c.width, 2205);
    }
    for (const char *name : {"txt公司名稱", "txt客戶起", "txt客戶迄"})
        control(QString::fromUtf8(name)).shrinkToFit = true;
    h.onFormat = [this, choice](Section &) {
        ++pageCounter;
        control(QStringLiteral("txt公司名稱")).text = shared().ReportCompanyName;
        control(QStringLiteral("txt印表日期")).text = TodayRoc();
        control(QStringLiteral("txt客戶起")).text = choice.customerFrom;
        control(QStringLiteral("txt客戶迄")).text = choice.customerTo;
        control(QStringLiteral("txt頁次")).text = QString::number(pageCounter);
    };

    // One line per customer, summed by the statement.
    Section &d = detail();
    d.height = 465;
    // The four fields are bound to no column, since the detail callback trims or formats each text
    // itself.
    addField(d, "txt客戶代號", QString(), 360, 90, 1620, 300, body);
    addField(d, "txt客戶簡稱", QString(), 2610, 90, 2340, 300, body);
    addField(d, "txt庫存總數", QString(), 5580, 90, 2340, 300, body).align = Align::Right;
    addField(d, "txt庫存價值", QString(), 8550, 90, 2430, 300, body).align = Align::Right;
    ShrinkFieldsToFit(d);
    addLine(d, "Line2", 360, 450, right, 450);
    d.onFormat = [this](Section &) {
        // Already a whole number, as the statement rounds each product before summing. Adding
        // these sums therefore gives the same total as adding the products one by one.
        const double worth = value(QStringLiteral("庫存價值")).toDouble();
        total += worth;
        control(QStringLiteral("txt客戶代號")).text = text(QStringLiteral("客戶代號")).trimmed();
        control(QStringLiteral("txt客戶簡稱")).text = text(QStringLiteral("客戶簡稱")).trimmed();
        // The format groups the thousands and shows no decimals: 1234567 prints as 1,234,567.
        control(QStringLiteral("txt庫存總數")).text =
            vb::Format(value(QStringLiteral("庫存總數")).toDouble(), QStringLiteral("#,##0"));
        control(QStringLiteral("txt庫存價值")).text = amount(worth);
    };

    Section &rf = outer.footer;
    rf.height = 675;
    addLine(rf, "Line3", 360, 0, right, 0);
    addLabel(rf, "Label6", QStringLiteral("全公司總庫存價值："), 5800, 150, 2650, 330, ming(14));
    addField(rf, "txt全公司總庫存價值", QString(), 8550, 150, 2430, 330, ming(14)).align = Align::Right;
    ShrinkFieldsToFit(rf);
    addLine(rf, "Line4", 8550, 540, right, 540);
    // Runs after the last customer, when the total holds the whole selection.
    rf.onFormat = [this](Section &) { control(QStringLiteral("txt全公司總庫存價值")).text = amount(total); };
}

// Style must be 0, 1 or 2. Any other number would build the summary report while the statement
// passed along is the one for the lists.
void PrintProductReport(int style, const products::PrintChoice &choice, bool preview, QWidget *parent)
{
    // The range and the stock switch are stored before the run starts, so they are in place for
    // whatever reads them during it.
    shared().PrintCustomerFrom = choice.customerFrom;
    shared().PrintCustomerTo = choice.customerTo;
    shared().PrintStockOnly = choice.stockOnly;
    const db::Statement s = products::printStatement(choice, style == 2);
    // The factory keeps its own copies of style and choice, and the report it makes builds its
    // statement again from that choice. Both statements must come from the same choice and form,
    // or the run would be given other rows than the report prints.
    RunListPrint(preview, choice.productFrom, choice.productTo, s, [style, choice]() -> std::unique_ptr<Report> {
        if (style == 0)
            return std::make_unique<rpt產品名冊資料表_直印>(choice);
        if (style == 1)
            return std::make_unique<rpt產品名冊資料表>(choice);
        return std::make_unique<rpt庫存價值總表>(choice);
    }, parent, true);
}
