/*
 * Builds the customer rosters in code: the constructors place headings, fields and lines, and the
 * handlers they install set the page and fetch the rows when the report runs. A report takes its
 * range from the shared PrintFrom and PrintTo at that moment, so both must be set before it
 * starts. PrintCustomerRoster builds the same statement for RunListPrint and lets it create the
 * report for the chosen style.
 */
#include "masters/customer_roster_reports.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/customer_store.h"

using namespace report;

namespace {

// Reads the shared range when called, not when the report is constructed. The parameters travel
// with the text because the condition is filled in through them.
void selectRows(Report &r)
{
    const db::Statement s = customers::printStatement({shared().PrintFrom, shared().PrintTo});
    r.setSource(s.sql, s.params);
}

}  // namespace

QString CustomerRosterDate(const QString &rocDate) { return RosterDate(rocDate); }

rpt客戶名冊資料表_簡表::rpt客戶名冊資料表_簡表(bool sideways)
{
    // Resetting the counter here keeps a second run of the same object from adding to the total of
    // the first.
    onInitialize = [this] {
        rowCounter = 0;
        selectRows(*this);
    };
    // The handler runs after the constructor has returned, so it holds its own copy of sideways.
    onReportStart = [this, sideways] {
        if (sideways)
            setPage(2, 1, 400, 500, 400, 500);
        else
            setPage(1, 1, 400, 500, 400, 1000);
    };
    // The right edge common to the lines, the heading and the last column: sideways 10080 + 4680 =
    // 14760, upright 9990 + 810 = 10800. A change of page width has to reach all of them.
    const int right = sideways ? 14760 : 10800;

    // One group carries both the heading block, in its header, and the customer count, in its
    // footer.
    Group &g = addGroup();
    Section &h = g.header;
    h.height = 2085;
    h.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = QStringLiteral("客戶名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = sideways ? 14670 : 10710;
    heading.titleLeft = sideways ? 5850 : 3870;
    heading.titleWidth = 3150;
    heading.dateCaption = {QStringLiteral("Label9"), 90, 1440, 1080, 270};
    heading.date = {QStringLiteral("txt列表日期"), 1170, 1440, 990, 270};
    heading.pageCaption = {QStringLiteral("Label12"), sideways ? 12960 : 9000, 1440, 1080, 270};
    heading.page = {QStringLiteral("txt頁次"), sideways ? 14040 : 10080, 1440, 720, 270};
    AddRosterHeading(*this, h, heading);
    addLine(h, "Line3", 90, 1710, right, 1710);

    struct Column {
        const char *heading;
        const char *column;
        int left, width;
    };
    // A gap of 90 between the columns keeps full ones apart.
    const std::vector<Column> upright{
        {"客戶代號", "客戶代號", 90, 945},           {"客　　戶　　名　　稱", "客戶全銜", 1125, 3060},
        {"聯 絡 人", "聯絡人", 4275, 1035},          {"聯  絡  電  話", "電話1", 5400, 1440},
        {"傳  真  號  碼", "傳真號碼", 6930, 1440},  {"行  動  電  話", "行動電話", 8460, 1440},
        {"統   編", "統一編號", 9990, 810},
    };
    // Each left follows from the column before it: 1125 + 3735 + 90 = 4950. Widening one column
    // therefore moves all those after it, and the last must still end at the right edge.
    const std::vector<Column> wide{
        {"客戶代號", "客戶代號", 90, 945},           {"客　　戶　　名　　稱", "客戶全銜", 1125, 3735},
        {"聯  絡  電  話", "電話1", 4950, 1440},     {"傳  真  號  碼", "傳真號碼", 6480, 1440},
        {"統一編號", "統一編號", 8010, 855},         {"聯 絡 人", "聯絡人", 8955, 1035},
        {"通　　　　訊　　　　地　　　　址", "通訊地址", 10080, 4680},
    };
    Section &d = detail();
    d.height = 375;
    int n = 0;
    // One table entry gives the heading, its underline and the field the same left and width, so
    // they stay aligned. The running number keeps the heading and line names distinct.
    for (const Column &c : sideways ? wide : upright) {
        ++n;
        const QString column = QString::fromUtf8(c.column);
        addLabel(h, QStringLiteral("lbl欄%1").arg(n), QString::fromUtf8(c.heading), c.left, 1785, c.width, 270);
        addLine(h, QStringLiteral("Line欄%1").arg(n), c.left, 2070, c.left + c.width, 2070);
        addField(d, QStringLiteral("txt") + column, column, c.left, 60, c.width, 270);
    }
    // Comes after the loop because it is given the whole section, not the single fields.
    ShrinkFieldsToFit(d);
    addLine(d, "Line2", 90, 360, right, 360);
    AddRosterCount(*this, d, g.footer, right, rowCounter);
}

rpt客戶名冊資料表::rpt客戶名冊資料表()
{
    onInitialize = [this] { selectRows(*this); };
    onReportStart = [this] { setPage(1, 1, 400, 300, 400, 300); };

    Section &h = pageHeader();
    h.height = 1650;
    AddRosterHeading(*this, h, BlockRosterHeading(QStringLiteral("客戶名冊資料表")));
    addLine(h, "Line3", 180, 1620, 10710, 1620);

    Section &d = detail();
    d.height = 3165;
    // Three label-and-field columns; each label box holds the widest label
    // ("負  責  人：") and leaves a gap before its field.
    const struct {
        // The label width of 1350 fits the field positions: 180 + 1350 = 1530 before a field at
        // 1560, and 3750 + 1350 = 5100 before one at 5130. Rows are 270 apart, the height of a
        // label.
        const char *name;
        const char *text;
        int left, top;
    } labels[] = {
        {"Label2", "客戶代號：", 180, 90},     {"Label3", "客戶簡稱：", 3750, 90},    {"Label4", "建檔日期：", 7320, 90},
        {"Label5", "客戶全銜：", 180, 360},    {"Label16", "收款方式：", 7320, 360},  {"Label6", "負  責  人：", 180, 630},
        {"Label7", "聯  絡  人：", 3750, 630}, {"Label8", "發票稅率：", 7320, 630},   {"Label10", "電話 (一)：", 180, 900},
        {"Label11", "電話 (二)：", 3750, 900}, {"Label12", "結  帳  日：", 7320, 900}, {"Label13", "行動電話：", 180, 1170},
        {"Label14", "傳真號碼：", 3750, 1170}, {"Label15", "統一編號：", 7320, 1170}, {"Label17", "通訊地址：", 180, 1440},
        {"Label18", "送貨地址：", 180, 1710},  {"Label19", " E - MAIL：", 180, 2520}, {"Label20", "備　　註：", 180, 2790},
    };
    for (const auto &l : labels)
        addLabel(d, l.name, QString::fromUtf8(l.text), l.left, l.top, 1350, 270, ming(11));
    // The percent sign stands just behind the narrow tax rate field, which ends at 8700 + 480 =
    // 9180.
    addLabel(d, "Label9", "%", 9240, 630, 270, 270, ming(11));
    const struct {
        const char *column;
        int left, top, width;
    } fields[] = {
        {"客戶代號", 1560, 90, 2130},    {"客戶簡稱", 5130, 90, 2130},    {"建檔日期", 8700, 90, 2010},
        {"客戶全銜", 1560, 360, 5700},   {"收款方式", 8700, 360, 2010},   {"負責人", 1560, 630, 2130},
        {"聯絡人", 5130, 630, 2130},     {"發票稅率", 8700, 630, 480},    {"電話1", 1560, 900, 2130},
        {"電話2", 5130, 900, 2130},      {"結帳日", 8700, 900, 2010},     {"行動電話", 1560, 1170, 2130},
        {"傳真號碼", 5130, 1170, 2130},  {"統一編號", 8700, 1170, 2010},  {"通訊地址", 1560, 1440, 9150},
        {"送貨地址1", 1560, 1710, 9150}, {"送貨地址2", 1560, 1980, 9150}, {"送貨地址3", 1560, 2250, 9150},
        {"EMAIL", 1560, 2520, 9150},     {"備註", 1560, 2790, 9150},
    };
    for (const auto &f : fields) {
        const QString column = QString::fromUtf8(f.column);
        addField(d, QStringLiteral("txt") + column, column, f.left, f.top, f.width, 270, ming(11));
    }
    ShrinkFieldsToFit(d);
    addLine(d, "Line2", 180, 3150, 10710, 3150);
    // The field is bound to the stored date, so its text is replaced for each customer as the
    // section is formatted. The control is found by the name the loop above gave it, \"txt\" plus
    // the column.
    d.onFormat = [this](Section &) {
        control("txt建檔日期").text = RosterDate(text(QStringLiteral("建檔日期")));
    };
}

void PrintCustomerRoster(int style, bool preview, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    const db::Statement s = customers::printStatement({printFrom, printTo});
    // The return type is spelled out because the three branches create different classes. Any
    // style other than 0 or 1 gives the detailed roster.
    RunListPrint(preview, printFrom, printTo, s, [style]() -> std::unique_ptr<Report> {
        if (style == 0)
            return std::make_unique<rpt客戶名冊資料表_簡表1>();
        if (style == 1)
            return std::make_unique<rpt客戶名冊資料表_簡表2>();
        return std::make_unique<rpt客戶名冊資料表>();
    }, parent, true);
}
