/*
 * Builds the vendor form from a spec of twenty fields and connects it to the vendor store
 * functions. RecordForm works with maps keyed by column name while the store works with
 * VendorRecord, so recordFrom and storeRead convert between the two by walking VendorColumns. The
 * quick search looks for an exact match first and opens it for editing, or else falls back to a
 * list on the query panel. Option and style numbers are positions in the spec's lists, and the
 * query and print methods rely on them.
 */
#include "masters/vendor_form.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/main_form.h"
#include "core/vb.h"
#include "masters/vendor_roster_reports.h"
#include "masters/vendor_store.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

RecordFormSpec vendorSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm廠商管理系統");
    s.caption = QStringLiteral("廠商管理系統");
    s.table = QStringLiteral("廠商資料");
    s.keyBox = QStringLiteral("txt廠商代號");
    s.readsOpenWithKey = false;
    s.reloadReportsFailure = false;
    s.firstBox = QStringLiteral("txt廠商簡稱");
    s.fieldsPerRow = 3;

    // The entry is seven digits at most; rocDate marks it as a Republic of China calendar date,
    // and dateMessage is the text that goes with a wrong one.
    F date = F::make("txt建檔日期", "建檔日期:", 7, F::Digits);
    date.rocDate = true;
    date.dateMessage = QStringLiteral("「建檔日期」日期輸入錯誤!");
    F rate = F::make("txt發票稅率", "發票稅率:", 4, F::Digits);
    rate.rightAligned = true;
    rate.numeric = true;
    rate.after = QStringLiteral("%");
    // Takes the field by value and returns the changed copy, so it can wrap a make call directly
    // inside the list below.
    const auto wide = [](F f) {
        f.wide = true;
        return f;
    };
    // 50 bytes: room for 25 Chinese characters, over the left and middle places.
    F fullName = F::make("txt廠商全銜", "廠商全銜:", 50);
    fullName.span = 2;
    // The order here is a contract with the members array in the constructor, which pairs boxes
    // and pointers by position. It also makes the rows of three: 廠商全銜 takes two places, so 付款方式
    // completes the second row.
    s.fields = {
        F::make("txt廠商代號", "廠商代號:", 10, F::Upper),
        F::make("txt廠商簡稱", "廠商簡稱:", 15),
        date,
        fullName,
        F::make("txt付款方式", "付款方式:", 15),
        F::make("txt負責人", "負  責  人:", 20),
        F::make("txt聯絡人", "聯  絡  人:", 20),
        rate,
        F::make("txt電話1", "電話 (一):", 20),
        F::make("txt電話2", "電話 (二):", 20),
        F::make("txt結帳日", "結  帳  日:", 2, F::Digits),
        F::make("txt行動電話", "行動電話:", 20),
        F::make("txt傳真號碼", "傳真號碼:", 20),
        F::make("txt統一編號", "統一編號:", 14),
        wide(F::make("txt通訊地址", "通訊地址:", 80)),
        wide(F::make("txt送貨地址1", "送貨地址:", 80)),
        wide(F::make("txt送貨地址2", "", 80)),
        wide(F::make("txt送貨地址3", "", 80)),
        wide(F::make("txtEMAIL", "E-MAIL  :", 80)),
        wide(F::make("txt備註", "備　　註:", 80)),
    };
    s.requiredBoxes = {QStringLiteral("txt廠商代號"), QStringLiteral("txt廠商簡稱"), QStringLiteral("txt廠商全銜")};
    s.requiredMessage = VendorCheckMessage(VendorCheck::BlankRequired);

    s.showErrorMessage = QStringLiteral("依廠商代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改廠商代號?");
    s.newestErrorTitle = QStringLiteral("取得所有廠商代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得廠商代號流水號錯誤");

    const QStringList captions = {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"), QStringLiteral("聯絡電話"),
                                  QStringLiteral("統一編號"), QStringLiteral("通訊地址"), QStringLiteral("結 帳 日")};
    // The index i is the option number throughout: caption, limit and, later, BuildVendorQuery all
    // go by it. The quick search also names options 1 and 2 directly, so moving a caption means
    // changing those calls as well.
    for (int i = 0; i < captions.size(); ++i)
        s.queryOptions.push_back({captions[i], VendorQueryCaption(i), QString(), VendorQueryLimit(i)});
    s.defaultQueryOption = 1;
    for (int w : VendorQueryColumnWidths())
        s.listWidthsTwips << w;

    // Position 0 must stay the brief style, because printRecords asks for the brief roster when
    // printStyle() is 0.
    s.printStyles = {QStringLiteral("簡易報表"), QStringLiteral("詳細報表")};
    s.rangeLimit = 10;
    return s;
}

// Copies the values column by column through VendorField, which gives access to the matching
// member of r. A column absent from the map becomes an empty string, since QVariantMap::value then
// returns an invalid QVariant.
VendorRecord recordFrom(const QVariantMap &values)
{
    VendorRecord r;
    for (const QString &col : VendorColumns())
        VendorField(r, col) = values.value(col).toString();
    return r;
}

} // namespace

frm廠商管理系統::frm廠商管理系統(QWidget *parent) : RecordForm(vendorSpec(), parent)
{
    // Addresses of the member pointers, one for each field of the spec and in the same order. A
    // field added to the spec needs an entry at the same place here, or the loop would run past
    // the end of the array.
    QLineEdit **members[] = {
        &txt廠商代號, &txt廠商簡稱, &txt建檔日期, &txt廠商全銜, &txt付款方式, &txt負責人, &txt聯絡人,
        &txt發票稅率, &txt電話1,    &txt電話2,    &txt結帳日,   &txt行動電話, &txt傳真號碼, &txt統一編號,
        &txt通訊地址, &txt送貨地址1, &txt送貨地址2, &txt送貨地址3, &txtEMAIL,  &txt備註,
    };
    for (size_t i = 0; i < definition().fields.size(); ++i)
        *members[i] = box(definition().fields[i].box);

    // The full name shows all 25 Chinese characters its 50 bytes hold.
    const int frame = 2 * txt廠商全銜->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, txt廠商全銜);
    const int text = txt廠商全銜->fontMetrics().horizontalAdvance(QString(25, QChar(0x570B)));
    // Text width plus both frame edges plus 8 spare pixels: with glyphs 16 pixels wide and a frame
    // of 1, that is 400 + 2 + 8 = 410.
    txt廠商全銜->setMinimumWidth(text + frame + 8);

    // Enter in the short name: a missing full name becomes the company form
    // of the short name.
    connect(txt廠商簡稱, &QLineEdit::returnPressed, this, [this] {
        // A full name already typed is left alone. The result fits its box: at most 15 bytes of
        // short name and 8 for the four added characters make 23 of the 50 allowed.
        if (vb::Trim(txt廠商全銜->text()).isEmpty())
            txt廠商全銜->setText(txt廠商簡稱->text() + QStringLiteral("有限公司"));
    });
    // Enter in the postal address: an empty first delivery line takes it.
    connect(txt通訊地址, &QLineEdit::returnPressed, this, [this] {
        // Both address boxes allow 80 bytes, so the copy is never cut short.
        if (vb::Trim(txt送貨地址1->text()).isEmpty())
            txt送貨地址1->setText(txt通訊地址->text());
    });
    buildQuickSearch();
}

// Adds the quick-search frame beneath the record boxes. It must run after RecordForm has laid out
// the panel, because the frame's place is taken from the layout's current row and column counts.
void frm廠商管理系統::buildQuickSearch()
{
    SSFrame1 = new QGroupBox(QStringLiteral("速查"), pic基本資料);
    SSFrame1->setObjectName(QStringLiteral("SSFrame1"));
    auto *h = new QHBoxLayout(SSFrame1);
    // Creates one label, box and button, and stores the two widgets in the members passed by
    // reference. The connections capture only this or use the widgets themselves, so nothing
    // refers to the local variables once the function has returned.
    const auto pair = [&](const QString &label, const QString &boxName, const QString &buttonName, int limit,
                          QLineEdit *&box, QPushButton *&button) {
        h->addWidget(new QLabel(label, SSFrame1));
        box = new QLineEdit(SSFrame1);
        box->setObjectName(boxName);
        LimitBig5Bytes(box, limit, QString());
        SelectAllOnFocus(box);
        h->addWidget(box);
        button = new QPushButton(QStringLiteral("查"), SSFrame1);
        button->setObjectName(buttonName);
        h->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { QuickSearchClick(); });
        // Enter goes through the button's click, so keyboard and mouse reach the same handler.
        connect(box, &QLineEdit::returnPressed, button, &QPushButton::click);
    };
    pair(QStringLiteral("廠商:"), QStringLiteral("txt簡稱"), QStringLiteral("scmd簡稱查詢"), 20, txt簡稱, scmd簡稱查詢);
    pair(QStringLiteral("電話:"), QStringLiteral("txt電話"), QStringLiteral("scmd電話查詢"), 19, txt電話, scmd電話查詢);
    h->addStretch(1);
    // rowCount() is the first row after those in use, and the span over all columns gives the
    // frame the panel's full width.
    recordLayout()->addWidget(SSFrame1, recordLayout()->rowCount(), 0, 1, recordLayout()->columnCount());
}

// Serves both buttons, and so reads both boxes whichever was pressed. Text of blanks only counts
// as empty, and with both empty no search is made.
void frm廠商管理系統::QuickSearchClick()
{
    const QString shortName = vb::Trim(txt簡稱->text());
    const QString phone = vb::Trim(txt電話->text());
    if (shortName.isEmpty() && phone.isEmpty()) {
        MsgBox(QStringLiteral("請輸入欲查詢資料!"), vbExclamation, QStringLiteral("訊息"));
        return;
    }
    QuickFindVendor(shortName, phone);
}

// Looks the vendor up by the arguments and, when there is no match, lists vendors by the text
// standing in the boxes. A failed lookup ends with the message and does not go on to the list.
void frm廠商管理系統::QuickFindVendor(const QString &shortName, const QString &phone)
{
    std::optional<QString> code;
    try {
        // The try block ends the life of wait, so it is already destroyed when the catch block
        // shows its message box.
        WaitCursor wait;
        QCoreApplication::processEvents();
        // The leading :: picks the store's free function; without it the name would mean this
        // member.
        code = ::QuickFindVendor(shortName, phone);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("速查錯誤"));
        return;
    }
    if (code) {
        // The record on screen has to be left first, and the code found is opened only if that
        // succeeds. Either way the search ends here, since a match was found.
        if (LeaveRecordFirst(&*code))
            ShowForEdit(*code);
        return;
    }
    // No exact match: a contains-search on the query panel, by the name when one was typed.
    if (!shortName.isEmpty())
        ListOnQueryPanel(1, txt簡稱->text());
    else
        ListOnQueryPanel(2, txt電話->text());
}

std::optional<QString> frm廠商管理系統::storeNewestCode() { return NewestVendorCode(); }

// Translates the direction word into a VendorMove. A word that is none of the three compared here
// counts as First.
std::optional<QString> frm廠商管理系統::storeMove(const QString &directionWord, const QString &current)
{
    VendorMove move = VendorMove::First;
    if (directionWord == kMovePrevious)
        move = VendorMove::Previous;
    else if (directionWord == kMoveNext)
        move = VendorMove::Next;
    else if (directionWord == kMoveLast)
        move = VendorMove::Last;
    const VendorMoveResult m = MoveVendorCode(move, current);
    // Any result other than 0 means there is no code to show, which the base form receives as an
    // empty optional.
    if (m.result != 0)
        return std::nullopt;
    return m.code;
}

// Returns the record as a map keyed by column name, the reverse of recordFrom; an empty optional
// means LoadVendor found no vendor for the code.
std::optional<QVariantMap> frm廠商管理系統::storeRead(const QString &code)
{
    const std::optional<VendorRecord> r = LoadVendor(code);
    if (!r)
        return std::nullopt;
    QVariantMap row;
    for (const QString &col : VendorColumns())
        row.insert(col, VendorField(*r, col));
    return row;
}

QString frm廠商管理系統::storeProposeCode() { return NextVendorCode(); }

// Carries each part of the request over to the option of the same meaning, keyWasProposed becoming
// codeProposed, and returns SaveVendor's answer unchanged.
QString frm廠商管理系統::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    VendorSaveOptions how;
    how.isNew = request.isNew;
    how.oldCode = request.oldCode;
    how.renameConfirmed = request.renameConfirmed;
    how.codeProposed = request.keyWasProposed;
    how.shown = request.shown;
    return SaveVendor(recordFrom(values), how);
}

void frm廠商管理系統::storeDelete(const QString &code, const RecordContent *shown) { DeleteVendor(code, shown); }

// Fills the three boxes that have a default from NewVendorDefaults and leaves the others as they
// are.
void frm廠商管理系統::newRecordDefaults()
{
    const VendorRecord d = NewVendorDefaults();
    txt建檔日期->setText(d.建檔日期);
    txt發票稅率->setText(d.發票稅率);
    txt結帳日->setText(d.結帳日);
}

db::Statement frm廠商管理系統::buildQuery() const
{
    return BuildVendorQuery(queryOption(), txt查詢內容->text());
}

void frm廠商管理系統::printRecords(bool preview)
{
    const PrintSelection sel = printSelection();
    PrintVendorRoster(printStyle() == 0, preview, sel.from, sel.to, this);
}

void RegisterVendorForm()
{
    // Hands over a function that makes the form, not a form, so each call of it yields a new one.
    registerWorkForm(QStringLiteral("frm廠商管理系統"), [] { return new frm廠商管理系統; });
}
