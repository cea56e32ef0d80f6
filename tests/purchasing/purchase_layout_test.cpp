// The purchase-order printouts as laid out on the page: where each item
// stands in its band, the paper each sheet goes to, and the joined goods
// columns keeping their blank.

#include <gtest/gtest.h>

#include <QPageSize>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "platform/report/render.h"
#include "purchasing/purchase_report.h"
#include "tests/support/print_fixture.h"

namespace {

using report::Document;
using report::Page;

// Each helper and each row of kPlaces picks its sheet by this value. A new sheet needs a case in
// both bandsOf and sheetOf, rows in kPlaces, and a place in the list the first test loops over;
// without that last one its rows are skipped without a failure.
enum class Sheet { Order, OrderHalf, Product, ProductHalf };

// A sheet's name, and where its bands begin on its page in twips from the paper's corner.
struct Bands {
    const char *name;
    // left and top run from the paper's corner, header is the height of the page header, and line
    // is the height of one detail line, so the first detail line starts at top + header.
    // linesPerPage also decides how many rows onePage builds.
    int left, top, header, line, linesPerPage;
};

Bands bandsOf(Sheet s)
{
    switch (s) {
    // On this sheet the first detail line starts at 500 + 3615 = 4115 twips, and the fifteenth and
    // last at 4115 + 14 × 380 = 9435.
    case Sheet::Order: return {"rpt採購單", 300, 500, 3615, 380, 15};
    case Sheet::OrderHalf: return {"rpt採購單2_xp", 300, 400, 2895, 445, 6};
    case Sheet::Product: return {"rpt產品採購單", 300, 500, 3615, 375, 10};
    case Sheet::ProductHalf: return {"rpt產品採購單2", 200, 300, 2895, 445, 6};
    }
    // The switch answers for all four values, so only a value outside the enum gets here; it
    // yields a null name and zero sizes.
    return {};
}

std::unique_ptr<report::Report> sheetOf(Sheet s, const RowArray &rows)
{
    // Only the company's name is filled in; the other three parts stay empty on each sheet.
    const CompanyHeading company{QStringLiteral("好印標籤"), QString(), QString(), QString()};
    switch (s) {
    case Sheet::Order: return std::make_unique<rpt採購單>(rows, company);
    case Sheet::OrderHalf: return std::make_unique<rpt採購單2_xp>(rows, company, QString());
    case Sheet::Product: return std::make_unique<rpt產品採購單>(rows, company);
    case Sheet::ProductHalf: return std::make_unique<rpt產品採購單2>(rows, company);
    }
    return nullptr;
}

// One page of one order with every cell empty.
RowArray onePage(Sheet s)
{
    // Columns come first and rows second, here as in rows(c, r). The row count is exactly one page
    // of the sheet, and column 0 holds the same number in each row, so the rows read as one order.
    // The other cells get an empty string that is not null. Items must be laid out even with
    // nothing to print, since the placement test looks them up on this blank page.
    RowArray rows(36, bandsOf(s).linesPerPage);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < rows.columnCount(); ++c)
            rows(c, r) = c == 0 ? QStringLiteral("P1") : QString("");
    return rows;
}

// The page header, the first detail line, and the page-end block under the page's last line.
enum class Band { Header, Line, End };

// One expected position. left and top count from the band's own corner, so a row stays valid if a
// band above it changes height and bandsOf is changed to match. Rows that leave out the last
// fields get 0 there, which skips that check.
struct Place {
    Sheet sheet;
    Band band;
    const char *item;
    int left, top, width = 0;  // in the band; a top of -1 or a width of 0 is not checked
    double points = 0;         // 0: not checked
};

// Items are looked up by name on the sheet's page. For example fld物料代號 on the full order, at 810
// and 60 in the detail line, must stand at 300 + 810 = 1110 from the left and 500 + 3615 + 60 =
// 4175 from the top of the paper.
const Place kPlaces[] = {
    // The full page.
    {Sheet::Order, Band::Header, "fld公司名稱", 180, 0, 10890, 20},
    {Sheet::Order, Band::Header, "lbl通訊地址", 3330, 540, 0, 10},
    {Sheet::Order, Band::Header, "fld公司地址", 4410, 540, 0, 10},
    {Sheet::Order, Band::Header, "fld電話", 4410, 810, 0, 10},
    {Sheet::Order, Band::Header, "box標題", 4320, 1170, 2610},
    {Sheet::Order, Band::Header, "fld採購日期", 1530, 1800, 0, 12},
    {Sheet::Order, Band::Header, "lbl交貨日期", 7830, 1800, 0, 12},
    {Sheet::Order, Band::Header, "fld交貨日期", 9090, 1800, 0, 14},
    {Sheet::Order, Band::Header, "fld廠商代號", 1530, 2250, 0, 12},
    {Sheet::Order, Band::Header, "lbl左括號", 2610, 2250, 0, 12},
    {Sheet::Order, Band::Header, "fld廠商全銜", 2790, 2250, 4770, 14},
    {Sheet::Order, Band::Header, "lbl右括號", 7560, 2250, 0, 12},
    {Sheet::Order, Band::Header, "fld採購單號", 9090, 2250},
    {Sheet::Order, Band::Header, "lbl聯絡人", 270, 2700},
    {Sheet::Order, Band::Header, "fld傳真電話", 5130, 2700},
    {Sheet::Order, Band::Header, "fld聯絡電話", 9090, 2700},
    {Sheet::Order, Band::Header, "lbl欄1", 180, 3240, 540},
    {Sheet::Order, Band::Header, "lbl欄5", 6840, 3240, 810},
    {Sheet::Order, Band::Header, "lbl欄9", 9990, 3240, 1080},
    {Sheet::Order, Band::Line, "fld序", 180, 60, 540, 12},
    {Sheet::Order, Band::Line, "fld物料代號", 810, 60, 1260, 11},
    {Sheet::Order, Band::Line, "fld物料名稱", 2160, 60, 3150, 11},
    {Sheet::Order, Band::Line, "fld規格", 5400, 60, 1440, 11},
    {Sheet::Order, Band::Line, "fld數量", 6840, 60, 720, 11},
    {Sheet::Order, Band::Line, "fld單位", 7650, 60, 540, 11},
    {Sheet::Order, Band::Line, "fld單價", 8190, 60, 810, 11},
    {Sheet::Order, Band::Line, "fld金額", 9090, 60, 810, 11},
    {Sheet::Order, Band::Line, "fld備註", 10080, 60, 990, 11},
    {Sheet::Order, Band::End, "lbl合計", 270, 495},
    {Sheet::Order, Band::End, "fld合計", 1350, 495, 0, 14},
    {Sheet::Order, Band::End, "lbl備註", 270, 990},
    {Sheet::Order, Band::End, "fld備註1", 1350, 990, 9720},
    {Sheet::Order, Band::End, "fld備註8", 1350, 3510, 9720},
    {Sheet::Order, Band::End, "fld買方", 1440, 4320},
    {Sheet::Order, Band::End, "lbl廠商", 5670, 4320},
    {Sheet::Order, Band::End, "lbl確認2", 5670, 5040},
    // The half sheet.
    {Sheet::OrderHalf, Band::Header, "fld公司名稱", 180, 0, 10980, 20},
    {Sheet::OrderHalf, Band::Header, "box標題", 4500, 1170, 2340},
    {Sheet::OrderHalf, Band::Header, "lbl廠商名稱", 270, 1830, 0, 11},
    {Sheet::OrderHalf, Band::Header, "fld廠商", 1350, 1830, 0, 12},
    {Sheet::OrderHalf, Band::Header, "fld採購單號", 6570, 1830},
    {Sheet::OrderHalf, Band::Header, "fld採購日期", 9630, 1830},
    {Sheet::OrderHalf, Band::Header, "fld聯絡電話", 1350, 2155},
    {Sheet::OrderHalf, Band::Header, "lbl傳真號碼", 5490, 2155},
    {Sheet::OrderHalf, Band::Header, "fld傳真號碼", 6570, 2155},
    {Sheet::OrderHalf, Band::Header, "fld交貨日期", 9630, 2155},
    {Sheet::OrderHalf, Band::Header, "lbl欄1", 180, 2600, 1710, 11},
    {Sheet::OrderHalf, Band::Header, "lbl欄8", 9630, 2600, 1530},
    {Sheet::OrderHalf, Band::Line, "fld物料代號", 225, 110, 1665, 11},
    {Sheet::OrderHalf, Band::Line, "fld數量", 6660, 110, 810},
    {Sheet::OrderHalf, Band::Line, "fld小計", 8820, 110, 810},
    {Sheet::OrderHalf, Band::Line, "fld備註", 9675, 110, 1485},
    {Sheet::OrderHalf, Band::End, "fld買方", 1350, 720},
    {Sheet::OrderHalf, Band::End, "lbl廠商確認", 5670, 720},
    {Sheet::OrderHalf, Band::End, "lbl表單編號", 9270, 495},
    // The copy labels are set a little smaller to fit their width, and so stand lower on their line.
    {Sheet::OrderHalf, Band::End, "lbl聯別", 270, -1, 10890},
    // The work orders' full sheet.
    {Sheet::Product, Band::Header, "fld公司名稱", 90, 0, 10890, 22},
    {Sheet::Product, Band::Header, "lbl通訊地址", 3240, 540},
    {Sheet::Product, Band::Header, "fld電話", 4320, 810},
    {Sheet::Product, Band::Header, "box標題", 4500, 1170, 2040},
    {Sheet::Product, Band::Header, "lbl採購日期", 180, 1800, 0, 12},
    {Sheet::Product, Band::Header, "fld交貨日期", 9000, 1800, 0, 14},
    {Sheet::Product, Band::Header, "lbl左括號", 2520, 2250, 0, 12},
    {Sheet::Product, Band::Header, "fld廠商全銜", 2700, 2250, 4770, 14},
    {Sheet::Product, Band::Header, "lbl右括號", 7470, 2250},
    {Sheet::Product, Band::Header, "fld採購單號", 9000, 2250},
    {Sheet::Product, Band::Header, "lbl傳真電話", 3780, 2700},
    {Sheet::Product, Band::Header, "fld傳真電話", 5040, 2700},
    {Sheet::Product, Band::Header, "lbl欄1", 90, 3240, 540},
    {Sheet::Product, Band::Header, "lbl欄3", 5220, 3240, 990},
    {Sheet::Product, Band::Header, "lbl欄7", 8820, 3240, 2160},
    {Sheet::Product, Band::End, "lbl合計", 180, 495},
    {Sheet::Product, Band::End, "fld合計", 1440, 495, 0, 14},
    {Sheet::Product, Band::End, "lbl註", 90, 1890},
    {Sheet::Product, Band::End, "fld備註2", 5940, 990, 5025},
    {Sheet::Product, Band::End, "fld備註7", 720, 2070, 5025},
    {Sheet::Product, Band::End, "lbl條件4", 90, 4770},
    {Sheet::Product, Band::End, "fld交易條件1", 720, 2610, 10260},
    {Sheet::Product, Band::End, "fld交易條件8", 720, 5130, 10260},
    {Sheet::Product, Band::End, "lbl廠商", 5580, 5940},
    {Sheet::Product, Band::End, "lbl確認1", 180, 6660},
    // The work orders' short sheet.
    {Sheet::ProductHalf, Band::Header, "fld公司名稱", 180, 0, 10980, 22},
    {Sheet::ProductHalf, Band::Header, "box標題", 4770, 1170, 1800},
    {Sheet::ProductHalf, Band::Header, "lbl廠商名稱", 360, 1785, 0, 11},
    {Sheet::ProductHalf, Band::Header, "fld廠商", 1440, 1785, 0, 12},
    {Sheet::ProductHalf, Band::Header, "fld採購單號", 6300, 1785},
    {Sheet::ProductHalf, Band::Header, "fld採購日期", 9630, 1785},
    {Sheet::ProductHalf, Band::Header, "lbl聯絡電話", 375, 2100},
    {Sheet::ProductHalf, Band::Header, "fld聯絡電話", 1440, 2100},
    {Sheet::ProductHalf, Band::Header, "fld傳真號碼", 6300, 2100},
    {Sheet::ProductHalf, Band::Header, "fld交貨日期", 9630, 2100},
    {Sheet::ProductHalf, Band::Header, "lbl欄2", 1890, 2520, 4050},
    {Sheet::ProductHalf, Band::End, "lbl廠商確認", 5670, 720},
    {Sheet::ProductHalf, Band::End, "lbl表單編號", 9270, 450},
    {Sheet::ProductHalf, Band::End, "lbl聯別", 270, -1, 10890},
};

// Lays out one blank page of each sheet and turns the absolute place of each listed item back into
// a place within its band before comparing. Rows for other sheets are passed over, so the order of
// kPlaces does not matter.
TEST(PurchaseLayouts, EveryItemStandsWhereItsSheetPlacesIt)
{
    for (const Sheet s : {Sheet::Order, Sheet::OrderHalf, Sheet::Product, Sheet::ProductHalf}) {
        const Bands b = bandsOf(s);
        // The rows and the report are temporaries that last until the end of this statement; d is
        // a separate object and outlives them.
        const Document d = sheetOf(s, onePage(s))->layout();
        // This has to be an ASSERT: on an empty page list, front() below would be undefined.
        ASSERT_EQ(d.pages.size(), 1u) << b.name;
        const Page &page = d.pages.front();
        for (const Place &p : kPlaces) {
            if (p.sheet != s)
                continue;
            SCOPED_TRACE(std::string(b.name) + " " + p.item);
            // The page-end block is measured from the top of the last detail line, not from its
            // bottom. For fld合計 on the full order the band starts at 500 + 3615 + 14 × 380 = 9435,
            // so the item is due at 9435 + 495 = 9930, which is 115 below the end of that 380 high
            // line.
            const int top = b.top + (p.band == Band::Header ? 0
                                     : p.band == Band::Line ? b.header
                                                            : b.header + (b.linesPerPage - 1) * b.line);
            const QString name = QString::fromUtf8(p.item);
            const QRect at = placeOf(page, name);
            EXPECT_EQ(at.left() - b.left, p.left);
            if (p.top >= 0) {
                EXPECT_EQ(at.top() - top, p.top);
            }
            if (p.width) {
                EXPECT_EQ(at.width(), p.width);
            }
            if (p.points) {
                EXPECT_EQ(page.find(name)->font.points, p.points);
            }
        }
    }
}

// The default printer set to a paper while it lives; none after.
struct PrinterPaper {
    explicit PrinterPaper(QPageSize::PageSizeId id) { report::setPrinterPaperForTests(QPageSize(id)); }
    // Runs even when an assertion leaves the test early, so the paper does not carry over into the
    // next pass or the next test.
    ~PrinterPaper() { report::setPrinterPaperForTests(QPageSize()); }
};

QSize twipsOf(QPageSize::PageSizeId id)
{
    const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
    // A twip is 1/1440 inch and an inch is 25.4 mm. Letter, 215.9 by 279.4 mm, gives 12240 by
    // 15840; JIS B5, 182 by 257 mm, gives 10318 by 14570 after rounding.
    return QSize(qRound(mm.width() * 1440 / 25.4), qRound(mm.height() * 1440 / 25.4));
}

// The first page's size in points, as pdfinfo reads the file.
QSizeF pdfPageSize(const QString &file)
{
    QProcess info;
    // pdfinfo has to be found on the path. If it prints no page size line, the result is an
    // invalid size with sides of -1, which fails the caller's comparison instead of matching by
    // chance.
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Page size:"))) {
            // The label "Page size:" is ten characters long. What follows, such as "612 x 792
            // pts", is split at blanks, so the width is word 0 and the height word 2, with the x
            // between them.
            const QStringList words = line.mid(10).simplified().split(QLatin1Char(' '));
            return QSizeF(words.value(0).toDouble(), words.value(2).toDouble());
        }
    return QSizeF();
}

// Lays out both full sheets under two default papers. On Letter the two agree, so it is the JIS B5
// pass that tells a sheet following the printer from one that keeps its own paper.
TEST(PurchaseLayouts, TheProductSheetTakesThePrintersPaperAndTheOrderKeepsLetter)
{
    QTemporaryDir dir;
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::JisB5}) {
        // Must be set before layout() is called below, and lasts for one pass of the loop.
        const PrinterPaper printer(paper);
        SCOPED_TRACE(QPageSize::name(paper).toStdString());
        const Document product = sheetOf(Sheet::Product, onePage(Sheet::Product))->layout();
        EXPECT_EQ(product.layout.paperTwips(), twipsOf(paper));
        EXPECT_EQ(product.printer.paperSize, QPageSize::windowsId(paper));
        // Sent to a printer, the pages go onto that paper.
        const QString file = dir.filePath(QStringLiteral("product.pdf"));
        report::writePdf(product, file);
        const QSizeF printed = pdfPageSize(file), points = QPageSize::size(paper, QPageSize::Point);
        // One point of slack covers rounding: 182 by 257 mm is about 515.9 by 728.5 points, while
        // QPageSize answers in whole points.
        EXPECT_NEAR(printed.width(), points.width(), 1);
        EXPECT_NEAR(printed.height(), points.height(), 1);

        const Document order = sheetOf(Sheet::Order, onePage(Sheet::Order))->layout();
        // 1 is the Windows id of Letter, and 12240 by 15840 twips is 8.5 by 11 inches. Both are
        // expected on the JIS B5 pass too.
        EXPECT_EQ(order.printer.paperSize, 1);
        EXPECT_EQ(order.layout.paperTwips(), QSize(12240, 15840));
    }
}

// The two parts are joined with one blank whatever they hold: an empty first part leaves a leading
// blank, an empty second part a trailing one, and two empty parts the blank alone. Trimming the
// joined text would break this.
TEST(PurchaseLayouts, AJoinedGoodsColumnKeepsItsBlankWhenItsFirstPartIsEmpty)
{
    struct Case {
        Sheet sheet;
        // Columns of the row array, which differ between the two sheets.
        int first, second;  // the positions joined
        const char *firstText, *secondText, *shown;
    };
    const Case cases[] = {
        {Sheet::Product, 26, 10, "貼紙", "A4", "貼紙 A4"},
        {Sheet::Product, 26, 10, "", "A4", " A4"},
        {Sheet::Product, 26, 10, "貼紙", "", "貼紙 "},
        {Sheet::ProductHalf, 15, 8, "", "60x40", " 60x40"},
        {Sheet::ProductHalf, 15, 8, "", "", " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        RowArray rows = onePage(c.sheet);
        rows(c.first, 0) = QString::fromUtf8(c.firstText);
        rows(c.second, 0) = QString::fromUtf8(c.secondText);
        const Document d = sheetOf(c.sheet, rows)->layout();
        // Only row 0 was filled, so the text of the first detail line is the one to compare.
        EXPECT_EQ(d.texts(QStringLiteral("fld品名規格")).front(), QString::fromUtf8(c.shown));
    }
}

}  // namespace
