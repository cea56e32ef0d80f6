/*
 * Lays out the phrase list and starts its printing. The constructor fixes the layout and hangs
 * handlers on it; the rows are chosen only when the report initializes, from the shared print
 * range. While it runs, each formatted detail line raises a counter, which the group footer prints
 * as the total.
 */
#include "masters/phrase_reports.h"

#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/phrase_store.h"

using namespace report;

rpt片語名冊資料表::rpt片語名冊資料表()
{
    onInitialize = [this] {
        // Read here rather than in the constructor, so the range that counts is the one in the
        // shared values when the report starts.
        const db::Statement s = PhraseListSql(shared().PrintFrom, shared().PrintTo);
        setSource(s.sql, s.params);
    };
    onReportStart = [this] { setPage(1, 1, 400, 300, 400, 1000); };

    const Font body = ming(12);
    Group &g = addGroup();
    g.header.name = QStringLiteral("GroupHeader1");
    g.header.height = 2280;
    g.header.repeatOnEveryPage = true;
    RosterHeading heading;
    heading.title = QStringLiteral("片語名冊資料表");
    heading.companyLeft = 90;
    heading.companyWidth = 10620;
    heading.titleLeft = 3870;
    heading.titleWidth = 3060;
    heading.dateCaption = {QStringLiteral("Label6"), 90, 1425, 1260, 360};
    heading.date = {QStringLiteral("txt印表日期"), 1350, 1425, 1170, 360};
    heading.pageCaption = {QStringLiteral("Label10"), 8640, 1425, 1260, 360};
    heading.page = {QStringLiteral("txt頁次"), 9900, 1425, 810, 360};
    heading.font = body;
    heading.centred = true;
    heading.centredCaptions = true;
    AddRosterHeading(*this, g.header, heading);
    addLine(g.header, "Line4", 90, 1815, 10710, 1815);
    // A gap of 90 between the columns keeps full ones apart.
    addLabel(g.header, "Label9", "類　　別", 90, 1905, 1710, 360, body).align = Align::Center;
    addLabel(g.header, "Label2", "代　號", 1890, 1905, 1395, 360, body).align = Align::Center;
    addLabel(g.header, "Label3", QStringLiteral("內") + QString(8, QChar(0x3000)) + QStringLiteral("容"), 3375, 1905,
             4635, 360, body)
        .align = Align::Center;
    addLabel(g.header, "Label5", "備　　　　註", 8100, 1905, 2610, 360, body).align = Align::Center;
    // Each rule spans its caption, from its left edge to left plus width: 90 + 1710 = 1800.
    addLine(g.header, "Line10", 90, 2265, 1800, 2265);
    addLine(g.header, "Line3", 1890, 2265, 3285, 2265);
    addLine(g.header, "Line8", 3375, 2265, 8010, 2265);
    addLine(g.header, "Line9", 8100, 2265, 10710, 2265);

    detail().height = 465;
    // The fields repeat the left edges and widths of the captions above; change a column in both
    // places, and its rule as well.
    addField(detail(), "txt類別", "類別", 90, 75, 1710, 360, body);
    addField(detail(), "txt代號", "代號", 1890, 75, 1395, 360, body);
    addField(detail(), "txt內容", "內容", 3375, 75, 4635, 360, body);
    addField(detail(), "txt備註", "備註", 8100, 75, 2610, 360, body);
    // Comes after the addField calls, so that the section already holds the fields to be fitted.
    ShrinkFieldsToFit(detail());
    addLine(detail(), "Line2", 90, 450, 10710, 450);
    detail().onFormat = [this](Section &) { ++m_rows; };

    g.footer.name = QStringLiteral("GroupFooter1");
    g.footer.height = 600;
    addLabel(g.footer, "Label7", "合　　計：", 90, 90, 1260, 360, body);
    addField(g.footer, "txt筆數", "", 1350, 90, 630, 360, body).align = Align::Center;
    addLabel(g.footer, "Label8", "件", 1980, 90, 360, 360, body);
    addLine(g.footer, "Line5", 90, 540, 10710, 540);
    // Set when the footer is formatted, after the detail lines have been counted; set in the
    // constructor it would show 0.
    g.footer.onFormat = [this](Section &) { control("txt筆數").text = QString::number(m_rows); };
}

void PrintPhraseList(bool preview, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    // The same PhraseListSql serves the check here and the report itself, so both select by the
    // same rules.
    const db::Statement s = PhraseListSql(printFrom, printTo);
    // The factory makes a new report on each call, so the row count starts from 0.
    RunListPrint(preview, printFrom, printTo, s, [] { return std::make_unique<rpt片語名冊資料表>(); },
                 parent, true);
}
