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
        {"frm刀模管理系統", -1, "cbo查詢內容"},         // 綜合條件 begins with the shape
        {"frm刀模管理系統", 0, "txt查詢內容"},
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
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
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

// A form opened on an empty table locks its record boxes; the boxes of its
// condition frame and of its print panel take typing all the same (the
// print panel's range boxes follow its options, as on any opening).
TEST_F(ConditionFrame, OpenedOnAnEmptyTableTheListPanelsBoxesTakeTyping)
{
    for (const QString &name : recordFormNames()) {
        SCOPED_TRACE(name.toStdString());
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(name));
        ASSERT_TRUE(f);
        showActive(f);
        f->FirstActivation();
        ASSERT_TRUE(f) << messages.said();
        const auto boxesOf = [&](QWidget *panel, const std::vector<QLineEdit *> &leftOut) {
            std::vector<QWidget *> boxes;
            for (QWidget *w : panel->findChildren<QWidget *>()) {
                const bool box = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w);
                if (box && !qobject_cast<QComboBox *>(w->parentWidget()) && w->isVisibleTo(f) && w->isEnabled()
                    && std::find(leftOut.begin(), leftOut.end(), w) == leftOut.end())
                    boxes.push_back(w);
            }
            return boxes;
        };
        const auto takesTyping = [](QWidget *w) {
            auto *c = qobject_cast<QComboBox *>(w);
            if (c && !c->isEditable()) {
                const int before = c->currentIndex();
                QTest::keyClick(c, Qt::Key_Down);
                return c->count() == 0 || c->currentIndex() != before;
            }
            QLineEdit *e = c ? c->lineEdit() : qobject_cast<QLineEdit *>(w);
            e->clear();
            QTest::keyClicks(c ? static_cast<QWidget *>(c) : e, "7");
            return e->text() == QStringLiteral("7");
        };

        f->ToolbarClick(S("search"));
        f->CallUpConditions();
        for (QRadioButton *option : f->sopt查詢條件) {
            option->click();
            for (QWidget *w : boxesOf(f->frame查詢條件, {}))
                EXPECT_TRUE(takesTyping(w)) << w->objectName().toStdString();
        }
        f->ToolbarClick(S("print"));
        std::vector<QLineEdit *> ranges;
        for (QLineEdit *r : {f->txt列印範圍[0], f->txt列印範圍[1], f->txt列印日期[0], f->txt列印日期[1]})
            ranges.push_back(r);
        for (QWidget *w : boxesOf(f->pic列印, ranges))
            EXPECT_TRUE(takesTyping(w)) << w->objectName().toStdString();
        destroyWorkForms();
    }
}
