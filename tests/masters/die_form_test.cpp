// What the die form adds to the record form: the shape list that renumbers,
// the total of dies, the confirmed renumbering, the vendor look-up, the quick
// find, the combined query and its registration.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "core/main_form.h"
#include "core/record_picture.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/die_form.h"
#include "masters/die_picker.h"
#include "masters/die_store.h"
#include "masters/product_form.h"
#include "masters/register_masters.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

class DieForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        const QStringList phrase{QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容")};
        insertRow(QStringLiteral("片語資料"), phrase, {"P01", "04-刀模型狀", "A"});
        insertRow(QStringLiteral("片語資料"), phrase, {"P02", "04-刀模型狀", "B"});
        insertRow(QStringLiteral("片語資料"), phrase, {"P03", "04-刀模型狀2", "Z"});
        insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")}, {"V01", "精密刀模"});
    }
    void TearDown() override
    {
        chooseOpenFile = m_chooser;
        setTodayForTests(QDate());
        resetSharedValues();
    }
    void open(frm刀模管理系統 &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        f.FirstActivation();
    }
    static void addDie(const QStringList &cols, const QVariantList &values)
    {
        insertRow(QStringLiteral("刀模資料"), cols, values);
    }
    // A shape picked in the opened list, by a click or by the keys.
    static void pickShape(frm刀模管理系統 &f, int row, bool byMouse = true)
    {
        f.cbo刀模型狀->showPopup();
        QApplication::processEvents();
        QAbstractItemView *view = f.cbo刀模型狀->view();
        view->setCurrentIndex(view->model()->index(row, 0));
        if (byMouse)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
        else
            QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
    }
    static QStringList listed(frm刀模管理系統 &f)
    {
        QStringList codes;
        for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
            codes << f.MSHFlexGrid1->text(r, 7);
        return codes;
    }

    TempDataFolder data;
    ChooseOpenFileFn m_chooser = chooseOpenFile;
};

}  // namespace

TEST_F(DieForm, ANewUserAddsDiesNumberedByTheChosenShape)
{
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled(QStringLiteral("save")));

    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_EQ(f.cbo刀模型狀->currentText(), QStringLiteral("A"));
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
    EXPECT_EQ(f.txt最近異動日->text(), TodayRoc());
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("新增中..."));
    // The shape list: the category's phrases only, then an empty entry.
    ASSERT_EQ(f.cbo刀模型狀->count(), 3);
    EXPECT_EQ(f.cbo刀模型狀->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(f.cbo刀模型狀->itemText(2), QString());

    // Choosing a shape renumbers; typing one does not.
    pickShape(f, 1);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));
    f.cbo刀模型狀->setEditText(QStringLiteral("C"));
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));

    // The total is the product of the two counts.
    f.txt刀模數->setText(QStringLiteral("4"));
    f.txt跳模數->setText(QStringLiteral("6"));
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("24"));
    f.txt刀模數->setText(QStringLiteral("2.5"));
    f.txt跳模數->setText(QStringLiteral("3"));
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("7.5"));
    f.txt跳模數->clear();
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("0"));
    f.txt跳模數->setText(QStringLiteral("2"));

    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("刀模編號 = 'B0001' and 刀模型狀 = 'C' and 模數 = '5'")), 1);
    // Ready for the next die, shape A again.
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));

    // A typed duplicate is refused and the form keeps what was typed.
    f.txt刀模編號->setText(QStringLiteral("B0001"));
    msgs.clear();
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("刀模編號重複!"), QStringLiteral("儲存錯誤")));
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));
}

TEST_F(DieForm, AConfirmedRenumberingReachesTheProductAndShowsTheRenumberedDie)
{
    const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("刀模數"),
                           QStringLiteral("跳模數"), QStringLiteral("模數")};
    addDie(cols, {"A0001", "A", "", "", "30"});
    addDie(cols, {"A0005", "A", "4", "6", "99"});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("刀模編號")}, {"P1", "A0005"});
    insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模編號")}, {"W1", "A0005"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    // The newest die shows the product of its counts, not the stored total.
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0005"));
    EXPECT_EQ(f.statusPanel(2)->text(), QStringLiteral("2"));
    EXPECT_EQ(f.statusPanel(4)->text(), QStringLiteral("2"));
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("24"));
    EXPECT_TRUE(f.txt刀模編號->isReadOnly());

    msgs.answer(vbNo);
    QTest::mouseClick(f.txt刀模編號, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(QStringLiteral("確定修改刀模編號?"), QStringLiteral("詢問")));
    EXPECT_TRUE(f.txt刀模編號->isReadOnly());
    msgs.clear();
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt刀模編號, Qt::LeftButton);
    EXPECT_FALSE(f.txt刀模編號->isReadOnly());
    msgs.clear();
    QTest::mouseClick(f.txt刀模編號, Qt::LeftButton);
    EXPECT_TRUE(msgs.shown().empty());

    // The shape list, now usable, proposes a number of the chosen shape.
    pickShape(f, 1);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'B0001'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("訂單資料"), QStringLiteral("刀模編號 = 'B0001'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("刀模編號 = 'B0001' and 模數 = '24'")), 1);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("24"));
    EXPECT_TRUE(f.txt刀模編號->isReadOnly());
    // A die without counts shows its stored total.
    f.GoToFirst();
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
    EXPECT_EQ(f.txt模數->text(), QStringLiteral("30"));
}

TEST_F(DieForm, ADieWhoseVendorHasGoneShowsAndSaves)
{
    const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("廠商代號"), QStringLiteral("儲位")};
    addDie(cols, {"A0001", "V01", "架1"});
    addDie(cols, {"A0002", "V99", "架2"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0002"));
    EXPECT_EQ(f.txt廠商代號->text(), QStringLiteral("V99"));
    EXPECT_EQ(f.lbl廠商簡稱->text(), QString());
    EXPECT_FALSE(f.txt儲位->isReadOnly());
    EXPECT_TRUE(msgs.shown().empty());
    f.txt儲位->setText(QStringLiteral("架9"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!")));
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("儲位 = '架9' and 廠商代號 = 'V99'")), 1);

    // A known vendor shows its name; Enter on its short name fills the code.
    f.GoToFirst();
    EXPECT_EQ(f.lbl廠商簡稱->text(), QStringLiteral("精密刀模"));
    f.txt廠商代號->setText(QStringLiteral("精密刀模"));
    EXPECT_EQ(f.lbl廠商簡稱->text(), QString());
    f.txt廠商代號->setFocus();
    QTest::keyClick(f.txt廠商代號, Qt::Key_Return);
    EXPECT_EQ(f.txt廠商代號->text(), QStringLiteral("V01"));
    EXPECT_EQ(f.lbl廠商簡稱->text(), QStringLiteral("精密刀模"));

    // A code that names no vendor is refused at save.
    f.txt廠商代號->setText(QStringLiteral("V77"));
    msgs.clear();
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(dies::unknownVendorMessage(QStringLiteral("V77")), QStringLiteral("更新錯誤")));
}

TEST_F(DieForm, QuickFindAndTheCombinedQuery)
{
    const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"), QStringLiteral("尺寸2"),
                           QStringLiteral("R角"), QStringLiteral("模數")};
    addDie(cols, {"A0001", "A", "50", "30", "3", "24"});
    addDie(cols, {"A0012", "A", "30", "50", "3", "6"});
    addDie(cols, {"B0012", "B", "100", "60", "2", "1"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);

    QTest::keyClick(f.txt刀模編號1, Qt::Key_Return);
    EXPECT_TRUE(msgs.saw(QStringLiteral("請輸入欲查詢的刀模編號!!"), QStringLiteral("訊息")));
    f.txt刀模編號1->setText(QStringLiteral("a0001"));
    f.scmd刀模編號查詢->click();
    EXPECT_EQ(f.ModeWord, kModeEdit);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
    f.txt刀模編號1->setText(QStringLiteral("A00"));
    f.scmd刀模編號查詢->click();
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(listed(f), (QStringList{"A0001", "A0012"}));

    // The combined condition: sizes in either order, the stored total.
    f.ToolbarClick(QStringLiteral("add"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_TRUE(f.sopt查詢條件[4]->isChecked());
    EXPECT_EQ(listed(f), (QStringList{"A0001", "A0012", "B0012"}));
    EXPECT_EQ(f.cbo查詢內容->count(), 3);
    f.scmd查詢條件->click();
    f.txt查詢內容N[1]->setText(QStringLiteral("50"));
    f.txt查詢內容N[2]->setText(QStringLiteral("30"));
    f.txt查詢內容N[4]->setText(QStringLiteral("2"));
    f.scmd確定->click();
    EXPECT_EQ(listed(f), (QStringList{"A0001"}));
    EXPECT_EQ(f.MSHFlexGrid1->text(0, 1), QStringLiteral("50*30"));
    // The texts come back on the next entry, until a newest die is shown.
    f.txt查詢內容N[4]->clear();
    f.EnterQueryMode();
    EXPECT_EQ(f.txt查詢內容N[4]->text(), QStringLiteral("2"));
    f.ToolbarClick(QStringLiteral("edit"));
    f.ToolbarClick(QStringLiteral("search"));
    EXPECT_EQ(f.txt查詢內容N[4]->text(), QString());
    EXPECT_TRUE(msgs.shown().size() == 1);
}

TEST_F(DieForm, ClickingAQueryOptionOnlyColoursItAndSetsTheCondition)
{
    addDie({QStringLiteral("刀模編號"), QStringLiteral("說明")}, {"A0001", "圓形"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("search"));
    f.scmd查詢條件->click();
    f.txt查詢內容->setText(QStringLiteral("圓"));
    f.txt查詢內容N[1]->setText(QStringLiteral("50"));
    f.sopt查詢條件[1]->setFocus();
    QTest::mouseClick(f.sopt查詢條件[1], Qt::LeftButton);
    EXPECT_EQ(f.queryOption(), 1);
    EXPECT_EQ(f.sopt查詢條件[1]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(f.sopt查詢條件[4]->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(f.txt查詢內容->text(), QStringLiteral("圓"));
    EXPECT_EQ(f.lbl查詢名稱->text(), QString());
    EXPECT_EQ(f.txt查詢內容N[1]->text(), QStringLiteral("50"));
    EXPECT_TRUE(f.sopt查詢條件[1]->hasFocus());
    // The kept text is the condition that runs.
    f.scmd確定->click();
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("A0001")});
    EXPECT_TRUE(msgs.shown().empty());
}

TEST_F(DieForm, ADeleteRefusedByAProductOrAnOrderIsAWarning)
{
    addDie({QStringLiteral("刀模編號")}, {"A0001"});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("刀模編號")}, {"P1", "A0001"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    msgs.answer(vbYes);
    f.ToolbarClick(QStringLiteral("del"));
    ASSERT_FALSE(msgs.shown().empty());
    EXPECT_EQ(msgs.shown().back().text, dies::kDeleteRefusal);
    EXPECT_EQ(msgs.shown().back().title, QStringLiteral("警告"));
    EXPECT_EQ(msgs.shown().back().style & 0x70, vbExclamation);
    EXPECT_EQ(countRows(QStringLiteral("刀模資料")), 1);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
}

TEST_F(DieForm, PrintEntryFillsTheRangeAndTheMonthAndF4DoesNothing)
{
    addDie({QStringLiteral("刀模編號")}, {"B0003"});
    addDie({QStringLiteral("刀模編號")}, {"D0007"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    f.txt刀模尺寸[0]->setFocus();
    QTest::keyClick(f.txt刀模尺寸[0], Qt::Key_F4);
    EXPECT_EQ(f.ModeWord, kModeEdit);
    f.GoToFirst();
    f.ToolbarClick(QStringLiteral("print"));
    EXPECT_EQ(f.lbl列印單筆->text(), QStringLiteral("B0003"));
    EXPECT_EQ(f.txt列印範圍[0]->text(), QStringLiteral("B0003"));
    EXPECT_EQ(f.txt列印範圍[1]->text(), QStringLiteral("D0007"));
    EXPECT_EQ(f.txt列印範圍3->text(), QStringLiteral("1130501"));
    EXPECT_EQ(f.txt列印範圍4->text(), QStringLiteral("1130531"));
    EXPECT_TRUE(f.sopt選擇報表[0]->isChecked());
    EXPECT_FALSE(f.fra條件設定->isHidden());
    EXPECT_TRUE(f.SSPanel1->isHidden());
    f.sopt選擇報表[1]->click();
    EXPECT_TRUE(f.fra條件設定->isHidden());
    EXPECT_FALSE(f.SSPanel1->isHidden());
    // No die changed this month: nothing to list.
    f.ssc預覽列印->click();
    EXPECT_TRUE(msgs.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
}

TEST_F(DieForm, EscClosesAtOnceAndTheFormIsRegistered)
{
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    f.txt說明->setText(QStringLiteral("未存"));
    f.txt說明->setFocus();
    QTest::keyClick(f.txt說明, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    resetWorkFormRegistry();
    RegisterMastersForms();
    EXPECT_TRUE(isWorkFormRegistered(QStringLiteral("frm刀模管理系統")));
    resetWorkFormRegistry();
}

TEST_F(DieForm, DiesKeepPicturesAProductPicksOneAndFollowsItsRenumbering)
{
    MessageRecorder msgs;
    frm刀模管理系統 dies;
    open(dies);
    msgs.clear();
    dies.ToolbarClick(QStringLiteral("add"));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(data.file(QStringLiteral("die.png")));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    chooseOpenFile = [&](QWidget *, const QString &, const QString &) { return file.fileName(); };
    dies.picture->cmdLoadPhoto->click();
    dies.ToolbarClick(QStringLiteral("save"));
    dies.ToolbarClick(QStringLiteral("save"));  // a second die, without a picture
    EXPECT_EQ(db::scalar(QStringLiteral("select \"IMAGE\" from 刀模資料 where 刀模編號 = 'A0001'")).toByteArray(), bytes);
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("刀模編號 = 'A0002' and \"IMAGE\" is null")), 1);
    EXPECT_FALSE(dies.picture->hasPicture());
    dies.ShowForEdit(QStringLiteral("A0001"));
    EXPECT_TRUE(dies.picture->hasPicture());
    EXPECT_EQ(dies.picture->bytesForSave(), bytes);

    // The product form finds a typed number, or opens the die picker on it.
    frm產品管理系統 product;
    product.show();
    product.FirstActivation();
    product.ToolbarClick(QStringLiteral("add"));
    int pickers = 0;
    ModalAnswerer pick([&](QDialog *d) {
        ++pickers;
        auto *p = static_cast<frm刀模輔助視窗 *>(d);
        EXPECT_EQ(p->MSHFlexGrid1->rowCount(), 2);
        p->MSHFlexGrid1->setCurrentRow(1);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    product.txt刀模編號->setText(QStringLiteral("a0001"));
    product.txt刀模編號->setFocus();
    QTest::keyClick(product.txt刀模編號, Qt::Key_Return);
    EXPECT_EQ(product.txt刀模編號->text(), QStringLiteral("A0001"));
    EXPECT_EQ(pickers, 0);
    product.txt刀模編號->setText(QStringLiteral("A000"));
    product.txt刀模編號->setFocus();
    QTest::keyClick(product.txt刀模編號, Qt::Key_Return);
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(product.txt刀模編號->text(), QStringLiteral("A0002"));
    product.scmd刀模編號->click();
    EXPECT_EQ(pickers, 2);
    EXPECT_EQ(product.txt刀模編號->text(), QStringLiteral("A0002"));
    QApplication::setActiveWindow(&product);
    EXPECT_EQ(product.focusWidget(), product.txt刀模尺寸[0]);
    product.txt產品名稱->setText(QStringLiteral("圓形貼紙"));
    product.txt產品代號->setText(QStringLiteral("P0001"));
    product.SaveRecord();
    ASSERT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'A0002'")), 1);

    // Renumbering the die reaches the product.
    dies.ShowForEdit(QStringLiteral("A0002"));
    msgs.answer(vbYes);
    QTest::mouseClick(dies.txt刀模編號, Qt::LeftButton);
    dies.txt刀模編號->setText(QStringLiteral("R0002"));
    dies.ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'R0002'")), 1);
}

// Without a window manager a closed message box leaves the application
// naming no focused control, while the form's window still gives its keys
// to the box that had the focus: Enter moves on from there all the same,
// and the die number typed across the boxes lands one part in each.
TEST_F(DieForm, EnterMovesOnAfterAMessageBoxLeftTheApplicationWithoutAFocus)
{
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    f.txt刀模編號->clear();
    f.ToolbarClick(QStringLiteral("save"));
    ASSERT_FALSE(msgs.shown().empty());
    ASSERT_EQ(f.focusWidget(), f.txt刀模編號);
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // Each key as the window gives it: to the form's focused control.
    const auto type = [&f](const char *keys) {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(f.focusWidget(), *k);
        QTest::keyClick(f.focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    type("503");
    type("0246");
    type("9");
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("503"));
    EXPECT_EQ(f.txt刀模尺寸[0]->text(), QStringLiteral("0246"));
    EXPECT_EQ(f.txt刀模尺寸[1]->text(), QStringLiteral("9"));
}

// A new shop's first die saved without its number: the refusal's 確定 puts
// the focus in 刀模編號, so the number typed next goes there and never into
// the count last typed.
TEST_F(DieForm, ARefusedSaveWithoutANumberPutsTheNextTypingIntoTheNumber)
{
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    f.ToolbarClick(QStringLiteral("add"));
    const auto typeInto = [&](const char *box, const char *text) {
        QLineEdit *b = f.box(QString::fromUtf8(box));
        b->setFocus();
        QTest::keyClicks(b, QString::fromLatin1(text));
    };
    typeInto("txt刀模尺寸_0", "50");
    typeInto("txt刀模尺寸_1", "30");
    typeInto("txtR角", "2");
    typeInto("txt刀模數", "4");
    typeInto("txt跳模數", "6");
    f.box(QStringLiteral("txt刀模編號"))->clear();  // no number
    msgs.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_TRUE(msgs.saw(dies::kBlankMessage)) << msgs.said();
    QWidget *focus = f.window()->focusWidget();
    ASSERT_EQ(focus, f.box(QStringLiteral("txt刀模編號")));
    QTest::keyClicks(focus, QStringLiteral("A0001"));
    EXPECT_EQ(f.box(QStringLiteral("txt刀模編號"))->text(), QStringLiteral("A0001"));
    EXPECT_EQ(f.box(QStringLiteral("txt跳模數"))->text(), QStringLiteral("6"));
    EXPECT_EQ(f.box(QStringLiteral("txt模數"))->text().toDouble(), 24);
}

// 查詢條件 hands the keys to the first box the chosen condition reads: the
// shape list for 綜合條件 (box 0 above it is read by the other four only).
TEST_F(DieForm, TheConditionFrameTakesTheTypingInTheFirstBoxItsConditionReads)
{
    const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"), QStringLiteral("尺寸2")};
    addDie(cols, {"A0001", "A", "50", "30"});
    addDie(cols, {"B0001", "B", "100", "60"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    const auto typed = [&f](const char *keys) {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QApplication::processEvents();
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_EQ(f.ModeWord, kModeQuery);
    ASSERT_TRUE(f.sopt查詢條件[4]->isChecked());
    f.scmd查詢條件->click();
    EXPECT_EQ(QApplication::focusWidget(), f.cbo查詢內容);
    typed("B");
    f.scmd確定->click();
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("B0001")});

    // 刀模編號 reads box 0.
    f.scmd查詢條件->click();
    f.cbo查詢內容->setEditText(QString());
    f.sopt查詢條件[0]->click();
    f.scmd確定->click();
    f.scmd查詢條件->click();
    EXPECT_EQ(QApplication::focusWidget(), f.txt查詢內容);
    typed("A0");
    f.scmd確定->click();
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("A0001")});
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

// A form opened on an empty die table locks its record boxes; the query
// frame's boxes take typing all the same once dies have come.
TEST_F(DieForm, OpenedOnAnEmptyTableEveryBoxOfTheConditionFrameTakesTyping)
{
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    ASSERT_TRUE(msgs.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));
    addDie({QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"), QStringLiteral("尺寸2"),
            QStringLiteral("R角"), QStringLiteral("模數"), QStringLiteral("說明")},
           {"B0001", "B", "100", "60", "2", "4", "x"});
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_F2);
    ASSERT_EQ(f.ModeWord, kModeQuery);
    f.scmd查詢條件->click();
    ASSERT_EQ(QApplication::focusWidget(), f.cbo查詢內容);
    const std::pair<QWidget *, const char *> boxes[] = {
        {f.cbo查詢內容, "B"},    {f.txt查詢內容N[1], "100"}, {f.txt查詢內容N[2], "60"},
        {f.txt查詢內容N[3], "2"}, {f.txt查詢內容N[4], "4"},   {f.txt查詢內容N[0], "x"},
    };
    for (const auto &[box, text] : boxes) {
        QWidget *typedInto = box == f.cbo查詢內容 ? f.cbo查詢內容->lineEdit() : box;
        QTest::mouseClick(typedInto, Qt::LeftButton);
        QTest::keyClicks(typedInto, QString::fromLatin1(text));
    }
    EXPECT_EQ(f.cbo查詢內容->currentText(), QStringLiteral("B"));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(f.txt查詢內容N[i]->text(), QString::fromLatin1(boxes[i].second)) << i;
    EXPECT_EQ(f.txt查詢內容->text(), QStringLiteral("x"));
    f.scmd確定->click();
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("B0001")});
    f.sopt查詢條件[1]->click();  // 說明, box 0
    f.scmd查詢條件->click();
    f.scmd確定->click();
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("B0001")});
}

// A shape typed into the list and left with Tab or Enter renumbers nothing,
// in 新增 and in 修改 once the number was unlocked (so the next F8 renames
// nothing); one picked from the opened list, by the mouse or the keys,
// does. The quick-find box keeps its text unselected when it gets the keys.
TEST_F(DieForm, OnlyAShapePickedFromItsListRenumbers)
{
    addDie({QStringLiteral("刀模編號"), QStringLiteral("刀模型狀")}, {"A0001", "A"});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("刀模編號")}, {"P1", "A0001"});
    MessageRecorder msgs;
    frm刀模管理系統 f;
    open(f);
    QComboBox *shape = f.cbo刀模型狀;
    const auto typeShape = [&](const char *text, Qt::Key leave) {
        shape->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(shape, QString::fromLatin1(text));
        QTest::keyClick(QApplication::focusWidget(), leave);
        QApplication::processEvents();
    };

    f.ToolbarClick(QStringLiteral("add"));
    ASSERT_EQ(f.txt刀模編號->text(), QStringLiteral("A0002"));
    for (Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        typeShape("B", leave);
        EXPECT_EQ(shape->currentText(), QStringLiteral("B")) << leave;
        EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0002")) << leave;
        shape->setEditText(QStringLiteral("A"));
    }
    pickShape(f, 1);
    EXPECT_EQ(shape->currentText(), QStringLiteral("B"));
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));
    pickShape(f, 0, false);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0002"));
    // Stepping to the next entry with the arrow key chooses it.
    shape->setFocus();
    QTest::keyClick(shape, Qt::Key_Down);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("B0001"));

    // 修改, the number unlocked: a typed shape is stored as the die's shape
    // under its own number; the product keeps naming it.
    msgs.answer(vbNo);  // the new die is dropped
    f.ToolbarClick(QStringLiteral("edit"));
    ASSERT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt刀模編號, Qt::LeftButton);
    ASSERT_FALSE(f.txt刀模編號->isReadOnly());
    typeShape("B", Qt::Key_Tab);
    EXPECT_EQ(f.txt刀模編號->text(), QStringLiteral("A0001"));
    msgs.clear();
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(msgs.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新"))) << msgs.said();
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("刀模編號 = 'A0001' and 刀模型狀 = 'B'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'A0001'")), 1);

    f.txt刀模編號1->setText(QStringLiteral("A0001"));
    f.txt刀模編號1->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.txt刀模編號1->hasSelectedText());
}
