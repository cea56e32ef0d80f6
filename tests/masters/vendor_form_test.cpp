// The vendor form on the record-form framework: what it does differently
// from the customer form (its boxes and defaults, the Enter defaults, the
// rename cascade, the quick search, the two rosters).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "core/main_form.h"
#include "core/roc_dates.h"
#include "masters/vendor_form.h"
#include "masters/vendor_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "core/shared_values.h"
#include "platform/ui/toolbar.h"
#include "tests/support/support.h"

namespace {

// Members are destroyed in reverse order, so the form goes first, while the message recorder and
// the data folder it works with still exist. Unlike the subject fixture, this one does not reset
// the shared values itself; a test that sets one has to clear it.
struct VendorForm : ::testing::Test {
    TempDataFolder folder;
    MessageRecorder messages;
    std::unique_ptr<frm廠商管理系統> form;

    // Rows that a test wants on screen are inserted before this call, because what the form first
    // shows is settled here. The window must be active before the first activation runs, or the
    // checks on the focused control would have nothing to read.
    void open()
    {
        form = std::make_unique<frm廠商管理系統>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->FirstActivation();
    }

    // Fills four columns only, and derives the full name from the short one: 甲 becomes 甲有限公司. The
    // tax rate is left out, which is why such a vendor shows 0 and not the default of 5 that a new
    // one gets.
    static void addVendor(const QString &code, const QString &shortName, const QString &phone = QString())
    {
        insertRow(QStringLiteral("廠商資料"),
                  {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"), QStringLiteral("廠商全銜"), QStringLiteral("電話1")},
                  {code, shortName, shortName + QStringLiteral("有限公司"), phone});
    }

    // Keys reach the form through its focused control.
    void key(Qt::Key k)
    {
        // Focus may be nowhere or in another window; the key then goes to the form itself.
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w && form->isAncestorOf(w) ? w : form.get(), k);
    }

    // Takes the code from the last column of the list, however many columns stand before it.
    QStringList listedCodes() const
    {
        QStringList codes;
        for (int r = 0; r < form->MSHFlexGrid1->rowCount(); ++r)
            codes << form->MSHFlexGrid1->text(r, form->MSHFlexGrid1->columnCount() - 1);
        return codes;
    }
};

} // namespace

TEST_F(VendorForm, OpensOnTheNewestVendorAndStartsNewOnesWithTheVendorDefaults)
{
    addVendor(QStringLiteral("V001"), QStringLiteral("甲"));
    // The gap between V001 and V012 matters: the next code proposed is V013, the highest plus one,
    // not the first free code V002 nor a count of the rows.
    addVendor(QStringLiteral("V012"), QStringLiteral("乙"));
    open();
    EXPECT_EQ(form->objectName(), QStringLiteral("frm廠商管理系統"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("廠商管理系統"));
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V012"));
    EXPECT_TRUE(form->txt廠商代號->isReadOnly());
    // The code box is locked while a record is being edited, so typing starts at the short name.
    EXPECT_EQ(QApplication::focusWidget(), form->txt廠商簡稱);
    EXPECT_EQ(form->fieldLabel(QStringLiteral("txt付款方式"))->text(), QStringLiteral("付款方式:"));
    EXPECT_EQ(form->txt發票稅率->text(), QStringLiteral("0"));

    // Today is fixed only while F1 fills in the new record, and the null date ends that straight
    // afterwards so later tests are not affected. The year is counted from 1911: 2024 - 1911 =
    // 113, which gives 1130517.
    setTodayForTests(QDate(2024, 5, 17));
    key(Qt::Key_F1);
    setTodayForTests(QDate());
    EXPECT_EQ(form->ModeWord, QStringLiteral("新增"));
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V013"));
    EXPECT_EQ(form->txt建檔日期->text(), QStringLiteral("1130517"));
    EXPECT_EQ(form->txt發票稅率->text(), QStringLiteral("5"));
    EXPECT_EQ(form->txt結帳日->text(), QStringLiteral("31"));
    EXPECT_TRUE(form->txt付款方式->text().isEmpty());
    // Letters are dropped from the digit-only boxes.
    for (QLineEdit *b : {form->txt建檔日期, form->txt發票稅率, form->txt結帳日}) {
        b->clear();
        b->setFocus();
        // Real keystrokes are needed here, since setText would bypass a filter on typing; of "1a2"
        // only "12" arrives.
        QTest::keyClicks(b, "1a2");
        EXPECT_EQ(b->text(), QStringLiteral("12")) << b->objectName().toStdString();
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(VendorForm, OpensCentredInsideTheScreenWithRoomForTheFullNameAndThePercentSign)
{
    addVendor(QStringLiteral("V001"), QStringLiteral("甲"));
    open();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(room.contains(form->frameGeometry()));
    // Two pixels of tolerance cover the rounding of the halved width.
    EXPECT_NEAR(form->x(), room.x() + (room.width() - form->width()) / 2, 2);

    // 25 Chinese characters (50 bytes) in view, over the left and middle places.
    QLineEdit *fullName = form->txt廠商全銜;
    fullName->setText(QString(25, QChar(0x570B)));
    fullName->setCursorPosition(0);
    // The 4 pixels on top of the text width leave a little room at the ends, so that the last
    // character is not pushed out of view.
    EXPECT_GE(fullName->contentsRect().width(), fullName->fontMetrics().horizontalAdvance(fullName->text()) + 4);
    EXPECT_GT(form->txt付款方式->x(), form->txt廠商簡稱->x()) << "付款方式 keeps the right place";
    EXPECT_EQ(form->txt付款方式->y(), fullName->y());

    // The "%" follows the tax rate at the end of its row, clear of the next label.
    const QLabel *percent = nullptr;
    // The "%" label is not reached through a name, so it is looked up by its text among the labels
    // of the basic-data panel.
    for (const QLabel *l : form->pic基本資料->findChildren<QLabel *>())
        if (l->text() == QLatin1String("%"))
            percent = l;
    ASSERT_NE(percent, nullptr);
    const QLabel *phone = form->fieldLabel(QStringLiteral("txt電話1"));
    EXPECT_EQ(percent->y(), form->fieldLabel(QStringLiteral("txt發票稅率"))->y());
    EXPECT_GT(percent->x(), form->txt發票稅率->geometry().right());
    // The rectangle is grown by 4 pixels at each side and 2 above and below, so labels that merely
    // touch fail as well as those that overlap.
    EXPECT_FALSE(percent->geometry().adjusted(-4, -2, 4, 2).intersects(phone->geometry()));
}

TEST_F(VendorForm, AKeyHandedToAnotherFormIsNeitherShownNorTaken)
{
    addVendor(QStringLiteral("V001"), QStringLiteral("甲"));
    addVendor(QStringLiteral("V012"), QStringLiteral("乙"));
    // V001 does exist, so opening on V012 shows that the key was ignored and not that it was
    // looked up in vain.
    shared().OpenWithKey = QStringLiteral("V001");
    open();
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V012"));
    EXPECT_EQ(shared().OpenWithKey, QStringLiteral("V001"));
    // Cleared by hand, or the key would still be waiting for a form opened by a later test.
    shared().OpenWithKey.clear();
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(VendorForm, EmptyTableSaysSoAndANewVendorIsSavedThroughTheForm)
{
    open();
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
    form->ToolbarClick(QStringLiteral("add"));
    EXPECT_TRUE(form->txt廠商代號->text().isEmpty());
    // Typed key by key, because the upper-casing being checked happens on input.
    typeText(form->txt廠商代號, QStringLiteral("v1"));
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V1"));
    typeText(form->txt廠商簡稱, QStringLiteral("大發"));
    form->txt廠商全銜->setText(QStringLiteral("大發紙業"));
    // Six digits are a year below 100; saving pads the date to seven, so 950101 is stored as
    // 0950101.
    form->txt建檔日期->setText(QStringLiteral("950101"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    // Read back through the store and not from the form, which has already moved on to the next
    // new vendor.
    const std::optional<VendorRecord> saved = LoadVendor(QStringLiteral("V1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->建檔日期, QStringLiteral("0950101"));
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V2"));

    // The same code typed again is refused.
    form->txt廠商代號->setText(QStringLiteral("V1"));
    form->txt廠商簡稱->setText(QStringLiteral("再一次"));
    form->txt廠商全銜->setText(QStringLiteral("再一次"));
    form->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("代號重複!"), QStringLiteral("儲存錯誤")));
    // The refused save must not have overwritten the first vendor's short name.
    EXPECT_EQ(LoadVendor(QStringLiteral("V1"))->廠商簡稱, QStringLiteral("大發"));
}

TEST_F(VendorForm, EnterDefaultsFillTheFullNameAndTheFirstDeliveryLine)
{
    addVendor(QStringLiteral("V001"), QStringLiteral("甲"));
    open();
    // Pairs of the full name before Enter and the one expected after it. Empty and blank both
    // count as missing and are filled from the short name plus 有限公司; a name already given stays.
    const std::pair<QString, QString> names[] = {{QString(), QStringLiteral("大發有限公司")},
                                                 {QStringLiteral("  "), QStringLiteral("大發有限公司")},
                                                 {QStringLiteral("大發紙業社"), QStringLiteral("大發紙業社")}};
    for (const auto &[full, expected] : names) {
        form->txt廠商全銜->setText(full);
        form->txt廠商簡稱->setText(QStringLiteral("大發"));
        form->txt廠商簡稱->setFocus();
        QTest::keyClick(form->txt廠商簡稱, Qt::Key_Return);
        EXPECT_EQ(form->txt廠商全銜->text(), expected) << full.toStdString();
        // Lets pending events run first, as the move of the focus may still be waiting in the
        // queue.
        QCoreApplication::processEvents();
        // Enter skips the full name and lands on the date in all three cases, whether or not the
        // name was filled in.
        EXPECT_EQ(QApplication::focusWidget(), form->txt建檔日期);
    }

    form->txt送貨地址1->clear();
    form->txt送貨地址2->clear();
    form->txt通訊地址->setText(QStringLiteral("台北市中山路1號"));
    form->txt通訊地址->setFocus();
    QTest::keyClick(form->txt通訊地址, Qt::Key_Return);
    EXPECT_EQ(form->txt送貨地址1->text(), QStringLiteral("台北市中山路1號"));
    EXPECT_TRUE(form->txt送貨地址2->text().isEmpty());
    // The second Enter comes with a different address while the first delivery line is already
    // filled, so that line must keep the earlier one.
    form->txt通訊地址->setText(QStringLiteral("新竹市"));
    form->txt通訊地址->setFocus();
    QTest::keyClick(form->txt通訊地址, Qt::Key_Return);
    EXPECT_EQ(form->txt送貨地址1->text(), QStringLiteral("台北市中山路1號"));
}

TEST_F(VendorForm, ConfirmedRenameReachesTheDiesAndShowsTheRenamedVendor)
{
    addVendor(QStringLiteral("V001"), QStringLiteral("甲"));
    addVendor(QStringLiteral("V005"), QStringLiteral("乙"));
    // Two tables refer to V005 in different ways: the die holds the code alone, while the purchase
    // also holds a copy of the short name. A rename has to carry both values over.
    insertRow(QStringLiteral("刀模資料"), {QStringLiteral("刀模編號"), QStringLiteral("廠商代號")},
              {QStringLiteral("D1"), QStringLiteral("V005")});
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號"), QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")},
              {QStringLiteral("B1"), QStringLiteral("V005"), QStringLiteral("乙")});
    open();
    // Queued for the first question only; the second click falls back to the default answer.
    messages.answer(vbNo);
    QTest::mouseClick(form->txt廠商代號, Qt::LeftButton);
    EXPECT_TRUE(messages.saw(QStringLiteral("確定修改廠商代號?"), QStringLiteral("詢問")));
    EXPECT_TRUE(form->txt廠商代號->isReadOnly());
    // Without this the question recorded by the first click would satisfy the check after the
    // second.
    messages.clear();
    QTest::mouseClick(form->txt廠商代號, Qt::LeftButton);  // asks again; Yes by default
    ASSERT_TRUE(messages.saw(QStringLiteral("確定修改廠商代號?")));
    EXPECT_FALSE(form->txt廠商代號->isReadOnly());
    form->txt廠商代號->setText(QStringLiteral("V010"));
    // Code and short name change in the same save, so the purchase row must end up with V010 and
    // 乙新 together.
    form->txt廠商簡稱->setText(QStringLiteral("乙新"));
    key(Qt::Key_F8);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("廠商代號 = 'V010'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("採購資料"), QStringLiteral("廠商代號 = 'V010' and 廠商簡稱 = '乙新'")), 1);
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V010"));
    EXPECT_EQ(form->txt廠商簡稱->text(), QStringLiteral("乙新"));

    // Deleting a vendor whose code a die holds is refused.
    form->ShowForEdit(QStringLiteral("V010"));
    key(Qt::Key_F3);
    EXPECT_TRUE(messages.saw(VendorInUseMessage(), QStringLiteral("刪除錯誤")));
    EXPECT_TRUE(LoadVendor(QStringLiteral("V010")).has_value());
}

TEST_F(VendorForm, QuickSearchOpensAnExactMatchOrListsTheContainsSearch)
{
    // The short name 大發 is an exact match for V001 and only part of V002's; 1111 is part of two
    // telephone numbers but equal to none. The cases below rest on these overlaps.
    addVendor(QStringLiteral("V001"), QStringLiteral("大發"), QStringLiteral("02-1111"));
    addVendor(QStringLiteral("V002"), QStringLiteral("大發紙業"), QStringLiteral("02-2222"));
    addVendor(QStringLiteral("V003"), QStringLiteral("永豐"), QStringLiteral("03-1111"));
    open();
    EXPECT_EQ(form->SSFrame1->title(), QStringLiteral("速查"));

    form->scmd電話查詢->click();
    EXPECT_TRUE(messages.saw(QStringLiteral("請輸入欲查詢資料!"), QStringLiteral("訊息")));

    typeText(form->txt簡稱, QStringLiteral("大發"));
    form->txt簡稱->setFocus();
    // Enter in the box starts the search like a button. The exact match opens V001 at once,
    // although V002 contains the same text.
    QTest::keyClick(form->txt簡稱, Qt::Key_Return);
    EXPECT_EQ(form->ModeWord, QStringLiteral("修改"));
    EXPECT_EQ(form->txt廠商代號->text(), QStringLiteral("V001"));

    // Telephone only, no exact match: the contains-search on 電話1.
    form->txt簡稱->clear();
    form->txt電話->setText(QStringLiteral("1111"));
    // The short-name button is pressed with only the telephone filled in: what is searched depends
    // on the filled boxes, not on the button.
    form->scmd簡稱查詢->click();
    EXPECT_EQ(form->ModeWord, QStringLiteral("查詢"));
    EXPECT_EQ(form->queryOption(), 2);
    EXPECT_EQ(form->txt查詢內容->text(), QStringLiteral("1111"));
    EXPECT_EQ(listedCodes(), QStringList({QStringLiteral("V001"), QStringLiteral("V003")}));
    EXPECT_EQ(form->statusPanel(2)->text(), QStringLiteral("2"));

    // Both given: the exact search needs both; the fallback takes the short name.
    form->txt簡稱->setText(QStringLiteral("大發"));
    // This number belongs to V002, whose short name is 大發紙業, so no vendor matches both exactly.
    // The list then follows the short name alone and V001 appears despite its other number.
    form->txt電話->setText(QStringLiteral("02-2222"));
    form->scmd電話查詢->click();
    EXPECT_EQ(form->queryOption(), 1);
    EXPECT_EQ(form->lbl查詢名稱->text(), QStringLiteral("廠商簡稱:"));
    EXPECT_EQ(listedCodes(), QStringList({QStringLiteral("V001"), QStringLiteral("V002")}));
}

TEST_F(VendorForm, PrintPanelPreviewsTheChosenRosterOrSaysNothingFound)
{
    // Five vendors are one more than a page of the detailed roster holds, so its preview must have
    // 4 + 1 blocks on two pages.
    for (int i = 1; i <= 5; ++i)
        addVendor(QStringLiteral("V00%1").arg(i), QStringLiteral("廠商%1").arg(i));
    open();
    key(Qt::Key_F4);
    EXPECT_EQ(form->lbl列印單筆->text(), QStringLiteral("V005"));
    EXPECT_EQ(form->txt列印範圍[1]->text(), QStringLiteral("zzzzzzzzzz"));
    ASSERT_EQ(form->sopt選擇報表.size(), 2u);
    EXPECT_EQ(form->printStyle(), 0);

    std::vector<int> pages;
    // Notes the page count of each preview and closes it, which lets the click that opened it
    // return. The cast relies on previews being the only dialogs opened in this test.
    ModalAnswerer answer([&](QDialog *d) {
        pages.push_back(static_cast<report::PreviewDialog *>(d)->pageCount());
        d->reject();
    });
    // No company record: "印表錯誤" before any roster is shown.
    form->ssc預覽列印->click();
    EXPECT_TRUE(messages.saw(QStringLiteral("公司基本資料沒有任何資料!"), QStringLiteral("印表錯誤")));
    EXPECT_EQ(answer.count(), 0);

    // The blanks around the name are deliberate: the name handed to the reports must come out
    // trimmed.
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral(" 好印標籤社 ")});
    form->ssc預覽列印->click();         // short roster: one landscape page
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
    form->ChoosePrintStyle(1);
    form->ssc預覽列印->click();         // detailed: four blocks a page
    EXPECT_EQ(pages, std::vector<int>({1, 2}));

    form->ChoosePrintOption(2);
    // Codes compare as text, and V001 to V005 all sort before V9, so the range holds no vendor.
    form->txt列印範圍[0]->setText(QStringLiteral("V9"));
    form->txt列印範圍[1]->setText(QStringLiteral("V1"));
    form->ssc列印->click();
    EXPECT_TRUE(messages.saw(QStringLiteral("查無任何資料!"), QStringLiteral("訊息")));
    // Still the two previews from before: an empty range gives the message and no window.
    EXPECT_EQ(answer.count(), 2);
}

TEST(VendorFormRegistration, TheBasicDataTileOpensTheVendorForm)
{
    TempDataFolder folder;
    MessageRecorder messages;
    // The form is known by name only after this call; the instance below is then made from the
    // name alone.
    RegisterVendorForm();
    ASSERT_TRUE(isWorkFormRegistered(QStringLiteral("frm廠商管理系統")));
    // The new instance belongs to the caller, so the pointer deletes it at the end of the test.
    std::unique_ptr<QWidget> w(workFormInstance(QStringLiteral("frm廠商管理系統")));
    EXPECT_NE(dynamic_cast<frm廠商管理系統 *>(w.get()), nullptr);
}
