#include "masters/vendor_roster_reports.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/vendor_store.h"

using namespace report;

namespace {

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
    d.height = 3180;
    // Three label-and-field columns; each label box holds the widest label
    // ("負  責  人：") and leaves a gap before its field.
    const struct {
        const char *name;
        const char *text;
        int left, top, width;
    } labels[] = {
        {"Label2", "廠商代號：", 180, 90, 1350},    {"Label3", "廠商簡稱：", 3750, 90, 1350},
        {"Label4", "建檔日期：", 7320, 90, 1350},   {"Label5", "廠商全銜：", 180, 360, 1350},
        {"Label6", "負  責  人：", 180, 630, 1350},  {"Label7", "聯  絡  人：", 3750, 630, 1350},
        {"Label8", "發票稅率：", 7320, 630, 1350},  {"Label9", "%", 9240, 630, 270},
        {"Label10", "電話 (一)：", 180, 900, 1350}, {"Label11", "電話 (二)：", 3750, 900, 1350},
        {"Label12", "結  帳  日：", 7320, 900, 1350}, {"Label13", "行動電話：", 180, 1170, 1350},
        {"Label14", "傳真號碼：", 3750, 1170, 1350}, {"Label15", "統一編號：", 7320, 1170, 1350},
        {"Label17", "通訊地址：", 180, 1440, 1350}, {"Label18", "送貨地址：", 180, 1710, 1350},
    };
    for (const auto &l : labels)
        addLabel(d, l.name, QString::fromUtf8(l.text), l.left, l.top, l.width, 270, ming(11));
    addLine(d, "Line2", 180, 3150, 10710, 3150);
    addLabel(d, "Label19", " E - MAIL：", 180, 2520, 1350, 270, ming(11));
    addLabel(d, "Label20", "備　　註：", 180, 2790, 1350, 270, ming(11));
    const struct {
        const char *column;
        int left, top, width;
    } fields[] = {
        {"廠商代號", 1560, 90, 2130},   {"廠商簡稱", 5130, 90, 2130},   {"廠商全銜", 1560, 360, 5700},
        {"建檔日期", 8700, 90, 2010},   {"負責人", 1560, 630, 2130},    {"聯絡人", 5130, 630, 2130},
        {"發票稅率", 8700, 630, 480},   {"電話1", 1560, 900, 2130},     {"電話2", 5130, 900, 2130},
        {"結帳日", 8700, 900, 2010},    {"行動電話", 1560, 1170, 2130}, {"傳真號碼", 5130, 1170, 2130},
        {"統一編號", 8700, 1170, 2010}, {"通訊地址", 1560, 1440, 9150}, {"送貨地址1", 1560, 1710, 9150},
        {"送貨地址2", 1560, 1980, 9150}, {"送貨地址3", 1560, 2250, 9150}, {"EMAIL", 1560, 2520, 9150},
        {"備註", 1560, 2790, 9150},
    };
    for (const auto &f : fields) {
        const QString column = QString::fromUtf8(f.column);
        addField(d, QStringLiteral("txt") + column, column, f.left, f.top, f.width, 270, ming(11));
    }
    addLabel(d, "Label16", "付款方式：", 7320, 360, 1350, 270, ming(11));
    addField(d, "txt付款方式", "付款方式", 8700, 360, 2010, 270, ming(11));
    // The rate stands against its "%".
    control("txt發票稅率").align = Align::Right;
    ShrinkFieldsToFit(d);
    d.onFormat = [this](Section &) {
        control("txt建檔日期").text = RosterDate(text(QStringLiteral("建檔日期")));
    };
}

rpt廠商名冊資料表_簡表::rpt廠商名冊資料表_簡表()
{
    onInitialize = [this] {
        rowCounter = 0;
        selectRows(*this);
    };
    onReportStart = [this] { setPage(2, 1, 400, 500, 400, 500); };

    Group &g = addGroup();
    Section &h = g.header;
    h.height = 2085;
    h.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = QStringLiteral("廠商名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = 14670;
    heading.titleLeft = 5850;
    heading.titleWidth = 3150;
    heading.dateCaption = {QStringLiteral("Label9"), 90, 1440, 1080, 270};
    heading.date = {QStringLiteral("txt列表日期"), 1170, 1440, 990, 270};
    heading.pageCaption = {QStringLiteral("Label12"), 12960, 1440, 1080, 270};
    heading.page = {QStringLiteral("txt頁次"), 14040, 1440, 720, 270};
    AddRosterHeading(*this, h, heading);
    addLabel(h, "Label2", "廠商代號", 90, 1785, 945, 270);
    addLabel(h, "Label3", "廠　　商　　名　　稱", 1125, 1785, 3735, 270);
    addLabel(h, "Label4", "聯  絡  電  話", 4950, 1785, 1440, 270);
    addLabel(h, "Label5", "傳  真  號  碼", 6480, 1785, 1440, 270);
    addLabel(h, "Label6", "統一編號", 8010, 1785, 855, 270);
    addLabel(h, "Label7", "聯 絡 人", 8955, 1785, 1035, 270);
    addLabel(h, "Label8", "通　　　　訊　　　　地　　　　址", 10080, 1785, 4680, 270);
    addLine(h, "Line3", 90, 1710, 14760, 1710);
    // A gap of 90 between the columns keeps full ones apart.
    const int underlines[][2] = {{90, 1035},   {1125, 4860}, {4950, 6390}, {6480, 7920},
                                 {8010, 8865}, {8955, 9990}, {10080, 14760}};
    int n = 4;
    for (const auto &u : underlines)
        addLine(h, QStringLiteral("Line%1").arg(n++), u[0], 2070, u[1], 2070);

    Section &d = detail();
    d.height = 375;
    addField(d, "txt廠商全銜", "廠商全銜", 1125, 60, 3735, 270);
    addField(d, "txt廠商代號", "廠商代號", 90, 60, 945, 270);
    addField(d, "txt電話1", "電話1", 4950, 60, 1440, 270);
    addField(d, "txt傳真號碼", "傳真號碼", 6480, 60, 1440, 270);
    addField(d, "txt統一編號", "統一編號", 8010, 60, 855, 270);
    addLine(d, "Line2", 90, 360, 14760, 360);
    addField(d, "txt聯絡人", "聯絡人", 8955, 60, 1035, 270);
    addField(d, "txt通訊地址", "通訊地址", 10080, 60, 4680, 270);
    ShrinkFieldsToFit(d);
    AddRosterCount(*this, d, g.footer, 14760, rowCounter);
}

void PrintVendorRoster(bool brief, bool preview, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    const db::Statement q = VendorPrintSelection(printFrom, printTo);
    RunListPrint(preview, printFrom, printTo, q, [brief]() -> std::unique_ptr<Report> {
        if (brief)
            return std::make_unique<rpt廠商名冊資料表_簡表>();
        return std::make_unique<rpt廠商名冊資料表>();
    }, parent, true);
}
