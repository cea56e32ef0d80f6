#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/company_heading.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/report/preview.h"
#include "sales/register_sales.h"
#include "sales/workorder_list_form.h"
#include "tests/support/support.h"

using namespace report;

namespace {

class WorkOrderList : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 3, 15));
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤社"});
    }
    void TearDown() override { setTodayForTests(QDate()); }

    static void customer(const QString &code, const QString &name)
    {
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {code, name});
    }
    static void order(const QString &no, const QString &customer, const QString &date, double quantity,
                      const QString &w = "50", const QString &h = "30")
    {
        insertRow("訂單資料", {"工單單號", "客戶代號", "異動日期", "產品代號", "品名", "數量", "刀模尺寸1", "刀模尺寸2"},
                  {no, customer, date, "P-" + no, "品" + no, quantity, w, h});
    }
    void shop()
    {
        customer("A01", "甲印");
        customer("A02", "乙印");
        customer("C05", "丙印");
        order("113030003", "A02", "1130305", 0, "", "");
        order("113030001", "A01", "1130302", 1500.5);
        order("113030002", "A02", "1130302", 20);
        order("113030004", "C05", "1130306", 7);
        order("113020001", "A01", "1130228", 9);  // before the default dates
    }
    // Opens the form as the main window does and waits for its activation.
    static void open(frm訂單明細表 &f)
    {
        f.show();
        QApplication::processEvents();
    }
    static Document previewed(frm訂單明細表 &f) { return PreviewedBy(f.ssc預覽列印); }
    TempDataFolder folder;
};

TEST_F(WorkOrderList, DefaultsAndTheByDateList)
{
    shop();
    frm訂單明細表 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), "訂單明細表");
    EXPECT_EQ(f.txt日期_起->text(), "1130301");
    EXPECT_EQ(f.txt日期_末->text(), "1130315");
    EXPECT_EQ(f.txt單號_起->text(), "");
    EXPECT_EQ(f.txt單號_末->text(), "zzzzzzzzz");
    EXPECT_EQ(f.txt客戶代號[0]->text(), "A01");
    EXPECT_EQ(f.lbl客戶簡稱[0]->text(), "甲印");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C05");
    EXPECT_TRUE(f.opt排序[0]->isChecked());

    f.txt日期_末->clear();  // an open end prints as its fill
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.paperSize, 1);
    EXPECT_EQ(d.layout.orientation, 1);
    EXPECT_EQ(d.texts("Label4"), QStringList{"訂單明細表(依日期)"});
    EXPECT_EQ(d.texts("txt公司名稱"), QStringList{"好印標籤社"});
    EXPECT_EQ(d.texts("txt日期起迄"), QStringList{"1130301 ～ 9999999"});
    EXPECT_EQ(d.texts("txt客戶代號起迄"), QStringList{"A01 ～ C05"});
    EXPECT_EQ(d.texts("txt單號起迄"), QStringList{" ～ zzzzzzzzz"});
    EXPECT_EQ(d.texts("txt印表日期"), QStringList{"1130315"});
    EXPECT_EQ(d.texts("txt工單單號"), (QStringList{"113030001", "113030002", "113030003", "113030004"}));
    // The date on its group's first line only; a rule after each group.
    EXPECT_EQ(d.texts("txt異動日期"), (QStringList{"113/03/02", "113/03/05", "113/03/06"}));
    EXPECT_EQ(d.pages[0].all("Line3").size(), 3u);
    // A zero quantity and a lone "*" print blank; the row still counts.
    EXPECT_EQ(d.texts("txt訂購數量"), (QStringList{"1,500.5", "20", "", "7"}));
    EXPECT_EQ(d.texts("txt成品尺寸"), (QStringList{"50*30", "50*30", "", "50*30"}));
    EXPECT_EQ(d.texts("txt筆數"), QStringList{"4"});
    EXPECT_EQ(d.texts("txt訂購數量合計"), QStringList{"1,527.5"});
    EXPECT_EQ(shared().PrintDateTo, "9999999");
}

TEST_F(WorkOrderList, ATypedCodeNoCustomerHasIsUsedAsTyped)
{
    shop();
    frm訂單明細表 f;
    open(f);
    f.opt排序[1]->setChecked(true);
    // "B99" is no customer's: the range ends there instead of opening up;
    // a short name becomes its customer's code.
    f.txt客戶代號[0]->setText("乙印");
    f.txt客戶代號[1]->setText("B99");
    const Document d = previewed(f);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(f.txt客戶代號[0]->text(), "A02");
    EXPECT_EQ(f.txt客戶代號[1]->text(), "B99");
    EXPECT_EQ(d.texts("Label4"), QStringList{"訂單明細表(依客戶)"});
    EXPECT_EQ(d.texts("txt客戶代號起迄"), QStringList{"A02 ～ B99"});
    EXPECT_EQ(d.texts("txt工單單號"), (QStringList{"113030002", "113030003"}));
    // The customer on its first line only.
    EXPECT_EQ(d.texts("txt客戶簡稱"), QStringList{"乙印"});
    EXPECT_EQ(shared().PrintFrom, "A02");
    EXPECT_EQ(shared().PrintTo, "B99");

    // A range that finds nothing says so and builds no report.
    MessageRecorder msgs;
    f.txt客戶代號[0]->setText("X1");
    f.txt客戶代號[1]->setText("X2");
    EXPECT_EQ(previewed(f).pages.size(), 0u);
    EXPECT_TRUE(msgs.saw("查無任何資料!", "訊息"));
}

TEST_F(WorkOrderList, DatesAreCheckedAndCustomersLookedUp)
{
    shop();
    frm訂單明細表 f;
    open(f);
    MessageRecorder msgs;
    f.txt日期_起->setText("11302");
    EXPECT_EQ(previewed(f).pages.size(), 0u);
    EXPECT_TRUE(msgs.saw("「開單日期」日期輸入錯誤!", "錯誤"));
    // Six digits gain their leading zero and pass.
    f.txt日期_起->setText("950101");
    msgs.clear();
    EXPECT_EQ(previewed(f).texts("txt日期起迄"), QStringList{"0950101 ～ 1130315"});

    // Enter on a customer box: a short name becomes its code; a text no one
    // has opens the picker, and when nothing is picked a box whose label
    // still shows a name keeps it.
    f.txt客戶代號[1]->setText("丙印");
    QTest::keyClick(f.txt客戶代號[1], Qt::Key_Return);
    EXPECT_EQ(f.txt客戶代號[1]->text(), "C05");
    EXPECT_EQ(f.lbl客戶簡稱[1]->text(), "丙印");
    int pickers = 0;
    {
        ModalAnswerer cancel([&](QDialog *) { ++pickers; });
        f.txt客戶代號[1]->setText("ZZ");
        f.PartyLookUpAt(1);
        EXPECT_EQ(f.txt客戶代號[1]->text(), "ZZ");
        typeText(f.txt客戶代號[1], "Q");  // an edit empties the label
        EXPECT_EQ(f.lbl客戶簡稱[1]->text(), "");
        f.PartyLookUpAt(1);
        EXPECT_EQ(f.txt客戶代號[1]->text(), "");
    }
    EXPECT_EQ(pickers, 2);
}

TEST_F(WorkOrderList, NoCustomersLeavesTheBoxesEmptyAndListsEverything)
{
    order("113030001", "", "1130302", 5);
    MessageRecorder msgs;
    frm訂單明細表 f;
    open(f);
    EXPECT_TRUE(msgs.saw("請先新增「客戶資料」!", "訊息"));
    EXPECT_EQ(f.txt日期_起->text(), "");
    EXPECT_EQ(previewed(f).texts("txt工單單號"), QStringList{"113030001"});
}

TEST_F(WorkOrderList, WithoutTheCompanyRecordNothingPrints)
{
    shop();
    db::execute("delete from 公司基本資料");
    frm訂單明細表 f;
    open(f);
    MessageRecorder msgs;
    for (QRadioButton *sort : f.opt排序) {
        sort->setChecked(true);
        msgs.clear();
        EXPECT_EQ(previewed(f).pages.size(), 0u);
        EXPECT_TRUE(msgs.saw(kNoCompanyRecord, "印表錯誤")) << msgs.said();
    }
}

TEST_F(WorkOrderList, PageAndDateStandAtTheRightOfTheHeading)
{
    shop();
    frm訂單明細表 f;
    open(f);
    for (QRadioButton *sort : f.opt排序) {
        sort->setChecked(true);
        const Document d = previewed(f);
        ASSERT_FALSE(d.pages.empty());
        // Left, top and width in the band; the page's margins are 400 and 500.
        const struct {
            const char *name;
            const char *text;
            int left, top, width;
        } places[] = {
            {"Label頁次", "頁　　次:", 8910, 1620, 990},
            {"txt頁次", "1", 9900, 1620, 900},
            {"Label印表日期", "印表日期:", 8910, 1890, 990},
            {"txt印表日期", "1130315", 9900, 1890, 900},
        };
        for (const auto &p : places) {
            const Item *i = d.pages[0].find(QString::fromUtf8(p.name));
            ASSERT_NE(i, nullptr) << p.name;
            EXPECT_EQ(i->text, QString::fromUtf8(p.text)) << p.name;
            EXPECT_EQ(i->rect, QRect(400 + p.left, 500 + p.top, p.width, 270)) << p.name;
        }
    }
}

TEST_F(WorkOrderList, TheMainWindowTileOpensTheForm)
{
    RegisterSalesForms();
    QWidget *w = workFormInstance("frm訂單明細表");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<frm訂單明細表 *>(w), nullptr);
    delete w;
}

}  // namespace
