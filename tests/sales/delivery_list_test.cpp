// The daily delivery list and the undelivered work-order list run from their
// forms: defaults, the ranges (a typed code no customer has used as typed),
// order, the printed columns, the overdue mark and the totals.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "sales/delivery_list_form.h"
#include "sales/register_sales.h"
#include "tests/support/support.h"

using namespace report;

namespace {

// Each test starts from one company, three customers and a fixed today, then adds its own orders
// and notes and drives a real form. The customer codes leave a gap between A02 and C05, so a typed
// code can fall inside the list without naming a customer.
class DeliveryLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // The expected dates all hang on this day: 2024 less 1911 is ROC year 113, so the default
        // range is 1130301 to 1130331 and the print date 1130315. Changing it means recalculating
        // the defaults and the overdue cases.
        setTodayForTests(QDate(2024, 3, 15));
        // The two names differ on purpose, so the tests can tell that the reports print 請款名稱 and
        // not 公司名稱.
        insertRow("公司基本資料", {"公司名稱", "請款名稱"}, {"好印標籤社", "好印標籤有限公司"});
        for (const auto &c : {std::pair{"A01", "甲印"}, {"A02", "乙印"}, {"C05", "丙印"}})
            insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {c.first, c.second});
    }
    // The pinned day is set through a free function and outlives the fixture, so each test hands
    // back a null date instead of leaving 15 March 2024 behind.
    void TearDown() override { setTodayForTests(QDate()); }

    // The delivered flag is a QVariant so that a test can store "Y", "N", empty text or a real
    // null. Dates are seven-digit ROC text, and the default size 50 by 30 prints as "50*30".
    static void order(const QString &no, const QString &customer, const QString &date, const QString &due,
                      const QVariant &delivered, const QString &w = "50", const QString &h = "30")
    {
        insertRow("訂單資料",
                  {"工單單號", "客戶代號", "異動日期", "交貨日期", "送清", "產品代號", "品名", "數量", "刀模尺寸1",
                   "刀模尺寸2"},
                  {no, customer, date, due, delivered, "P-" + no, "品" + no, 100, w, h});
    }
    static void note(const QString &no, const QString &date, const QString &customer)
    {
        insertRow("送貨資料", {"送貨單號", "送貨日期", "客戶代號"}, {no, date, customer});
    }
    // Quantity is fixed at 1000 and the price is worked back from the amount, so the two always
    // agree: an amount of 300.25 gives a price of 0.30025. An empty order number makes a line
    // without a work order.
    static void line(const QString &note, int seq, const QString &order, double amount)
    {
        insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "印件名稱", "數量", "單位", "備品", "單價", "小計"},
                  {note, seq, order, "件" + order, 1000, "張", 20, amount / 1000, amount});
    }
    // Opens the form as the main window does.
    static void open(QWidget &f)
    {
        // Pending events are run after showing, so that work queued by the show is finished before
        // a test reads or fills the boxes.
        f.show();
        QApplication::processEvents();
    }
    // Goes through the preview button, so the form's own checks run first. When the form refuses
    // or finds no rows, the result is a document with no pages, which the tests use as the sign
    // that no report came out.
    static Document previewed(DeliveryListForm &f) { return PreviewedBy(f.ssc預覽列印); }
    // As a member it is built before SetUp inserts its first row and destroyed only after
    // TearDown, and a new one is made for each test.
    TempDataFolder folder;
};

TEST_F(DeliveryLists, DailyListDefaultsOrderAndTotal)
{
    // This order has no die size and the next one has the default, which gives the blank and the
    // filled size column further down.
    order("113030001", "A01", "1130301", "", "Y", "", "");
    order("113030002", "A02", "1130301", "", "Y");
    note("11303050002", "1130305", "A02");
    line("11303050002", 2, "113030002", 300.25);
    line("11303050002", 1, "", 50);  // an extra charge: no work order
    note("11303020001", "1130302", "A01");
    line("11303020001", 1, "113030001", 1200);
    note("11303310001", "1130331", "GONE");  // a customer since removed
    line("11303310001", 1, "113030002", 10);
    note("11302290001", "1130229", "A01");  // before the default dates
    // The amount is large so that a leak through the date range would show at once in the total.
    line("11302290001", 1, "113030001", 9999);

    frm每日送貨明細 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), "每日送貨明細表");
    EXPECT_EQ(f.txt日期_起->text(), "1130301");
    EXPECT_EQ(f.txt日期_末->text(), "1130331");
    EXPECT_EQ(f.txt單號_末->text(), "zzzzzzzzz");
    EXPECT_EQ(f.txt單號_起->maxLength(), 10);
    // The customer boxes start on the lowest and highest codes in the customer table.
    EXPECT_EQ(f.txt客戶代號[0]->text(), "A01");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C05");

    // With C05 left in the box, "GONE" would sort past the end of the range and its note would be
    // missing.
    f.txt客戶代號[1]->clear();  // open: up to ten "z", so the removed customer's note too
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(d.layout.orientation, 2);
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤有限公司"});
    EXPECT_EQ(d.texts("Label1"), QStringList{"每日送貨明細表"});
    EXPECT_EQ(d.texts("txt印表日期"), QStringList{"1130315"});
    EXPECT_EQ(d.texts("txt頁次"), QStringList{"1"});
    // One entry per detail line, so the note with two lines appears twice.
    EXPECT_EQ(d.texts("txt送貨單號"), (QStringList{"11303020001", "11303050002", "11303050002", "11303310001"}));
    EXPECT_EQ(d.texts("txt送貨日期"), (QStringList{"113/03/02", "113/03/05", "113/03/05", "113/03/31"}));
    EXPECT_EQ(d.texts("txt工單單號"), (QStringList{"113030001", "", "113030002", "113030002"}));
    EXPECT_EQ(d.texts("txt客戶簡稱"), (QStringList{"甲印", "乙印", "乙印", ""}));
    // No size, or no work order at all: blank.
    EXPECT_EQ(d.texts("txt成品尺寸"), (QStringList{"", "", "50*30", "50*30"}));
    EXPECT_EQ(d.texts("txt小計"), (QStringList{"1200", "50", "300.25", "10"}));
    EXPECT_EQ(d.texts("txt數量"), (QStringList{"1000", "1000", "1000", "1000"}));
    // 1200 + 50 + 300.25 + 10 = 1560.25; the 9999 from February is not in it.
    EXPECT_EQ(d.texts("Field1"), QStringList{"1560.25"});
    // The cleared customer end is passed on as ten "z", while the number end below keeps the nine
    // it was given as a default.
    EXPECT_EQ(shared().PrintTo, "zzzzzzzzzz");
    EXPECT_EQ(shared().PrintTo2, "zzzzzzzzz");
}

// A code no customer has (mistyped, or added since the form opened) bounds
// the range as typed instead of opening it; a short name becomes its code.
TEST_F(DeliveryLists, ATypedCodeNoCustomerHasIsUsedAsTyped)
{
    // The amounts 1 to 4 stand for customers A01, A02, B50 and C05, so the printed amounts tell
    // which customers the range took in.
    note("11303020001", "1130302", "A01");
    line("11303020001", 1, "", 1);
    note("11303030001", "1130303", "A02");
    line("11303030001", 1, "", 2);
    note("11303040001", "1130304", "B50");  // added after the form opened
    line("11303040001", 1, "", 3);
    note("11303050001", "1130305", "C05");
    line("11303050001", 1, "", 4);
    // The flags are "N", empty and null, all of which count as undelivered, so only the customer
    // range decides what the second list shows.
    order("113030001", "A01", "1130302", "", "N");
    order("113030002", "A02", "1130303", "", "");
    order("113030003", "B50", "1130304", "", QVariant());
    order("113030004", "C05", "1130305", "", "N");

    frm每日送貨明細 daily;
    frm未送清明細表 open_;
    // The casts give both pointers the same base type, which the braced list needs before the loop
    // can run over it.
    for (DeliveryListForm *f : {static_cast<DeliveryListForm *>(&daily), static_cast<DeliveryListForm *>(&open_)}) {
        open(*f);
        // The start is typed as a short name and must come back as its code A02. The end B99
        // matches no customer, so it stays as typed and its name label is empty.
        f->txt客戶代號[0]->setText("乙印");
        f->txt客戶代號[1]->setText("B99");
        const Document d = previewed(*f);
        EXPECT_EQ(f->txt客戶代號[0]->text(), "A02");
        EXPECT_EQ(f->lbl客戶簡稱[0]->text(), "乙印");
        EXPECT_EQ(f->txt客戶代號[1]->text(), "B99");
        EXPECT_EQ(f->lbl客戶簡稱[1]->text(), "");
        EXPECT_EQ(shared().PrintFrom, "A02");
        EXPECT_EQ(shared().PrintTo, "B99");
        // Each report is judged by the column that identifies its rows. From A02 to B99 both keep
        // A02 and B50 and drop A01 and C05.
        const QString field = f == &daily ? "txt小計" : "txt訂單單號";
        const QStringList expected = f == &daily ? QStringList{"2", "3"} : QStringList{"113030002", "113030003"};
        EXPECT_EQ(d.texts(field), expected) << f->objectName().toStdString();

        // Nothing in range: said so, no report.
        MessageRecorder msgs;
        // X1 and X2 sort after all the customer codes used here, so the range is valid but empty.
        f->txt客戶代號[0]->setText("X1");
        f->txt客戶代號[1]->setText("X2");
        EXPECT_EQ(previewed(*f).pages.size(), 0u);
        EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
    }
}

TEST_F(DeliveryLists, DatesAreCheckedWithEachListsMessage)
{
    note("11303020001", "1130302", "A01");
    line("11303020001", 1, "", 1);
    order("113030001", "A01", "1130302", "", "N");
    frm每日送貨明細 daily;
    frm未送清明細表 open_;
    // The same steps run on both forms; only the name of the date in the message differs, delivery
    // date for one and order date for the other.
    const struct {
        DeliveryListForm *form;
        const char *message;
    } cases[] = {{&daily, "「送貨日期」日期輸入錯誤!"}, {&open_, "「開單日期」日期輸入錯誤!"}};
    for (const auto &c : cases) {
        open(*c.form);
        MessageRecorder msgs;
        // Five digits are too few for a date, so the form reports the error and prints no page.
        c.form->txt日期_末->setText("11313");
        EXPECT_EQ(previewed(*c.form).pages.size(), 0u);
        EXPECT_TRUE(msgs.saw(QString::fromUtf8(c.message), "錯誤"));
        // Six digits gain their leading zero; both ends empty take every date.
        c.form->txt日期_起->setText("950101");
        c.form->txt日期_末->clear();
        msgs.clear();
        // The start is now 0950101 and the end is open, so the single row dated 1130302 falls
        // inside and fills one page.
        EXPECT_EQ(previewed(*c.form).pages.size(), 1u);
        EXPECT_EQ(c.form->txt日期_起->text(), "0950101");
        EXPECT_EQ(shared().PrintDateTo, "9999999");
    }
}

TEST_F(DeliveryLists, UndeliveredListMarksOverdueOrdersAndCounts)
{
    // number, customer, order date, due, delivered flag
    order("113030001", "C05", "1130305", "1130314", "N");          // due yesterday: overdue
    order("113030002", "A02", "1130305", "1130315", "");           // due today: not yet
    order("113030003", "A01", "1130305", "1130315", QVariant());   // same day: by customer
    order("113030004", "A01", "1130305", "", "N", "", "");         // no due date
    order("113030005", "A01", "1130305", "1130401", "Y");          // delivered: never listed
    order("113030006", "A01", "1130305", "1130316", "N");
    // Its due date is long past, so it would carry the overdue mark if the default start of
    // 1130301 did not keep it out.
    order("113020009", "A01", "1130228", "1130101", "N");  // ordered before the dates

    frm未送清明細表 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), "未送清明細表");
    EXPECT_EQ(f.txt日期_末->text(), "1130331");
    EXPECT_EQ(f.txt單號_起->maxLength(), 9);
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤有限公司"});
    // Sorted by due date with the blank one first, then by customer: orders 3 and 2 are both due
    // on 1130315, and A01 comes before A02.
    EXPECT_EQ(d.texts("txt訂單單號"), (QStringList{"113030004", "113030001", "113030003", "113030002", "113030006"}));
    EXPECT_EQ(d.texts("txt交貨日期"), (QStringList{"", "113/03/14", "113/03/15", "113/03/15", "113/03/16"}));
    // Only a due date before today is marked: 1130314 gets the star, while 1130315, today itself,
    // does not, nor does an empty date.
    EXPECT_EQ(d.texts("txt逾期"), (QStringList{"", "★", "", "", ""}));
    EXPECT_EQ(d.texts("txt成品尺寸"), (QStringList{"", "50*30", "50*30", "50*30", "50*30"}));
    // Seven orders less the delivered one and the one from February leave five.
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"5"});
}

TEST_F(DeliveryLists, TheMainWindowTilesOpenTheForms)
{
    // The forms are looked up by name below, so they are registered here and the test does not
    // lean on another one having done it.
    RegisterSalesForms();
    for (const char *name : {"frm每日送貨明細", "frm未送清明細表"}) {
        // The unique_ptr owns the form, so it is destroyed at the end of each pass, also when an
        // assertion leaves the test early.
        std::unique_ptr<QWidget> w(workFormInstance(QString::fromUtf8(name)));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_NE(dynamic_cast<DeliveryListForm *>(w.get()), nullptr) << name;
        EXPECT_EQ(w->objectName(), QString::fromUtf8(name));
    }
}

}  // namespace
