/*
 * Lays out the employee roster and starts its print run. The constructor places the controls and
 * installs handlers; the query runs later, from the selection held in shared(). Detail formatting
 * counts the rows, and the group footer prints that count. PrintEmployeeRoster hands RunListPrint
 * the same query and a factory for the report.
 */
#include "masters/employee_roster_reports.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/employee_store.h"

using namespace report;

rpt員工名冊資料表::rpt員工名冊資料表()
{
    // The selection is read when this handler runs, not when the report is constructed, so
    // PrintFrom and PrintTo must be set by then.
    onInitialize = [this] {
        const db::Statement q = EmployeeRosterSql(shared().PrintFrom, shared().PrintTo);
        setSource(q.sql, q.params);
    };
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };

    Group &g = addGroup();
    g.header.height = 2085;
    g.header.repeatOnEveryPage = true;
    g.footer.height = 510;

    RosterHeading heading;
    heading.title = QStringLiteral("員工名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = 10710;
    heading.titleLeft = 3870;
    heading.titleWidth = 3150;
    heading.dateCaption = {QStringLiteral("Label9"), 90, 1410, 1080, 270};
    heading.date = {QStringLiteral("txt印表日期"), 1170, 1410, 990, 270};
    heading.pageCaption = {QStringLiteral("Label12"), 9000, 1410, 1080, 270};
    heading.page = {QStringLiteral("txt頁次"), 10080, 1410, 720, 270};
    AddRosterHeading(*this, g.header, heading);
    addLine(g.header, "Line1", 90, 1710, 10800, 1710);

    // Column titles, each underlined by a line as long as itself; a gap
    // between the columns keeps full ones apart.
    struct Column {
        const char *label, *title, *field, *column;
        int left, width;
    };
    // Each column begins 90 after the one before it ends: 90 + 900 = 990, and the next starts at
    // 1080. The last ends at 6165 + 4635 = 10800, level with the full-width lines, so a changed
    // width means moving the columns after it.
    static const Column columns[] = {
        {"Label2", "員工代號", "txt員工代號", "員工代號", 90, 900},
        {"Label3", "員工姓名", "txt員工姓名", "員工姓名", 1080, 990},
        {"Label5", "身 份 證 號", "txt身份證號", "身份證號", 2160, 1125},
        {"Label4", "聯  絡  電  話", "txt聯絡電話", "聯絡電話", 3375, 1440},
        {"Label7", "行 動 電 話", "txt行動電話", "行動電話", 4905, 1170},
        {"Label8", "通　　　　訊　　　　地　　　　址", "txt通訊地址", "通訊地址", 6165, 4635},
    };
    int n = 0;
    for (const Column &c : columns) {
        addLabel(g.header, c.label, QString::fromUtf8(c.title), c.left, 1785, c.width, 270);
        addLine(g.header, QStringLiteral("LineTitle%1").arg(++n), c.left, 2070, c.left + c.width, 2070);
        addField(detail(), c.field, QString::fromUtf8(c.column), c.left, 45, c.width, 270);
    }
    ShrinkFieldsToFit(detail());
    detail().height = 375;
    addLine(detail(), "LineDetail", 90, 360, 10800, 360);
    // Adds one for each detail section formatted; the footer depends on this having run for the
    // rows above it.
    detail().onFormat = [this](Section &) { m_rowCounter += 1; };

    addLabel(g.footer, "Label10", "合　　計：", 90, 90, 1080, 270);
    // Bound to no column; the footer's onFormat below supplies its text.
    addField(g.footer, "txt筆數", "", 1170, 90, 540, 270);
    addLabel(g.footer, "Label11", "件", 1710, 90, 360, 270);
    addLine(g.footer, "LineFooter", 90, 450, 10800, 450);
    g.footer.onFormat = [this](Section &) { control("txt筆數").text = QString::number(m_rowCounter); };
}

void PrintEmployeeRoster(const QString &printFrom, const QString &printTo, bool preview, QWidget *parent)
{
    const db::Statement q = EmployeeRosterSql(printFrom, printTo);
    RunListPrint(preview, printFrom, printTo, q, [] { return std::make_unique<rpt員工名冊資料表>(); },
                 parent, true);
}
