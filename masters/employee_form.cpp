/*
 * Describes the employee form to the generic RecordForm and answers its store calls.
 * employeeSpec() supplies the boxes, messages, query options and list widths; the constructor then
 * points the named members at the boxes RecordForm made. The store overrides translate between the
 * form's map of column names to values and the EmployeeRecord that the employee store works on, in
 * both directions by the position in EmployeeColumns(). Failures travel as exceptions, and
 * storeSave rewords just the duplicate-key one.
 */
#include "masters/employee_form.h"

#include <QDate>
#include <QLocale>

#include "core/main_form.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "masters/employee_roster_reports.h"
#include "masters/employee_store.h"

namespace {

// The message takes its name from f.column, so it can be built only after make has returned the
// field.
RecordField dateField(const QString &box, const QString &label)
{
    RecordField f = RecordField::make(box, label, 7, RecordField::Decimal);
    f.rocDate = true;
    f.dateMessage = QStringLiteral("「%1」輸入錯誤!").arg(f.column);
    return f;
}

RecordFormSpec employeeSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm員工管理系統");
    s.caption = QStringLiteral("員工管理系統");
    s.table = QStringLiteral("員工資料");
    s.keyBox = QStringLiteral("txt員工代號");
    s.readsOpenWithKey = false;
    s.firstBox = QStringLiteral("txt員工姓名");
    s.fieldsPerRow = 3;
    s.labelForeColour = 0xFF0000;  // blue
    s.labelBackColour = 0xC0C0C0;  // light grey
    F address = F::make("txt通訊地址", "通訊地址:", 100);
    address.wide = true;
    F domicile = F::make("txt戶籍地址", "戶籍地址:", 100);
    domicile.wide = true;
    F bonus = F::make("txt百分比", "獎金％數:", 5, F::Decimal);
    bonus.rightAligned = true;
    bonus.numeric = true;
    bonus.after = QStringLiteral("％");
    // The order here is matched by position in the constructor's boxes array, so a field added or
    // moved must be added or moved there too.
    s.fields = {
        F::make("txt員工代號", "員工代號:", 10, F::Upper),
        F::make("txt員工姓名", "員工姓名:", 10),
        dateField("txt到職日期", "到職日期:"),
        F::make("txt身份證號", "身份證號:", 15, F::Upper),
        F::make("txt聯絡電話", "聯絡電話:", 20),
        dateField("txt離職日期", "離職日期:"),
        F::make("txt轉帳帳號", "轉帳帳號:", 20, F::Upper),
        F::make("txt行動電話", "行動電話:", 20),
        dateField("txt出生日期", "出生日期:"),
        address,
        domicile,
        bonus,
    };
    s.requiredBoxes = {QStringLiteral("txt員工代號"), QStringLiteral("txt員工姓名")};
    s.requiredMessage = QStringLiteral("「員工代號」、「員工姓名」欄位不可為空白!");

    s.showErrorMessage = QStringLiteral("依員工代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改員工代號?");
    s.newestErrorTitle = QStringLiteral("取得所有員工代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得員工代號流水號錯誤");
    // A move that failed has reported its error: no limit message after it.
    s.limitMessageAfterMoveFailure = false;
    s.rangeBoxesEditableOnPrintEntry = false;

    // The position in this list is the condition number EmployeeQuerySql receives, so its columns
    // array must keep the same order: 0 is 員工代號, 5 is 通訊地址.
    const std::pair<const char *, int> conditions[] = {{"員工代號", 10}, {"員工姓名", 10}, {"身份證號", 15},
                                                       {"聯絡電話", 20}, {"行動電話", 20}, {"通訊地址", 100}};
    for (auto [name, limit] : conditions) {
        const QString n = QString::fromUtf8(name);
        s.queryOptions.push_back({n, n + QLatin1Char(':'), n, limit});
    }
    s.defaultQueryOption = 1;
    // One width for each column EmployeeQuerySql selects, in the select's order.
    for (int w : EmployeeQueryColumnWidths())
        s.listWidthsTwips << w;

    s.rangeLimit = 10;
    s.statusPanels = 7;
    // Seven texts for the seven panels. The date is worked out when the form is built, so this
    // text does not change at midnight.
    s.initialStatusTexts = {QStringLiteral("目前筆數"), QString(), QStringLiteral("總筆數"), QString(), QString(),
                            QStringLiteral("系統日期"), QLocale::system().toString(Today(), QLocale::ShortFormat)};
    return s;
}

} // namespace

frm員工管理系統::frm員工管理系統(QWidget *parent) : RecordForm(employeeSpec(), parent)
{
    // Twelve members in the order of the spec's fields. The loop gets its index from the distance
    // between f and the first field: 離職日期 is the sixth field, so index 5 sets txt離職日期.
    QLineEdit **boxes[] = {&txt員工代號, &txt員工姓名, &txt到職日期, &txt身份證號, &txt聯絡電話, &txt離職日期,
                           &txt轉帳帳號, &txt行動電話, &txt出生日期, &txt通訊地址, &txt戶籍地址, &txt百分比};
    for (const RecordField &f : definition().fields)
        *boxes[&f - definition().fields.data()] = box(f.box);

    // Enter in the mailing address fills a blank domicile with it.
    connect(txt通訊地址, &QLineEdit::returnPressed, this, [this] {
        // A domicile that holds more than blanks is kept.
        if (vb::Trim(txt戶籍地址->text()).isEmpty())
            txt戶籍地址->setText(txt通訊地址->text());
    });
}

std::optional<QString> frm員工管理系統::storeNewestCode() { return NewestEmployeeCode(); }

std::optional<QString> frm員工管理系統::storeMove(const QString &directionWord, const QString &current)
{
    // An empty table leaves the code as it was, whatever the direction.
    QString code = current;
    // Non-zero means there is no employee in that direction. Zero also covers a move that found
    // nothing to do, and then code is still current.
    if (MoveEmployeeCode(code, directionWord) != 0)
        return std::nullopt;
    return code;
}

std::optional<QVariantMap> frm員工管理系統::storeRead(const QString &code)
{
    // The map is keyed by column name, so the fields need no fixed order on the form's side.
    const std::optional<EmployeeRecord> r = LoadEmployee(code);
    if (!r)
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < int(EmployeeColumns().size()); ++i)
        row.insert(EmployeeColumns().at(i), EmployeeField(*r, i));
    return row;
}

QString frm員工管理系統::storeProposeCode() { return NextEmployeeCode(); }

QString frm員工管理系統::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    // A column absent from values becomes an empty text, which SaveEmployee then checks like a box
    // left blank.
    EmployeeRecord r;
    for (int i = 0; i < int(EmployeeColumns().size()); ++i)
        EmployeeField(r, i) = values.value(EmployeeColumns().at(i)).toString();
    try {
        // The handlers are tried in order, so an overtaken record leaves here untouched before the
        // DbError handler can see it.
        return SaveEmployee(r, request.isNew, request.oldCode, request.keyWasProposed, request.shown);
    } catch (const RecordOvertaken &) {
        throw;
    } catch (const DbError &e) {
        // Only the duplicate's words are the form's: any other error goes
        // on whole (a commit left untold names its transaction).
        if (!e.isDuplicateKey())
            throw;
        // The text changes, but the native code and the duplicate flag are carried over for
        // callers that test them.
        throw DbError(EmployeeSaveErrorText(e), e.nativeCode(), e.isDuplicateKey());
    }
}

void frm員工管理系統::storeDelete(const QString &code, const RecordContent *shown)
{
    // False means a blank code or no such row. A refusal because other tables name the employee is
    // thrown by DeleteEmployee itself.
    if (!DeleteEmployee(code, shown))
        throw DbError(masterstore::notFoundText(code));
}

db::Statement frm員工管理系統::buildQuery() const
{
    return EmployeeQuerySql(queryOption(), txt查詢內容->text());
}

void frm員工管理系統::printRecords(bool preview)
{
    const PrintSelection sel = printSelection();
    PrintEmployeeRoster(sel.from, sel.to, preview, this);
}

void RegisterEmployeeForm()
{
    // Registers a factory: the form is created when the lambda is called, not here.
    registerWorkForm(QStringLiteral("frm員工管理系統"), [] { return new frm員工管理系統; });
}
