/*
 * Lays out the bank list as a report and starts its preview or printing. The constructor sets up
 * the data source callback, a group header with the company heading and column titles, one detail
 * line per bank, and a footer with the count. Both the report and the print call take their rows
 * from banks::listStatement, so they agree on which banks are selected.
 */
#include "masters/bank_roster_report.h"

#include <memory>

#include "core/roster_heading.h"
#include "masters/bank_store.h"

using namespace report;

rpt銀行名冊資料表::rpt銀行名冊資料表(const PrintSelection &selection)
{
    // The selection is captured by value because the callback runs later, when the constructor's
    // reference argument may be gone.
    onInitialize = [this, selection] {
        const db::Statement s = banks::listStatement(selection);
        setSource(s.sql, s.params);
    };
    onReportStart = [this] { setPage(1, 1, 400, 300, 400, 1000); };

    // A single group encloses the whole list: its header can then repeat the titles on each page,
    // and its footer carries the total.
    Group &g = addGroup();
    Section &h = g.header;
    h.name = QStringLiteral("GroupHeader1");
    h.height = 2280;
    h.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = QStringLiteral("銀行名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = 10620;
    heading.titleLeft = 3870;
    heading.titleWidth = 3060;
    heading.centred = true;
    heading.font = ming(12);
    heading.dateCaption = {QStringLiteral("Label6"), 90, 1425, 1260, 360};
    heading.date = {QStringLiteral("txt印表日期"), 1350, 1425, 1350, 360};
    AddRosterHeading(*this, h, heading);
    addLine(h, "Line4", 90, 1815, 10710, 1815);

    struct Column {
        const char *label, *caption, *field, *column;
        int left, width;
    };
    // Positions in twips. Each column starts 45 after the one before it ends, for example 90 +
    // 1125 = 1215 and then 1260; the last ends at 9000 + 1710 = 10710, where the full-width lines
    // end too.
    static const Column columns[] = {
        {"Label2", "銀行代號", "txt銀行代號", "銀行代號", 90, 1125},
        {"Label3", "銀　行　名　稱", "txt銀行名稱", "銀行名稱", 1260, 2745},
        {"Label10", "戶　　　名", "tx戶名", "戶名", 4050, 2565},
        {"Label5", "帳　　　號", "txt帳號", "帳號", 6660, 2295},
        {"Label9", "聯  絡  電  話", "txt聯絡電話", "聯絡電話", 9000, 1710},
    };
    Section &d = detail();
    d.height = 465;
    int n = 0;
    // One pass places title, underline and field from the same left and width, so a column stays
    // aligned when its numbers change.
    for (const Column &c : columns) {
        addLabel(h, c.label, QString::fromUtf8(c.caption), c.left, 1905, c.width, 360, ming(12)).align = Align::Center;
        addLine(h, QStringLiteral("LineTitle%1").arg(++n), c.left, 2265, c.left + c.width, 2265);
        addField(d, c.field, QString::fromUtf8(c.column), c.left, 75, c.width, 360, ming(12));
    }
    ShrinkFieldsToFit(d);
    addLine(d, "Line2", 90, 450, 10710, 450);

    Section &f = g.footer;
    f.name = QStringLiteral("GroupFooter1");
    f.height = 585;
    addLabel(f, "Label7", "合　　計：", 90, 90, 1260, 360, ming(12));
    addSummary(f, "txt筆數", SummaryFunc::Count, QString(), 1350, 90, 630, 360, ming(12)).align = Align::Center;
    addLabel(f, "Label8", "件", 1980, 90, 360, 360, ming(12));
    addLine(f, "Line5", 90, 540, 10710, 540);
}

void PrintBankList(const PrintSelection &selection, bool preview, QWidget *parent)
{
    RunListPrint(preview, selection.from, selection.to, banks::listStatement(selection),
                 [selection] { return std::make_unique<rpt銀行名冊資料表>(selection); }, parent, true);
}
