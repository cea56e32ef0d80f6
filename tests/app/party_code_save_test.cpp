// Every form with a box for a customer's, vendor's or employee's code: a
// code typed there and left without Enter is looked up by F8 as Enter would
// look it up. One that names nobody is refused naming it, again and again,
// the focus in its box with the code selected, never emptied, and nothing
// is saved; one that names a party is saved with that party's name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/main_form.h"
#include "core/record_form.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// A code box of a form, and where its save stores the code and the name.
struct Case {
    const char *form;
    const char *key;  // the stored record typed over; null: a new record
    const char *box;
    const char *codeName;  // as the refusal names the code
    const char *known;     // a code naming a party other than the stored one's
    const char *table;
    const char *codeColumn;
    const char *nameColumn;  // null: the name is not stored
    const char *name = nullptr;
    // The other boxes a new record needs before it can be saved.
    std::function<void(RecordForm *)> fill = {};
};

class PartyCodesAtSave : public EveryFormTest {
protected:
    static void typeOver(QLineEdit *box, const char *text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, S(text));
    }
    static void pressF8()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QApplication::processEvents();
    }
    std::string shown() const { return messages.said(); }
};

void setBox(RecordForm *f, const char *name, const char *text) { f->findChild<QLineEdit *>(S(name))->setText(S(text)); }

}  // namespace

TEST_F(PartyCodesAtSave, ATypedCodeIsLookedUpByTheSaveFoundItIsSavedWithItsNameElseRefusedAndKept)
{
    const char *customer = "小華", *vendor = "長春", *employee = "李大同";
    const Case cases[] = {
        {"frm報價作業系統1", "115120001", "txt客戶代號", "客戶代號", "A02", "報價資料", "客戶代號", nullptr},
        {"frm訂單作業系統", "115120001", "txt客戶代號", "客戶代號", "A02", "訂單資料", "客戶代號", nullptr},
        {"frm訂單作業系統", "115120001", "txt品管人員", "品管人員", "E02", "訂單資料", "品管人員", "品管", employee},
        {"frm送貨作業系統", nullptr, "txt客戶代號", "客戶代號", "A02", "送貨資料", "客戶代號", nullptr},
        {"frm送貨作業系統", "115120001", "txt業務員代號", "業務員代號", "E02", "送貨資料", "業務員代號", "業務員名稱",
         employee},
        {"frm發票列印作業", "AB12345678", "txt客戶代號", "客戶代號", "A02", "發票列印作業", "客戶代號", nullptr},
        {"frm客戶發票登錄", "AC00000001", "txt客戶代號", "客戶代號", "A02", "客戶發票登錄", "客戶代號", "客戶簡稱",
         customer},
        {"frm廠商發票登錄", "AD00000001", "txt廠商代號", "廠商代號", "V02", "廠商發票登錄", "廠商代號", "廠商簡稱",
         vendor},
        {"frm收款銷帳作業", nullptr, "txt客戶代號", "客戶代號", "A02", "收款銷帳資料", "客戶代號", nullptr},
        {"frm付款銷帳作業", nullptr, "txt廠商代號", "廠商代號", "V02", "付款銷帳資料", "廠商代號", nullptr},
        {"frm採購作業系統", "1151200001", "txt廠商代號", "廠商代號", "V02", "採購資料", "廠商代號", "廠商簡稱", vendor},
        {"frm採購作業系統", "1151200001", "txt業務員代號", "業務員代號", "E02", "採購資料", "業務員代號", "業務員名稱",
         employee},
        {"frm物料入庫作業", "1151200001", "txt業務員代號", "經辦代號", "E02", "物料入庫資料", "經辦代號", "經辦名稱",
         employee},
        {"frm物料出庫作業", "1151200001", "txt領料人代號", "領料人代號", "E02", "物料出庫資料", "領料人代號",
         "領料人名稱", employee},
        {"frm入庫作業系統", nullptr, "txt客戶代號", "客戶代號", "A02", "產品入庫資料", "客戶代號", nullptr, nullptr,
         [](RecordForm *f) {
             setBox(f, "txt產品代號", "A01-0001");
             setBox(f, "txt入庫數量", "1");
         }},
        {"frm出庫作業系統", nullptr, "txt客戶代號", "客戶代號", "A02", "產品出庫資料", "客戶代號", nullptr, nullptr,
         [](RecordForm *f) {
             setBox(f, "txt產品代號", "A01-0001");
             setBox(f, "txt出庫數量", "1");
         }},
        {"frm客戶管理系統", "A01", "txt業務員代號", "業務員代號", "E02", "客戶資料", "業務員代號", "業務員名稱",
         employee},
        {"frm物料管理系統", "1151201001", "txt廠商代號", "廠商代號", "V02", "物料資料", "廠商代號", "廠商簡稱", vendor},
        {"frm刀模管理系統", "R001", "txt廠商代號", "廠商代號", "V02", "刀模資料", "廠商代號", nullptr},
        {"frm產品管理系統", nullptr, "txt客戶代號", "客戶代號", "A02", "產品資料", "客戶代號", "客戶簡稱", customer,
         [](RecordForm *f) {
             setBox(f, "txt產品代號", "A02-0001");
             setBox(f, "txt產品名稱", "貼紙");
         }},
    };
    storeOneRecordOfEach();
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("客戶全銜"), S("發票稅率"), S("統一編號")},
              {S("A02"), S(customer), S("小華印刷"), 5, S("87654321")});
    insertRow(S("廠商資料"), {S("廠商代號"), S("廠商簡稱"), S("廠商全銜"), S("發票稅率")},
              {S("V02"), S(vendor), S("長春紙業"), 5});
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E02"), S(employee)});
    messages.setFallback(vbYes);

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.box);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        messages.clear();
        if (c.key)
            f->ShowForEdit(S(c.key));
        else
            f->StartNew();
        if (c.fill)
            c.fill(f);
        auto *box = f->findChild<QLineEdit *>(S(c.box));
        ASSERT_NE(box, nullptr);
        const QString table = S(c.table), codeColumn = S(c.codeColumn);
        const int stored = countRows(table);

        typeOver(box, "ZZ9");
        for (int i = 0; i < 2; ++i) {
            messages.clear();
            pressF8();
            ASSERT_EQ(messages.shown().size(), 1u) << shown();
            EXPECT_TRUE(messages.saw(UnknownPartyCodeMessage(S(c.codeName), S("ZZ9")), S("錯誤"))) << shown();
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->selectedText(), S("ZZ9"));
        }
        EXPECT_EQ(countRows(table), stored);
        EXPECT_EQ(countRows(table, codeColumn + S(" = 'ZZ9'")), 0);

        typeOver(box, c.known);
        messages.clear();
        pressF8();
        EXPECT_TRUE(messages.saw(c.key ? f->definition().savedEditMessage : f->definition().savedNewMessage))
            << shown();
        if (c.nameColumn)
            EXPECT_EQ(countRows(table, codeColumn + S(" = ? and ") + S(c.nameColumn) + S(" = ?"), {S(c.known), S(c.name)}),
                      1);
        else
            EXPECT_EQ(countRows(table, codeColumn + S(" = ?"), {S(c.known)}), 1);
        destroyWorkForms();
    }
}

// A code Enter looked up is not looked up again by the save, which would
// take the party over what the clerk typed after; one the box's byte limit
// cut as it was typed is still the clerk's, and looked up.
TEST_F(PartyCodesAtSave, EntersLookUpIsTheLastAndACutCodeIsStillTyped)
{
    storeOneRecordOfEach();
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("客戶全銜"), S("聯絡人")},
              {S("A02"), S("小華"), S("小華印刷"), S("陳先生")});
    messages.setFallback(vbYes);
    const auto open = [](const char *form, const char *key) {
        auto *f = qobject_cast<RecordForm *>(workFormInstance(S(form)));
        showActive(f);
        f->FirstActivation();
        f->ShowForEdit(S(key));
        return f;
    };

    RecordForm *quote = open("frm報價作業系統1", "115120001");
    QLineEdit *customer = quote->box(S("txt客戶代號")), *contact = quote->box(S("txt聯絡人"));
    typeOver(customer, "A02");
    pressEnter(customer);
    EXPECT_EQ(contact->text(), S("陳先生"));
    typeOver(contact, "Lin");
    messages.clear();
    pressF8();
    EXPECT_TRUE(messages.saw(quote->definition().savedEditMessage)) << shown();
    EXPECT_EQ(countRows(S("報價資料"), S("客戶代號 = 'A02' and 聯絡人 = 'Lin'")), 1);

    RecordForm *note = open("frm送貨作業系統", "115120001");
    QLineEdit *salesman = note->box(S("txt業務員代號"));
    typeOver(salesman, "ZZ3456789");
    EXPECT_EQ(salesman->text(), S("ZZ345678"));
    messages.clear();
    pressF8();
    EXPECT_TRUE(messages.saw(UnknownPartyCodeMessage(S("業務員代號"), S("ZZ345678")), S("錯誤"))) << shown();
    EXPECT_EQ(countRows(S("送貨資料"), S("業務員代號 = 'ZZ345678'")), 0);
}

namespace {

// A party code and the boxes the clerk types beside it, on one form.
struct TypedShape {
    const char *form;
    const char *key;  // the stored record typed over; null: a new record
    const char *codeBox;
    const char *code;
    std::vector<std::pair<const char *, const char *>> typed;   // box, what the clerk types
    std::vector<std::pair<const char *, const char *>> filled;  // box, the party's value (none: not judged)
};

enum class Way {
    LeftThenTyped,    // the code typed and left with Tab, then the boxes
    TypedThenCodeF8,  // the boxes first, then the code, and F8 still in its box
    EnterThenTyped,   // the code and Enter, then the boxes
    LeftUntyped,      // the code typed and left; the boxes as the party fills them
    ErasedThenLeft,   // the boxes typed and erased to empty, then the code typed and left
    ErasedThenCodeF8, // the boxes typed and erased to empty, then the code, and F8 still in its box
};

QString columnOf(RecordForm *f, const char *box)
{
    for (const RecordField &field : f->definition().fields)
        if (field.box == S(box))
            return field.column;
    return QString();
}

}  // namespace

// What the screen shows at F8 is what is stored: a box the clerk typed,
// before or after the party's code, is never replaced or recomputed by the
// look-up of a code left without Enter; a box left alone is filled as Enter
// fills it.
TEST_F(PartyCodesAtSave, WhatTheClerkTypedBesideACodeIsWhatTheSaveStores)
{
    storeOneRecordOfEach();
    const QStringList customer = {S("客戶代號"), S("客戶簡稱"), S("統一編號"), S("電話1"), S("聯絡人"),
                                  S("發票稅率"), S("業務員代號"), S("業務員名稱"), S("結帳日")};
    insertRow(S("客戶資料"), customer,
              {S("C001"), S("甲"), S(""), S("02-1111"), S("王先生"), 5, S("E001"), S("王小明"), S("25")});
    insertRow(S("客戶資料"), customer,
              {S("C002"), S("乙"), S("11111111"), S("02-2222"), S("陳小姐"), 5, S("E002"), S("李大華"), S("25")});
    insertRow(S("廠商資料"), {S("廠商代號"), S("廠商簡稱"), S("電話1"), S("聯絡人"), S("發票稅率")},
              {S("V001"), S("丙"), S("04-1111"), S("林先生"), 5});
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E001"), S("王小明")});
    insertRow(S("員工資料"), {S("員工代號"), S("員工姓名")}, {S("E002"), S("李大華")});
    // The registers' stored parties bill without tax: the new party's rate
    // is a change, which recomputes the tax.
    db::execute(S("update 客戶資料 set 發票稅率 = 0 where 客戶代號 = 'A01'"));
    db::execute(S("update 廠商資料 set 發票稅率 = 0 where 廠商代號 = 'V01'"));
    messages.setFallback(vbYes);

    const TypedShape shapes[] = {
        {"frm送貨作業系統", nullptr, "txt客戶代號", "C002",
         {{"txt統一編號", "12345678"}, {"txt聯絡電話", "02-555"}, {"txt業務員代號", "E001"}},
         {{"txt統一編號", "11111111"}, {"txt聯絡電話", "02-2222"}, {"txt業務員代號", "E002"}}},
        {"frm送貨作業系統", nullptr, "txt客戶代號", "C001", {{"txt請款年月", "11601"}}, {}},
        {"frm發票列印作業", "AB12345678", "txt客戶代號", "C002", {{"txt統一編號", "22222222"}},
         {{"txt統一編號", "11111111"}}},
        {"frm發票列印作業", "AB12345678", "txt客戶代號", "C001", {{"txt統一編號", "12345678"}}, {}},
        {"frm客戶發票登錄", "AC00000001", "txt客戶代號", "C002",
         {{"txt金額", "200"}, {"txt發票稅額", "9"}, {"txt發票總額", "209"}}, {}},
        {"frm廠商發票登錄", "AD00000001", "txt廠商代號", "V001",
         {{"txt金額", "200"}, {"txt發票稅額", "9"}, {"txt發票總額", "209"}}, {}},
        {"frm採購作業系統", "1151200001", "txt廠商代號", "V001", {{"txt聯絡人", "Zhang"}, {"txt聯絡電話", "03-1111"}},
         {{"txt聯絡人", "林先生"}, {"txt聯絡電話", "04-1111"}}},
        {"frm報價作業系統1", "115120001", "txt客戶代號", "C002", {{"txt聯絡人", "Li"}, {"txt聯絡電話", "02-1234"}},
         {{"txt聯絡人", "陳小姐"}, {"txt聯絡電話", "02-2222"}}},
    };
    const auto typeInto = [](QLineEdit *box, const char *text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, S(text));
    };
    for (const TypedShape &shape : shapes) {
        for (const Way way : {Way::LeftThenTyped, Way::TypedThenCodeF8, Way::EnterThenTyped, Way::LeftUntyped,
                              Way::ErasedThenLeft, Way::ErasedThenCodeF8}) {
            const bool filled = way == Way::LeftUntyped || way == Way::ErasedThenLeft || way == Way::ErasedThenCodeF8;
            if (filled && shape.filled.empty())
                continue;
            SCOPED_TRACE(std::string(shape.form) + " " + shape.code + " way " + std::to_string(int(way)));
            QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(S(shape.form)));
            ASSERT_TRUE(f);
            showActive(f);
            f->FirstActivation();
            if (shape.key)
                f->ShowForEdit(S(shape.key));
            else
                f->StartNew();
            QLineEdit *code = f->box(S(shape.codeBox));
            ASSERT_NE(code, nullptr);
            const auto typeBoxes = [&] {
                for (const auto &[box, text] : shape.typed)
                    typeInto(f->box(S(box)), text);
            };
            if (way == Way::TypedThenCodeF8)
                typeBoxes();
            if (way == Way::ErasedThenLeft || way == Way::ErasedThenCodeF8) {
                typeBoxes();
                for (const auto &[box, text] : shape.typed) {
                    QLineEdit *typed = f->box(S(box));
                    typed->setFocus(Qt::MouseFocusReason);
                    typed->selectAll();
                    QTest::keyClick(typed, Qt::Key_Backspace);
                }
            }
            typeInto(code, shape.code);
            if (way == Way::EnterThenTyped)
                pressEnter(code);
            else if (way != Way::TypedThenCodeF8 && way != Way::ErasedThenCodeF8)
                QTest::keyClick(code, Qt::Key_Tab);
            if (way == Way::LeftThenTyped || way == Way::EnterThenTyped)
                typeBoxes();
            const auto &expected = filled ? shape.filled : shape.typed;
            // Left empty with the code still in its box, they are filled by F8's look-up.
            if (way != Way::ErasedThenCodeF8) {
                for (const auto &[box, text] : expected)
                    EXPECT_EQ(f->box(S(box))->text(), S(text)) << box << " before F8";
            }

            messages.clear();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
            QApplication::processEvents();
            const RecordFormSpec &spec = f->definition();
            ASSERT_TRUE(messages.saw(shape.key ? spec.savedEditMessage : spec.savedNewMessage)) << shown();
            const QString keyColumn = columnOf(f, spec.keyBox.toUtf8().constData());
            for (const auto &[box, text] : expected) {
                const QString sql = QStringLiteral("select %1 from \"%2\" where %3 order by %4 desc limit 1")
                                        .arg(columnOf(f, box), spec.table,
                                             columnOf(f, shape.codeBox) + S(" = ?"), keyColumn);
                EXPECT_EQ(TrimmedValueText(db::scalar(sql, {S(shape.code)})), S(text)) << box << " stored";
                if (shape.key) {
                    EXPECT_EQ(f->box(S(box))->text(), S(text)) << box << " shown after the save";
                }
            }
            destroyWorkForms();
        }
    }
}
