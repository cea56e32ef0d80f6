/*
 * Runs the customer master on the shared record form. customerSpec() describes boxes, messages,
 * queries and print styles; the constructor adds a salesman button, a name label and a
 * quick-search frame; the store overrides pass the base form's requests to the customers
 * functions. Salesman look-ups hand over their result in shared().PickedRow, which
 * LookUpSalesman() clears and fills and the salesman handlers read. A quick search opens the
 * customer it finds or falls back to the query panel.
 */
#include "masters/customer_form.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/main_form.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/customer_roster_reports.h"
#include "masters/customer_store.h"
#include "masters/employee_picker.h"
#include "masters/lookups.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

RecordFormSpec customerSpec()
{
    using F = RecordField;
    // Makes a field with the wide flag set, for the long names, addresses and notes. An empty
    // label, as on the second and third delivery address, leaves those lines to read on from the
    // one above.
    const auto wide = [](const char *box, const char *label, int limit) {
        F f = F::make(box, label, limit);
        f.wide = true;
        return f;
    };
    F date = F::make("txt建檔日期", "建檔日期:", 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = QStringLiteral("「建檔日期」日期輸入錯誤!");
    F rate = F::make("txt發票稅率", "發票稅率:", 4, F::Digits);
    rate.rightAligned = true;
    rate.numeric = true;
    rate.after = QStringLiteral("%");

    RecordFormSpec s;
    s.formName = QStringLiteral("frm客戶管理系統");
    s.caption = QStringLiteral("客戶管理系統");
    s.table = QStringLiteral("客戶資料");
    s.keyBox = QStringLiteral("txt客戶代號");
    s.firstBox = QStringLiteral("txt客戶簡稱");
    s.fieldsPerRow = 3;
    s.fields = {
        F::make("txt客戶代號", "客戶代號:", 10, F::Upper),
        F::make("txt客戶簡稱", "客戶簡稱:", 15),
        date,
        wide("txt客戶全銜", "客戶全銜:", 50),
        F::make("txt收款方式", "收款方式:", 15),
        F::make("txt負責人", "負  責  人:", 20),
        F::make("txt聯絡人", "聯  絡  人:", 20),
        rate,
        F::make("txt電話1", "電話 (一):", 20),
        F::make("txt電話2", "電話 (二):", 20),
        F::make("txt結帳日", "結  帳  日:", 2, F::Digits),
        F::make("txt行動電話", "行動電話:", 20),
        F::make("txt傳真號碼", "傳真號碼:", 20),
        F::make("txt統一編號", "統一編號:", 14),
        wide("txt通訊地址", "通訊地址:", 80),
        wide("txt送貨地址1", "送貨地址:", 80),
        wide("txt送貨地址2", "", 80),
        wide("txt送貨地址3", "", 80),
        wide("txtEMAIL", "E-MAIL  :", 80),
        wide("txt備註", "備　　註:", 80),
        F::make("txt業務員代號", "業務人員:", 10, F::Upper),
    };
    s.requiredBoxes = {QStringLiteral("txt客戶代號"), QStringLiteral("txt客戶簡稱"), QStringLiteral("txt客戶全銜")};
    s.requiredMessage = QStringLiteral("「客戶代號」、「客戶簡稱」、「客戶全銜」欄位不可為空白!");
    s.showErrorMessage = QStringLiteral("依客戶代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改客戶代號?");
    s.newestErrorTitle = QStringLiteral("取得所有客戶代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得客戶代號流水號錯誤");
    // Positions matter: QuickFindCustomer() opens the query panel with option 1 for a name and
    // option 2 for a telephone number, so an option inserted before these has to change the
    // numbers there. The third text of an entry is the column and can differ from the caption, as
    // 電話1 does under 聯絡電話.
    s.queryOptions = {
        {QStringLiteral("客戶代號"), QStringLiteral("客戶代號:"), QStringLiteral("客戶代號"), 10},
        {QStringLiteral("客戶簡稱"), QStringLiteral("客戶簡稱:"), QStringLiteral("客戶簡稱"), 20},
        {QStringLiteral("聯絡電話"), QStringLiteral("聯絡電話:"), QStringLiteral("電話1"), 19},
        {QStringLiteral("統一編號"), QStringLiteral("統一編號:"), QStringLiteral("統一編號"), 14},
        {QStringLiteral("通訊地址"), QStringLiteral("通訊地址:"), QStringLiteral("通訊地址"), 20},
        {QStringLiteral("結 帳 日"), QStringLiteral("結 帳 日:"), QStringLiteral("結帳日"), 2},
    };
    s.defaultQueryOption = 1;
    s.listWidthsTwips = {1100, 1550, 1200, 1800, 1700, 1500, 1100, 0};
    s.printStyles = {QStringLiteral("簡易報表1"), QStringLiteral("簡易報表2"), QStringLiteral("詳細報表")};
    s.rangeLimit = 10;
    s.rangeBoxesEditableOnPrintEntry = true;
    s.limitMessageAfterMoveFailure = true;
    s.reloadReportsFailure = false;
    return s;
}

}  // namespace

frm客戶管理系統::frm客戶管理系統(QWidget *parent) : RecordForm(customerSpec(), parent)
{
    // Finds a box by its name in customerSpec(); the names below have to match the ones there
    // exactly.
    auto b = [this](const char *name) { return box(QString::fromUtf8(name)); };
    txt客戶代號 = b("txt客戶代號");
    txt客戶簡稱 = b("txt客戶簡稱");
    txt建檔日期 = b("txt建檔日期");
    txt客戶全銜 = b("txt客戶全銜");
    txt收款方式 = b("txt收款方式");
    txt負責人 = b("txt負責人");
    txt聯絡人 = b("txt聯絡人");
    txt發票稅率 = b("txt發票稅率");
    txt電話1 = b("txt電話1");
    txt電話2 = b("txt電話2");
    txt結帳日 = b("txt結帳日");
    txt行動電話 = b("txt行動電話");
    txt傳真號碼 = b("txt傳真號碼");
    txt統一編號 = b("txt統一編號");
    txt通訊地址 = b("txt通訊地址");
    txt送貨地址1 = b("txt送貨地址1");
    txt送貨地址2 = b("txt送貨地址2");
    txt送貨地址3 = b("txt送貨地址3");
    txtEMAIL = b("txtEMAIL");
    txt備註 = b("txt備註");
    txt業務員代號 = b("txt業務員代號");

    QGridLayout *g = recordLayout();
    int row = 0;
    // Finds the first row below the record boxes: one past the last row with an item in column 0.
    // With rows 0 to 9 in use, row becomes 10. rowCount() alone would not do, since a grid can
    // count rows that hold nothing.
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->itemAtPosition(r, 0))
            row = r + 1;
    lbl業務員名稱 = new QLabel(pic基本資料);
    lbl業務員名稱->setObjectName(QStringLiteral("lbl業務員名稱"));
    lbl業務員名稱->setMinimumWidth(twipsToPixels(1500));
    scmd業務員代號 = new QPushButton(QStringLiteral("..."), pic基本資料);
    scmd業務員代號->setObjectName(QStringLiteral("scmd業務員代號"));
    // Without focus of its own the button is skipped by Tab, and clicking it does not take the
    // focus from the box being edited.
    scmd業務員代號->setFocusPolicy(Qt::NoFocus);
    // row - 1 is meant to be the line of txt業務員代號, which therefore has to stay the last field in
    // customerSpec(). The quick-search frame goes on the row after it.
    g->addWidget(scmd業務員代號, row - 1, 2);
    g->addWidget(lbl業務員名稱, row - 1, 3, 1, 2);

    SSFrame1 = new QGroupBox(QStringLiteral("速查"), pic基本資料);
    SSFrame1->setObjectName(QStringLiteral("SSFrame1"));
    auto *q = new QHBoxLayout(SSFrame1);
    txt簡稱 = new QLineEdit(SSFrame1);
    txt簡稱->setObjectName(QStringLiteral("txt簡稱"));
    txt電話 = new QLineEdit(SSFrame1);
    txt電話->setObjectName(QStringLiteral("txt電話"));
    scmd簡稱查詢 = new QPushButton(QStringLiteral("查詢"), SSFrame1);
    scmd簡稱查詢->setObjectName(QStringLiteral("scmd簡稱查詢"));
    scmd電話查詢 = new QPushButton(QStringLiteral("查詢"), SSFrame1);
    scmd電話查詢->setObjectName(QStringLiteral("scmd電話查詢"));
    // The same limits as query options 1 and 2 (20 and 19), so text typed here also fits the query
    // panel when the search falls back to it.
    LimitBig5Bytes(txt簡稱, 20, QString());
    LimitBig5Bytes(txt電話, 19, QString());
    SelectAllOnFocus(txt簡稱);
    SelectAllOnFocus(txt電話);
    q->addWidget(new QLabel(QStringLiteral("客戶:"), SSFrame1));
    q->addWidget(txt簡稱);
    q->addWidget(scmd簡稱查詢);
    q->addWidget(new QLabel(QStringLiteral("電話:"), SSFrame1));
    q->addWidget(txt電話);
    q->addWidget(scmd電話查詢);
    g->addWidget(SSFrame1, row, 0, 1, 9);

    // Enter proposes a full name from the short one, "ABC" becoming "ABC有限公司", but only while the
    // full name is blank, so a name already entered is kept.
    connect(txt客戶簡稱, &QLineEdit::returnPressed, this, [this] {
        if (txt客戶全銜->text().trimmed().isEmpty())
            txt客戶全銜->setText(txt客戶簡稱->text() + QStringLiteral("有限公司"));
    });
    // In the same way Enter copies the postal address to the first delivery address when that is
    // blank; the other two are not touched.
    connect(txt通訊地址, &QLineEdit::returnPressed, this, [this] {
        if (txt送貨地址1->text().trimmed().isEmpty())
            txt送貨地址1->setText(txt通訊地址->text());
    });
    // Any change of the code clears the name, so that an old name does not stand beside a new
    // code. This holds for setText() as well as typing, which is why code elsewhere has to set the
    // code first and the name after it.
    connect(txt業務員代號, &QLineEdit::textChanged, lbl業務員名稱, [this] { lbl業務員名稱->clear(); });
    connect(txt業務員代號, &QLineEdit::returnPressed, this, [this] { salesmanEnter(); });
    connect(scmd業務員代號, &QPushButton::clicked, this, [this] { salesmanButton(); });
    addPartyCodeBox(EmployeeCodeBox(txt業務員代號, lbl業務員名稱, QStringLiteral("業務員代號"),
                                    QStringLiteral("依員工代號取得員工資料錯誤")));
    connect(txt簡稱, &QLineEdit::returnPressed, scmd簡稱查詢, &QPushButton::click);
    connect(txt電話, &QLineEdit::returnPressed, scmd電話查詢, &QPushButton::click);
    // Both buttons run the same search, which reads both boxes; Enter in either box acts as a
    // click on the button beside it.
    connect(scmd簡稱查詢, &QPushButton::clicked, this, [this] { quickSearch(); });
    connect(scmd電話查詢, &QPushButton::clicked, this, [this] { quickSearch(); });
}

// ---- Store ------------------------------------------------------------------------------

std::optional<QString> frm客戶管理系統::storeNewestCode() { return customers::newestCode(); }
std::optional<QString> frm客戶管理系統::storeMove(const QString &w, const QString &c) { return customers::move(w, c); }
std::optional<QVariantMap> frm客戶管理系統::storeRead(const QString &code) { return customers::read(code); }
QString frm客戶管理系統::storeProposeCode() { return customers::proposeCode(); }
QString frm客戶管理系統::storeSave(const QVariantMap &v, const SaveRequest &r) { return customers::save(v, r); }
void frm客戶管理系統::storeDelete(const QString &code, const RecordContent *shown) { customers::remove(code, shown); }

// Starting values for a new customer: today's date in the ROC calendar, a tax rate of 5, which is
// a percentage as the box shows "%" after it, and closing day 31.
void frm客戶管理系統::newRecordDefaults()
{
    txt建檔日期->setText(TodayRoc());
    txt發票稅率->setText(QStringLiteral("5"));
    txt結帳日->setText(QStringLiteral("31"));
}

// The salesman's name is a label and not a field of the spec, so it is filled from the row here.
// It has to happen after the code box is filled, because a change of the code clears the label.
void frm客戶管理系統::afterShow(const QVariantMap &row)
{
    lbl業務員名稱->setText(row.value(QStringLiteral("業務員名稱")).toString().trimmed());
}

// Adds the name shown in the label to the values of the base form, under the same key that
// afterShow() reads, since the label is not among the spec's boxes.
QVariantMap frm客戶管理系統::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    v.insert(QStringLiteral("業務員名稱"), lbl業務員名稱->text().trimmed());
    return v;
}

db::Statement frm客戶管理系統::buildQuery() const
{
    return customers::queryStatement(queryOption(), txt查詢內容->text());
}

// ---- Salesman ------------------------------------------------------------------------------

void frm客戶管理系統::LookUpSalesman(const QString &text)
{
    // Emptied first, so that after a failure or an unknown code the caller finds an empty code and
    // not the result of an earlier pick.
    shared().PickedRow = {};
    QStringList found;
    // The error text is kept until the block below has ended, so the wait cursor is gone before
    // the message box opens.
    QString error;
    {
        WaitCursor wait;
        QCoreApplication::processEvents();
        try {
            found = lookups::employee(text);
        } catch (const DbError &e) {
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("依員工代號取得員工資料錯誤"));
        return;
    }
    // The look-up returns the code at 0 and the name at 1; an empty list means no such employee
    // and leaves PickedRow empty.
    if (!found.isEmpty()) {
        shared().PickedRow[size_t(EmployeePick::Code)] = found.value(0);
        shared().PickedRow[size_t(EmployeePick::Name)] = found.value(1);
    }
}

// Enter in the code box tries the typed code first and opens the picker, seeded with the same
// text, when that yields nothing. A failed look-up takes this path too, after its message.
void frm客戶管理系統::salesmanEnter()
{
    const QString text = txt業務員代號->text().trimmed();
    LookUpSalesman(text);
    if (picked(EmployeePick::Code).isEmpty())
        PickEmployee(text, this);
    // Taken over without a check, unlike in salesmanButton(): if there is still no code, box and
    // label are both emptied. The code goes first because its change clears the label.
    txt業務員代號->setText(picked(EmployeePick::Code));
    lbl業務員名稱->setText(picked(EmployeePick::Name));
}

// The button goes straight to the picker. When no code comes back, the box and the label stay as
// they were.
void frm客戶管理系統::salesmanButton()
{
    PickEmployee(txt業務員代號->text().trimmed(), this);
    if (picked(EmployeePick::Code).isEmpty())
        return;
    txt業務員代號->setText(picked(EmployeePick::Code));
    lbl業務員名稱->setText(picked(EmployeePick::Name));
    txt業務員代號->setFocus();
}

// ---- Quick search ------------------------------------------------------------------------------

void frm客戶管理系統::quickSearch()
{
    const QString name = txt簡稱->text().trimmed();
    const QString phone = txt電話->text().trimmed();
    if (name.isEmpty() && phone.isEmpty()) {
        MsgBox(QStringLiteral("請輸入欲查詢資料!"), vbExclamation, QStringLiteral("訊息"));
        return;
    }
    // One of the two may be empty here, but not both; spaces alone count as empty.
    QuickFindCustomer(name, phone);
}

// Looks for the customer by short name and telephone, and needs at least one of them. A database
// error is reported and ends the search, so it is not mistaken for "no match" and the query panel
// is not opened.
void frm客戶管理系統::QuickFindCustomer(const QString &shortName, const QString &phone)
{
    QString code;
    try {
        WaitCursor wait;
        QCoreApplication::processEvents();
        code = customers::quickFind(shortName, phone);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("速查錯誤"));
        return;
    }
    if (!code.isEmpty()) {
        // The record now on the form comes first: if LeaveRecordFirst() refuses, the found
        // customer is not shown, and the search still ends here without turning to the query
        // panel.
        if (LeaveRecordFirst(&code))
            ShowForEdit(code);
        return;
    }
    // No exact match: a contains-search on the query panel, by the name when one was typed.
    if (!shortName.isEmpty())
        ListOnQueryPanel(1, txt簡稱->text());
    else
        ListOnQueryPanel(2, txt電話->text());
}

// ---- Printing ------------------------------------------------------------------------------

void frm客戶管理系統::PrintCustomerRoster(bool preview)
{
    // Read once, so both ends of the range come from the same state of the print panel. The ::
    // below is needed because this member hides the free function of the same name.
    const PrintSelection sel = printSelection();
    ::PrintCustomerRoster(printStyle(), preview, sel.from, sel.to, this);
}

// Makes the form available by name; a new form is created each time the factory runs.
void RegisterCustomerForm()
{
    registerWorkForm(QStringLiteral("frm客戶管理系統"), [] { return new frm客戶管理系統; });
}
