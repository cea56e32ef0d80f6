/*
 * Checks the employee roster at two levels. Some tests put the range into shared(), lay out the
 * report without a window and look at the texts and positions on its pages; the others call
 * PrintEmployeeRoster and watch the messages and dialogs it brings up. Both use the same
 * selection: -9 as the start means all employees, -8 means the one named by the end value, and
 * anything else is an inclusive range.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/employee_roster_reports.h"
#include "platform/db/db.h"
#include "tests/support/print_fixture.h"

using namespace report;

namespace {

// Fixes the print date at 5 March 2024, so the expected date on the page is 113/3/5, the year
// being 2024 - 1911.
struct EmployeeRoster : PrintTest {
    EmployeeRoster() : PrintTest(QDate(2024, 3, 5)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        // The spaces are deliberate: the report must head its pages with the trimmed name.
        addCompany({.name = QStringLiteral(" 好印標籤社 ")});
    }

    // n employees E001... with the other columns filled.
    static void addEmployees(int n)
    {
        const QStringList cols = {"員工代號", "員工姓名", "身份證號", "聯絡電話", "行動電話", "通訊地址"};
        // Inserted from the highest code down, so that ascending order in the report cannot come
        // from the order of insertion.
        for (int i = n; i >= 1; --i)
            insertRow(QStringLiteral("員工資料"), cols,
                      {QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("員工%1").arg(i),
                       QStringLiteral("A1234567%1").arg(i % 10), QStringLiteral("02-2345678%1").arg(i % 10),
                       QStringLiteral("0912-34567%1").arg(i % 10), QStringLiteral("台北市中山路%1號").arg(i)});
    }

    // Sets the shared values the report reads, the company name among them, and returns the pages
    // without any dialog.
    static Document laidOut(const QString &from, const QString &to)
    {
        shared().PrintFrom = from;
        shared().PrintTo = to;
        shared().ReportCompanyName = QStringLiteral("好印標籤社");
        rpt員工名冊資料表 r;
        return r.layout();
    }

    // Collects the codes page by page in print order, so a comparison also catches a row lost or
    // repeated at a page break.
    static QStringList codes(const Document &d)
    {
        QStringList out;
        for (const Page &p : d.pages)
            for (const Item *i : p.all(QStringLiteral("txt員工代號")))
                out << i->text;
        return out;
    }
};

} // namespace

TEST_F(EmployeeRoster, AllEmployeesInCodeOrderHeaderOnEveryPageCountAfterTheLast)
{
    addEmployees(40);
    const Document d = laidOut(QStringLiteral("-9"), QString());

    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(d.layout.leftMargin, 400);
    EXPECT_EQ(d.layout.topMargin, 500);
    EXPECT_EQ(d.layout.rightMargin, 400);
    EXPECT_EQ(d.layout.bottomMargin, 1000);

    // Letter 15840 high: (15840 - 500 - 1000 - 2085) / 375 gives 32 rows a page.
    ASSERT_EQ(d.pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const Page &page = d.pages[size_t(p)];
        EXPECT_EQ(page.find("txt公司名稱")->text, QStringLiteral("好印標籤社"));
        EXPECT_EQ(page.find("txt公司名稱")->font, kai(20));
        const Item *title = page.find("Label1");
        EXPECT_EQ(title->text, QStringLiteral("員工名冊資料表"));
        // Expected positions are written as margin plus place within the section, here 400 from
        // the left and 500 from the top.
        EXPECT_EQ(title->rect, QRect(400 + 3870, 500 + 540, 3150, 540));
        EXPECT_EQ(title->font, kai(18));
        EXPECT_EQ(page.find("txt印表日期")->text, QStringLiteral("113/3/5"));
        EXPECT_EQ(page.find("txt頁次")->text, QString::number(p + 1));
        EXPECT_TRUE(page.hasText(QStringLiteral("通　　　　訊　　　　地　　　　址")));
        EXPECT_TRUE(page.hasText(QStringLiteral("聯  絡  電  話")));
        const Item *underline = page.find("LineTitle2");
        EXPECT_EQ(underline->line, QLine(400 + 1080, 500 + 2070, 400 + 1080 + 990, 500 + 2070));
        // The first employee of the page right under the header block.
        EXPECT_EQ(page.find("txt員工代號")->rect, QRect(400 + 90, 500 + 2085 + 45, 900, 270));
    }
    // The 40 employees split into 32 and 8. The total belongs after the last one, so the first
    // page has none.
    EXPECT_EQ(d.pages[0].all("txt員工代號").size(), 32u);
    EXPECT_EQ(d.pages[0].find("txt筆數"), nullptr);

    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(codes(d), expected);

    const Page &last = d.pages[1];
    // find returns the first match on the page, which is employee 33 after the 32 on page one.
    EXPECT_EQ(last.find("txt通訊地址")->text, QStringLiteral("台北市中山路33號"));
    EXPECT_EQ(last.find("txt筆數")->text, QStringLiteral("40"));
    EXPECT_EQ(last.find("Label10")->text, QStringLiteral("合　　計："));
    EXPECT_EQ(last.find("Label11")->text, QStringLiteral("件"));
    // The footer follows the eighth row of the page.
    EXPECT_EQ(last.find("Label10")->rect.top(), 500 + 2085 + 8 * 375 + 90);
}

TEST_F(EmployeeRoster, OneEmployeeAndAnInclusiveRange)
{
    addEmployees(5);
    insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")},
              {QStringLiteral("E'9"), QStringLiteral("歐'尼爾")});
    EXPECT_EQ(codes(laidOut(QStringLiteral("-8"), QStringLiteral("E003"))), QStringList{"E003"});
    // A code with a quote has to be found as it is, without ending the SQL text early.
    EXPECT_EQ(codes(laidOut(QStringLiteral("-8"), QStringLiteral("E'9"))), QStringList{"E'9"});
    EXPECT_EQ(codes(laidOut(QStringLiteral("E002"), QStringLiteral("E004"))), (QStringList{"E002", "E003", "E004"}));
    // E'9 is missing from the result because the quote sorts before the digits, which puts it
    // below E004. The total counts the two printed rows, not the whole table.
    const Document d = laidOut(QStringLiteral("E004"), QStringLiteral("zzzzzzzzzz"));
    EXPECT_EQ(codes(d), (QStringList{"E004", "E005"}));
    EXPECT_EQ(d.pages.back().find("txt筆數")->text, QStringLiteral("2"));
}

TEST_F(EmployeeRoster, EmptySelectionSaysSoAndPrintsNothing)
{
    addEmployees(3);
    MessageRecorder messages;
    ModalAnswerer modal([](QDialog *d) {
        ADD_FAILURE() << "a window opened for an empty selection";
        d->reject();
    });
    // The start lies after the end, so the range is empty; the next call asks for one employee
    // with an empty code. One goes to the preview and one to the printer, and both must stop with
    // the same message.
    PrintEmployeeRoster(QStringLiteral("E003"), QStringLiteral("E001"), true);
    PrintEmployeeRoster(QStringLiteral("-8"), QString(), false);
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const ShownMessage &m : messages.shown()) {
        EXPECT_EQ(m.text, QStringLiteral("查無任何資料!"));
        EXPECT_EQ(m.title, QStringLiteral("訊息"));
        EXPECT_EQ(m.style, vbExclamation);
    }
}

TEST_F(EmployeeRoster, NoCompanyRecordEndsInAPrintError)
{
    addEmployees(3);
    {
        // The inner block closes this connection before the report opens its own.
        db::Connection c;
        c.exec(QStringLiteral("delete from 公司基本資料"));
    }
    MessageRecorder messages;
    ModalAnswerer modal([](QDialog *d) {
        ADD_FAILURE() << "a window opened without a company record";
        d->reject();
    });
    // Employees do exist here, so the error can only come from the company record.
    PrintEmployeeRoster(QStringLiteral("-9"), QString(), true);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("公司基本資料沒有任何資料!"));
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("印表錯誤"));
    EXPECT_EQ(messages.shown()[0].style, vbCritical);
}

TEST_F(EmployeeRoster, PreviewShowsThePagesAndPrintAsksForThePrinter)
{
    addEmployees(40);
    const Printed preview = printedBy([] { PrintEmployeeRoster(QStringLiteral("-9"), QString(), true); });
    EXPECT_EQ(preview.windows, 1);
    EXPECT_EQ(preview.pages(), 2);
    // The company name was stored with spaces around it and arrives trimmed.
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));

    const Printed print =
        printedBy([] { PrintEmployeeRoster(QStringLiteral("-8"), QStringLiteral("E001"), false); });
    // Printing opens a single window, the printer dialog, with no preview before it.
    EXPECT_EQ(print.windows, 1);
    EXPECT_TRUE(print.printerDialog);
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-8"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("E001"));
}
