// The work-order screen's query and print panels: each condition through
// the form on a few orders (a hidden date range still applying, typed % and
// ' as characters, the sort orders, the criteria back on re-entry), the
// print run of the panel's selection, the 單筆 key and the 未送清明細 button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/ui/toolbar.h"
#include "sales/workorder_form.h"
#include "sales/workorder_query.h"
#include "tests/support/support.h"

namespace {

// Gives the panel tests a form over four orders chosen to differ in date, customer, name, sizes
// and kind, so that a condition, sort or print can be recognised by the order numbers it yields.
class WorkOrderPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // Fixing the day fixes the default range. W1, W2 and W4 fall inside it and W3, dated
        // 1120101, outside, which shows whether a query applies the dates. TearDown must undo
        // this, as the day is not held by the fixture.
        setTodayForTests(QDate(2024, 5, 3));  // default range 1130301..1130531
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"C001", "大華"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"C002", "小明"});
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤社"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"12-001", "12-儲位", "A1"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"11-001", "11-單別", "商標"});
        // number, date, customer, name, sizes, 刀模儲位, 客戶單號, 單別
        const char *orders[][9] = {
            {"W1", "1130502", "C001", "圓形標籤", "5", "30", "A1", "PO-1", "商標"},
            {"W2", "1130415", "C002", "方形100%標籤", "50", "20", "", "O'Neil", "貼紙"},
            {"W3", "1120101", "C001", "圓形舊單", "5.5", "10", "A1", "PO-2", "商標"},
            {"W4", "1130420", "C001", "圓形貼紙", "", "", nullptr, nullptr, "商標"},
        };
        for (const auto &o : orders) {
            insertRow("訂單資料", {"工單單號", "異動日期", "客戶代號", "品名", "刀模尺寸1", "刀模尺寸2", "單別", "數量"},
                      {o[0], o[1], o[2], o[3], o[4], o[5], o[8], 100});
            // W4 gets no row in 訂單資料1 at all, so the queries also meet an order without that
            // record.
            if (o[6])
                insertRow("訂單資料1", {"工單單號", "刀模儲位", "客戶單號"}, {o[0], o[6], o[7]});
        }
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void open(frm訂單作業系統 &f)
    {
        f.show();
        QApplication::processEvents();
        f.FirstActivation();
    }
    // The last column holds the order number. Joining the rows in grid order checks the selection
    // and the sort in one comparison.
    static QString listed(frm訂單作業系統 &f)
    {
        QStringList keys;
        for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
            keys << f.MSHFlexGrid1->text(r, f.MSHFlexGrid1->columnCount() - 1);
        return keys.join(QLatin1Char(' '));
    }
    // The title and the texts of `field` of what a print previews.
    static QString previewed(const std::function<void()> &run, const QString &field = QString())
    {
        QString seen;
        // Only a preview dialog fills the result, so an empty string means none opened. The bar is
        // written even when the field has no texts: "工作傳票|" still proves a preview. The answerer
        // has to exist before run() is called, because the dialog opens inside that call.
        ModalAnswerer modal([&](QDialog *d) {
            if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
                seen = p->document().title + QLatin1Char('|') + p->document().texts(field).join(QLatin1Char(','));
        });
        run();
        return seen;
    }

    // As a member it is constructed before SetUp inserts the rows and destroyed after TearDown.
    TempDataFolder data;
};

}  // namespace

TEST_F(WorkOrderPanels, EachConditionAndSortListsItsOrdersThroughTheForm)
{
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("search"));
    ASSERT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.queryOption(), 0);
    EXPECT_EQ(f.txt查詢日期[0]->text(), QStringLiteral("1130301"));
    EXPECT_EQ(f.txt查詢日期[1]->text(), QStringLiteral("1130531"));
    EXPECT_EQ(listed(f), QStringLiteral("W4 W2 W1")) << "the default range, newest number first";
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(4), 2500);
    EXPECT_EQ(f.MSHFlexGrid1->columnWidthTwips(17), 0) << "the key column is hidden";
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("單筆")));

    struct Case {
        const char *what;
        int condition;
        std::function<void()> input;
        int sort;
        const char *keys;
    };
    // W3 tells the conditions apart: its name has 圓形 and its first size starts with 5, yet the
    // date range removes it, while the customer order number finds it. The lower-case "w" and "a"
    // match upper-case data. By customer, the two orders of C001 come before C002's; by size, W4's
    // empty size comes first, then 5, then 50.
    const Case cases[] = {
        {"number prefix", 0, [&] { f.txt查詢內容->setText(QStringLiteral("w")); }, 0, "W4 W2 W1"},
        {"a later first date", 0, [&] { f.txt查詢日期[0]->setText(QStringLiteral("1130416")); }, 0, "W4 W1"},
        {"customer name anywhere", 1, [&] { typeText(f.txt查詢內容, QStringLiteral("明")); }, 0, "W2"},
        {"name inside the hidden range", 3, [&] { typeText(f.txt查詢內容, QStringLiteral("圓形")); }, 0, "W4 W1"},
        {"a typed % is a character", 3, [&] { f.txt查詢內容->setText(QStringLiteral("0%")); }, 0, "W2"},
        {"customer order number over every date", 5, [&] { f.txt查詢內容->setText(QStringLiteral("PO")); }, 0,
         "W3 W1"},
        {"a typed ' is a character", 5, [&] { f.txt查詢內容->setText(QStringLiteral("O'N")); }, 0, "W2"},
        {"first size by prefix", 4, [&] { f.txt查詢尺寸[0]->setText(QStringLiteral("5")); }, 0, "W2 W1"},
        {"die place", 6, [&] { f.cbo刀模儲位查詢->setEditText(QStringLiteral("a")); }, 0, "W1"},
        {"by customer", 0, [] {}, 1, "W4 W1 W2"},
        {"by size", 0, [] {}, 2, "W4 W1 W2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.CallUpConditions();
        // The wrong date proves that the click below resets the range, even when that condition
        // was already chosen, as in the first two cases. For the same reason the case's input must
        // come after the click, or its own date would be lost.
        f.txt查詢日期[0]->setText(QStringLiteral("0000000"));  // choosing resets the range
        f.sopt查詢條件[size_t(c.condition)]->click();
        EXPECT_EQ(f.txt查詢日期[0]->text(), QStringLiteral("1130301"));
        c.input();
        f.opt排序方式[size_t(c.sort)]->click();
        EXPECT_TRUE(f.conditionFrameInFront()) << "a sort runs the query and leaves the frame";
        // Confirming closes the frame, which is why each round starts by calling it up again.
        f.ConfirmConditions();
        EXPECT_EQ(listed(f), QString::fromUtf8(c.keys));
    }
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();

    // 品名 hides the dates and shows the range it applies; 客戶單號 applies none.
    f.sopt查詢條件[3]->click();
    EXPECT_TRUE(f.txt查詢日期[0]->isHidden());
    EXPECT_FALSE(f.lbl查詢日期範圍->isHidden());
    EXPECT_EQ(f.lbl查詢日期範圍->text(), orderquery::appliedRangeText(QStringLiteral("1130301"), QStringLiteral("1130531")));
    f.sopt查詢條件[5]->click();
    EXPECT_TRUE(f.lbl查詢日期範圍->isHidden());
    f.sopt查詢條件[4]->click();
    EXPECT_TRUE(f.txt查詢內容->isHidden());
    EXPECT_FALSE(f.txt查詢尺寸[1]->isHidden());
    // Sizes match by prefix, so 50 finds W2 but not W1 with its 5.
    f.txt查詢尺寸[0]->setText(QStringLiteral("50"));
    f.ConfirmConditions();
    EXPECT_EQ(listed(f), QStringLiteral("W2"));

    // An order opened from the list, then 查詢 again: the last criteria come back.
    f.OpenListRow();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt工單單號->text(), QStringLiteral("W2"));
    f.ToolbarClick(QStringLiteral("search"));
    // Opening an order has left query mode, yet condition 4 and its text return and the list is
    // rebuilt from them.
    EXPECT_EQ(f.queryOption(), 4);
    EXPECT_EQ(f.txt查詢尺寸[0]->text(), QStringLiteral("50"));
    EXPECT_EQ(listed(f), QStringLiteral("W2"));
    // A new order puts the condition's defaults back for the next entry;
    // the sort stays as chosen.
    f.ToolbarClick(QStringLiteral("add"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.queryOption(), 0);
    // The sort is still the one by size, clicked in the last case above; the default sort would
    // give W4 W2 W1.
    EXPECT_EQ(listed(f), QStringLiteral("W4 W1 W2"));
    EXPECT_EQ(f.cbo刀模儲位查詢->findText(QStringLiteral("A1")), 0) << "the places come from the phrases";
}

TEST_F(WorkOrderPanels, PrintPanelPrintsItsSelectionAndTheKeyPreviewsTheShownOrder)
{
    frm訂單作業系統 f;
    open(f);
    f.ShowForEdit(QStringLiteral("W1"));
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("單筆")));
    f.ToolbarClick(QStringLiteral("print"));
    ASSERT_EQ(f.ModeWord, kModePrint);
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("單筆")));
    EXPECT_EQ(f.lbl列印單筆->text(), QStringLiteral("W1"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzz"));
    EXPECT_TRUE(f.sopt條件設定[1]->isHidden()) << "列印全部 is placed hidden";
    EXPECT_TRUE(f.sopt選擇報表[2]->isHidden());
    EXPECT_TRUE(f.sopt選擇報表[3]->isHidden());
    EXPECT_TRUE(f.chk金額->isHidden());

    // The first layout and the single-order condition are preset on entering the panel, so the
    // button prints W1 without further choice.
    EXPECT_EQ(previewed([&] { f.ssc預覽列印->click(); }), QStringLiteral("工作傳票|"));
    EXPECT_EQ(shared().PrintFrom, QStringLiteral("-8"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("W1"));

    // 印刷傳票 offers 金額不印; another layout hides and unticks it.
    f.sopt選擇報表[1]->click();
    EXPECT_FALSE(f.chk金額->isHidden());
    // W1 was stored without an amount, so its total prints as 0. With 金額不印 ticked the field is
    // blank, which leaves nothing after the bar.
    EXPECT_EQ(previewed([&] { f.ssc預覽列印->click(); }, QStringLiteral("fld合計")), QStringLiteral("印刷傳票|0"));
    f.chk金額->setChecked(true);
    EXPECT_EQ(previewed([&] { f.ssc預覽列印->click(); }, QStringLiteral("fld合計")), QStringLiteral("印刷傳票|"));
    f.sopt選擇報表[0]->click();
    f.sopt選擇報表[1]->click();
    EXPECT_FALSE(f.chk金額->isChecked());

    f.sopt條件設定[2]->click();
    f.txt列印範圍[0]->setText(QStringLiteral("W1"));
    f.txt列印範圍[1]->setText(QStringLiteral("W2 "));
    // The space typed after W2 is trimmed before the value reaches the shared print range, as the
    // next check shows.
    EXPECT_EQ(previewed([&] { f.ssc預覽列印->click(); }, QStringLiteral("fld工單單號")), QStringLiteral("印刷傳票|W1,W2"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("W2"));
    {
        // The recorder lives only in this block, so it sees just the message of the empty range;
        // no order number lies between X and Y.
        MessageRecorder msgs;
        f.txt列印範圍[0]->setText(QStringLiteral("X"));
        f.txt列印範圍[1]->setText(QStringLiteral("Y"));
        f.ssc預覽列印->click();
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料庫中沒有符合條件的資料!"), QStringLiteral("訊息")));
    }

    // 單筆 previews the order on screen by its kind.
    f.ssc回前畫面_列印->click();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("單筆")));
    // The panel was left on 印刷傳票, but W1 still previews as 工作傳票: the layout follows the order's
    // 單別, 商標 here and 貼紙 for W2, not the panel.
    EXPECT_EQ(previewed([&] { f.ToolbarClick(QStringLiteral("單筆")); }), QStringLiteral("工作傳票|"));
    f.ShowForEdit(QStringLiteral("W2"));
    EXPECT_EQ(previewed([&] { f.ToolbarClick(QStringLiteral("單筆")); }), QStringLiteral("印刷傳票|"));
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("單筆")));
}

TEST_F(WorkOrderPanels, UndeliveredButtonChecksItsRightThenPreviewsEveryOpenOrder)
{
    frm訂單作業系統 f;
    open(f);
    EXPECT_EQ(f.scmd未送清明細表->text(), QStringLiteral("未送清明細"));
    // The right is the fifth character and must be 1. An empty text and "1111" are too short to
    // have one, and "11112" has a 2 there; "00001" further down passes although the other four are
    // 0.
    for (const char *rights : {"", "1111", "11112"}) {
        shared().DetailRights[grp訂單作業] = QString::fromUtf8(rights);
        MessageRecorder msgs;
        f.scmd未送清明細表->click();
        ASSERT_EQ(msgs.shown().size(), 1u) << rights;
        EXPECT_EQ(msgs.last(), QStringLiteral("你的權限無法使用該項功能!")) << rights;
        EXPECT_EQ(msgs.shown()[0].title, QStringLiteral("訊息"));
    }

    // Granted: every order not delivered in full, whatever its date (W3 is
    // from last year, outside the screen's own range), customer or number,
    // by due date, customer and number; the shown order plays no part.
    shared().DetailRights[grp訂單作業] = QStringLiteral("00001");
    // Only Y counts as delivered in full. W4 with null, W3 with the column never set and W2 with N
    // all stay open. W3 and W4 have no due date and sort first, in number order, and W2 follows
    // with 1130501. W1 is the order on screen and is still left out.
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y' where 工單單號 = 'W1'"));
    db::execute(QStringLiteral("update 訂單資料 set 送清 = null where 工單單號 = 'W4'"));
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'N', 交貨日期 = '1130501' where 工單單號 = 'W2'"));
    f.ShowForEdit(QStringLiteral("W1"));
    MessageRecorder msgs;
    EXPECT_EQ(previewed([&] { f.scmd未送清明細表->click(); }, QStringLiteral("txt訂單單號")),
              QStringLiteral("未送清明細表|W3,W4,W2"));
    EXPECT_TRUE(msgs.shown().empty());
    // The run leaves an open range in the shared values: no lower date, and upper ends beyond the
    // stored orders.
    EXPECT_EQ(shared().PrintDateFrom, QString());
    EXPECT_EQ(shared().PrintDateTo, QStringLiteral("9999999"));
    EXPECT_EQ(shared().PrintTo, QStringLiteral("zzzzzzzzzz"));
    EXPECT_EQ(shared().PrintTo2, QStringLiteral("zzzzzzzzz"));

    // Nothing open: said so, no preview.
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y'"));
    // The empty result means no preview opened. The recorder was checked to be empty after the
    // first print, so the message below comes from this click.
    EXPECT_EQ(previewed([&] { f.scmd未送清明細表->click(); }), QString());
    EXPECT_TRUE(msgs.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
}
