// Delivery lines from work orders: a note started from a work order (its
// customer, its line, its extra charges), the order's charges brought once
// per note, the 送清 list and keys, and a note made from two work orders
// through the screens, saved, edited and printed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/main_form.h"
#include "core/picker_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_form.h"
#include "sales/delivery_print.h"
#include "sales/delivery_report.h"
#include "sales/delivery_store.h"
#include "sales/workorder_form.h"
#include "sales/workorder_store.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// 2024-05-03 (113/05/03): customer C001 at 5 %, closing day 25, with a
// mailing and two delivery addresses and a salesman; products P1 (100 in
// stock) and P2 (50); one unit phrase.
class DeliveryLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        setTodayForTests(QDate(2024, 5, 3));
        insertRow(S("客戶資料"),
                  {S("客戶代號"), S("客戶簡稱"), S("電話1"), S("發票稅率"), S("統一編號"), S("結帳日"), S("通訊地址"),
                   S("送貨地址1"), S("送貨地址3"), S("業務員代號"), S("業務員名稱")},
                  {S("C001"), S("大華"), S("02-1234"), 5, S("12345678"), S("25"), S("台北市總部"), S("台北市一路"),
                   S("新北市三路"), S("E01"), S("老王")});
        for (const auto &[code, stock] : {std::pair{"P1", "100"}, std::pair{"P2", "50"}})
            insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("庫存")}, {S(code), S(code), S(stock)});
        insertRow(S("片語資料"), {S("代號"), S("類別"), S("內容")}, {S("01-001"), S("01-單位"), S("張")});
    }
    void TearDown() override
    {
        resetWorkFormRegistry();
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void order(const QString &number, const QString &customer, const QString &unit, const QVariant &quantity,
                      const QString &runs, const QVariant &price, const QString &delivered = S("N"),
                      const QString &product = S("P1"))
    {
        insertRow(S("訂單資料"),
                  {S("工單單號"), S("客戶代號"), S("產品代號"), S("品名"), S("單位"), S("數量"), S("印刷車數"), S("單價"),
                   S("送清")},
                  {number, customer, product, S("標籤") + number, unit, quantity, runs, price, delivered});
    }
    // Charges in the order's slots 1..6 as given (a slot with neither a name
    // nor an amount is unused), and its 刀費, 版費, 其他1 and 其他2.
    static void charges(const QString &number, const QList<QStringList> &slotTexts,
                        const QStringList &bottomRow = {})
    {
        QStringList cols = {S("工單單號")};
        QVariantList values = {number};
        for (qsizetype i = 0; i < bottomRow.size(); ++i) {
            cols << QStringList{S("刀費"), S("版費"), S("其他1"), S("其他2")}.at(i);
            values << bottomRow.at(i);
        }
        for (int i = 0; i < slotTexts.size(); ++i) {
            const QString n = QString::number(i + 1);
            cols << S("其他_名稱") + n << S("其他_數量") + n << S("其他_單價") + n << S("其他_小計") + n;
            for (const QString &v : slotTexts[i])
                values << v;
        }
        db::execute(S("delete from 訂單另計 where 工單單號 = ?"), {number});  // a saved order has its row
        insertRow(S("訂單另計"), cols, values);
    }
    static void open(frm送貨作業系統 &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        f.FirstActivation();
    }
    // A new note handed over from the work-order screen.
    static void openFor(frm送貨作業系統 &f, const QString &number)
    {
        shared().HandoffNumber = number;
        shared().AddWorkOrderToDelivery = true;
        open(f);
    }
    static QString line(frm送貨作業系統 &f, int row)
    {
        QStringList cells;
        for (int c = 1; c <= 9; ++c)
            cells << f.fml明細->textRC(row, c);
        return cells.join(QLatin1Char('|'));
    }
    static QString totals(frm送貨作業系統 &f)
    {
        return f.txt合計->text() + QLatin1Char('/') + f.txt稅額->text() + QLatin1Char('/') + f.txt總計->text();
    }
    static QString text(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }
    static void pickFirstRow(QDialog *d) { QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Return); }

    TempDataFolder data;
};

}  // namespace

TEST_F(DeliveryLines, ANoteStartedFromAWorkOrderTakesItsCustomerItsLineAndItsChargesInOrder)
{
    order(S("W1"), S("C001"), S("張"), 1000, S("2"), 1.5);
    // Slot 3 is unused; slot 4's amount is not quantity times price; slot 5
    // has an amount and no name; the die, plate and further charges follow.
    charges(S("W1"),
            {{S("刀模費"), S("1"), S("500"), S("500")},
             {S("運費"), S("2"), S("100"), S("200")},
             {S(""), S(""), S(""), S("")},
             {S("急件費"), S("3"), S("10"), S("25")},
             {S(""), S("1"), S("150"), S("150")}},
            {S("1200"), S("800"), S("打樣"), S("350")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openFor(f, S("W1"));
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_FALSE(shared().AddWorkOrderToDelivery);
    EXPECT_EQ(f.txt客戶代號->text(), S("C001"));
    EXPECT_EQ(f.lbl客戶簡稱->text(), S("大華"));
    EXPECT_EQ(f.txt聯絡電話->text(), S("02-1234"));
    EXPECT_EQ(f.txt統一編號->text(), S("12345678"));
    EXPECT_EQ(f.txt業務員代號->text(), S("E01"));
    EXPECT_EQ(f.lbl業務員名稱->text(), S("老王"));
    EXPECT_EQ(f.CustomerClosingDay, S("25"));
    EXPECT_EQ(f.txt請款年月->text(), S("11305"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    // The mailing address first, the empty delivery address left out, an empty entry last.
    ASSERT_EQ(f.cbo送貨地址->count(), 4);
    EXPECT_EQ(f.cbo送貨地址->itemText(1), S("台北市一路"));
    EXPECT_EQ(f.cbo送貨地址->itemText(3), QString());
    EXPECT_EQ(f.cbo送貨地址->currentText(), S("台北市總部"));

    EXPECT_EQ(line(f, 1), S("W1|P1|標籤W1|1000|張|0|1.5|1500|Y"));
    EXPECT_EQ(line(f, 2), S("||刀模費|1|||500|500|Y"));
    EXPECT_EQ(line(f, 3), S("||運費|2|||100|200|Y"));
    EXPECT_EQ(line(f, 4), S("||急件費|3|||10|25|Y"));
    EXPECT_EQ(line(f, 5), S("|||1|||150|150|Y"));
    EXPECT_EQ(line(f, 6), S("||刀費|1|||1200|1200|Y"));
    EXPECT_EQ(line(f, 7), S("||版費|1|||800|800|Y"));
    EXPECT_EQ(line(f, 8), S("||打樣|1|||350|350|Y"));
    EXPECT_EQ(line(f, 9), S("||||||||"));
    EXPECT_EQ(f.lineSheet()->LineCount, 8);
    // The order's amount and every charge its total counts.
    EXPECT_EQ(totals(f), S("4725/236/4961"));
    // Every line written is a line of the note.
    EXPECT_EQ(f.shownDocument().lines.size(), 8);

    // Each charge line names its charge: the order and its place in the tab.
    for (const auto &[row, seq] : {std::pair{2, "1"}, std::pair{5, "5"}, std::pair{7, "8"}, std::pair{8, "9"}}) {
        EXPECT_EQ(f.fml明細->textRC(row, 15), S("W1")) << row;
        EXPECT_EQ(f.fml明細->textRC(row, 16), S(seq)) << row;
    }
    EXPECT_EQ(f.fml明細->textRC(1, 15), QString());

    // F7 lists the customer's charges the note does not bill, in order: the
    // two whose lines went.
    for (const int row : {7, 3}) {
        f.fml明細->setActiveCell(row, 3);
        f.LinesCellChanged();
        f.scmd刪除->click();
    }
    QStringList listed;
    ModalAnswerer answer([&](QDialog *d) {
        ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
        for (int r = 0; r < g->rowCount(); ++r)
            listed << g->text(r, 1) + QLatin1Char('=') + g->text(r, 4);
        g->setCurrentRow(1);
        QTest::keyClick(g, Qt::Key_Return);
    });
    f.fml明細->setActiveCell(7, 3);
    QTest::keyClick(f.fml明細->view(), Qt::Key_F7);
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(listed, QStringList({S("運費=200"), S("版費=800")}));
    EXPECT_EQ(line(f, 7), S("||版費|1|||800|800|Y"));
    EXPECT_EQ(f.fml明細->textRC(7, 15) + S("/") + f.fml明細->textRC(7, 16), S("W1/8"));
}

TEST_F(DeliveryLines, TheOrdersLineByUnitRateAndCustomer)
{
    struct Case {
        const char *what, *unit;
        double quantity;
        const char *runs;
        double price;
        const char *delivered, *rate, *address, *customer;
        const char *line;  // empty: the note stays empty
        double taxRate;
        int addresses;
    };
    const Case cases[] = {
        {"delivered", "張", 10, "", 1, "Y", "5", "一路", "K", "", 0, 1},
        {"runs, unit with blanks", " 車 ", 5000, "3", 0.5, "N", "5", "一路", "K", "|P1||3|車|0|0.5|2|Y", 0.05, 2},
        {"any other unit", "張", 5000, "3", 0.5, "", "0", "一路", "K", "|P1||5000|張|0|0.5|2500|Y", 0, 2},
        {"halves of a cent", "張", 1234.5, "", 0.3333, "N", "", "", "K", "|P1||1234.5|張|0|0.3333|411|Y", 0, 1},
        {"runs not given", "車", 5000, "", 2, "N", "abc", "", "K", "|P1||0|車|0|2|0|Y", 0, 1},
        {"customer gone", "張", 10, "", 1, "N", "5", "", "GONE", "", 0, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = QStringLiteral("T%1").arg(++n), customer = S(c.customer) + QString::number(n);
        // A server's numeric rate cannot hold stray text: there it is left empty.
        const QString rate = onServer() && S(c.rate) == S("abc") ? QString() : S(c.rate);
        if (S(c.customer) != S("GONE"))
            insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("發票稅率"), S("送貨地址2")},
                      {customer, S("客"), rate, S(c.address)});
        order(number, customer, S(c.unit), c.quantity, S(c.runs), c.price, S(c.delivered));
        MessageRecorder msgs;
        frm送貨作業系統 f;
        openFor(f, number);
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_FALSE(shared().AddWorkOrderToDelivery);
        EXPECT_EQ(f.ModeWord, kModeNew);
        if (S(c.line).isEmpty()) {
            EXPECT_EQ(f.lineSheet()->LineCount, 0);
            EXPECT_TRUE(f.txt客戶代號->text().isEmpty());
            EXPECT_EQ(line(f, 1), S("||||||||"));
            EXPECT_EQ(totals(f), S("0/0/0"));
            continue;
        }
        EXPECT_EQ(line(f, 1), number + S(c.line).replace(S("|P1||"), S("|P1|標籤") + number + S("|")));
        EXPECT_EQ(f.lineSheet()->LineCount, 1);
        EXPECT_DOUBLE_EQ(f.TaxRate, c.taxRate);
        EXPECT_EQ(f.cbo送貨地址->count(), c.addresses);
        EXPECT_EQ(f.cbo送貨地址->currentText(), S(c.address));
    }
}

TEST_F(DeliveryLines, ReadErrorsAreReportedAndTheLinesWrittenStayCounted)
{
    order(S("W1"), S("C001"), S("張"), 10, S(""), 3);
    charges(S("W1"), {{S("刀模費"), S("1"), S("500"), S("500")}});
    struct Case {
        const char *what, *breakIt, *title;
        int lines;
    };
    const Case cases[] = {
        {"charges", "drop view 訂單另計1", "依工單單號取得另計錯誤", 1},
        {"order", "alter table 訂單資料 rename to 訂單資料舊", "依工單單號取得新增相關資料錯誤", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute(S(c.breakIt));
        MessageRecorder msgs;
        frm送貨作業系統 f;
        openFor(f, S("W1"));
        ASSERT_EQ(msgs.shown().size(), 1u);
        EXPECT_EQ(msgs.shown()[0].title, S(c.title));
        EXPECT_EQ(f.lineSheet()->LineCount, c.lines);
        EXPECT_EQ(f.shownDocument().lines.size(), c.lines);
        EXPECT_EQ(totals(f), c.lines ? S("30/2/32") : S("0/0/0"));
    }
}

TEST_F(DeliveryLines, TheDeliveredFlagHasItsListAndKeepsItsKeys)
{
    order(S("W1"), S("C001"), S("張"), 10, S(""), 3);
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openFor(f, S("W1"));
    Sheet *s = f.fml明細;
    const auto list = [s] {
        QStringList items;
        const int id = s->dropDownFind(S("fml明細"));
        if (id == 0 || !s->dropDownVisible(id))
            return items;
        for (int i = 0; i < s->dropDownItemCount(id); ++i)
            items << s->dropDownItemText(id, i);
        return items;
    };
    const auto moveTo = [s](int row, int col) {
        s->setActiveCell(row, col);
        s->activeCellChanged(row, col);
    };
    moveTo(1, 9);
    EXPECT_EQ(list(), QStringList({"Y", "N"}));
    s->dropDownChosen(s->dropDownFind(S("fml明細")), 1);
    EXPECT_EQ(s->textRC(1, 9), S("N"));
    moveTo(2, 9);  // the first empty row: neither flag yet
    EXPECT_EQ(list(), QStringList({"", "N", "Y"}));
    moveTo(3, 9);  // below a blank row the list is offered as on any row
    EXPECT_EQ(list(), QStringList({"", "N", "Y"}));
    moveTo(1, 5);  // the unit's one phrase is what the cell holds: nothing to choose
    EXPECT_EQ(list(), QStringList());
    moveTo(2, 5);  // an empty unit cell is offered the unit's phrases
    EXPECT_EQ(list(), QStringList({"", "張"}));

    // Delete leaves the flag; F2 never opens a cell.
    moveTo(1, 9);
    EXPECT_TRUE(s->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    for (int col : {1, 3, 4, 9, 10})
        EXPECT_TRUE((moveTo(1, col), s->keyPressed(Qt::Key_F2, Qt::NoModifier))) << col;
    moveTo(1, 3);
    EXPECT_FALSE(s->keyPressed(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_EQ(s->textRC(1, 9), S("N"));

    // F2 in the sheet is the form's query key, never the cell's editor.
    moveTo(1, 3);
    s->view()->setFocus();
    QTest::keyClick(s->view(), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(s->view()->indexWidget(s->view()->model()->index(0, 2)), nullptr);
}

// A shop with no phrase stored yet: Alt+Down on 送清 opens N and Y, on 單位
// the cell's own text; the active row stays where it was.
TEST_F(DeliveryLines, WithNoPhraseStoredAltDownOpensTheFlagAndUnitLists)
{
    db::execute(S("delete from 片語資料"));
    order(S("W1"), S("C001"), S("張"), 10, S(""), 3);
    MessageRecorder msgs;
    frm送貨作業系統 f;
    openFor(f, S("W1"));
    Sheet *s = f.fml明細;
    const auto keys = [&]() -> QWidget * {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return f.focusWidget();
    };
    const std::pair<int, QStringList> cells[] = {{9, {S("Y"), S("N")}}, {5, {S("張")}}};
    for (const auto &[col, items] : cells) {
        SCOPED_TRACE(col);
        s->view()->setFocus();
        s->setActiveCell(1, col);
        s->activeCellChanged(1, col);
        QTest::keyClick(keys(), Qt::Key_Down, Qt::AltModifier);
        QComboBox *list = s->dropDownWidget();
        ASSERT_TRUE(list && list->view()->isVisible()) << "Alt+Down opens the list";
        EXPECT_EQ(s->row(), 1);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, items);
        QTest::keyClick(keys(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

TEST_F(DeliveryLines, ANoteFromTwoWorkOrdersThroughTheScreensIsSavedEditedAndPrinted)
{
    // Two undelivered orders of C001, each with one extra charge.
    const QString w1 = S("113040001"), w2 = S("113040002");
    for (const auto &[number, product, unit, qty] :
         {std::tuple{w1, "P1", "張", "40"}, std::tuple{w2, "P2", "車", "5000"}}) {
        Document d;
        d.header = {{orders::kNumber, number},         {orders::kDate, S("1130420")}, {S("客戶代號"), S("C001")},
                    {S("產品代號"), S(product)},       {S("品名"), S("標籤")},        {S("數量"), S(qty)},
                    {S("單位"), S(unit)},              {S("印刷車數"), S("3")},       {S("單價"), S("2.5")}};
        orders::save(d, SaveRequest::forNew());
    }
    db::execute(S("update 訂單資料 set 送清 = 'N' where 工單單號 in (?, ?)"), {w1, w2});
    charges(w1, {{S("刀模費"), S("1"), S("500"), S("480")}});
    charges(w2, {{S("運費"), S("1"), S("100"), S("100")}});

    // The work-order screen hands its order over to the real delivery form.
    RegisterDeliveryForm();
    shared().DetailRights[grp訂單作業] = S("01");
    MessageRecorder msgs;
    frm訂單作業系統 wo;
    wo.show();
    QApplication::processEvents();
    wo.FirstActivation();
    wo.ShowForEdit(w1);
    wo.Toolbar2Click(S("送貨"));
    auto *f = dynamic_cast<frm送貨作業系統 *>(workFormInstance(S("frm送貨作業系統")));
    ASSERT_NE(f, nullptr);
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    f->FirstActivation();
    EXPECT_TRUE(msgs.shown().empty()) << msgs.last().toStdString();
    EXPECT_EQ(f->ModeWord, kModeNew);
    EXPECT_EQ(line(*f, 1), w1 + S("|P1|標籤|40|張|0|2.5|100|Y"));
    EXPECT_EQ(line(*f, 2), S("||刀模費|1|||500|480|Y"));
    EXPECT_EQ(f->lineSheet()->LineCount, 2);

    // F9 in the next line's 工單單號: the other undelivered order (the
    // picker lists the newest first) with its charge below it.
    ModalAnswerer answer([](QDialog *d) { pickFirstRow(d); });
    f->fml明細->setActiveCell(3, 1);
    QTest::keyClick(f->fml明細->view(), Qt::Key_F9);
    EXPECT_EQ(answer.count(), 1);
    EXPECT_EQ(line(*f, 3), w2 + S("|P2|標籤|3|車|0|2.5|8|Y"));
    EXPECT_EQ(line(*f, 4), S("||運費|1|||100|100|Y"));
    EXPECT_EQ(f->lineSheet()->LineCount, 4);
    // The same order picked again brings no second charge.
    f->fml明細->setActiveCell(5, 1);
    QTest::keyClick(f->fml明細->view(), Qt::Key_F9);
    EXPECT_EQ(line(*f, 5), w2 + S("|P2|標籤|3|車|0|2.5|8|Y"));
    EXPECT_EQ(line(*f, 6), S("||||||||"));
    EXPECT_EQ(f->lineSheet()->LineCount, 5);
    // ... and that line goes again.
    f->fml明細->setActiveCell(5, 1);
    f->LinesCellChanged();
    f->scmd刪除->click();
    EXPECT_EQ(f->lineSheet()->LineCount, 4);
    EXPECT_EQ(totals(*f), S("688/34/722"));

    f->ToolbarClick(S("save"));
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    const QString note = S("113050001");
    EXPECT_EQ(f->ModeWord, kModeEdit);
    EXPECT_EQ(f->CurrentCode(), note);
    EXPECT_EQ(joinedRows(S("select 送清 from 訂單資料 where 工單單號 in (?, ?)"), {w1, w2}, S("")), S("YY"));
    EXPECT_EQ(text(S("select 庫存 from 產品資料 where 產品代號 = 'P1'")), S("60"));
    EXPECT_EQ(text(S("select 庫存 from 產品資料 where 產品代號 = 'P2'")), S("47"));
    EXPECT_EQ(countRows(S("送貨明細資料"), S("送貨單號 = ?"), {note}), 4);

    // Edited: a quantity changed moves the stock by the difference.
    f->fml明細->setActiveCell(1, 4);
    QString qty = S("30");
    ASSERT_TRUE(f->fml明細->editEnding(1, 4, qty));
    f->fml明細->setTextRC(1, 4, qty);
    f->ToolbarClick(S("save"));
    EXPECT_EQ(text(S("select 庫存 from 產品資料 where 產品代號 = 'P1'")), S("70"));
    EXPECT_EQ(text(S("select cast(合計 as integer) from 送貨資料 where 送貨單號 = ?"), {note}), S("663"));

    // Printed on a half sheet: the page reads back the note's four lines.
    const RowArray rows = deliveryprint::printRows({S("-8"), note});
    rpt送貨單_xp report(rows, {S("好印標籤社"), S("新北市"), S("02-1"), S("02-2"), {}, QString()});
    const report::Document page = report.layout();
    ASSERT_EQ(page.pages.size(), 1u);
    EXPECT_EQ(page.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(page.texts(S("fld送貨單號")), QStringList({note}));
    EXPECT_EQ(page.texts(S("fld印件名稱")).mid(0, 5), QStringList({"標籤", "刀模費", "標籤", "運費", ""}));
    EXPECT_EQ(page.texts(S("fld送貨數量")).mid(0, 4), QStringList({"30", "1", "3", "1"}));
    EXPECT_EQ(page.texts(S("fld金額")).mid(0, 4), QStringList({"75", "480", "8", "100"}));
    EXPECT_EQ(page.texts(S("lbl合計")), QStringList({"663"}));
    EXPECT_EQ(page.texts(S("lbl總計")), QStringList({"696"}));

    // The orders on the note bring no charges again, even once their line is
    // gone; the removed line's stock-out goes with the next save.
    f->fml明細->setActiveCell(3, 1);
    f->AddExtraChargeLines(w2);
    EXPECT_EQ(f->lineSheet()->LineCount, 4);
    f->LinesCellChanged();
    f->scmd刪除->click();
    f->AddExtraChargeLines(w2);
    EXPECT_EQ(f->lineSheet()->LineCount, 3);
    f->ToolbarClick(S("save"));
    EXPECT_EQ(text(S("select 庫存 from 產品資料 where 產品代號 = 'P2'")), S("50"));
    EXPECT_EQ(text(S("select 送清 from 訂單資料 where 工單單號 = ?"), {w2}), S("N"));
    EXPECT_EQ(countRows(S("產品出庫資料"), S("送貨單號 = ?"), {note}), 3);
    EXPECT_EQ(countRows(S("產品出庫資料"), S("工單單號 = ?"), {w2}), 0);

    // The work-order screen shows the order delivered once the delivery closes.
    f->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(wo.txt送清->text(), S("Y"));
    EXPECT_EQ(wo.txt送貨單號->text(), note);
}

TEST_F(DeliveryLines, APickedPriceKeepsAllItsDigits)
{
    insertRow(S("產品資料"), {S("產品代號"), S("產品名稱"), S("售價"), S("單位")},
              {S("P9"), S("大型看板"), S("1234567.5"), S("面")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.fml明細->setActiveCell(1, 2);
    QString typed = S("P9");
    ASSERT_TRUE(f.fml明細->editEnding(1, 2, typed));
    EXPECT_EQ(f.fml明細->textRC(1, 7), S("1234567.5"));
}

// Order 115120005 with 設計費 250, 刀費 700 and 版費 450, delivered in parts:
// its charges come onto the first note through 送貨 and never again, not
// through F7, not on a second partial delivery, not from a note another
// workstation opened before the first was saved; once the billing note is
// deleted they come back.
TEST_F(DeliveryLines, AnOrdersChargesAreBilledOnceAcrossItsNotesThroughTheScreens)
{
    const QString w = S("115120005");
    order(w, S("C001"), S("張"), 100, S("1"), 2);
    charges(w, {{S("設計費"), S("1"), S("250"), S("250")}}, {S("700"), S("450")});
    MessageRecorder msgs;
    const auto f7Lists = [](frm送貨作業系統 &f, int row) {
        QStringList listed;
        ModalAnswerer answer([&](QDialog *d) {
            ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
            for (int r = 0; r < g->rowCount(); ++r)
                listed << g->text(r, 1);
            d->reject();
        });
        f.fml明細->setActiveCell(row, 3);
        QTest::keyClick(f.fml明細->view(), Qt::Key_F7);
        EXPECT_EQ(answer.count(), 1);
        return listed;
    };
    // A partial delivery: the order's line leaves it undelivered.
    const auto partly = [](frm送貨作業系統 &f) { f.fml明細->setTextRC(1, 9, S("N")); };
    const QString billed = S("||設計費|1|||250|250|Y ||刀費|1|||700|700|Y ||版費|1|||450|450|Y");
    const auto charged = [](frm送貨作業系統 &f) {
        QStringList out;
        for (int r = 2; r <= f.lineSheet()->LineCount; ++r)
            out << line(f, r);
        return out.join(QLatin1Char(' '));
    };

    frm送貨作業系統 first;
    openFor(first, w);
    EXPECT_EQ(charged(first), billed);
    EXPECT_EQ(f7Lists(first, 5), QStringList());
    // Another workstation's note for the order, opened before the first is saved.
    frm送貨作業系統 other;
    openFor(other, w);
    EXPECT_EQ(charged(other), billed);

    partly(first);
    first.ToolbarClick(S("save"));
    ASSERT_TRUE(msgs.saw(S("資料儲存完畢!"))) << msgs.said();
    const QString note = first.CurrentCode();
    EXPECT_EQ(f7Lists(first, 5), QStringList());

    msgs.clear();
    partly(other);
    other.ToolbarClick(S("save"));
    EXPECT_TRUE(msgs.saw(deliveries::chargeBilledText(w, S("設計費"), note))) << msgs.said();
    EXPECT_EQ(other.ModeWord, kModeNew);
    EXPECT_EQ(countRows(deliveries::kTable), 1);
    EXPECT_EQ(countRows(S("產品出庫資料")), 4);
    // Its charge lines taken off, it is stored with the order's line alone.
    for (int i = 0; i < 3; ++i) {
        other.fml明細->setActiveCell(2, 3);
        other.LinesCellChanged();
        other.scmd刪除->click();
    }
    msgs.clear();
    other.ToolbarClick(S("save"));
    ASSERT_TRUE(msgs.saw(S("資料儲存完畢!"))) << msgs.said();
    EXPECT_EQ(countRows(deliveries::kLineTable, S("送貨單號 = ?"), {other.CurrentCode()}), 1);

    // The third partial delivery brings the order's line alone, and says nothing.
    msgs.clear();
    frm送貨作業系統 third;
    openFor(third, w);
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    EXPECT_EQ(third.lineSheet()->LineCount, 1);
    EXPECT_EQ(totals(third), S("200/10/210"));
    EXPECT_EQ(f7Lists(third, 2), QStringList());

    // The billing note deleted: its charges are billed on the next note.
    deliveries::remove(note);
    frm送貨作業系統 fourth;
    openFor(fourth, w);
    EXPECT_EQ(charged(fourth), billed);
}
