// The work-order screen around its records: what showing an order clears,
// moves and modes with the toolbars' states, the rename question, reload,
// delete, and the second toolbar's copy, conversion and delivery commands,
// with the ganging and customer order-number dialogs the screen opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/copy_dialogs.h"
#include "sales/delivery_store.h"
#include "sales/gang_dialog.h"
#include "sales/order_number_dialog.h"
#include "sales/workorder_form.h"
#include "sales/workorder_store.h"
#include "tests/support/refuse_writes.h"
#include "core/unsettled_write.h"
#include "tests/support/commit_cut.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

// These are the second toolbar's button keys, passed both to Toolbar2Click and to isButtonEnabled;
// toolbars() also prints them in its state text.
const QString kConvert = QStringLiteral("轉產品");
const QString kCopy = QStringLiteral("複製");
const QString kDeliver = QStringLiteral("送貨");

// Each test stores its orders first and then opens a real screen on them, with a MessageRecorder
// answering the questions the screen asks. Stored orders carry numbers from 11304, while the
// pinned day lies in 11305, so a number the program gives out itself is easy to tell apart.
class WorkOrderCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        // 2024-05-03 is ROC 113/05/03. The first number given out on that day is 113050001, which
        // the lost-commit test expects.
        setTodayForTests(QDate(2024, 5, 3));
        insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率"}, {"C001", "大華", 5});
        insertRow("員工資料", {"員工代號", "員工姓名"}, {"E01", "林師傅"});
        // These contents are the machine, other charge, store place and paper that the first test
        // puts into its order, so the screen's lists can offer them.
        const char *phrases[][3] = {{"05-001", "05-機台", "小台"}, {"07-001", "07-其他費用", "運費"},
                                    {"12-001", "12-儲位", "A1"}, {"06-001", "06-用紙", "銅版紙"}};
        for (const auto &p : phrases)
            insertRow("片語資料", {"代號", "類別", "內容"}, {p[0], p[1], p[2]});
    }
    void TearDown() override
    {
        // The delivery test registers a factory that captures one of its local variables by
        // reference. Clearing the registry keeps a later test from calling it after that variable
        // is gone.
        resetWorkFormRegistry();
        setTodayForTests(QDate());
        resetSharedValues();
    }
    // Brings the screen to the state a user meets: shown, its pending events handled, and its
    // first activation run. With orders stored, it then stands on the one with the greatest
    // number.
    static void open(frm訂單作業系統 &f)
    {
        f.show();
        QApplication::processEvents();
        f.FirstActivation();
    }
    // A stored order of customer C001; `more` adds to it before the save.
    static void store(const QString &number, const std::function<void(Document &)> &more = {})
    {
        Document d;
        d.header = {{orders::kNumber, number},
                    {orders::kDate, QStringLiteral("1130420")},
                    {QStringLiteral("客戶代號"), QStringLiteral("C001")},
                    {QStringLiteral("品名"), QStringLiteral("標籤")},
                    {QStringLiteral("數量"), QStringLiteral("100")},
                    {QStringLiteral("單價"), QStringLiteral("3")}};
        // An empty std::function throws when called, so the default argument has to be tested
        // first. `more` runs after the defaults and can add header fields, side rows and lines.
        if (more)
            more(d);
        // Goes through the order store rather than inserting rows, so the order has what a real
        // save writes, side rows included.
        orders::save(d, SaveRequest::forNew());
    }
    // Inserts a delivery note and its one line straight into the tables. Nothing here sets the
    // order's 送清; a test that needs it settled updates the order itself or saves a note through
    // the delivery store.
    static void deliver(const QString &note, const QString &date, const QString &order)
    {
        insertRow("送貨資料", {"送貨單號", "送貨日期", "客戶代號"}, {note, date, "C001"});
        insertRow("送貨明細資料", {"送貨單號", "序", "工單單號"}, {note, 1, order});
    }
    // Numbers the items from 1 and gives each a quantity of 50, so two items add up to 100.
    static void gang(const QString &order, int items)
    {
        for (int i = 1; i <= items; ++i)
            insertRow("訂單合版", {"工單單號", "序", "產品代號", "數量"}, {order, i, QStringLiteral("P%1").arg(i), 50});
    }
    // A NULL and an empty text both come back as an empty string, so a comparison with QString()
    // accepts either.
    static QString cell(const QString &sql, const QVariantList &params = {})
    {
        return db::scalar(sql, params).toString();
    }
    // The enabled keys of a toolbar among `keys`, in their order.
    static QString enabledKeys(const Toolbar *bar, const QStringList &keys)
    {
        QStringList on;
        for (const QString &k : keys)
            if (bar->isButtonEnabled(k))
                on << k;
        return on.join(QLatin1Char(' '));
    }
    // Puts the state of both toolbars in one string to compare. A new order gives "save | 複製 送貨";
    // a mode without record keys and with the second toolbar hidden gives " | hidden". The last
    // part, 合版, is added only when that button is enabled.
    static QString toolbars(const frm訂單作業系統 &f)
    {
        const QString keys = enabledKeys(f.Toolbar1, recordKeys()) + QStringLiteral(" | ");
        // isHidden() reads the toolbar's own state, which does not depend on whether its window is
        // on screen.
        if (f.Toolbar2->isHidden())
            return keys + QStringLiteral("hidden");
        // Enabled is all this says of the 合版 button. The ganging test finds the button hidden even
        // while it is enabled.
        return keys + enabledKeys(f.Toolbar2, {kCopy, kConvert, kDeliver})
               + (f.scmd合版->isEnabled() ? QStringLiteral(" | 合版") : QString());
    }

    TempDataFolder data;
};

}  // namespace

// Order a fills side boxes, lines and marks; order b has none of them. Moving from a to b must
// blank what a left behind, and saving b must then write none of it. Both are checked, on the
// screen and in the tables.
TEST_F(WorkOrderCycle, AnOrderWithoutSideRowsShownAfterOneWithThemSavesNothingOfIt)
{
    // b follows a in number order, so a single GoToNext leads from one to the other.
    const QString a = QStringLiteral("113040001"), b = QStringLiteral("113040002");
    store(a, [](Document &d) {
        d.header.insert(QStringLiteral("機台"), QStringLiteral("小台"));
        d.header.insert(QStringLiteral("用紙"), QStringLiteral("銅版紙"));
        d.header.insert(QStringLiteral("新刀"), QStringLiteral("1"));
        d.sideRows[orders::kDetails] = {{QStringLiteral("客戶單號"), QStringLiteral("PO-1")},
                                        {QStringLiteral("修邊"), QStringLiteral("1")},
                                        {QStringLiteral("刀模儲位"), QStringLiteral("A1")},
                                        {QStringLiteral("開單人員"), QStringLiteral("E01")},
                                        {QStringLiteral("開單"), QStringLiteral("林師傅")}};
        d.sideRows[orders::kCharges] = {{QStringLiteral("其他_名稱1"), QStringLiteral("運費")},
                                        {QStringLiteral("其他_數量1"), QStringLiteral("1")},
                                        {QStringLiteral("刀費"), QStringLiteral("50")}};
        d.sideRows[orders::kOutsourced] = {{QStringLiteral("顏色7"), QStringLiteral("紅")}};
        d.lines = {{{QStringLiteral("內容"), QStringLiteral("燙金")}, {QStringLiteral("費用"), 500}}};
        d.sideLines[orders::kPurchases] = {{{QStringLiteral("產品代號"), QStringLiteral("P9")}}};
    });
    gang(a, 1);
    deliver(QStringLiteral("D1"), QStringLiteral("1130425"), a);
    store(b);
    // The save of b may have written side rows of its own. Removing them makes b an order that has
    // none, where a load finds nothing to overwrite the boxes with.
    for (const char *t : {"訂單資料1", "訂單另計", "訂單外發"})
        db::execute(QStringLiteral("delete from %1 where 工單單號 = ?").arg(QString::fromUtf8(t)), {b});

    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.ShowForEdit(a);
    // Makes sure a really filled the screen. Without this, the empty boxes checked after the move
    // would prove nothing.
    ASSERT_EQ(f.txt客戶單號->text(), QStringLiteral("PO-1"));
    ASSERT_TRUE(f.chk修邊->isChecked());
    ASSERT_FALSE(f.lbl合版->isHidden());
    f.GoToNext();
    ASSERT_EQ(f.CurrentCode(), b);

    // The array index starts at 0, so 顏色7 stored for order a shows in txt顏色1[6]. One box of each
    // kind is taken from the side tables, the lists, the labels and the delivery note.
    const QStringList texts{f.txt客戶單號->text(),         f.cbo刀模儲位->currentText(), f.lbl開單人員->text(),
                            f.cbo名稱_其他[0]->currentText(), f.txt數量_其他[0]->text(),   f.txt刀費->text(),
                            f.txt顏色1[6]->text(),           f.cbo機台->currentText(),     f.cbo用紙->currentText(),
                            f.txt送貨單號->text()};
    // Joined without a separator, the texts are empty only if each one is. The version joined with
    // slashes is printed on failure and shows by position which box kept a value.
    EXPECT_EQ(texts.join(QString()), QString()) << texts.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(f.chk修邊->isChecked());
    EXPECT_FALSE(f.chk新刀->isChecked());
    // Neither count can be negative, so a sum of 0 means both grids are empty.
    EXPECT_EQ(f.outsourcing->LineCount + f.purchases->LineCount, 0);
    EXPECT_TRUE(f.lbl合版->isHidden());
    EXPECT_TRUE(f.lne送貨->isHidden());

    msgs.answer(vbYes);
    f.SaveRecord();
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.last().toStdString();
    // Counts rows that hold a leftover value, so it passes whether the save wrote a blank side row
    // or none. For amounts, both an empty text and 0 count as blank.
    EXPECT_EQ(countRows("訂單資料1", "工單單號 = ? and (客戶單號 <> '' or 修邊 = '1' or 刀模儲位 <> '' or 開單人員 <> '')", {b}), 0);
    EXPECT_EQ(countRows("訂單另計", "工單單號 = ? and (其他_名稱1 <> '' or 其他_數量1 not in ('', '0') or 刀費 not in ('', '0'))", {b}), 0);
    EXPECT_EQ(countRows("訂單外發", "工單單號 = ? and 顏色7 <> ''", {b}), 0);
    EXPECT_EQ(countRows("訂單資料", "工單單號 = ? and (機台 <> '' or 用紙 <> '' or 新刀 = '1')", {b}), 0);
    EXPECT_EQ(countRows("訂單加工", "工單單號 = ?", {b}) + countRows("訂單採購", "工單單號 = ?", {b}), 0);
}

TEST_F(WorkOrderCycle, MovesModesAndTheToolbarsEnabledStates)
{
    for (const char *n : {"113040001", "113040002", "113040003"})
        store(QString::fromUtf8(n));
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113040003"));
    const QString all = recordKeys().join(QLatin1Char(' '));
    EXPECT_EQ(toolbars(f), all + QStringLiteral(" | 複製 轉產品 送貨 | 合版"));

    // A confirmed rename ends where a move meets the end of the list.
    msgs.answer(vbYes);
    // Clicking the locked number box asks whether to rename. Yes sets KeyRenameConfirmed and
    // unlocks the box; the moves below must undo both.
    QTest::mouseClick(f.txt工單單號, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定修改工單單號?"), QStringLiteral("詢問")));
    EXPECT_TRUE(f.KeyRenameConfirmed);
    EXPECT_FALSE(IsLocked(f.txt工單單號));

    struct Step {
        const char *what;
        std::function<void()> move;
        const char *shown, *message;
    };
    // The steps run in this order and each starts where the one before ended. The first follows
    // the confirmed rename and moves nowhere, so it shows that even a move refused at the end of
    // the list ends the rename.
    const Step steps[] = {
        {"next at the last", [&] { f.GoToNext(); }, "113040003", "目前的資料錄位置在最後一筆!"},
        {"first", [&] { f.GoToFirst(); }, "113040001", ""},
        {"previous at the first", [&] { f.GoToPrevious(); }, "113040001", "目前的資料錄位置在第一筆!"},
        {"next", [&] { f.GoToNext(); }, "113040002", ""},
        {"last", [&] { f.GoToLast(); }, "113040003", ""},
        {"previous", [&] { f.GoToPrevious(); }, "113040002", ""},
    };
    for (const Step &s : steps) {
        // Cleared before each move so that an empty expected message means this move said nothing.
        msgs.clear();
        s.move();
        EXPECT_EQ(f.CurrentCode(), QString::fromUtf8(s.shown)) << s.what;
        EXPECT_EQ(f.txt工單單號->text(), QString::fromUtf8(s.shown)) << s.what;
        EXPECT_EQ(msgs.last(), QString::fromUtf8(s.message)) << s.what;
        EXPECT_FALSE(f.KeyRenameConfirmed) << s.what;
        EXPECT_TRUE(IsLocked(f.txt工單單號)) << s.what;
    }

    struct Mode {
        const char *what;
        std::function<void()> enter;
        const char *states;
    };
    // Order matters here: "back to new" works because the query was entered from a new order, so
    // GoBack returns there. On a new order conversion and 合版 are off, while 送貨 stays enabled and
    // answers with a message when pressed.
    const Mode modes[] = {
        {"new", [&] { f.ToolbarClick(QStringLiteral("add")); }, "save | 複製 送貨"},
        {"query", [&] { f.ToolbarClick(QStringLiteral("search")); }, " | hidden"},
        {"back to new", [&] { f.GoBack(); }, "save | 複製 送貨"},
        {"edit", [&] { f.ToolbarClick(QStringLiteral("edit")); }, "reload del save first previous next last | 複製 轉產品 送貨 | 合版"},
        {"print", [&] { f.ToolbarClick(QStringLiteral("print")); }, " | hidden"},
    };
    for (const Mode &m : modes) {
        m.enter();
        EXPECT_EQ(toolbars(f), QString::fromUtf8(m.states)) << m.what;
    }
}

TEST_F(WorkOrderCycle, ARenameCarriesTheNumberAndAReloadOfAVanishedOrderIsSilent)
{
    const QString old = QStringLiteral("113040001"), renamed = QStringLiteral("113040009");
    store(old);
    // The note names the order by its old number, so the rename has to reach the delivery line as
    // well.
    deliver(QStringLiteral("D1"), QStringLiteral("1130425"), old);
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);

    msgs.answer(vbNo);
    QTest::mouseClick(f.txt工單單號, Qt::LeftButton);
    // No must leave the rename unconfirmed; the same click answered Yes then opens the box.
    EXPECT_FALSE(f.KeyRenameConfirmed);
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt工單單號, Qt::LeftButton);
    ASSERT_TRUE(f.KeyRenameConfirmed);
    f.txt工單單號->setText(renamed);
    msgs.answer(vbYes);
    f.SaveRecord();
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.last().toStdString();
    // The old number is gone from the orders, the delivery line names the new one and the screen
    // stands on it: the rename moved the order rather than making a second one.
    EXPECT_EQ(countRows("訂單資料", "工單單號 = ?", {old}), 0);
    EXPECT_EQ(cell("select 工單單號 from 送貨明細資料 where 送貨單號 = 'D1'"), renamed);
    EXPECT_EQ(f.CurrentCode(), renamed);

    // Reload: No keeps the edit, Yes reads the stored order again.
    f.txt品名->setText(QStringLiteral("改過"));
    // With No the typed name stays. With Yes the stored 標籤 comes back, since the edit was never
    // saved.
    msgs.answer(vbNo);
    f.Reload();
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("改過"));
    msgs.answer(vbYes);
    f.Reload();
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定要還原此筆資料?"), QStringLiteral("還原詢問")));
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("標籤"));

    // Another workstation deleted it meanwhile: the reload says nothing more
    // and leaves nothing to save or delete.
    db::execute(QStringLiteral("delete from 訂單資料"));
    // Cleared so that the single message counted below is the reload's own question and nothing
    // that came before it.
    msgs.clear();
    msgs.answer(vbYes);
    f.Reload();
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.last(), QStringLiteral("確定要還原此筆資料?"));
    EXPECT_TRUE(f.txt品名->text().isEmpty());
    // An empty result means that none of the three keys is enabled.
    EXPECT_EQ(enabledKeys(f.Toolbar1, {QStringLiteral("reload"), QStringLiteral("del"), QStringLiteral("save")}),
              QString());
    EXPECT_FALSE(f.Toolbar2->isButtonEnabled(kConvert)) << "nothing shown to convert";
}

TEST_F(WorkOrderCycle, DeleteIsRefusedForADeliveredOrderAndTakesTheGangedItemsAlong)
{
    const QString delivered = QStringLiteral("113040001"), ganged = QStringLiteral("113040002");
    store(delivered);
    store(ganged);
    deliver(QStringLiteral("D1"), QStringLiteral("1130425"), delivered);
    gang(ganged, 2);
    // Both orders get a print row, so the count of 1 afterwards shows that the delete took the
    // rows of its own order and left the other's.
    for (const QString &n : {delivered, ganged})
        insertRow("訂單加工報表", {"工單單號", "序"}, {n, 1});
    insertRow("產品入庫資料", {"入庫單號", "工單單號"}, {"R1", ganged});

    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    f.ShowForEdit(delivered);
    msgs.answer(vbYes);
    f.DeleteRecord();
    // Stops the test here if nothing was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(msgs.shown().empty());
    EXPECT_EQ(msgs.shown().back().text, orders::kDeliveredRefusal);
    EXPECT_EQ(msgs.shown().back().title, QStringLiteral("警告"));
    // The style also carries the button choice in its low bits. Masking with 0x70 keeps the icon
    // bits, so the check does not depend on which buttons the message has.
    EXPECT_EQ(msgs.shown().back().style & 0x70, vbExclamation);
    EXPECT_EQ(countRows("訂單資料", "工單單號 = ?", {delivered}), 1);
    EXPECT_EQ(f.CurrentCode(), delivered) << "the screen stays on the order";

    // This order has two ganged items, a print row and a receipt but no delivery note, so the
    // delete goes through. Items and print row go with it; the receipt stays.
    f.ShowForEdit(ganged);
    msgs.answer(vbYes);
    f.DeleteRecord();
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料刪除完畢!"), QStringLiteral("資料刪除")));
    EXPECT_EQ(countRows("訂單資料", "工單單號 = ?", {ganged}), 0);
    EXPECT_EQ(countRows("訂單合版", "工單單號 = ?", {ganged}), 0);
    EXPECT_EQ(countRows("訂單加工報表"), 1) << "the other order's print rows stay";
    EXPECT_EQ(countRows("產品入庫資料"), 1) << "receipts keep the number";
    EXPECT_EQ(f.CurrentCode(), delivered) << "on to the newest left";
}

// Opens the dialog twice through GangButton: once closed with no items, once after saving three.
// The screen must take back the item count, the mark and, when the dialog asks for it, the
// quantity.
TEST_F(WorkOrderCycle, TheGangingRuleTakesBackCountMarkAndQuantity)
{
    const QString n = QStringLiteral("113040001");
    store(n);
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    ASSERT_TRUE(f.scmd合版->isHidden()) << "placed hidden: reached by calling its rule";
    ASSERT_TRUE(f.scmd合版->isEnabled());

    // Closed without saving on an order without items.
    QString handedKey;
    // Starts at -1, a price the screen does not hand over here, so reading 3 later proves that the
    // dialog was reached and the price was set by then.
    double handedPrice = -1;
    {
        // Must exist before GangButton, which does not return until the modal dialog closes. The
        // shared values are read while the dialog is open, the moment at which it relies on them.
        ModalAnswerer close([&](QDialog *d) {
            ASSERT_NE(dynamic_cast<frm訂單合版 *>(d), nullptr);
            handedKey = shared().HandoffKey;
            handedPrice = shared().GangOrderPrice;
            d->reject();
        });
        f.GangButton();
    }
    EXPECT_EQ(handedKey, n);
    EXPECT_DOUBLE_EQ(handedPrice, 3);
    // No items and no save: the count reads 0, the mark stays hidden and the quantity keeps its
    // stored 100.
    EXPECT_EQ(f.txt種->text(), QStringLiteral("0"));
    EXPECT_TRUE(f.lbl合版->isHidden());
    EXPECT_EQ(f.txt數量->text(), QStringLiteral("100"));

    // Items saved with 轉工單: their total becomes the order's quantity.
    gang(n, 2);
    // A third item of 0.5 makes the total 50 + 50 + 0.5 = 100.5, which shows that the fraction
    // survives the way back to the order.
    insertRow("訂單合版", {"工單單號", "序", "產品代號", "數量"}, {n, 3, "P3", 0.5});
    {
        ModalAnswerer save([](QDialog *d) {
            auto *g = static_cast<frm訂單合版 *>(d);
            // With 轉工單 checked the saved total becomes the order's quantity. The dialog is still
            // closed by reject(), so the screen must take the result from what was saved and not
            // from how the dialog ended.
            g->schk轉工單->setChecked(true);
            g->SaveGangItems();
            d->reject();
        });
        f.GangButton();
    }
    EXPECT_EQ(f.txt數量->text(), QStringLiteral("100.5"));
    EXPECT_EQ(f.txt種->text(), QStringLiteral("3"));
    EXPECT_FALSE(f.lbl合版->isHidden());
    // 100.5 at the stored price of 3 is 301.5, shown as 302.
    EXPECT_EQ(f.txt合計->text(), QStringLiteral("302")) << "the quantity's own rules follow";
    EXPECT_EQ(f.focusWidget(), f.txt數量);
    // The count the dialog stored is no other workstation's change.
    msgs.setFallback(vbYes);
    EXPECT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(cell("select 種 from 訂單資料1 where 工單單號 = ?", {n}), QStringLiteral("3"));
}

TEST_F(WorkOrderCycle, TheCustomerOrderNumberButtonEditsTheBoxAndTheSaveStoresIt)
{
    const QString n = QStringLiteral("113040001");
    store(n);
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    struct Case {
        const char *typed;
        bool ok;
        const char *box;
    };
    // Runs in order, each case starting from the box the one before left. OK trims blanks, so "
    // PO-7 " gives PO-7 and three blanks empty the box; Cancel drops X and keeps PO-7. The last
    // case leaves AB-1 for the save to store.
    const Case cases[] = {{"  PO-7 ", true, "PO-7"}, {"X", false, "PO-7"}, {"   ", true, ""}, {"AB-1", true, "AB-1"}};
    for (const Case &c : cases) {
        ModalAnswerer answer([&c](QDialog *d) {
            auto *dialog = dynamic_cast<frm客戶單號 *>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->txt客戶單號->setText(QString::fromUtf8(c.typed));
            (c.ok ? dialog->scmd確定 : dialog->scmd取消)->click();
        });
        QTest::mouseClick(f.scmd客戶單號, Qt::LeftButton);
        // One dialog for each click: a count of 0 would mean the button opened nothing and the box
        // was compared with an old value.
        EXPECT_EQ(answer.count(), 1) << c.typed;
        EXPECT_EQ(f.txt客戶單號->text(), QString::fromUtf8(c.box)) << c.typed;
    }
    EXPECT_EQ(cell("select 客戶單號 from 訂單資料1 where 工單單號 = ?", {n}), QString()) << "the dialog stores nothing";
    // The dialog changed the screen alone, as the empty column above shows. It takes the order's
    // save to write AB-1 to 訂單資料1.
    msgs.answer(vbYes);
    f.SaveRecord();
    EXPECT_EQ(cell("select 客戶單號 from 訂單資料1 where 工單單號 = ?", {n}), QStringLiteral("AB-1"));
}

TEST_F(WorkOrderCycle, AnEditKeepsTheCompletionDateADeliverySetMeanwhile)
{
    const QString n = QStringLiteral("113040001");
    store(n, [](Document &d) { d.header.insert(QStringLiteral("完工日期"), QStringLiteral("1130428")); });
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    // The screen now holds the date as first read. The update that follows changes the row behind
    // it, and the save must not write this older date back.
    ASSERT_EQ(f.txt完工日期->text(), QStringLiteral("1130428"));
    // A delivery on another workstation completes the order anew.
    db::execute(QStringLiteral("update 訂單資料 set 完工日期 = '1130502', 送清 = 'Y' where 工單單號 = ?"), {n});
    // Changes a field that has nothing to do with delivery, so the save has something to store.
    f.txt數量->setText(QStringLiteral("200"));
    msgs.answer(vbYes);
    f.SaveRecord();
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.last().toStdString();
    // All three values are read together: the 200 typed here beside the date and 送清 the other
    // workstation stored.
    EXPECT_EQ(joinedRows("select 數量, '/', 完工日期, '/', 送清 from 訂單資料 where 工單單號 = ?", {n}),
              QStringLiteral("200/1130502/Y"));
}

TEST_F(WorkOrderCycle, CopyAndConversionRefuseWhatTheyCannotStore)
{
    const QString n = QStringLiteral("113040001");
    store(n);
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);

    // The copy dialog refuses a number in use and an impossible date; cancel stores nothing.
    {
        // Runs inside the copy dialog while Toolbar2Click waits. The dialog stays open after each
        // refusal, so one visit covers both refusals and the cancel.
        ModalAnswerer copy([&](QDialog *d) {
            auto *dialog = dynamic_cast<frm複製報價單 *>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->txt報價單號->setText(n);
            dialog->scmd複製->click();
            EXPECT_TRUE(msgs.saw(orders::kDuplicateMessage, QStringLiteral("錯誤")));
            // A free number first, so that the date is the one thing left to refuse: 1130231 would
            // be 31 February.
            dialog->txt報價單號->setText(QStringLiteral("113050001"));
            dialog->txt報價日期->setText(QStringLiteral("1130231"));
            dialog->scmd複製->click();
            EXPECT_TRUE(msgs.saw(orders::kDateMessage, QStringLiteral("錯誤")));
            dialog->scmd取消->click();
        });
        f.Toolbar2Click(kCopy);
    }
    // Still the one order stored at the start: neither refusal nor the cancel wrote a copy.
    EXPECT_EQ(countRows("訂單資料"), 1);

    // A failed conversion leaves no product, the order unchanged and the box
    // empty, so the next press tries again.
    struct Case {
        const char *what;
        std::function<void()> breakIt;
        const char *title;
    };
    // The order of the cases matters. The first refuses an insert into 產品資料 and needs the table
    // under its name; the second renames the table away, so the running number cannot be worked
    // out. The titles tell which step failed.
    const Case cases[] = {
        {"storing", [] { refuseWrites("nope", "insert", "產品資料", "locked"); }, "轉入產品資料檔錯誤"},
        {"numbering", [] { db::execute("alter table 產品資料 rename to 產品資料_不在"); }, "依客戶取得流水號錯誤"},
    };
    for (const Case &c : cases) {
        c.breakIt();
        msgs.clear();
        msgs.answer(vbYes);
        f.Toolbar2Click(kConvert);
        ASSERT_FALSE(msgs.shown().empty()) << c.what;
        EXPECT_EQ(msgs.shown().back().title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(f.txt產品代號->text(), QString()) << c.what;
        // The order must not name a product that was never stored, so its product code is checked
        // in the table as well as on the screen.
        EXPECT_EQ(cell("select 產品代號 from 訂單資料 where 工單單號 = ?", {n}), QString()) << c.what;
    }
}

// Goes through the command's checks one after another: the right, a registered delivery screen, a
// saved order, and no delivery screen open already. Only then are the order and its note handed
// over in the shared values.
TEST_F(WorkOrderCycle, TheDeliveryCommandChecksRightAvailabilityAndTheOrderThenHandsItOver)
{
    const QString n = QStringLiteral("113040001");
    store(n);
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    const QString missing = QStringLiteral("此功能尚未提供!");

    // Only "1" at the second place lets the command go on.
    struct Right {
        const char *rights, *message;
    };
    // "10" has its 1 in the first place and "12" has a 2 in the second, so both are refused. "01"
    // passes and meets the next check: no delivery screen is registered yet, so the message is
    // that the function is not provided.
    const Right rights[] = {{"", "你的權限無法使用該項功能!"}, {"1", "你的權限無法使用該項功能!"},
                            {"10", "你的權限無法使用該項功能!"}, {"12", "你的權限無法使用該項功能!"},
                            {"01", "此功能尚未提供!"}};
    for (const Right &r : rights) {
        shared().DetailRights[grp訂單作業] = QString::fromUtf8(r.rights);
        msgs.clear();
        f.Toolbar2Click(kDeliver);
        EXPECT_EQ(msgs.last(), QString::fromUtf8(r.message)) << r.rights;
    }
    EXPECT_TRUE(msgs.saw(missing, QStringLiteral("訊息")));

    // A QPointer turns null when its widget is destroyed. Here it tells whether the factory has
    // run and whether the screen it made is gone.
    QPointer<QWidget> delivery;
    registerWorkForm(QStringLiteral("frm送貨作業系統"), [&delivery] {
        delivery = new QWidget;
        return delivery.data();
    });
    // A new order has no stored number to deliver. The pointer must still be null afterwards,
    // since the refusal comes before a delivery screen is made.
    f.StartNew();
    msgs.clear();
    f.Toolbar2Click(kDeliver);
    EXPECT_TRUE(msgs.saw(QStringLiteral("請先儲存此筆資料!"), QStringLiteral("訊息")));
    EXPECT_TRUE(delivery.isNull());

    // Opened from the main window: this command waits for it to close.
    f.ShowForEdit(n);
    workFormInstance(QStringLiteral("frm送貨作業系統"))->show();
    msgs.clear();
    f.Toolbar2Click(kDeliver);
    EXPECT_TRUE(msgs.saw(QStringLiteral("送貨作業系統畫面已開啟，請先關閉再執行此功能！"), QStringLiteral("錯誤")));
    // Closing posts a deferred delete, which processEvents() does not carry out when called
    // outside a running event loop. Sending those events by hand destroys the widget now, so the
    // next command meets no open delivery screen.
    delivery->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(delivery.isNull());

    // A delivered order opens its newest note; the status follows the close.
    deliver(QStringLiteral("D1"), QStringLiteral("1130425"), n);
    // deliver() writes just the note's rows, so the order is marked as settled here by hand.
    db::execute(QStringLiteral("update 訂單資料 set 送清 = 'Y' where 工單單號 = ?"), {n});
    msgs.clear();
    f.Toolbar2Click(kDeliver);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();
    ASSERT_FALSE(delivery.isNull());
    EXPECT_TRUE(delivery->isVisible());
    // The delivery screen gets the order's number, the key of the newest note to open with, and
    // the flag that asks it to add the work order.
    EXPECT_EQ(shared().HandoffNumber, n);
    EXPECT_EQ(shared().OpenWithKey, QStringLiteral("D1"));
    EXPECT_TRUE(shared().AddWorkOrderToDelivery);
    // A later note, stored while the delivery screen is open: 1130501 comes after D1's 1130425.
    // Once that screen closes, the order must read its state again and show D2 instead of D1.
    deliver(QStringLiteral("D2"), QStringLiteral("1130501"), n);
    delivery->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flag has to be taken back when the delivery screen closes, or a later opening of it
    // would still find it set.
    EXPECT_FALSE(shared().AddWorkOrderToDelivery);
    EXPECT_EQ(f.txt送清->text(), QStringLiteral("Y"));
    EXPECT_EQ(f.txt送貨單號->text(), QStringLiteral("D2"));
    EXPECT_FALSE(f.lne送貨->isHidden());
}

TEST_F(WorkOrderCycle, AnOrderWhoseCustomerWasRemovedStillShowsAndAsksForACustomer)
{
    store(QStringLiteral("113040001"));
    // Removes the customer behind the stored order, which leaves C001 in the order with no row to
    // look up a short name in.
    db::execute(QStringLiteral("delete from 客戶資料 where 客戶代號 = 'C001'"));
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    EXPECT_FALSE(msgs.saw(QStringLiteral("依工單單號顯示資料發生錯誤!")));
    EXPECT_EQ(f.txt工單單號->text(), QStringLiteral("113040001"));
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("標籤"));
    EXPECT_TRUE(f.lbl客戶簡稱->text().isEmpty());
    msgs.setFallback(vbYes);
    // Showing the order is allowed, saving it is not: the save reports the unknown code and leaves
    // C001 in the box for the user to see and replace.
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage(QStringLiteral("客戶代號"), QStringLiteral("C001")), QStringLiteral("錯誤")));
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("C001"));
}

// After its own save the order shows its delivery state as the notes have
// it then, not as it read it: its settling note deleted by another
// workstation meanwhile, 送清 N and no note; delivered by another
// workstation meanwhile, 送清 Y and that note. The typed change is stored,
// and what shows reads as no change.
TEST_F(WorkOrderCycle, AfterItsOwnSaveTheOrderShowsItsDeliveryStateAsTheNotesHaveIt)
{
    store(QStringLiteral("113040001"));
    // Saves a real note through the delivery store, so the order's 送清 and completion date change
    // the way they do in use, unlike the bare rows of deliver(). The number goes in empty and the
    // one the store chose is returned.
    const auto deliverElsewhere = [] {
        QString note;
        asAnotherProgram([&note] {
            Document d;
            d.header = {{deliveries::kNumber, QString()}, {deliveries::kDate, QStringLiteral("1130425")},
                        {QStringLiteral("客戶代號"), QStringLiteral("C001")}, {QStringLiteral("請款年月"), QStringLiteral("11304")}};
            d.lines = {{{QStringLiteral("工單單號"), QStringLiteral("113040001")}, {QStringLiteral("印件代號"), QStringLiteral("P1")},
                        {QStringLiteral("數量"), QStringLiteral("100")}, {QStringLiteral("單價"), QStringLiteral("3")},
                        {QStringLiteral("送清"), QStringLiteral("Y")}}};
            note = deliveries::save(d, SaveRequest::forNew());
        });
        return note;
    };
    // Delivered before the screen opens, so the order is first read as settled by this note. The
    // first case then takes the note away behind the screen.
    const QString settling = deliverElsewhere();
    MessageRecorder msgs;
    msgs.setFallback(vbYes);
    frm訂單作業系統 f;
    open(f);
    ASSERT_EQ(f.txt工單單號->text(), QStringLiteral("113040001"));
    ASSERT_EQ(f.txt送清->text(), QStringLiteral("Y"));
    ASSERT_EQ(f.txt送貨單號->text(), settling);

    // Holds the note number expected after the save: empty once the settling note is deleted, the
    // new note's number once the order is delivered again.
    QString note;
    // The cases build on each other: the order can be delivered again in the second because the
    // first removed the note that had settled it.
    const struct {
        const char *what;
        std::function<void()> elsewhere;
        const char *delivered;
    } cases[] = {
        {"its note deleted", [&] { asAnotherProgram([&] { deliveries::remove(settling); }); note.clear(); }, "N"},
        {"delivered", [&] { note = deliverElsewhere(); }, "Y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.elsewhere();
        // A different name in each case gives each save a change of its own to store.
        const QString name = QStringLiteral("貼紙 ") + QString::fromUtf8(c.what);
        f.txt品名->setText(name);
        msgs.clear();
        ASSERT_TRUE(f.SaveRecord());
        EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"))) << msgs.said();
        EXPECT_EQ(cell("select 品名 from 訂單資料 where 工單單號 = '113040001'"), name);
        EXPECT_EQ(cell("select 送清 from 訂單資料 where 工單單號 = '113040001'"), QString::fromUtf8(c.delivered));
        EXPECT_EQ(f.txt送清->text(), QString::fromUtf8(c.delivered));
        // Compared with the stored row and not with a date written here, because the delivery
        // store decides what the completion date becomes.
        EXPECT_EQ(f.txt完工日期->text(), cell("select 完工日期 from 訂單資料 where 工單單號 = '113040001'").trimmed());
        EXPECT_EQ(f.txt送貨單號->text(), note);
        // The delivery line shows exactly when there is a note. isVisibleTo() asks whether it
        // would show if the form did, whatever the state of the window.
        EXPECT_EQ(f.lne送貨->isVisibleTo(&f), !note.isEmpty());
        EXPECT_EQ(f.txt品名->text(), name);
        EXPECT_FALSE(f.RecordChanged());
    }
}

// The written rules of the screen's record side: checks in their order and
// focus (交貨日期 checked like the order date, Mend 35), a new order shows
// as saved (never the greatest number, another customer's order), the
// paper sizes locked again after every save, next and last leave a locked
// screen locked, and a changed order asks before the screen closes (Mend
// 34).
TEST_F(WorkOrderCycle, ChecksAfterSaveMovesAndClosingAsWritten)
{
    // The new order below is 113040005, between these two. A screen that went to the greatest
    // number after saving would land on 113040009 and be caught.
    store(QStringLiteral("113040001"));
    store(QStringLiteral("113040009"));
    MessageRecorder msgs;
    frm訂單作業系統 f;
    open(f);
    // Presses save and returns the message that refused it, after checking that it was the only
    // one. If none came, it returns a blank message, since front() must not be called on an empty
    // list.
    const auto refusal = [&] {
        msgs.clear();
        f.SaveRecord();
        EXPECT_EQ(msgs.shown().size(), 1u);
        return msgs.shown().empty() ? ShownMessage() : msgs.shown().front();
    };
    f.ToolbarClick(QStringLiteral("add"));
    // The number is filled in but the customer and the name are not, so the message is about
    // blanks and the focus goes to the customer box.
    f.txt工單單號->setText(QStringLiteral("113040005"));
    ShownMessage m = refusal();
    EXPECT_EQ(m.text, orders::kBlankMessage);
    EXPECT_EQ(m.style, vbCritical);
    EXPECT_EQ(f.focusWidget(), f.txt客戶代號);
    f.txt客戶代號->setText(QStringLiteral("C001"));
    // Return in the customer box enters the code the way a user does, which setText() alone does
    // not.
    QTest::keyClick(f.txt客戶代號, Qt::Key_Return);
    f.txt品名->setText(QStringLiteral("貼紙"));
    // Month 13 and day 40: the right length, but no date.
    f.txt交貨日期->setText(QStringLiteral("1151340"));
    m = refusal();
    EXPECT_EQ(m.text, QStringLiteral("「交貨日期」日期輸入錯誤!"));
    EXPECT_EQ(m.style, vbExclamation);
    EXPECT_EQ(m.title, QStringLiteral("錯誤"));
    EXPECT_EQ(f.focusWidget(), f.txt交貨日期);
    f.txt交貨日期->setText(QStringLiteral("1150131"));
    msgs.clear();
    EXPECT_TRUE(f.SaveRecord());
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113040005"));  // the one saved, not the greatest
    EXPECT_EQ(f.txt品名->text(), QStringLiteral("貼紙"));

    // A paper size released for an edit is locked again by the save.
    msgs.setFallback(vbYes);
    // The click asks before it releases the box, and the Yes fallback set above answers it, as it
    // does the update question of the save.
    QTest::mouseClick(f.txt紙寬[0], Qt::LeftButton);
    ASSERT_FALSE(IsLocked(f.txt紙寬[0]));
    f.txt紙寬[0]->setText(QStringLiteral("30"));
    EXPECT_TRUE(f.SaveRecord());
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定更新此筆資料?"), QStringLiteral("詢問")));
    EXPECT_TRUE(IsLocked(f.txt紙寬[0]));
    // The emptied number of a shown order comes first.
    f.txt工單單號->clear();
    // Number and name are both blank now, so the message shown tells which check runs first: the
    // number's.
    f.txt品名->clear();
    msgs.clear();
    f.SaveRecord();
    EXPECT_EQ(msgs.last(), orders::kBlankNumberMessage);
    EXPECT_EQ(f.focusWidget(), f.txt工單單號);
    msgs.setFallback(-1);

    // A failed show locks the screen; next and last leave it so, first and previous unlock it.
    msgs.clear();
    // The two emptied boxes are unsaved changes. They are dropped here so that the next call shows
    // another order with nothing left to ask about.
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    // No order was stored under 113040002, so showing it fails and leaves the screen locked.
    f.ShowForEdit(QStringLiteral("113040002"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("依工單單號顯示資料發生錯誤!")));
    ASSERT_TRUE(IsLocked(f.txt品名));
    // The neighbour is found by comparing numbers, not by looking for the current order: after
    // 113040002 comes 113040005, although 113040002 itself does not exist.
    f.GoToNext();  // from the vanished number to its neighbour
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113040005"));
    EXPECT_TRUE(IsLocked(f.txt品名));
    f.GoToLast();
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("113040009"));
    EXPECT_TRUE(IsLocked(f.txt品名));
    // From 113040009 back to 113040005, and this time the boxes are released. The change typed
    // next is therefore made to 113040005.
    f.GoToPrevious();
    EXPECT_FALSE(IsLocked(f.txt品名));

    // A changed order asks before the screen closes; Cancel keeps it open.
    f.txt品名->setText(QStringLiteral("改過"));
    msgs.clear();
    msgs.answer(vbCancel);
    f.close();
    EXPECT_TRUE(msgs.saw(kSaveChangesQuestion, QStringLiteral("詢問")));
    EXPECT_TRUE(f.isVisible());
    // No closes the screen and drops the change: the stored name is still 貼紙, not 改過.
    msgs.answer(vbNo);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(cell("select 品名 from 訂單資料 where 工單單號 = '113040005'"), QStringLiteral("貼紙"));
}

// A new order saved as the line is cut with its commit's answer on the way
// back is stored once: the form stores, deletes and moves nothing until the
// server answers, then shows the order under the number the server holds,
// or the order as typed for one save to store once.
TEST_F(WorkOrderCycle, ANewOrderWhoseCommitsAnswerTheLineLostIsStoredOnce)
{
    if (!onServer())
        GTEST_SKIP() << "a commit's answer is lost on a line to a server";
    // Runs the same save with both outcomes of a lost answer: the server had committed the order,
    // or the transaction had ended without it. The user is told which, and one order must be left
    // in either case.
    for (const auto then : {CommitCut::Then::Committed, CommitCut::Then::Ended}) {
        const bool stored = then == CommitCut::Then::Committed;
        SCOPED_TRACE(stored ? "committed" : "ended");
        // Empties the order tables on each pass. The order left by the first pass would otherwise
        // take the number 113050001 and spoil the final count of 1.
        for (const char *table : {"訂單資料1", "訂單另計", "訂單外發", "訂單加工", "訂單採購", "訂單資料"})
            db::execute(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
        MessageRecorder msgs;
        // Questions the test has not planned an answer for get No.
        msgs.setFallback(vbNo);
        frm訂單作業系統 f;
        open(f);
        f.ToolbarClick(QStringLiteral("add"));
        f.txt客戶代號->setText(QStringLiteral("C001"));
        QTest::keyClick(f.txt客戶代號, Qt::Key_Return);
        f.txt品名->setText(QStringLiteral("貼紙"));
        // Runs while the outcome is still unknown. A second save must return false and the add key
        // must not start a new order; the user is told that the server has not answered yet.
        const auto meanwhile = [&](CommitCut &) {
            EXPECT_FALSE(f.SaveRecord());
            f.ToolbarClick(QStringLiteral("add"));
            EXPECT_TRUE(msgs.saw(UnsettledWrite::stillUntoldText())) << msgs.said();
        };
        // Arguments in order: the message recorder, then the table whose commit is cut, the
        // outcome, the save to run, the text expected when the line is lost, what to try
        // meanwhile, and the text expected once the outcome is known.
        ASSERT_TRUE(runWithCommitLost(
            msgs, {QStringLiteral("訂單資料"), then, [&] { f.SaveRecord(); }, UnsettledWrite::lostSaveText(), meanwhile,
                   stored ? UnsettledWrite::savedText(QStringLiteral("113050001")) : UnsettledWrite::notSavedText()}));
        if (stored) {
            // The order turned out to be stored, so the screen must treat it as an existing one:
            // edit mode, the number the server holds and nothing changed. Left in new mode,
            // another save would store it a second time.
            EXPECT_EQ(f.ModeWord, kModeEdit);
            EXPECT_EQ(f.txt工單單號->text(), QStringLiteral("113050001"));
            EXPECT_EQ(f.txt品名->text(), QStringLiteral("貼紙"));
            EXPECT_FALSE(f.RecordChanged());
        } else {
            // Nothing was stored, so what was typed must still be there and one more save has to
            // succeed.
            EXPECT_EQ(f.txt品名->text(), QStringLiteral("貼紙"));
            msgs.clear();
            EXPECT_TRUE(f.SaveRecord()) << msgs.said();
        }
        EXPECT_EQ(countRows(QStringLiteral("訂單資料")), 1);
    }
}
