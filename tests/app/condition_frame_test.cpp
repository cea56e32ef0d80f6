// Every record form: at the 查詢 list, a click on 查詢條件 brings the
// condition frame in front and its first box takes the keys, so the
// condition typed goes into that box, never to the list behind (which
// would move its highlighted row and open that record on Enter).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/record_form.h"
#include "platform/listgrid/listgrid.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class ConditionFrame : public EveryFormTest {};

}  // namespace

TEST_F(ConditionFrame, TheFramesFirstBoxTakesTheKeysWhenItComesUp)
{
    const struct Case {
        const char *form;
        int option;       // the condition chosen first (-1: the one 查詢 starts with)
        const char *box;  // the box that takes the keys
    } cases[] = {
        {"frm客戶管理系統", -1, "txt查詢內容"},
        {"frm廠商管理系統", -1, "txt查詢內容"},
        {"frm員工管理系統", -1, "txt查詢內容"},
        {"frm片語基本資料", -1, "cbo查詢類別"},
        {"frm片語基本資料", 1, "txt查詢內容"},
        {"frm備忘錄及公告", -1, "txt查詢內容"},
        {"frm產品管理系統", -1, "txt查詢內容"},
        {"frm刀模管理系統", -1, "txt查詢內容"},
        {"frm銀行基本資料", -1, "txt查詢內容"},
        {"frm科目管理系統", -1, "txt查詢內容"},
        {"frm物料管理系統", -1, "txt查詢內容"},
        {"frm報價作業系統1", -1, "txt查詢內容"},
        {"frm訂單作業系統", -1, "txt查詢內容"},
        {"frm訂單作業系統", 4, "txt查詢內容_4"},        // 成品尺寸: its two size boxes
        {"frm訂單作業系統", 6, "cbo刀模儲位查詢"},      // 刀模儲位: its list
        {"frm送貨作業系統", -1, "txt查詢內容"},
        {"frm入庫作業系統", -1, "txt查詢內容"},
        {"frm出庫作業系統", -1, "txt查詢內容"},
        {"frm採購作業系統", -1, "txt查詢內容"},
        {"frm物料入庫作業", -1, "txt查詢內容"},
        {"frm物料出庫作業", -1, "txt查詢內容"},
        {"frm發票列印作業", -1, "txt查詢內容"},
        {"frm客戶發票登錄", -1, "txt查詢內容"},
        {"frm廠商發票登錄", -1, "txt查詢內容"},
        {"frm收款銷帳作業", -1, "txt查詢內容"},
        {"frm付款銷帳作業", -1, "txt查詢內容"},
        {"frm間接費用管理", -1, "txt查詢內容"},
        {"frm間接收入管理", -1, "txt查詢內容"},
    };
    expectACaseForEveryRecordForm(cases);

    storeOneRecordOfEach();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " condition " + std::to_string(c.option));
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S(c.form)));
        ASSERT_TRUE(f);
        showActive(f);
        f->FirstActivation();
        QTest::keyClick(f->focusWidget() ? f->focusWidget() : f.data(), Qt::Key_F2);
        QApplication::processEvents();
        ASSERT_EQ(f->ModeWord, kModeQuery) << messages.said();
        if (c.option >= 0) {
            f->CallUpConditions();
            f->sopt查詢條件[size_t(c.option)]->click();
            f->scmd取消->click();
        }
        ListGrid *list = f->MSHFlexGrid1;
        const int row = list->currentRow();

        QTest::mouseClick(f->scmd查詢條件, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(f->conditionFrameInFront());
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->objectName().toStdString(), c.box);
        EXPECT_TRUE(f->frame查詢條件->isAncestorOf(focus));

        // What the clerk types lands in that box, the list stays as it was.
        QTest::keyClicks(focus, "1");
        if (auto *box = qobject_cast<QLineEdit *>(focus)) {
            EXPECT_TRUE(box->text().endsWith(QLatin1Char('1'))) << box->text().toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(f->ModeWord, kModeQuery) << messages.said();
        EXPECT_TRUE(f->conditionFrameInFront());
        EXPECT_EQ(list->currentRow(), row);
        destroyWorkForms();
    }
}
