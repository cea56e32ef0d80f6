/*
 * Checks the two printed layouts of a memo, the list and the notice, and the print run that
 * chooses between them. The layout tests put a code range into the shared values, build the report
 * and inspect the page objects without a dialog. The last test goes through PrintMemos instead and
 * watches the messages and the previews it opens. Memos and company name come from the fixture,
 * but the company record itself is added only where a test needs it.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/memo_reports.h"
#include "masters/memo_store.h"
#include "platform/report/preview.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Stores three memos, 113051701 to 113051703, dated 1130511 to 1130513. Each line names its memo
// and its own number, such as 第2則第11行, so a text on the wrong page or in the wrong box shows up at
// once.
class MemoPrint : public PrintTest {
protected:
    MemoPrint() : PrintTest(QDate(2024, 5, 17)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        for (int i = 1; i <= 3; ++i) {
            QStringList cols = {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")};
            QVariantList values = {QStringLiteral("1130517%1").arg(i, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("113051%1").arg(i), QStringLiteral("對象%1").arg(i)};
            for (int n = 1; n <= kMemoLines; ++n) {
                cols << QStringLiteral("摘要%1").arg(n);
                values << QStringLiteral("第%1則第%2行").arg(i).arg(n);
            }
            insertRow(QStringLiteral("備忘錄"), cols, values);
        }
    }
    // The report takes its range from the shared values, so both ends must be set before layout()
    // runs.
    template <class R>
    Document run(const char *from, const char *to)
    {
        shared().PrintFrom = QString::fromUtf8(from);
        shared().PrintTo = QString::fromUtf8(to);
        R r;
        return r.layout();
    }
};

} // namespace

// Seven digits are split 3-2-2 and a leading zero of the year is dropped, so 0950101 gives
// 95/01/01. Text that is not seven digits, empty included, comes back as it is.
TEST(MemoListDate, TheMaskOnTheStoredDate)
{
    EXPECT_EQ(MemoListDate(QStringLiteral("1130517")), QStringLiteral("113/05/17"));
    EXPECT_EQ(MemoListDate(QStringLiteral("0950101")), QStringLiteral("95/01/01"));
    EXPECT_EQ(MemoListDate(QString()), QString());
    EXPECT_EQ(MemoListDate(QStringLiteral("113/5/1")), QStringLiteral("113/5/1"));
}

TEST_F(MemoPrint, ListPrintsEachMemoOnAPageOfItsOwn)
{
    const Document d = run<rpt備忘錄資料表>("-9", "");
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 15840));
    EXPECT_EQ(d.layout.leftMargin, 300);
    EXPECT_EQ(d.layout.rightMargin, 200);
    ASSERT_EQ(d.pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const Page &page = d.pages[size_t(p)];
        const QString n = QString::number(p + 1);
        EXPECT_EQ(page.find("txt公司名稱")->text, QStringLiteral("好印標籤社"));
        EXPECT_EQ(page.find("Label1")->text, QStringLiteral("備忘錄資料表"));
        EXPECT_EQ(page.find("txt列表日期")->text, QStringLiteral("113/5/17"));
        EXPECT_EQ(page.find("txt頁次")->text, n);
        EXPECT_EQ(page.find("txt代號")->text, QStringLiteral("11305170") + n);
        // Positions are in twips: the left edge is the 300 margin plus 1890, which makes 2190, and
        // the top comes to 2370.
        EXPECT_EQ(page.find("txt代號")->rect, QRect(300 + 1890, 300 + 1800 + 270, 3690, 360));
        // The memo's own date keeps its zeros, as in 113/05/11, while the print date above is
        // written without them.
        EXPECT_EQ(page.find("txt日期")->text, QStringLiteral("113/05/1") + n);
        EXPECT_EQ(page.find("txt對象")->text, QStringLiteral("對象") + n);
        EXPECT_EQ(page.find("txt摘要11")->text, QStringLiteral("第%1則第11行").arg(n));
        EXPECT_EQ(page.find("txt摘要11")->rect.top(), 300 + 1800 + 2880 + 450 * 9);
        EXPECT_EQ(page.all("Line2").size(), 1u);
    }
}

TEST_F(MemoPrint, NoticeShowsLinesAndAddresseeButNoCodeOrDate)
{
    // An open upper end from the second code takes memos 2 and 3, so the first page carries memo
    // 2.
    const Document d = run<rpt公告>("113051702", "zzzzzzzzz");
    EXPECT_EQ(d.layout.topMargin, 500);
    ASSERT_EQ(d.pages.size(), 2u);
    const Page &page = d.pages[0];
    EXPECT_EQ(page.find("Label1")->text, QStringLiteral("公　告"));
    EXPECT_EQ(page.find("Label1")->font, kai(36, true));
    EXPECT_EQ(page.find("txt列表日期")->text, QStringLiteral("113/5/17"));
    // The page number counts the pages of this run, not the memo's serial: memo 2 is on page 1.
    EXPECT_EQ(page.find("Field2")->text, QStringLiteral("1"));
    EXPECT_EQ(d.pages[1].find("Field2")->text, QStringLiteral("2"));
    EXPECT_EQ(page.find("txt摘要1")->text, QStringLiteral("第2則第1行"));
    EXPECT_EQ(page.find("txt摘要2")->rect, QRect(300 + 1890, 500 + 1890 + 810, 8640, 360));
    EXPECT_EQ(page.find("txt對象")->text, QStringLiteral("對象2"));
    EXPECT_EQ(page.find("txt對象")->font, ming(16));
    // The fixture did set the company name and the code is in the range, so their absence is down
    // to the layout.
    EXPECT_FALSE(page.hasText(QStringLiteral("113051702")));
    EXPECT_FALSE(page.hasText(QStringLiteral("好印標籤社")));
}

TEST_F(MemoPrint, PrintRunChoosesTheLayoutAndRefusesAnEmptySelection)
{
    MessageRecorder messages;
    std::vector<QString> pageCounts;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = dynamic_cast<PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        pageCounts.push_back(QString::number(p->pageCount()));
    });
    // -8 asks for the single memo named by the second value; an empty code matches none.
    PrintMemos(true, 0, QStringLiteral("-8"), QString());
    EXPECT_TRUE(messages.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
    // A range whose start lies after its end selects nothing and gives the same message.
    PrintMemos(true, 1, QStringLiteral("113051703"), QStringLiteral("113051701"));
    EXPECT_EQ(messages.shown().size(), 2u);
    // Memos found but no company record: a print error for either layout.
    PrintMemos(true, 0, QStringLiteral("-9"), QString());
    // The company name in the shared values does not help here: the run wants the stored record.
    PrintMemos(true, 1, QStringLiteral("-9"), QString());
    ASSERT_EQ(messages.shown().size(), 4u);
    // The first two messages are those of the empty selections above, so the print errors start at
    // index 2.
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(messages.shown()[i].text, QStringLiteral("公司基本資料沒有任何資料!"));
        EXPECT_EQ(messages.shown()[i].title, QStringLiteral("印表錯誤"));
        EXPECT_EQ(messages.shown()[i].style, vbCritical);
    }
    EXPECT_TRUE(pageCounts.empty());

    addCompany({.name = QStringLiteral("好印標籤社")});
    PrintMemos(true, 1, QStringLiteral("-8"), QStringLiteral("113051702"));
    PrintMemos(true, 0, QStringLiteral("-9"), QString());
    // One memo and then all three, at a page each.
    EXPECT_EQ(pageCounts, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(messages.shown().size(), 4u);
}
