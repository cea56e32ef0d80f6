/*
 * Lays out two vendor rosters, a detailed one with a block of lines per vendor and a brief one
 * with a single line each, and starts the printing of either. The constructors only place controls
 * and set handlers; the rows are selected later, when onInitialize runs. Both reports draw their
 * rows from VendorPrintSelection with the range held in shared(). Positions and widths are fixed
 * numbers that depend on one another, so moving one box usually means adjusting its neighbours.
 */
#include "masters/vendor_roster_reports.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/vendor_store.h"

using namespace report;

namespace {

// A box that would end where the next box starts gives up this much of its
// width, so that their texts do not run together.
constexpr int kApart = 45;

// Reads the range from shared() at the moment of the call, so PrintFrom and PrintTo must be set
// before the report is initialised, not before it is constructed.
void selectRows(Report &r)
{
    const db::Statement q = VendorPrintSelection(shared().PrintFrom, shared().PrintTo);
    r.setSource(q.sql, q.params);
}

} // namespace

QString VendorRosterDate(const QString &rocDate) { return RosterDate(rocDate); }

rpt廠商名冊資料表::rpt廠商名冊資料表()
{
    onInitialize = [this] { selectRows(*this); };
    onReportStart = [this] { setPage(1, 1, 400, 300, 400, 300); };

    Section &h = pageHeader();
    h.height = 1635;
    AddRosterHeading(*this, h, BlockRosterHeading(QStringLiteral("廠商名冊資料表")));
    addLine(h, "Line3", 180, 1620, 10710, 1620);

    Section &d = detail();
    // Leaves room for the last row, which ends at 2790 + 270 = 3060, and for the closing line at
    // 3150.
    d.height = 3180;
    // Three label-and-field columns as written; a box that would end where
    // the next starts gives up kApart, and a label too wide for its box is
    // set smaller.
    const struct {
        // The columns start at 180, 3780 and 7740, with rows 270 apart. A label would reach 180 +
        // 1170 = 1350, just where its field begins; less kApart it ends at 1305.
        const char *name;
        const char *text;
        int left, top, width;
    } labels[] = {
        {"Label2", "廠商代號：", 180, 90, 1170 - kApart},     {"Label3", "廠商簡稱：", 3780, 90, 1170 - kApart},
        {"Label4", "建檔日期：", 7740, 90, 1170 - kApart},    {"Label5", "廠商全銜：", 180, 360, 1170 - kApart},
        {"Label6", "負  責  人：", 180, 630, 1170 - kApart},   {"Label7", "聯  絡  人：", 3780, 630, 1170 - kApart},
        {"Label8", "發票稅率：", 7740, 630, 1170 - kApart},   {"Label9", "%", 9270, 630, 270},
        {"Label10", "電話 (一)：", 180, 900, 1170 - kApart},  {"Label11", "電話 (二)：", 3780, 900, 1170 - kApart},
        {"Label12", "結  帳  日：", 7740, 900, 1170 - kApart}, {"Label13", "行動電話：", 180, 1170, 1170 - kApart},
        {"Label14", "傳真號碼：", 3780, 1170, 1170 - kApart}, {"Label15", "統一編號：", 7740, 1170, 1170 - kApart},
        {"Label17", "通訊地址：", 180, 1440, 1170 - kApart},  {"Label18", "送貨地址：", 180, 1710, 1170 - kApart},
    };
    for (const auto &l : labels)
        addLabel(d, l.name, QString::fromUtf8(l.text), l.left, l.top, l.width, 270, ming(11));
    addLine(d, "Line2", 180, 3150, 10710, 3150);
    addLabel(d, "Label19", " E - MAIL：", 180, 2520, 1170 - kApart, 270, ming(11));
    addLabel(d, "Label20", "備　　註：", 180, 2790, 1170 - kApart, 270, ming(11));
    const struct {
        // Each width reaches to the next column before kApart is taken off: 1350 + 2430 = 3780 and
        // 4950 + 2790 = 7740. The right column ends at 8910 + 1800 = 10710, level with the ruled
        // lines. The tax rate stops short of 9270, where its % sign stands.
        const char *column;
        int left, top, width;
    } fields[] = {
        {"廠商代號", 1350, 90, 2430 - kApart},  {"廠商簡稱", 4950, 90, 2790 - kApart},
        {"廠商全銜", 1350, 360, 6390 - kApart}, {"建檔日期", 8910, 90, 1800},
        {"負責人", 1350, 630, 2430 - kApart},   {"聯絡人", 4950, 630, 2790 - kApart},
        {"發票稅率", 8910, 630, 360 - kApart},  {"電話1", 1350, 900, 2430 - kApart},
        {"電話2", 4950, 900, 2790 - kApart},    {"結帳日", 8910, 900, 1800},
        {"行動電話", 1350, 1170, 2430 - kApart}, {"傳真號碼", 4950, 1170, 2790 - kApart},
        {"統一編號", 8910, 1170, 1800},         {"通訊地址", 1350, 1440, 9360},
        {"送貨地址1", 1350, 1710, 9360},        {"送貨地址2", 1350, 1980, 9360},
        {"送貨地址3", 1350, 2250, 9360},        {"EMAIL", 1350, 2520, 9360},
        {"備註", 1350, 2790, 9360},
    };
    for (const auto &f : fields) {
        const QString column = QString::fromUtf8(f.column);
        // The control's name is "txt" plus the column name, and the onFormat handler below finds
        // the date box by that name.
        addField(d, QStringLiteral("txt") + column, column, f.left, f.top, f.width, 270, ming(11));
    }
    addLabel(d, "Label16", "付款方式：", 7740, 360, 1170 - kApart, 270, ming(11));
    addField(d, "txt付款方式", "付款方式", 8910, 360, 1800, 270, ming(11));
    // Comes after the last addLabel and addField, so that all texts of the section are there to be
    // fitted.
    ShrinkTextsToFit(d);
    // The date field is bound to the stored value; this handler replaces its text with the
    // RosterDate form, working from the column and not from the text already shown.
    d.onFormat = [this](Section &) {
        control("txt建檔日期").text = RosterDate(text(QStringLiteral("建檔日期")));
    };
}

rpt廠商名冊資料表_簡表::rpt廠商名冊資料表_簡表()
{
    onInitialize = [this] {
        // Starting from 0 at each initialisation keeps a repeated run of the same report from
        // adding to the previous count.
        rowCounter = 0;
        selectRows(*this);
    };
    onReportStart = [this] { setPage(2, 1, 400, 500, 400, 500); };

    // The heading sits in a group header so that the same group's footer can carry the vendor
    // count; repeatOnEveryPage brings the heading back on later pages.
    Group &g = addGroup();
    Section &h = g.header;
    h.height = 2085;
    h.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = QStringLiteral("廠商名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = 14670;
    // Centred over the table: 5850 + 3150 / 2 = 7425, which is also the middle between the edges
    // 90 and 14760.
    heading.titleLeft = 5850;
    heading.titleWidth = 3150;
    heading.dateCaption = {QStringLiteral("Label9"), 90, 1440, 1080, 270};
    heading.date = {QStringLiteral("txt列表日期"), 1080, 1440, 990, 270};
    heading.pageCaption = {QStringLiteral("Label12"), 12960, 1440, 1080, 270};
    heading.page = {QStringLiteral("txt頁次"), 14040, 1440, 720, 270};
    AddRosterHeading(*this, h, heading);
    addLabel(h, "Label2", "廠商代號", 90, 1785, 945, 270);
    addLabel(h, "Label3", "廠　　商　　名　　稱", 1080, 1785, 3780, 270);
    addLabel(h, "Label4", "聯  絡  電  話", 4905, 1785, 1440, 270);
    addLabel(h, "Label5", "傳  真  號  碼", 6390, 1785, 1440, 270);
    addLabel(h, "Label6", "統一編號", 7875, 1785, 900, 270);
    addLabel(h, "Label7", "聯 絡 人", 8820, 1785, 1035, 270);
    addLabel(h, "Label8", "通　　　　訊　　　　地　　　　址", 9900, 1785, 4860, 270);
    addLine(h, "Line3", 90, 1710, 14760, 1710);
    // One underline under each heading.
    const int underlines[][2] = {{90, 1035},   {1080, 4860}, {4905, 6345}, {6390, 7830},
                                 {7875, 8775}, {8820, 9855}, {9900, 14760}};
    // Line2 and Line3 are already used in this report, so the seven underlines become Line4 to
    // Line10.
    int n = 4;
    for (const auto &u : underlines)
        addLine(h, QStringLiteral("Line%1").arg(n++), u[0], 2070, u[1], 2070);

    Section &d = detail();
    d.height = 375;
    // The fields stand under their headings with the same left edge and width, so a column has to
    // be changed in the heading, the underline and here. The code is the one with a narrowed box:
    // 90 + 990 - 45 = 1035, where its underline ends.
    addField(d, "txt廠商全銜", "廠商全銜", 1080, 60, 3780, 270);
    // The code's box would end where the name's starts.
    addField(d, "txt廠商代號", "廠商代號", 90, 60, 990 - kApart, 270);
    addField(d, "txt電話1", "電話1", 4905, 60, 1440, 270);
    addField(d, "txt傳真號碼", "傳真號碼", 6390, 60, 1440, 270);
    addField(d, "txt統一編號", "統一編號", 7875, 60, 900, 270);
    addLine(d, "Line2", 90, 360, 14760, 360);
    addField(d, "txt聯絡人", "聯絡人", 8820, 60, 1035, 270);
    addField(d, "txt通訊地址", "通訊地址", 9900, 60, 4860, 270);
    ShrinkFieldsToFit(d);
    // Receives the detail section, the footer and the same rowCounter that onInitialize sets back
    // to 0.
    AddRosterCount(*this, d, g.footer, 14760, rowCounter);
}

// Selects the rows for the given range and leaves the run to RunListPrint, which gets a function
// for making the chosen report instead of a finished one.
void PrintVendorRoster(bool brief, bool preview, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    const db::Statement q = VendorPrintSelection(printFrom, printTo);
    // brief is captured by value, so the function does not depend on this call's variables. The
    // return type is written out because the two branches create different report types, from
    // which none could be deduced.
    RunListPrint(preview, printFrom, printTo, q, [brief]() -> std::unique_ptr<Report> {
        if (brief)
            return std::make_unique<rpt廠商名冊資料表_簡表>();
        return std::make_unique<rpt廠商名冊資料表>();
    }, parent, true);
}
