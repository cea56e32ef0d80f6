// What the product form adds to the record form: the customer look-up and
// the code it proposes, the save's customer check, the locked stock and
// price of an edit, the total of dies, the price format, the picture, the
// print panel's selections and the question before closing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/record_picture.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/product_form.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

class ProductForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"A01", "大同"});
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"B02", "新光"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-001", "01-單位", "張"});
        insertRow("片語資料", {"代號", "類別", "內容"}, {"01-002", "01-單位", "卷"});
        insertRow("公司基本資料", {"公司名稱"}, {"好印標籤"});
        insertRow("產品資料",
                  {"產品代號", "產品名稱", "客戶代號", "客戶簡稱", "售價", "庫存", "單位", "模數", "刀模數", "跳模數"},
                  {"A01-0007", "圓形貼紙", "A01", "大同", 2.5, "120", "張", 10, 4, 3});
    }
    void TearDown() override
    {
        chooseOpenFile = m_chooser;
        resetSharedValues();
    }
    void open(frm產品管理系統 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    QString cell(const QString &sql) { return db::scalar(sql).toString(); }
    // A small picture file in the data folder.
    QString pictureFile(const QString &name, QByteArray *bytes)
    {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer b(bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        QFile f(data.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(*bytes);
        return f.fileName();
    }

    TempDataFolder data;
    ChooseOpenFileFn m_chooser = chooseOpenFile;
};

}  // namespace

TEST_F(ProductForm, OpensOnTheNewestAndANewProductTakesTheCustomersNextCode)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    EXPECT_EQ(f.txt產品代號->text(), "A01-0007");
    EXPECT_EQ(f.lbl客戶簡稱->text(), "大同");
    EXPECT_EQ(f.txt模數->text(), "12");  // the counts' product, not the stored 10
    EXPECT_EQ(f.statusPanel(2)->text(), "1");
    EXPECT_EQ(f.statusPanel(4)->text(), "1");
    EXPECT_TRUE(f.txt庫存->isReadOnly());
    EXPECT_TRUE(f.txt售價->isReadOnly());
    EXPECT_TRUE(f.txt客戶代號->isReadOnly());
    EXPECT_FALSE(f.scmd客戶代號->isEnabled());

    f.ToolbarClick("add");
    EXPECT_EQ(f.statusPanel(2)->text(), "新增中...");
    EXPECT_FALSE(f.txt客戶代號->isReadOnly());
    EXPECT_EQ(f.cbo單位->count(), 2);
    // The short name finds the customer as the code does.
    f.txt客戶代號->setText("大同");
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.txt客戶代號->text(), "A01");
    EXPECT_EQ(f.lbl客戶簡稱->text(), "大同");
    EXPECT_EQ(f.txt產品代號->text(), "A01-0008");
    f.txt產品名稱->setText("方形標籤");
    f.txt刀模數->setText("2.5");
    f.txt跳模數->setText("3");
    EXPECT_EQ(f.txt模數->text(), "7.5");
    f.txt售價->setText("12.34567");
    f.cbo單位->setEditText("盒");  // a unit not in the list is typed
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料儲存完畢!", "資料儲存"));
    EXPECT_EQ(joinedRows("select 產品名稱, '|', 客戶簡稱, '|', 售價, '|', 模數, '|', 單位 "
                         "from 產品資料 where 產品代號 = 'A01-0008'"),
              "方形標籤|大同|12.346|7.5|盒");
    EXPECT_EQ(f.ModeWord, "新增");
}

// The customer's look-up proposes the code in the box the focus has moved
// on to: what is typed next replaces the proposal rather than joining it.
TEST_F(ProductForm, WhatIsTypedAfterTheCustomerLookUpReplacesTheProposedCode)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    f.ToolbarClick("add");
    f.txt客戶代號->setText("A01");
    pressEnter(f.txt客戶代號);
    ASSERT_EQ(f.txt產品代號->text(), "A01-0008");
    QWidget *keys = f.window()->focusWidget();
    ASSERT_EQ(keys, f.txt產品代號);
    EXPECT_EQ(f.txt產品代號->selectedText(), "A01-0008");
    typeText(keys, "圓形");
    EXPECT_EQ(f.txt產品代號->text(), "圓形");
}

// Products are shown without reading every customer: a customer another
// workstation adds after the form opened is still found where a typed code
// is looked up and where the print ranges start.
TEST_F(ProductForm, ACustomerAddedElsewhereIsFoundByTheLookUpsOfTheOpenForm)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    f.ToolbarClick("last");
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"C03", "華新"});
    f.ToolbarClick("add");
    f.txt客戶代號->setText("C03");
    pressEnter(f.txt客戶代號);
    EXPECT_EQ(f.lbl客戶簡稱->text(), "華新");
    EXPECT_EQ(f.txt產品代號->text(), "C03-0001");
    f.ToolbarClick("print");
    EXPECT_EQ(f.txt客戶代號列印[1]->text(), "C03");
    EXPECT_EQ(f.lbl客戶簡稱列印[1]->text(), "華新");
}

TEST_F(ProductForm, ATypedCustomerCodeIsCheckedAtSave)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    f.StartNew();
    f.txt客戶代號->setText("B02");  // typed, no Enter
    f.txt產品代號->setText("B02-0001");
    f.txt產品名稱->setText("吊牌");
    f.SaveRecord();
    EXPECT_EQ(cell("select 客戶代號 || '|' || 客戶簡稱 from 產品資料 where 產品代號 = 'B02-0001'"), "B02|新光");

    f.txt客戶代號->setText("Z99");
    f.txt產品代號->setText("Z99-0001");
    f.txt產品名稱->setText("吊牌");
    msgs.clear();
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("客戶代號「Z99」不存在!", "錯誤"));
    EXPECT_EQ(countRows("產品資料", "產品代號 = 'Z99-0001'"), 0);
    EXPECT_EQ(f.txt產品名稱->text(), "吊牌");  // what was typed stays
}

TEST_F(ProductForm, AnEditKeepsTheDocumentsStockAndALockedPrice)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    // A delivery lowered the stock after the product was shown.
    db::execute("update 產品資料 set 庫存 = '95'");
    f.txt產品名稱->setText("圓形貼紙 (新)");
    f.SaveRecord();
    EXPECT_TRUE(msgs.saw("資料更新完畢!", "資料更新"));
    EXPECT_EQ(joinedRows("select 庫存, '|', 售價, '|', 產品名稱 from 產品資料"), "95|2.5|圓形貼紙 (新)");

    f.scmd修改單價->click();
    EXPECT_FALSE(f.txt售價->isReadOnly());
    f.txt售價->setText("3");
    f.SaveRecord();
    EXPECT_EQ(cell("select 售價 from 產品資料"), "3");
    // A move locks the price again.
    f.GoToFirst();
    EXPECT_TRUE(f.txt售價->isReadOnly());
    EXPECT_FALSE(f.priceUnlocked());
}

// What documents keep beside the product (its stock, the price a work
// order sets while the price box is locked) may change under an open
// product without stopping its edit; what the edit writes may not: a name
// saved elsewhere, or a price changed since it was shown once the box is
// unlocked, refuses the save, writes nothing and shows the product stored.
TEST_F(ProductForm, AnEditIsRefusedOnlyWhenWhatItWritesChangedSinceItWasShown)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    db::execute("update 產品資料 set 庫存 = '95', 售價 = 2.8");  // a delivery and a work order
    f.txt產品名稱->setText("甲");
    EXPECT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(joinedRows("select 庫存, '|', 售價, '|', 產品名稱 from 產品資料"), "95|2.8|甲");

    f.scmd修改單價->click();
    f.txt售價->setText("3");
    msgs.clear();
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, "更新錯誤"));
    EXPECT_EQ(cell("select 售價 from 產品資料"), "2.8");
    EXPECT_EQ(vb::Val(f.txt售價->text()), 2.8);
    f.scmd修改單價->click();
    f.txt售價->setText("3");
    EXPECT_TRUE(f.SaveRecord(true));
    EXPECT_EQ(cell("select 售價 from 產品資料"), "3");

    db::execute("update 產品資料 set 產品名稱 = '乙'");
    f.txt產品說明1->setText("新說明");
    msgs.clear();
    EXPECT_FALSE(f.SaveRecord(true));
    EXPECT_TRUE(msgs.saw(kChangedElsewhereMessage, "更新錯誤"));
    EXPECT_EQ(joinedRows("select 產品名稱, '|', coalesce(產品說明1, '') from 產品資料"), "乙|");
    EXPECT_EQ(f.txt產品名稱->text(), "乙");
}

TEST_F(ProductForm, PictureIsChosenShownStoredAndCleared)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    QByteArray bytes;
    const QString file = pictureFile("sticker.png", &bytes);
    chooseOpenFile = [&](QWidget *, const QString &, const QString &) { return file; };
    f.picture->cmdLoadPhoto->click();
    EXPECT_TRUE(f.picture->hasPicture());
    EXPECT_FALSE(f.picture->imgView->isHidden());
    f.SaveRecord();
    EXPECT_EQ(db::scalar("select \"IMAGE\" from 產品資料").toByteArray(), bytes);

    // Shown again: the stored picture is back.
    f.GoToFirst();
    EXPECT_TRUE(f.picture->hasPicture());
    EXPECT_EQ(f.picture->bytesForSave(), bytes);

    // A file that is no picture is refused and leaves the picture as it was.
    QFile text(data.file("notes.jpg"));
    text.open(QIODevice::WriteOnly);
    text.write("not a picture at all");
    text.close();
    chooseOpenFile = [&](QWidget *, const QString &, const QString &) { return text.fileName(); };
    f.picture->cmdLoadPhoto->click();
    EXPECT_EQ(msgs.shown().back().title, "無法載入圖檔");
    EXPECT_EQ(f.picture->bytesForSave(), bytes);

    // A stored picture this program cannot draw is said so, shown as none
    // and kept by the next save.
    db::execute("update 產品資料 set \"IMAGE\" = ?", {QByteArray("no picture either")});
    msgs.clear();
    f.GoToFirst();
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.shown()[0].title, "無法載入圖檔");
    EXPECT_EQ(msgs.shown()[0].style & 0x70, vbExclamation);
    EXPECT_TRUE(f.picture->imgView->isHidden());
    EXPECT_EQ(f.txt產品代號->text(), "A01-0007");
    f.SaveRecord();
    EXPECT_EQ(db::scalar("select \"IMAGE\" from 產品資料").toByteArray(), QByteArray("no picture either"));

    f.picture->cmdClear->click();
    EXPECT_TRUE(f.picture->imgView->isHidden());
    f.SaveRecord();
    EXPECT_EQ(countRows("產品資料", "\"IMAGE\" is null"), 1);

    // A new product starts without the picture.
    f.picture->restore(bytes);
    f.LeaveRecordFirst(nullptr, RecordForm::Changes::Drop);
    f.StartNew();
    EXPECT_FALSE(f.picture->hasPicture());
}

TEST_F(ProductForm, ADocumentLineKeepsTheProductAndAProductGoneElsewhereShowsNoOldPicture)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    insertRow("送貨明細資料", {"送貨單號", "序", "印件代號"}, {"1130500001", 1, "A01-0007"});
    f.ToolbarClick("del");
    EXPECT_TRUE(msgs.saw("此筆產品資料包含相關其它資料紀錄, 故無法刪除資料!", "警告"));
    EXPECT_EQ(msgs.shown().back().style & 0x70, vbExclamation);
    EXPECT_EQ(countRows("產品資料"), 1);

    // Deleted on another workstation while shown with a picture: the reload
    // finds nothing and leaves no picture behind for a save.
    QByteArray bytes;
    pictureFile("p.png", &bytes);
    f.picture->restore(bytes);
    db::execute("delete from 產品資料");
    f.ToolbarClick("reload");
    EXPECT_FALSE(f.picture->hasPicture());
    EXPECT_FALSE(f.Toolbar1->isButtonEnabled("save"));
}

TEST_F(ProductForm, ThumbnailIsCentredAtItsSizeOrShrunkToTheFrame)
{
    EXPECT_EQ(PictureViewRect({2880, 2220}, {1500, 900}), QRect(690, 660, 1500, 900));
    EXPECT_EQ(PictureViewRect({2880, 2220}, {5760, 1110}), QRect(0, 832, 2880, 555));
    EXPECT_EQ(PictureViewRect({2880, 2220}, {2880, 1000}), QRect(0, 610, 2880, 1000));
}

TEST_F(ProductForm, PrintPanelOpensOnTheRangesAndSaysWhenNothingIsSelected)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    f.ToolbarClick("print");
    EXPECT_EQ(f.lbl列印單筆->text(), "A01-0007");
    EXPECT_EQ(f.txt列印範圍[0]->text(), "A01-0007");
    EXPECT_EQ(f.txt客戶代號列印[0]->text(), "A01");
    EXPECT_EQ(f.lbl客戶簡稱列印[0]->text(), "大同");
    EXPECT_EQ(f.txt客戶代號列印[1]->text(), "B02");
    // The product range is captioned on its own row.
    QLabel *caption = nullptr;
    for (QLabel *l : f.fra條件設定->findChildren<QLabel *>())
        if (l->text() == "產品代號:")
            caption = l;
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isHidden());
    EXPECT_EQ(caption->y() / 4, f.txt列印範圍[0]->y() / 4);
    EXPECT_LT(caption->x(), f.txt列印範圍[0]->x());
    EXPECT_GT(caption->y(), f.sopt條件設定[2]->y());
    // The summary has no product range.
    f.sopt選擇報表[2]->click();
    EXPECT_TRUE(f.txt列印範圍[0]->isHidden());
    EXPECT_TRUE(caption->isHidden());
    f.sopt選擇報表[0]->click();
    EXPECT_FALSE(caption->isHidden());
    // Stock only, with the only product at 0: nothing to print.
    db::execute("update 產品資料 set 庫存 = '0'");
    f.Check1->setChecked(true);
    f.ChoosePrintOption(1);
    f.PrintProducts(true);
    EXPECT_TRUE(msgs.saw("查無任何資料!"));
}

TEST_F(ProductForm, 色數IsTypedAfterBothPitchesAndTheListRightAlignsPriceAndStock)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    QList<QLineEdit *> order;
    f.txt模數->setFocus();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    EXPECT_EQ(order, (QList<QLineEdit *>{f.txt模距, f.txt跳距, f.txt色數, f.txt產品說明1}));

    f.ToolbarClick("search");
    ASSERT_GE(f.MSHFlexGrid1->gridModel()->rowCount(), 1);
    const QAbstractItemModel *m = f.MSHFlexGrid1->gridModel();
    for (int column : {3, 5}) {
        EXPECT_EQ(m->index(0, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignRight)
            << column;
        EXPECT_EQ(m->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight)
            << column;
    }
    EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// A move answered 取消 lands nowhere, and the position its statement found
// goes with it: the record it would have reached, opened later from the
// 查詢 list after another workstation added a product ahead, shows where it
// stands then.
TEST_F(ProductForm, ACancelledMovesPositionIsNotShownLater)
{
    for (const char *code : {"A01-0002", "A01-0004", "A01-0005"})
        insertRow("產品資料", {"產品代號", "產品名稱", "客戶代號"}, {code, "貼紙", "A01"});
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    ASSERT_EQ(f.txt產品代號->text(), "A01-0007");
    f.txt產品名稱->setText("改過");
    msgs.answer(vbCancel);
    f.ToolbarClick("previous");
    ASSERT_TRUE(msgs.saw(kSaveChangesQuestion));
    EXPECT_EQ(f.txt產品代號->text(), "A01-0007");

    asAnotherProgram([] { insertRow("產品資料", {"產品代號", "產品名稱", "客戶代號"}, {"A01-0001", "貼紙", "A01"}); });
    msgs.answer(vbNo);
    f.ToolbarClick("search");
    ListGrid *list = f.MSHFlexGrid1;
    for (int row = 0; row < list->gridModel()->rowCount(); ++row)
        if (list->text(row, list->columnCount() - 1).trimmed() == "A01-0005")
            list->setCurrentRow(row);
    f.OpenListRow();
    EXPECT_EQ(f.txt產品代號->text(), "A01-0005");
    EXPECT_EQ(f.statusPanel(2)->text(), "4");
    EXPECT_EQ(f.statusPanel(4)->text(), "5");
}

TEST_F(ProductForm, EscAndTheCloseBoxAskBeforeClosingTheExitKeyDoesNot)
{
    MessageRecorder msgs;
    frm產品管理系統 f;
    open(f);
    msgs.answer(vbNo);
    QTest::keyClick(f.txt產品名稱, Qt::Key_Escape);
    EXPECT_TRUE(msgs.saw("確定離開系統嗎？", ""));
    EXPECT_TRUE(f.isVisible());
    msgs.clear();
    f.ToolbarClick("exit");
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}
