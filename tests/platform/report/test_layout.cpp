// The layout engine, checked on the laid-out pages: which text lands at
// which place on which page.

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "tests/platform/report/sample_reports.h"
#include "tests/support/support.h"

using namespace report;

namespace {

std::vector<QString> texts(const Page &p, const QString &name)
{
    std::vector<QString> out;
    for (const Item *i : p.all(name))
        out.push_back(i->text);
    return out;
}

int countOf(const Document &d, const QString &name)
{
    int n = 0;
    for (const Page &p : d.pages)
        n += static_cast<int>(p.all(name).size());
    return n;
}

} // namespace

TEST(ReportLayout, RosterRepeatsItsHeaderOnEveryPageAndCountsOnce)
{
    sample::Roster r(sample::customers(70));
    const Document d = r.layout();

    // Letter, margins 400/500/400/1000, a 300-twip page footer:
    // (15840 - 500 - 1000 - 300 - 2085) / 375 = 31 rows a page.
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 15840));
    for (int p = 0; p < 3; ++p) {
        const Page &page = d.pages[static_cast<size_t>(p)];
        SCOPED_TRACE(p);
        const Item *title = page.find("lbl標題");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->rect, QRect(400 + 3870, 500 + 540, 3150, 540));
        EXPECT_EQ(title->font, kai(18));
        EXPECT_EQ(page.find("fld頁次")->text, QString::number(p + 1));
        EXPECT_EQ(page.find("fldPage")->text, QString::number(p + 1));
        EXPECT_EQ(page.find("fldPages")->text, "3");
        EXPECT_EQ(page.number, p + 1);
        EXPECT_EQ(page.count, 3);
        // The first row of each page sits right under the header block.
        EXPECT_EQ(page.find("fld客戶代號")->rect.top(), 500 + 2085 + 60);
        // Page footer at the bottom margin.
        EXPECT_EQ(page.find("fldPage")->rect.top(), 15840 - 1000 - 300);
    }
    EXPECT_EQ(texts(d.pages[0], "fld客戶代號").size(), 31u);
    EXPECT_EQ(d.pages[1].find("fld客戶代號")->text, "C032");
    EXPECT_EQ(texts(d.pages[2], "fld客戶代號").size(), 8u);
    EXPECT_EQ(texts(d.pages[2], "fld客戶代號").back(), "C070");

    // The footer once, on the last page, after the last row.
    EXPECT_EQ(countOf(d, "lbl合計"), 1);
    const Item *sum = d.pages[2].find("fld筆數");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->text, "70");
    EXPECT_EQ(sum->rect.top(), 500 + 2085 + 8 * 375 + 60);
    EXPECT_EQ(d.pages[0].find("fld公司名稱")->text, "大發貼紙印刷有限公司");
}

TEST(ReportLayout, NestedGroupsByColumnWithCountsAndSums)
{
    class Sales : public Report {
    public:
        Sales()
        {
            onInitialize = [this] {
                setRows(sample::rows({"區域", "客戶", "金額"},
                                     {{"北", "A", "100"}, {"北", "A", "50.5"}, {"北", "B", "7"},
                                      {"南", "B", "1"}, {"南", "C", "2"}, {"南", "C", "3"}}));
            };
            Group &region = addGroup("區域", 300, 300);
            addField(region.header, "fld區域", "區域", 0, 0, 1000, 270);
            addSummary(region.header, "cnt區域頭", SummaryFunc::Count, "", 2000, 0, 1000, 270);
            addSummary(region.footer, "sum區域", SummaryFunc::Sum, "金額", 0, 0, 1000, 270);
            Group &cust = addGroup("客戶", 300, 300);
            addField(cust.header, "fld客戶", "客戶", 0, 0, 1000, 270);
            addSummary(cust.footer, "cnt客戶", SummaryFunc::Count, "", 0, 0, 1000, 270);
            addSummary(cust.footer, "sum客戶", SummaryFunc::Sum, "金額", 1000, 0, 1000, 270);
            // A footer sees the last row of its group; B's footers are hidden.
            cust.footer.onFormat = [this](Section &s) { s.visible = text("客戶") != "B"; };
            addField(detail(), "fld金額", "金額", 0, 0, 1000, 270);
            detail().height = 300;
            reportFooter().height = 300;
            addSummary(reportFooter(), "sum全部", SummaryFunc::Sum, "金額", 0, 0, 1000, 270);
            addSummary(detail(), "run全部", SummaryFunc::Count, "", 3000, 0, 1000, 270)
                .scope = SummaryScope::Report;
        }
    } r;
    const Document d = r.layout();
    ASSERT_EQ(d.pages.size(), 1u);
    const Page &p = d.pages[0];
    EXPECT_EQ(texts(p, "fld區域"), (std::vector<QString>{"北", "南"}));
    EXPECT_EQ(texts(p, "cnt區域頭"), (std::vector<QString>{"3", "3"}));
    EXPECT_EQ(texts(p, "sum區域"), (std::vector<QString>{"157.5", "6"}));
    // 南/B starts a new inner group although 客戶 B continues: the outer break wins.
    EXPECT_EQ(texts(p, "fld客戶"), (std::vector<QString>{"A", "B", "B", "C"}));
    EXPECT_EQ(texts(p, "cnt客戶"), (std::vector<QString>{"2", "2"}));
    EXPECT_EQ(texts(p, "sum客戶"), (std::vector<QString>{"150.5", "5"}));
    EXPECT_EQ(texts(p, "sum全部"), (std::vector<QString>{"163.5"}));
    EXPECT_EQ(texts(p, "run全部").front(), "6");

    // Order down the page: header 北, header A, two rows, footer A, header B ...
    std::vector<QString> order;
    for (const Item &i : p.items)
        order.push_back(i.name);
    const std::vector<QString> start{"fld區域", "cnt區域頭", "fld客戶", "fld金額", "run全部",
                                     "fld金額", "run全部", "cnt客戶", "sum客戶", "fld客戶"};
    // Hidden sections take no room: 北's footer follows B's only row.
    EXPECT_EQ(p.all("sum區域")[0]->rect.top(), p.all("fld金額")[2]->rect.top() + 300);
    EXPECT_EQ(std::vector<QString>(order.begin(), order.begin() + 10), start);
}

TEST(ReportLayout, RowArrayLookAheadHidingAndGrowing)
{
    // Arrays handed in are read by position; the hook looks at the next row.
    RowArray a(2, 0);
    a.appendRow({QString("Q1"), QString("一")});
    a.appendRow({QString("Q1"), QString("二")});
    a.appendRow({QString("Q2"), QString("這是一段很長的說明文字，一行放不下，所以這一列的高度要跟著文字長高。")});
    a.appendRow({QString("Q2"), QString("四")});

    Report r;
    r.setRows(a);
    r.addField(r.detail(), "fld說明", "", 0, 0, 2000, 270).canGrow = true;
    r.addLabel(r.detail(), "lbl小計", "小計", 3000, 0, 800, 270);
    r.addLabel(r.detail(), "lbl下方", "下方", 0, 400, 800, 270);
    r.detail().height = 300;
    std::vector<int> seenRows;
    r.detail().onFormat = [&](Section &s) {
        const int i = r.row();
        seenRows.push_back(i);
        r.control("fld說明").text = r.rows().text(1, i);
        // The last row of each quotation shows the subtotal label.
        r.control("lbl小計").visible = r.rows().text(0, i + 1) != r.rows().text(0, i);
        // Row 2 is made taller so the label at 400 shows; others clip it.
        s.height = i == 1 ? 700 : 300;
    };
    const Document d = r.layout();
    ASSERT_EQ(d.pages.size(), 1u);
    const Page &p = d.pages[0];
    EXPECT_EQ(seenRows, (std::vector<int>{0, 1, 2, 3}));

    const auto desc = p.all("fld說明");
    ASSERT_EQ(desc.size(), 4u);
    const int top = 1440;
    EXPECT_EQ(desc[0]->rect.top(), top);
    EXPECT_EQ(desc[1]->rect.top(), top + 300);
    EXPECT_EQ(desc[2]->rect.top(), top + 300 + 700);
    // The long text grew its field and the band: row 4 is pushed down.
    EXPECT_GT(desc[2]->rect.height(), 270 * 2);
    EXPECT_EQ(desc[3]->rect.top(), desc[2]->rect.bottom() + 1);

    const auto sub = p.all("lbl小計");
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0]->rect.top(), desc[1]->rect.top());
    EXPECT_EQ(sub[1]->rect.top(), desc[3]->rect.top());
    // Only the 700-twip row is tall enough for the label at 400; the
    // grown row keeps it too, since its band grew past 400.
    const auto below = p.all("lbl下方");
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0]->rect.top(), desc[1]->rect.top() + 400);
}

TEST(ReportLayout, FillerRowsAndForcedPageBreaks)
{
    // Three real rows padded to ten ruled rows, four rows a page.
    Report r;
    r.setRows(sample::rows({"品名"}, {{"甲"}, {"乙"}, {"丙"}}));
    r.setPage(1, 9, 400, 400, 400, 400);
    r.addField(r.detail(), "fld品名", "", 0, 0, 2000, 270);
    r.addLine(r.detail(), "line", 0, 300, 5000, 300);
    r.detail().height = 320;
    int pass = 0;
    r.detail().onFormat = [&](Section &s) {
        const bool filler = r.row() == r.rowCount() - 1 && pass >= r.rowCount();
        r.control("fld品名").text = filler ? QString() : r.text("品名");
        ++pass;
        if (r.row() == r.rowCount() - 1 && pass < 10)
            s.layoutAgain();
        if (pass % 4 == 0)
            s.breakAfter();
    };
    const Document d = r.layout();
    EXPECT_EQ(pass, 10);
    ASSERT_EQ(d.pages.size(), 3u);  // 4 + 4 + 2, no empty page at the end
    EXPECT_EQ(d.pages[0].all("line").size(), 4u);
    EXPECT_EQ(d.pages[1].all("line").size(), 4u);
    EXPECT_EQ(d.pages[2].all("line").size(), 2u);
    EXPECT_EQ(texts(d.pages[0], "fld品名"), (std::vector<QString>{"甲", "乙", "丙", ""}));
    EXPECT_EQ(d.pages[1].find("fld品名")->rect.top(), 400);
}

TEST(ReportLayout, GroupsOnNewPagesWithRestartingPageNumbers)
{
    Report r;
    r.setRows(sample::rows({"單號", "序"}, {{"A1", "1"}, {"A1", "2"}, {"A1", "3"}, {"A2", "1"}}));
    // A half sheet: 12240 x 7920, room for three rows of 2000 below a header.
    r.setPage(1, 256, 300, 400, 200, 500);
    r.pageSetup().paperWidth = 12240;
    r.pageSetup().paperHeight = 7920;
    Group &g = r.addGroup("單號", 1000, 500);
    g.restartPageNumbers = true;
    g.header.repeatOnEveryPage = true;
    g.footer.newPage = NewPage::After;
    r.addField(g.header, "fld單號", "單號", 0, 0, 2000, 270);
    r.addPageNumber(g.header, "fld頁", 5000, 0, 500, 270);
    r.addPageCount(g.header, "fld頁數", 6000, 0, 500, 270);
    r.addField(r.detail(), "fld序", "序", 0, 0, 500, 270);
    r.detail().height = 2000;
    std::vector<int> progress;
    r.onPrintProgress = [&](int page) { progress.push_back(page); };

    const Document d = r.layout();
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));
    // (7920 - 400 - 500 - 1000) / 2000 = 3 rows; the footer then needs a page.
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(texts(d.pages[0], "fld序"), (std::vector<QString>{"1", "2", "3"}));
    EXPECT_TRUE(d.pages[1].all("fld序").empty());
    EXPECT_EQ(d.pages[1].find("fld單號")->text, "A1");  // repeated above the footer
    EXPECT_EQ(d.pages[2].find("fld單號")->text, "A2");
    EXPECT_EQ(texts(d.pages[2], "fld序"), (std::vector<QString>{"1"}));
    EXPECT_EQ(d.pages[0].find("fld頁")->text, "1");
    EXPECT_EQ(d.pages[1].find("fld頁")->text, "2");
    EXPECT_EQ(d.pages[2].find("fld頁")->text, "1");
    EXPECT_EQ(d.pages[0].find("fld頁數")->text, "2");
    EXPECT_EQ(d.pages[2].find("fld頁數")->text, "1");
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 1}));
}

TEST(ReportLayout, PaperCodesAndEventOrder)
{
    struct Case {
        int orientation, code, width, height;
        QSize expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0, {12240, 15840}},       // Letter
        {2, 1, 0, 0, {15840, 12240}},       // Letter sideways
        {1, 9, 0, 0, {11906, 16838}},       // A4
        {1, 8, 0, 0, {16838, 23811}},       // A3, through the printer codes
        {1, 256, 12240, 7920, {12240, 7920}},
        {2, 256, 12240, 7920, {7920, 12240}},
        {1, 4242, 0, 0, {11906, 16838}},    // unknown: A4
    };
    for (const Case &c : cases) {
        PageSetup s;
        s.orientation = c.orientation;
        s.paperSize = c.code;
        s.paperWidth = c.width;
        s.paperHeight = c.height;
        EXPECT_EQ(s.paperTwips(), c.expected) << c.code << "/" << c.orientation;
    }

    QStringList events;
    Report r;
    r.onInitialize = [&] {
        events << "init";
        r.setRows(sample::rows({"x"}, {{"1"}}));
    };
    r.onReportStart = [&] {
        events << "start";
        r.setPage(1, 256, 300, 400, 200, 0);
        r.pageSetup().paperWidth = 12240;
        r.pageSetup().paperHeight = 7920;
    };
    r.onPageStart = [&](int p) { events << QStringLiteral("page%1").arg(p); };
    r.pageHeader().onFormat = [&](Section &) { events << "pageHeader"; };
    r.detail().onFormat = [&](Section &) { events << "detail"; };
    r.detail().onBeforePrint = [&](Section &) { events << "beforePrint"; };
    r.pageFooter().onFormat = [&](Section &) { events << "pageFooter"; };
    r.onPrintProgress = [&](int p) { events << QStringLiteral("progress%1").arg(p); };
    r.onReportEnd = [&] {
        events << "end";
        r.pageSetup().paperSize = 9;  // the half sheet goes to the chosen paper
    };
    const Document d = r.layout();
    EXPECT_EQ(events, (QStringList{"init", "start", "page1", "pageHeader", "detail", "beforePrint",
                                   "pageFooter", "progress1", "end"}));
    EXPECT_EQ(d.layout.paperSize, 256);
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(d.printer.paperSize, 9);
    EXPECT_EQ(d.pages[0].find("x"), nullptr);
}

TEST(ReportLayout, APaperNotNamedIsThePrintersCurrentPaper)
{
    struct Case {
        const char *printer;
        QPageSize paper;
        int code;
        QSize twips;
    };
    const Case cases[] = {
        {"none", QPageSize(), 9, {11906, 16838}},
        {"A5", QPageSize(QPageSize::A5), 11, {8391, 11906}},
        {"labels", QPageSize(QSizeF(100, 150), QPageSize::Millimeter, "labels", QPageSize::ExactMatch), 256,
         {5669, 8504}},
        {"sideways labels", QPageSize(QSizeF(150, 100), QPageSize::Millimeter, "wide", QPageSize::ExactMatch), 256,
         {5669, 8504}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        setPrinterPaperForTests(c.paper);
        Report kept;
        kept.setRows(sample::rows({"x"}, {{"1"}}));
        kept.onReportStart = [&] { kept.setPage(1, kept.pageSetup().paperSize, 300, 400, 200, 0); };
        const Document d = kept.layout();
        EXPECT_EQ(d.layout.paperSize, c.code);
        EXPECT_EQ(d.layout.paperTwips(), c.twips);
        EXPECT_EQ(d.printer.paperTwips(), c.twips);
    }
    // A paper the layout names stays.
    Report letter;
    letter.setRows(sample::rows({"x"}, {{"1"}}));
    letter.onReportStart = [&] { letter.setPage(1, 1, 300, 400, 200, 0); };
    EXPECT_EQ(letter.layout().printer.paperTwips(), QSize(12240, 15840));
    setPrinterPaperForTests(QPageSize());
}

TEST(ReportLayout, StatementSourceWithBoundValuesAndSubReports)
{
    TempDataFolder folder;
    db::Connection c;
    c.execScript("create table 測試訂單 (單號 text primary key, 客戶 text);"
                 "create table 測試合版 (單號 text, 序 integer, 品名 text)");
    for (const auto &[no, cust] : {std::pair{"W1", "甲"}, {"W2", "乙'"}, {"W3", "丙"}})
        c.execute("insert into 測試訂單 values (?, ?)", {QString(no), QString(cust)});
    for (int i = 1; i <= 3; ++i)
        c.execute("insert into 測試合版 values ('W1', ?, ?)", {i, QStringLiteral("品%1").arg(i)});

    // The sub-report: rows of the parent's order, fed by a bound statement.
    class Ganged : public Report {
    public:
        explicit Ganged(const QString &key)
        {
            onInitialize = [this, key] {
                setSource("select * from 測試合版 where 單號 = ? order by 序", {key});
            };
            reportHeader().height = 300;
            addLabel(reportHeader(), "lbl品名", "品　　名", 0, 0, 2000, 270);
            detail().height = 400;
            addField(detail(), "fld品名", "品名", 100, 0, 2000, 270);
        }
    };
    Report r;
    r.setSource("select * from 測試訂單 where 單號 >= ? order by 單號", {QString("W1")});
    r.detail().height = 1000;
    r.addField(r.detail(), "fld客戶", "客戶", 0, 0, 2000, 270);
    r.addSubReport(r.detail(), "srpt合版", 500, 300, 5000, 400);
    r.addLabel(r.detail(), "lbl下", "下", 0, 900, 500, 270);
    r.detail().onFormat = [&](Section &) {
        r.control("srpt合版").subReport = std::make_shared<Ganged>(r.text("單號"));
    };
    const Document d = r.layout();
    ASSERT_EQ(d.pages.size(), 1u);
    const Page &p = d.pages[0];
    EXPECT_EQ(texts(p, "fld客戶"), (std::vector<QString>{"甲", "乙'", "丙"}));
    // W1: heading + 3 rows = 1500 twips from 300: the band grows to 1800.
    EXPECT_EQ(texts(p, "fld品名"), (std::vector<QString>{"品1", "品2", "品3"}));
    EXPECT_EQ(p.all("fld品名")[0]->rect.topLeft(), QPoint(1440 + 600, 1440 + 300 + 300));
    EXPECT_EQ(p.all("lbl品名").size(), 1u);  // orders without rows print nothing
    const auto cust = p.all("fld客戶");
    EXPECT_EQ(cust[1]->rect.top(), 1440 + 1800);
    EXPECT_EQ(cust[2]->rect.top(), 1440 + 1800 + 1000);
    // Controls below the sub-report stay where they were designed.
    EXPECT_EQ(p.all("lbl下")[0]->rect.top(), 1440 + 900);

    // No rows: no pages; a bad statement: the database error.
    Report empty;
    empty.setSource("select * from 測試訂單 where 單號 = ?", {QString("none")});
    EXPECT_TRUE(empty.layout().pages.empty());
    Report bad;
    bad.setSource("select * from 沒有這個表");
    EXPECT_THROW(bad.layout(), DbError);
    Report typo;
    typo.setSource("select * from 測試訂單");
    typo.addField(typo.detail(), "fld", "沒有這欄", 0, 0, 100, 100);
    EXPECT_THROW(typo.layout(), ReportError);
}

TEST(ReportLayout, PicturesFromBytesAndFiles)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");

    Report r;
    Control &stamp = r.addImage(r.detail(), "img公司章", 765, 100, 2790, 1800);
    EXPECT_TRUE(stamp.setImageBytes(png));
    Control &broken = r.addImage(r.detail(), "img壞", 0, 0, 100, 100);
    EXPECT_FALSE(broken.setImageBytes("not a picture"));
    Control &missing = r.addImage(r.detail(), "img檔", 0, 0, 100, 100);
    EXPECT_FALSE(missing.setImageFile("/no/such/file.png"));
    r.detail().height = 2000;
    const Document d = r.layout();
    ASSERT_EQ(d.pages.size(), 1u);
    const Item *i = d.pages[0].find("img公司章");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->kind, ItemKind::Image);
    EXPECT_EQ(i->image.size(), QSize(40, 20));
    EXPECT_EQ(i->rect, QRect(1440 + 765, 1440 + 100, 2790, 1800));
    EXPECT_EQ(d.pages[0].find("img壞"), nullptr);
    EXPECT_EQ(d.pages[0].find("img檔"), nullptr);
}

TEST(ReportLayout, TooLongTextsShrinkWhereTheFieldAllowsElseAreCutAtTheBox)
{
    const QString twenty = QString(20, QChar(0x5B57));  // 20 em wide
    Report r;
    r.detail().height = 2000;
    r.addField(r.detail(), "fits", "", 0, 0, 3000, 270).text = QStringLiteral("十個字的一行文字呀");
    Control &shrinks = r.addField(r.detail(), "shrinks", "", 0, 300, 3000, 270);
    shrinks.text = twenty;
    shrinks.shrinkToFit = true;
    // Three times too long: half the size is as small as it goes.
    Control &tooLong = r.addField(r.detail(), "tooLong", "", 0, 600, 3000, 270);
    tooLong.text = twenty + twenty + twenty;
    tooLong.shrinkToFit = true;
    Control &small = r.addField(r.detail(), "small", "", 0, 900, 1000, 270, ming(8));
    small.text = twenty;
    small.shrinkToFit = true;
    // Without the option the text keeps its size, even when it is only a
    // little too long (10 em into 9.75).
    Control &cut = r.addField(r.detail(), "cut", "", 0, 1200, 1950, 270);
    cut.text = QString(10, QChar(0x5B57));
    cut.wordWrap = false;
    const Document d = r.layout();
    const Page &page = d.pages.at(0);

    EXPECT_EQ(page.find("fits")->font, ming(10));
    // 4000 twips at 10 pt into 3000: the largest quarter point that fits.
    EXPECT_EQ(page.find("shrinks")->font.points, 7.5);
    // It keeps to its box and to the line of a text at the designed size.
    const Item *shrunk = page.find("shrinks");
    EXPECT_EQ(shrunk->rect.left(), 1440);
    EXPECT_EQ(shrunk->rect.width(), 3000);
    EXPECT_EQ(shrunk->rect.bottom(), 1440 + 300 + 270 - 1);
    const auto baseline = [](const Item *i) {
        return i->rect.top() + QFontMetricsF(twipFont(i->font)).ascent();
    };
    EXPECT_NEAR(baseline(shrunk) - 300, baseline(page.find("fits")), 1);
    EXPECT_EQ(page.find("tooLong")->font.points, 6);
    EXPECT_EQ(page.find("small")->font.points, 6);
    EXPECT_EQ(page.find("cut")->font, ming(10));

    // Painted: nothing of the cut text lands right of its box.
    const QImage img = pageImage(d, 0, 144);  // 10 twips a pixel
    const auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    const int top = (1440 + 1200) / 10, left = 1440 / 10;
    EXPECT_GT(inkIn(left, top, left + 195, top + 27), 0);
    EXPECT_EQ(inkIn(left + 196, top, img.width(), top + 27), 0);
}

TEST(ReportLayout, AShrinkGroupSetsItsTextsInOneSizeAndACentredTextStandsMidBox)
{
    const QString twenty = QString(20, QChar(0x5B57));
    Report r;
    r.detail().height = 2000;
    const auto field = [&r](const char *name, int top, const QString &text, const QString &group) -> Control & {
        Control &c = r.addField(r.detail(), name, "", 0, top, 3000, 270);
        c.text = text;
        c.shrinkToFit = true;
        c.shrinkGroup = group;
        return c;
    };
    field("long", 0, twenty, "remarks");
    field("short", 300, QStringLiteral("短"), "remarks");
    field("alone", 600, QStringLiteral("短"), QString());
    // An empty member needs nothing and takes the group's size all the same.
    field("empty", 900, QString(), "remarks");
    Control &middle = r.addField(r.detail(), "middle", "", 0, 1200, 3000, 600);
    middle.text = QStringLiteral("中");
    middle.verticalCentre = true;
    Document d = r.layout();
    const Page &page = d.pages.at(0);
    EXPECT_EQ(page.find("long")->font.points, 7.5);
    EXPECT_EQ(page.find("short")->font.points, 7.5);
    EXPECT_EQ(page.find("empty")->font.points, 7.5);
    EXPECT_EQ(page.find("alone")->font.points, 10);
    EXPECT_TRUE(page.find("middle")->verticalCentre);

    // Painted: the centred text's ink lies on both sides of the box's middle.
    const QImage img = pageImage(d, 0, 144);  // 10 twips a pixel
    const auto inkRows = [&](int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 1440 / 10; x < (1440 + 400) / 10; ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    const int top = (1440 + 1200) / 10, mid = (1440 + 1500) / 10, bottom = (1440 + 1800) / 10;
    EXPECT_EQ(inkRows(top, top + 12), 0);
    EXPECT_GT(inkRows(mid - 10, mid), 0);
    EXPECT_GT(inkRows(mid, mid + 10), 0);
    EXPECT_EQ(inkRows(bottom - 12, bottom), 0);
}

TEST(ReportLayout, InsetsKeepATextClearOfItsBoxEdgesAndGiveWayBeforeTheTypeDoes)
{
    const QString ten = QString(10, QChar(0x5B57));     // 2000 twips at 10 pt
    const QString eleven = QString(11, QChar(0x5B57));  // 2200
    Report r;
    r.detail().height = 2400;
    // A box starting on a rule, and a right-aligned one ending on a rule.
    r.addLabel(r.detail(), "left", QStringLiteral("字"), 0, 0, 1000, 270).insetLeft = 100;
    Control &right = r.addLabel(r.detail(), "right", QStringLiteral("字"), 0, 300, 1000, 270);
    right.align = Align::Right;
    right.insetRight = 100;
    const auto inset = [&r](const char *name, int top, int width, const QString &text, bool shrink,
                            const QString &group = QString()) {
        Control &c = r.addField(r.detail(), name, "", 0, top, width, 270);
        c.text = text;
        c.shrinkToFit = shrink;
        c.shrinkGroup = group;
        c.insetLeft = c.insetRight = 100;
    };
    // Room at 10 pt with 50 of the 200 kept: 25 a side.
    inset("partly", 600, 2050, ten, true);
    // Exactly as wide as its box: no inset, whether it would shrink or be cut.
    inset("exact", 900, 2000, ten, true);
    inset("exactCut", 1200, 2000, ten, false);
    // Too wide even without the insets: set smaller in the whole box, alone
    // or as the widest of a shrink group.
    inset("wider", 1500, 2000, eleven, true);
    inset("widest", 1800, 2000, eleven, true, "g");
    r.addField(r.detail(), "other", "", 0, 2100, 2000, 270).text = QStringLiteral("短");
    r.control("other").shrinkToFit = true;
    r.control("other").shrinkGroup = "g";
    const Document d = r.layout();
    const Page &page = d.pages.at(0);
    const auto place = [&page](const char *name) {
        const QRect &r = page.find(name)->rect;
        return QList<int>({r.left() - 1440, r.width()});
    };
    // Where the text is set across its box (left from the box's, width), and its size.
    const struct {
        const char *name;
        QList<int> place;
        double points;
    } expected[] = {
        {"left", {100, 900}, 10},     {"right", {0, 900}, 10},     {"partly", {25, 2000}, 10},
        {"exact", {0, 2000}, 10},     {"exactCut", {0, 2000}, 10}, {"wider", {0, 2000}, 9},
        {"widest", {0, 2000}, 9},     {"other", {0, 2000}, 9},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(place(e.name), e.place) << e.name;
        EXPECT_EQ(page.find(e.name)->font.points, e.points) << e.name;
    }

    // Painted: no ink between a box's edge and its inset; a text that needs
    // the whole box reaches its edges.
    const QImage img = pageImage(d, 0, 144);  // 10 twips a pixel
    const auto inkIn = [&](int x0, int x1, int top) {
        int ink = 0;
        for (int y = (1440 + top) / 10; y < (1440 + top + 270) / 10; ++y)
            for (int x = (1440 + x0) / 10; x < (1440 + x1) / 10; ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    EXPECT_EQ(inkIn(0, 100, 0), 0);
    EXPECT_GT(inkIn(100, 400, 0), 0);
    EXPECT_EQ(inkIn(900, 1000, 300), 0);
    EXPECT_GT(inkIn(600, 900, 300), 0);
    EXPECT_EQ(inkIn(0, 20, 600) + inkIn(2030, 2050, 600), 0);
    EXPECT_GT(inkIn(0, 100, 1200), 0);
    EXPECT_GT(inkIn(1900, 2000, 1200), 0);
}

TEST(ReportLayout, AOneLineTextWhoseInkFitsItsBoxKeepsItsSizeThoughTheFaceIsTaller)
{
    // 11 pt in 210 twips: the face's line is taller, the figures' ink is
    // not; the ideographs reach lower and are set smaller rather than cut.
    Report r;
    r.detail().height = 1400;
    const auto field = [&r](const char *name, int top, const QString &text) {
        Control &c = r.addField(r.detail(), name, "", 0, top, 2000, 210, ming(11));
        c.text = text;
        c.shrinkToFit = true;
    };
    field("figures", 0, QStringLiteral("$ 1,050"));
    field("ideographs", 300, QStringLiteral("合計元"));
    // The same figures in a box tall enough for the face's whole line.
    r.addField(r.detail(), "tall", "", 0, 900, 2000, 400, ming(11)).text = QStringLiteral("$ 1,050");
    r.pageSetup().paperSize = 256;
    r.pageSetup().paperWidth = 4000;
    r.pageSetup().paperHeight = 3000;
    r.pageSetup().bottomMargin = 0;
    ASSERT_GT(QFontMetricsF(twipFont(ming(11))).height(), 210);
    const Document d = r.layout();
    const Page &page = d.pages.at(0);
    EXPECT_EQ(page.find("figures")->font, ming(11));
    EXPECT_LT(page.find("ideographs")->font.points, 11);

    // Painted: the short box shows every bit of the figures' ink.
    const QImage img = pageImage(d, 0, 720);  // 2 twips a pixel
    const auto inkIn = [&](int top, int height) {
        int ink = 0;
        for (int y = (1440 + top) / 2; y < (1440 + top + height) / 2; ++y)
            for (int x = 1440 / 2; x < (1440 + 2000) / 2; ++x)
                ink += qGray(img.pixel(x, y)) < 160;
        return ink;
    };
    EXPECT_GT(inkIn(0, 210), 0);
    EXPECT_EQ(inkIn(0, 210), inkIn(900, 400));
}

TEST(ReportFonts, FaceTableMapsToInstalledFamilies)
{
    EXPECT_EQ(fontFamily("新細明體"), "AR PL UMing TW");
    EXPECT_EQ(fontFamily("標楷體"), "AR PL UKai TW");
    EXPECT_EQ(fontFamily("No Such Face"), "WenQuanYi Micro Hei");
    EXPECT_EQ(twipFont(kai(20)).pixelSize(), 400);
    EXPECT_EQ(twipFont(ming(10, true)).family(), "AR PL UMing TW");
    EXPECT_TRUE(twipFont(ming(10, true)).bold());
}

// Most texts are taken to fit from a bound on their width, and drawn from
// glyphs shaped once per font and text. Neither may change a printout: the
// bound is never under the width shaping gives, and a page drawn so is the
// page QPainter::drawText draws.
TEST(ReportFonts, TheWidthBoundIsNeverUnderTheShapedWidth)
{
    QStringList texts{QStringLiteral("產品庫存表"), QStringLiteral("客戶代號起迄：C0001～C5000"),
                      QStringLiteral("１２３，４５６"), QStringLiteral("　—…「」"), QStringLiteral("貼紙 A-4 (50*30) ℃")};
    QString ideographs;
    for (char16_t c = 0x4E00; c < 0x9FA5; c += 97)
        ideographs += QChar(c);
    texts << ideographs;
    for (char16_t a = 0x20; a < 0x7f; ++a)
        for (char16_t b = 0x20; b < 0x7f; ++b)
            texts << (QString(QChar(a)) + QChar(b));
    for (const Font &f : {ming(10), ming(12, true), kai(18), kai(20, true), ming(6.25)}) {
        const QFontMetricsF &m = twipFontAndMetrics(f).metrics;
        for (const QString &t : texts) {
            const double shaped = m.horizontalAdvance(t);
            ASSERT_GE(widthBound(f, t), shaped) << f.face.toStdString() << f.points << " " << t.toStdString();
            EXPECT_EQ(textWidth(f, t), shaped);
        }
    }
    // A character neither font holds, or a control character, has no bound.
    EXPECT_TRUE(std::isinf(widthBound(ming(10), QStringLiteral("a\tb"))));
}

TEST(ReportFonts, TextsDrawnFromKeptGlyphsLandWhereDrawTextSetsThem)
{
    Page page;
    const QStringList texts{QStringLiteral("C0001"), QStringLiteral("產品庫存表"), QStringLiteral("1,234,567.89"),
                            QStringLiteral("貼紙 A-4 (50*30)"), QStringLiteral(" 前後空白 "), QStringLiteral("Ｗｉｄｅ ｇｌｙｐｈｓ")};
    // Every one fits its box: a text that does not is drawn by QPainter::drawText itself.
    const Font fonts[] = {ming(10), ming(12, true), kai(14), ming(9.75)};
    int y = 200;
    for (const Font &f : fonts)
        for (const QString &t : texts)
            for (const Align a : {Align::Left, Align::Center, Align::Right}) {
                Item i;
                i.text = t;
                i.font = f;
                i.align = a;
                i.rect = QRect(300 + 3100 * int(a), y, 3000, 460);
                page.items.push_back(i);
                if (a == Align::Right)
                    y += 470;
            }
    const auto drawText = [&](QPainter &p) {
        for (const Item &i : page.items) {
            p.setFont(twipFont(i.font));
            p.setPen(Qt::black);
            const int across = i.align == Align::Left ? Qt::AlignLeft : i.align == Align::Center ? Qt::AlignHCenter : Qt::AlignRight;
            p.drawText(i.rect, Qt::AlignTop | across, i.text);
        }
    };
    const auto keptGlyphs = [&](QPainter &p) { renderPage(p, page); };

    // On screen (the preview) ...
    const auto image = [&](const std::function<void(QPainter &)> &draw) {
        QImage img(2000, 3000, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(300 / 1440.0, 300 / 1440.0);
        draw(p);
        return img;
    };
    EXPECT_TRUE(image(keptGlyphs) == image(drawText));

    // ... and on paper: the PDF's pages as poppler draws them.
    QTemporaryDir dir;
    const auto pdfPage = [&](const std::function<void(QPainter &)> &draw, const QString &name) {
        const QString file = dir.filePath(name);
        {
            QPdfWriter writer(file + ".pdf");
            writer.setResolution(1200);
            QPainter p(&writer);
            p.scale(1200 / 1440.0, 1200 / 1440.0);
            draw(p);
        }
        QProcess::execute("pdftoppm", {"-r", "150", "-singlefile", "-gray", file + ".pdf", file});
        QFile f(file + ".pgm");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray paper = pdfPage(keptGlyphs, "kept");
    ASSERT_FALSE(paper.isEmpty());
    EXPECT_TRUE(paper == pdfPage(drawText, "drawn"));
}

// Lines of plain characters are set from the font's own glyphs and
// advances, the rest through the shaper: both give what the shaper gives.
TEST(ReportFonts, LinesSetGlyphByGlyphAreTheShapersLines)
{
    QStringList texts{QStringLiteral("office fluff ffi ffl AVAV To Wa"), QStringLiteral(" 前後空白  "),
                      QStringLiteral("客戶代號起迄：C0001～C5000"), QStringLiteral("１２３，４５６。「貼紙」"),
                      QStringLiteral("貼紙 A-4 (50*30) ℃"), QStringLiteral("é café"), QStringLiteral("堃喆")};
    QString ideographs;
    for (char16_t c = 0x4E00; c < 0x9FA5; c += 37)
        ideographs += QChar(c);
    texts << ideographs;
    for (char16_t a = 0x20; a < 0x7f; ++a) {
        QString all;
        for (char16_t b = 0x20; b < 0x7f; ++b)
            all += QString(QChar(a)) + QChar(b);
        texts << all;
    }
    // A face that is not installed is set in the fall-back family.
    const Font missing{QStringLiteral("No Such Face"), 10};
    const Font underlined{QStringLiteral("新細明體"), 10, false, false, true};
    const Font italic{QStringLiteral("標楷體"), 12, true, true};
    for (const Font &f :
         {ming(10), ming(12, true), kai(18), kai(20, true), ming(9.75), ming(6.25), missing, underlined, italic}) {
        for (const QString &t : texts) {
            QTextOption option(Qt::AlignLeft);
            option.setTextDirection(Qt::LeftToRight);
            QTextLayout layout(t, twipFont(f));
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            layout.endLayout();
            const QList<QGlyphRun> shaper = layout.glyphRuns();
            const ShapedLine &kept = shapedLine(f, t);
            SCOPED_TRACE(f.face.toStdString() + " " + std::to_string(f.points) + " " + t.toStdString());
            ASSERT_EQ(kept.advance, line.horizontalAdvance());
            ASSERT_EQ(kept.runs.size(), shaper.size());
            for (qsizetype r = 0; r < shaper.size(); ++r) {
                ASSERT_EQ(kept.runs[r].glyphIndexes(), shaper[r].glyphIndexes());
                ASSERT_EQ(kept.runs[r].positions(), shaper[r].positions());
                ASSERT_TRUE(kept.runs[r].rawFont() == shaper[r].rawFont());
                ASSERT_EQ(kept.runs[r].flags(), shaper[r].flags());
            }
            // The plain line the renderer draws is that same run.
            PlainLine plain;
            if (setPlainLine(f, t, plain)) {
                ASSERT_EQ(kept.runs.size(), 1);
                ASSERT_EQ(plain.advance, kept.advance);
                ASSERT_EQ(plain.glyphs, kept.runs[0].glyphIndexes());
                ASSERT_TRUE(plain.face == kept.runs[0].rawFont());
                QList<QPointF> positions;
                for (const double x : plain.offsets)
                    positions.push_back(QPointF(x, plain.baseline));
                ASSERT_EQ(positions, kept.runs[0].positions());
            }
        }
    }
}
