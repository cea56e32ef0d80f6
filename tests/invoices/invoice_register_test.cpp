// The invoice registers: the store's renumbering and duplicate refusal, the
// moves in 發票日期, 發票號碼 order (also from a row deleted elsewhere), the
// query and list statements with literal texts; the forms as a user drives
// them: the tax at the party's rate, a six-digit date saved with F8, the
// party look-up, the empty query list, the list printout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "invoices/invoice_register_form.h"
#include "invoices/invoice_register_store.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/document.h"
#include "platform/ui/toolbar.h"
#include "tests/support/print_fixture.h"

using registers::Party;

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// 2024-05-03 (113/05/03): customer C001 大華 at 5 %, C002 小%明 at 10 %;
// vendor V001 紙行 at 5 %; a company record.
class InvoiceRegisters : public PrintTest {
protected:
    InvoiceRegisters() : PrintTest(QDate(2024, 5, 3)) {}
    void SetUp() override
    {
        PrintTest::SetUp();
        const QStringList customer{S("客戶代號"), S("客戶簡稱"), S("發票稅率")};
        insertRow(S("客戶資料"), customer, {S("C001"), S("大華"), 5});
        insertRow(S("客戶資料"), customer, {S("C002"), S("小%明"), 10});
        insertRow(S("廠商資料"), {S("廠商代號"), S("廠商簡稱"), S("發票稅率")}, {S("V001"), S("紙行"), 5});
        addCompany({.name = S("測試印刷")});
    }
    static void store(const char *number, const char *date, const char *code = "C001", double amount = 100)
    {
        const QString shortName = db::scalar(S("select 客戶簡稱 from 客戶資料 where 客戶代號 = ?"), {S(code)}).toString();
        registers::store(Party::Customer)
            .save(Document{{{registers::kNumber, S(number)},
                            {registers::kDate, S(date)},
                            {S("客戶代號"), S(code)},
                            {S("客戶簡稱"), shortName},
                            {registers::kAmount, amount},
                            {registers::kTax, amount / 20},
                            {registers::kTotal, amount * 1.05},
                            {registers::kRemark, S("r")}},
                           {}},
                  SaveRequest::forNew());
    }
    static QString column(const char *number, const char *col)
    {
        return db::scalar(QStringLiteral("select \"%1\" from 客戶發票登錄 where 發票號碼 = ?").arg(S(col)), {S(number)})
            .toString();
    }
    static void open(RecordForm &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QApplication::processEvents();
    }
    static void type(QLineEdit *box, const char *text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, S(text));
    }
};

}  // namespace

TEST_F(InvoiceRegisters, ARenumberingMovesTheRowAndANumberInUseIsRefusedWithBothRowsKept)
{
    store("AA00000001", "1130501");
    store("AA00000002", "1130502", "C002", 200);
    const DocumentStore &s = registers::store(Party::Customer);
    std::optional<Document> doc = s.read(S("AA00000001"));
    ASSERT_TRUE(doc);

    doc->header[registers::kNumber] = S("AA00000002");
    try {
        s.save(*doc, SaveRequest::forEdit(S("AA00000001"), true));
        FAIL() << "a number in use was taken";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), registers::kDuplicateMessage);
    }
    EXPECT_EQ(column("AA00000001", "客戶代號"), S("C001"));
    EXPECT_EQ(column("AA00000002", "客戶代號"), S("C002"));
    EXPECT_EQ(countRows(S("客戶發票登錄")), 2);

    // New under a number in use: refused the same way.
    try {
        s.save(*doc, SaveRequest::forNew());
        FAIL() << "a number in use was stored twice";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), registers::kDuplicateMessage);
    }

    doc->header[registers::kNumber] = S("AB00000009");
    EXPECT_EQ(s.save(*doc, SaveRequest::forEdit(S("AA00000001"), true)), S("AB00000009"));
    EXPECT_EQ(countRows(S("客戶發票登錄"), S("發票號碼 = 'AA00000001'")), 0);
    EXPECT_EQ(column("AB00000009", "發票日期"), S("1130501"));
}

TEST_F(InvoiceRegisters, TheMovesFollowDateThenNumberAlsoFromARowDeletedElsewhere)
{
    // A smaller number on a later date comes after a greater one.
    store("B9", "1130501");
    store("A1", "1130502");
    store("C5", "1130502");
    store("A0", "1130503");
    const DocumentStore &s = registers::store(Party::Customer);
    EXPECT_EQ(s.newestNumber(), S("A0"));
    EXPECT_EQ(s.move(kMoveFirst, QString()), S("B9"));
    EXPECT_EQ(s.move(kMoveNext, S("B9")), S("A1"));
    EXPECT_EQ(s.move(kMoveNext, S("A1")), S("C5"));
    EXPECT_EQ(s.move(kMovePrevious, S("B9")), std::nullopt);

    // The form steps from C5 after another workstation deleted it: to its
    // neighbours where it stood.
    MessageRecorder msgs;
    frm客戶發票登錄 f;
    open(f);
    f.ShowForEdit(S("C5"));
    s.remove(S("C5"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(f.txt發票號碼->text(), S("A1"));
    f.ShowForEdit(S("A1"));
    s.remove(S("A1"));
    key(Qt::Key_PageDown);
    EXPECT_EQ(f.txt發票號碼->text(), S("A0"));
    key(Qt::Key_PageDown);
    EXPECT_TRUE(msgs.saw(S("目前的資料錄位置在最後一筆!"), S("訊息")));
    EXPECT_EQ(f.txt發票號碼->text(), S("A0"));
}

TEST_F(InvoiceRegisters, TypedTextsMatchLiterallyAndTheNumberRangeTakesEveryNumberBeginningWithItsEnd)
{
    store("AA00000009", "1130502");
    store("AA00000010", "1130502", "C002");
    store("AA99999999", "1130503", "C002");
    store("AB00000001", "1130503", "C002");
    const auto rows = [](const db::Statement &st) {
        QStringList numbers;
        const RowArray r = db::select(st.sql, st.params);
        for (int i = 0; i < r.rowCount(); ++i)
            numbers << r.text(0, i);
        return numbers.join(u',');
    };
    registers::ListSelection s;
    s.dateFrom = S("1130501");
    s.numberFrom = S("AA00000010");
    s.numberTo = S("AA");
    EXPECT_EQ(s.numberToText(), S("AAzzzzzzzz"));
    EXPECT_EQ(rows(registers::listStatement(Party::Customer, s)), S("AA00000010,AA99999999"));
    // A party text holding % matches it as a character, in code or short name.
    s.numberFrom.clear();
    s.numberTo.clear();
    s.party = S("%");
    EXPECT_EQ(rows(registers::listStatement(Party::Customer, s)), S("AA00000010,AA99999999,AB00000001"));
    s.party = S("C00_");
    EXPECT_EQ(rows(registers::listStatement(Party::Customer, s)), QString());
    s.party = S("C002");
    s.dateTo = S("1130502");
    EXPECT_EQ(rows(registers::listStatement(Party::Customer, s)), S("AA00000010"));

    // The query list: newest date first, then the greater number.
    EXPECT_EQ(rows(registers::queryStatement(Party::Customer, 2, S("%"), S("1130501"), S("1130531"))),
              S("AB00000001,AA99999999,AA00000010"));
    EXPECT_EQ(rows(registers::queryStatement(Party::Customer, 0, S("_A"), S("1130501"), S("1130531"))), QString());
    EXPECT_EQ(rows(registers::queryStatement(Party::Customer, 1, S("C001"), S("1130501"), S("1130531"))),
              S("AA00000009"));
}

// A typed text lists its matches over the range, newest date first and the
// greater number first within a date, numbers compared regardless of case as
// their column stores them; nothing typed lists the whole range.
TEST_F(InvoiceRegisters, TheQueryListKeepsItsRowsAndOrderForEveryCondition)
{
    const QStringList cols{S("發票號碼"), S("發票日期"), S("客戶代號"), S("客戶簡稱"), S("金額"), S("發票稅額"), S("發票總額"), S("說明")};
    insertRow(S("客戶發票登錄"), cols, {S("AA00000001"), S("1120105"), S("C001"), S("大華"), 100, 5, 105, S("一")});
    insertRow(S("客戶發票登錄"), cols, {S("ab00000003"), S("1130502"), S("C002"), S("小%明"), 200, 20, 220, S("二")});
    insertRow(S("客戶發票登錄"), cols, {S("AB00000002"), S("1130502"), S("C002"), S("小%明"), 300, 30, 330, S("三")});
    insertRow(S("客戶發票登錄"), cols, {S("AC00000004"), S("1130503"), S("C001"), S("大華"), 400, 20, 420, S("四")});
    insertRow(S("客戶發票登錄"), cols, {S("AD00000005"), S("1000101"), S("C002"), S("小%明"), 500, 25, 525, S("五")});
    struct Case {
        int condition;
        const char *text, *from, *to, *numbers;
    };
    const Case cases[] = {
        {2, "小", "", "9999999", "ab00000003,AB00000002,AD00000005"},
        {2, "%", "", "9999999", "ab00000003,AB00000002,AD00000005"},
        {2, "小", "1130502", "1130502", "ab00000003,AB00000002"},
        {2, "小", "", "1130502", "ab00000003,AB00000002,AD00000005"},
        {2, "無", "", "9999999", ""},
        {1, "c001", "", "9999999", "AC00000004,AA00000001"},
        {0, "b0000", "", "9999999", "ab00000003,AB00000002"},
        {0, "", "1130501", "1130531", "AC00000004,ab00000003,AB00000002"},
        {1, "", "", "9999999", "AC00000004,ab00000003,AB00000002,AA00000001,AD00000005"},
    };
    for (const Case &c : cases) {
        const db::Statement st = registers::queryStatement(Party::Customer, c.condition, S(c.text), S(c.from), S(c.to));
        const RowArray r = db::select(st.sql, st.params);
        QStringList numbers;
        for (int i = 0; i < r.rowCount(); ++i)
            numbers << r.text(0, i);
        EXPECT_EQ(numbers.join(u','), S(c.numbers)) << c.condition << ' ' << c.text << ' ' << c.from;
    }
    // The columns a row shows, the short name under the party's word.
    const db::Statement st = registers::queryStatement(Party::Customer, 2, S("小"), QString(), S("9999999"));
    const RowArray r = db::select(st.sql, st.params);
    ASSERT_EQ(r.columnCount(), 8);
    QStringList first;
    for (int c = 0; c < r.columnCount(); ++c)
        first << r.text(c, 0);
    EXPECT_EQ(first.join(u'|'), S("ab00000003|1130502|小%明|200|20|220|二|ab00000003"));
    EXPECT_EQ(r.columnIndex(S("客戶")), 2);
    EXPECT_EQ(r.columnIndex(S("H發票號碼")), 7);
}

TEST_F(InvoiceRegisters, TheTaxFollowsThePartysRateNeverAnotherFormsAndTheTotalFollowsTheTax)
{
    MessageRecorder msgs;
    // The rate another form left behind (an indirect document's 0.05).
    shared().TaxRate = 0.05;
    frm客戶發票登錄 f;
    open(f);
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_EQ(f.txt發票日期->text(), S("1130503"));

    // Before a party: no tax.
    type(f.txt金額, "1000");
    pressEnter(f.txt金額);
    EXPECT_EQ(f.txt發票稅額->text(), S("0"));
    EXPECT_EQ(f.txt發票總額->text(), S("1000"));

    // A short name becomes its party's code, the rate its 發票稅率.
    f.txt代號->clear();
    typeText(f.txt代號, S("大華"));
    pressEnter(f.txt代號);
    EXPECT_EQ(f.txt代號->text(), S("C001"));
    EXPECT_EQ(f.lbl簡稱->text(), S("大華"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    const char *table[][3] = {{"1000", "50", "1050"}, {"10", "1", "11"}, {"29", "1", "30"}, {"1010", "51", "1061"}};
    for (const auto &row : table) {
        type(f.txt金額, row[0]);
        pressEnter(f.txt金額);
        EXPECT_EQ(f.txt發票稅額->text(), S(row[1])) << row[0];
        EXPECT_EQ(f.txt發票總額->text(), S(row[2])) << row[0];
    }
    // A new amount without Enter changes nothing; a typed tax moves the total.
    type(f.txt金額, "2000");
    EXPECT_EQ(f.txt發票稅額->text(), S("51"));
    type(f.txt發票稅額, "7");
    EXPECT_EQ(f.txt發票總額->text(), S("2007"));

    // Nothing found and nothing picked: code, name and rate gone.
    {
        ModalAnswerer answer([](QDialog *d) { d->reject(); });
        type(f.txt代號, "ZZ");
        pressEnter(f.txt代號);
        EXPECT_EQ(answer.count(), 1);
    }
    EXPECT_EQ(shared().PickerSeed, S("ZZ"));
    EXPECT_TRUE(f.txt代號->text().isEmpty());
    EXPECT_DOUBLE_EQ(f.TaxRate, 0);
}

TEST_F(InvoiceRegisters, APartyTakenAtAnotherRateRecomputesTheTaxAndTotalAtOnce)
{
    MessageRecorder msgs;
    frm客戶發票登錄 f;
    open(f);
    typeText(f.txt代號, S("C001"));
    pressEnter(f.txt代號);
    type(f.txt金額, "1000");
    pressEnter(f.txt金額);
    ASSERT_EQ(f.txt發票稅額->text(), S("50"));
    // Another party at 10 %: no Enter in the amount needed.
    type(f.txt代號, "C002");
    pressEnter(f.txt代號);
    EXPECT_EQ(f.txt發票稅額->text(), S("100"));
    EXPECT_EQ(f.txt發票總額->text(), S("1100"));
    // A party at the same rate keeps a typed tax.
    type(f.txt發票稅額, "99");
    type(f.txt代號, "C002");
    pressEnter(f.txt代號);
    EXPECT_EQ(f.txt發票稅額->text(), S("99"));
    EXPECT_EQ(f.txt發票總額->text(), S("1099"));
}

TEST_F(InvoiceRegisters, ASixDigitDateSavedWithF8IsStoredPaddedAndATypedCodeIsLookedUp)
{
    MessageRecorder msgs;
    frm客戶發票登錄 f;
    open(f);
    type(f.txt發票號碼, "ab00000001");
    EXPECT_EQ(f.txt發票號碼->text(), S("AB00000001"));
    type(f.txt代號, "C001");
    pressEnter(f.txt代號);
    // Typed over after the look-up, naming nobody: refused, kept.
    type(f.txt代號, "C00");
    type(f.txt金額, "100");
    type(f.txt發票日期, "990101");
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(UnknownPartyCodeMessage(S("客戶代號"), S("C00")), S("錯誤")));
    EXPECT_EQ(QApplication::focusWidget(), f.txt代號);
    EXPECT_EQ(countRows(S("客戶發票登錄")), 0);
    // Typed over again, naming a customer: saved with its name.
    type(f.txt代號, "C002");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    EXPECT_EQ(column("AB00000001", "發票日期"), S("0990101"));
    EXPECT_EQ(column("AB00000001", "客戶代號"), S("C002"));
    EXPECT_FALSE(column("AB00000001", "客戶簡稱").isEmpty());
    EXPECT_EQ(column("AB00000001", "金額").toDouble(), 100);
    // A fresh row follows.
    EXPECT_EQ(f.ModeWord, kModeNew);
    EXPECT_TRUE(f.txt發票號碼->text().isEmpty());

    // The date is checked before the blanks: a bad date with no number.
    msgs.clear();
    type(f.txt發票日期, "1130230");
    key(Qt::Key_F8);
    ASSERT_EQ(msgs.shown().size(), 1u);
    EXPECT_EQ(msgs.last(), registers::kDateMessage);
    type(f.txt發票日期, "1130203");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_EQ(msgs.last(), registers::kRequiredMessage);

    // A number in use is refused under 儲存錯誤.
    type(f.txt發票號碼, "AB00000001");
    msgs.clear();
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(registers::kDuplicateMessage, S("儲存錯誤")));
    EXPECT_EQ(countRows(S("客戶發票登錄")), 1);
}

TEST_F(InvoiceRegisters, ShowingTakesThePartyFromTheMasterAndARenumberingEndsOnTheRenumberedRow)
{
    store("A2", "1130502");
    store("A1", "1130501", "C002");
    db::execute(S("update 客戶發票登錄 set 客戶簡稱 = 'old' where 發票號碼 = 'A2'"));
    registers::store(Party::Customer)
        .save(Document{{{registers::kNumber, S("A3")}, {registers::kDate, S("1130503")}}, {}}, SaveRequest::forNew());
    MessageRecorder msgs;
    frm客戶發票登錄 f;
    open(f);
    f.ToolbarClick(S("edit"));
    // The newest row has no party: empty, and the rate back to none.
    EXPECT_EQ(f.CurrentCode(), S("A3"));
    EXPECT_TRUE(f.txt代號->text().isEmpty());
    EXPECT_DOUBLE_EQ(f.TaxRate, 0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(f.lbl簡稱->text(), S("大華"));
    EXPECT_EQ(f.txt發票稅額->text(), S("5"));
    EXPECT_EQ(f.txt發票總額->text(), S("105"));
    EXPECT_DOUBLE_EQ(f.TaxRate, 0.05);
    EXPECT_TRUE(f.txt發票號碼->isReadOnly());

    // The number unlocks after its question, then takes a free number.
    msgs.answer(vbYes);
    QTest::mouseClick(f.txt發票號碼, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw(S("確定修改發票號碼?"), S("詢問")));
    EXPECT_FALSE(f.txt發票號碼->isReadOnly());
    type(f.txt發票號碼, "A9");
    key(Qt::Key_F8);
    EXPECT_TRUE(msgs.saw(S("資料更新完畢!"), S("資料更新")));
    EXPECT_EQ(countRows(S("客戶發票登錄"), S("發票號碼 = 'A2'")), 0);
    EXPECT_EQ(column("A9", "客戶簡稱"), S("大華"));
    EXPECT_EQ(f.txt發票號碼->text(), S("A9"));
    EXPECT_EQ(f.lbl簡稱->text(), S("大華"));
}

TEST_F(InvoiceRegisters, AnEmptyQueryListOpensNothingAndTheListPrintsTheRangeWithItsSums)
{
    store("A1", "1130420", "C001", 1000);
    store("A2", "1130502", "C002", 29);
    MessageRecorder msgs;
    frm客戶發票登錄 f;
    open(f);
    key(Qt::Key_F2);
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_EQ(f.txt查詢日期[0]->text(), S("1130301"));
    EXPECT_EQ(f.txt查詢日期[1]->text(), S("1130531"));
    EXPECT_EQ(f.MSHFlexGrid1->text(0, 0), S("A2"));
    EXPECT_EQ(f.statusPanel(2)->text(), S("2"));

    f.ChooseQueryOption(1);
    f.txt查詢內容->setText(S("NONE"));
    f.ConfirmConditions();
    EXPECT_EQ(f.statusPanel(2)->text(), S("0"));
    QTest::keyClick(f.MSHFlexGrid1, Qt::Key_Return);
    EXPECT_EQ(f.ModeWord, kModeQuery);
    EXPECT_TRUE(msgs.shown().empty());

    key(Qt::Key_F4);
    EXPECT_EQ(f.ModeWord, kModePrint);
    EXPECT_EQ(f.txt列印日期[0]->text(), S("1130301"));
    EXPECT_TRUE(f.txt列印範圍[0]->text().isEmpty());
    EXPECT_EQ(f.txt列印範圍[1]->text(), S("zzzzzzzzzz"));
    const report::Document doc = PreviewedBy(f.ssc預覽列印);
    ASSERT_EQ(doc.pages.size(), 1u);
    for (const char *t : {"客戶發票明細表", "測試印刷", "113/03/01", "113/05/31", "大華", "小%明", "1,029", "51", "1,080", "2"})
        EXPECT_TRUE(doc.pages[0].hasText(S(t))) << t;
    EXPECT_EQ(shared().PrintTo, S("zzzzzzzzzz"));

    f.txt列印對象->setText(S("NOBODY"));
    msgs.clear();
    PreviewedBy(f.ssc預覽列印);
    EXPECT_TRUE(msgs.saw(S("查無任何資料!"), S("訊息")));
}

TEST_F(InvoiceRegisters, TheVendorTwinKeepsItsOwnTableNamesAndPicker)
{
    MessageRecorder msgs;
    frm廠商發票登錄 f;
    open(f);
    EXPECT_EQ(f.windowTitle(), S("廠商發票登錄"));
    EXPECT_EQ(f.txt代號->objectName(), S("txt廠商代號"));
    EXPECT_EQ(f.lbl簡稱->objectName(), S("lbl廠商簡稱"));
    type(f.txt發票號碼, "V1");
    typeText(f.txt代號, S("紙行"));
    pressEnter(f.txt代號);
    EXPECT_EQ(f.txt代號->text(), S("V001"));
    type(f.txt金額, "1000");
    pressEnter(f.txt金額);
    EXPECT_EQ(f.txt發票總額->text(), S("1050"));
    key(Qt::Key_F8);
    EXPECT_EQ(joinedRows(S("select 廠商簡稱, '/', 發票總額 from 廠商發票登錄 where 發票號碼 = 'V1'")),
              S("紙行/1050"));
    // Esc closes at once on an untouched fresh row.
    msgs.clear();
    key(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty());
}
