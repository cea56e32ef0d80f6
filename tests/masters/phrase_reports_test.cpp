/*
 * Lays out the phrase list report from thirty seeded phrases and checks where its items land,
 * which codes the print range selects and when printing is refused. The range travels through
 * shared(): run() sets PrintFrom and PrintTo, then builds a new report and returns its laid-out
 * pages, with no dialog involved. The last test goes through PrintPhraseList instead, which takes
 * the range as arguments, looks for phrases and a company record, and only then opens the preview.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/phrase_reports.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

class PhraseList : public PrintTest {
protected:
    // Fixes the print date, which the heading shows as 113/3/5: the year counts from 1911, and
    // 2024 - 1911 = 113.
    PhraseList() : PrintTest(QDate(2024, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        // run() lays the report out without PrintPhraseList, which is what fills this name from
        // the company record, so it is set by hand. No company record is stored, and the last test
        // relies on that.
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        // The serial is padded to three digits, 01-001 to 01-030, so text order equals number
        // order. 內容 and 備註 carry the bare number.
        for (int i = 1; i <= 30; ++i)
            insertRow(QStringLiteral("片語資料"),
                      {QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容"), QStringLiteral("備註")},
                      {QStringLiteral("01-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("01-單位"),
                       QStringLiteral("單位%1").arg(i), QStringLiteral("備%1").arg(i)});
    }
    // A from of -9 selects every phrase, -8 the single code given in to, and other values a range
    // from one code to the other. Both must be set before the report is laid out.
    Document run(const char *from, const char *to)
    {
        shared().PrintFrom = QString::fromUtf8(from);
        shared().PrintTo = QString::fromUtf8(to);
        rpt片語名冊資料表 r;
        return r.layout();
    }
};


} // namespace

TEST_F(PhraseList, HeadingOnEveryPageRowsInCodeOrderCountAfterTheLast)
{
    const Document d = run("-9", "");
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 15840));
    EXPECT_EQ(d.layout.topMargin, 300);
    EXPECT_EQ(d.layout.bottomMargin, 1000);
    // (15840 - 300 - 1000 - 2280) / 465 = 26 rows on the first page.
    ASSERT_EQ(d.pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Page &page = d.pages[size_t(p)];
        EXPECT_EQ(page.find("txt公司名稱")->text, QStringLiteral("好印標籤社"));
        // Positions are page margin plus place in the band: 400 + 90 from the left, 300 from the
        // top.
        EXPECT_EQ(page.find("txt公司名稱")->rect, QRect(400 + 90, 300, 10620, 540));
        EXPECT_EQ(page.find("txt公司名稱")->font, kai(20));
        EXPECT_EQ(page.find("Label1")->text, QStringLiteral("片語名冊資料表"));
        EXPECT_EQ(page.find("txt印表日期")->text, QStringLiteral("113/3/5"));
        EXPECT_EQ(page.find("txt頁次")->text, QString::number(p + 1));
        // The first row starts below the top margin and the heading band of 2280, on the second
        // page as well, because the heading is repeated there.
        EXPECT_EQ(page.find("txt代號")->rect.top(), 300 + 2280 + 75);
    }
    EXPECT_TRUE(d.pages[0].hasText(QStringLiteral("內　　　　　　　　容")));
    EXPECT_EQ(textsOn(d.pages[0], "txt代號").size(), 26);
    EXPECT_EQ(textsOn(d.pages[0], "txt代號").front(), QStringLiteral("01-001"));
    EXPECT_EQ(textsOn(d.pages[1], "txt內容").back(), QStringLiteral("單位30"));
    EXPECT_EQ(textsOn(d.pages[1], "txt備註").back(), QStringLiteral("備30"));
    EXPECT_EQ(textsOn(d.pages[1], "txt類別").front(), QStringLiteral("01-單位"));

    // The count belongs after the last row, so the first page must not have one.
    EXPECT_EQ(d.pages[0].find("txt筆數"), nullptr);
    const Item *count = d.pages[1].find("txt筆數");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, QStringLiteral("30"));
    // 30 - 26 leaves 4 rows on the second page, so the count stands at 300 + 2280 + 1860 + 90 =
    // 4530.
    EXPECT_EQ(count->rect.top(), 300 + 2280 + 4 * 465 + 90);
    EXPECT_TRUE(d.pages[1].hasText(QStringLiteral("件")));
}

TEST_F(PhraseList, DateAndPageStandRightAfterTheirCaptions)
{
    const Document d = run("-9", "");
    ASSERT_FALSE(d.pages.empty());
    // Left, top and width in the band; the page's margins are 400 and 300.
    const struct {
        const char *name;
        int left, top, width;
    } places[] = {
        {"Label6", 90, 1425, 1260},
        {"txt印表日期", 1350, 1425, 1170},
        {"Label10", 8640, 1425, 1260},
        {"txt頁次", 9900, 1425, 810},
    };
    for (const auto &p : places) {
        const Item *i = d.pages[0].find(QString::fromUtf8(p.name));
        ASSERT_NE(i, nullptr) << p.name;
        EXPECT_EQ(i->rect, QRect(400 + p.left, 300 + p.top, p.width, 360)) << p.name;
    }
}

TEST_F(PhraseList, OneCodeOrARangeAndTheCountersStartAgainOnEachRun)
{
    Document one = run("-8", "01-007");
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_EQ(textsOn(one.pages[0], "txt代號"), QStringList{QStringLiteral("01-007")});
    EXPECT_EQ(one.pages[0].find("txt筆數")->text, QStringLiteral("1"));

    // The upper end sorts after all codes, which leaves 01-028, 01-029 and 01-030. Had the
    // counters run on from the report before, the page would be 2 and the count 4.
    const Document range = run("01-028", "zzzzzzz");
    ASSERT_EQ(range.pages.size(), 1u);
    EXPECT_EQ(textsOn(range.pages[0], "txt代號").size(), 3);
    EXPECT_EQ(range.pages[0].find("txt頁次")->text, QStringLiteral("1"));
    EXPECT_EQ(range.pages[0].find("txt筆數")->text, QStringLiteral("3"));
}

TEST_F(PhraseList, PrintRunRefusesAnEmptySelectionAndPreviewsOtherwise)
{
    MessageRecorder messages;
    int shown = 0;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = dynamic_cast<PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pageCount(), 1);
        ++shown;
    });
    // A single-code choice without a code finds nothing.
    PrintPhraseList(true, QStringLiteral("-8"), QString());
    EXPECT_TRUE(messages.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
    PrintPhraseList(true, QStringLiteral("03-001"), QStringLiteral("01-001"));
    // The second call asks for a range whose ends are reversed; they are not swapped. It brings
    // the same message as the first, so only the count shows that it was refused too.
    EXPECT_EQ(messages.shown().size(), 2u);
    // Phrases found but no company record to head the list.
    PrintPhraseList(true, QStringLiteral("01-010"), QStringLiteral("01-012"));
    EXPECT_TRUE(messages.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    EXPECT_EQ(shown, 0);

    addCompany({.name = QStringLiteral(" 大發印刷 ")});
    PrintPhraseList(true, QStringLiteral("01-010"), QStringLiteral("01-012"));
    EXPECT_EQ(shown, 1);
    // The name comes trimmed from the company record and replaces the one set in SetUp. A
    // successful preview adds no message, so the count below stays at three.
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("大發印刷"));
    EXPECT_EQ(messages.shown().size(), 3u);
}
