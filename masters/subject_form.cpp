/*
 * Sets up the account-subject form over 科目資料: subjectSpec describes the boxes, messages and query
 * options, and the overrides pass the record work on to the functions in subjects. RecordForm
 * receives the spec in the constructor's initialiser, so the constructor body can already fetch
 * the boxes by name. What the store functions return is handed straight back to the base form.
 */
#include "masters/subject_form.h"

#include <QLineEdit>

#include "core/main_form.h"
#include "masters/subject_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"

namespace {

RecordFormSpec subjectSpec()
{
    using F = RecordField;
    RecordFormSpec s;
    s.formName = QStringLiteral("frm科目管理系統");
    s.caption = QStringLiteral("科目管理系統");
    s.table = QStringLiteral("科目資料");
    s.keyBox = QStringLiteral("txt代號");
    s.readsOpenWithKey = false;
    s.firstBox = QStringLiteral("txt科目");
    s.fieldsPerRow = 1;
    s.fields = {F::make("txt代號", "代號:", 10, F::Upper), F::make("txt科目", "科目:", 50)};
    s.requiredBoxes = {QStringLiteral("txt代號")};
    // The store's emptyKeyText carries the same wording for a blank code, so the two texts have to
    // be changed together.
    s.requiredMessage = QStringLiteral("「代號」欄位不可為空白!");
    s.showErrorMessage = QStringLiteral("依代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改代號?");
    s.newestErrorTitle = QStringLiteral("取得所有代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得代號流水號錯誤");
    s.limitMessageAfterMoveFailure = false;
    s.reloadReportsFailure = false;
    s.f4Prints = false;

    // The position of an entry is its option number: 0 and 1 must stay in the order of the
    // searched list in subjects::queryStatement, which receives the number chosen here.
    s.queryOptions = {
        {QStringLiteral("代號"), QStringLiteral("代  號:"), QStringLiteral("代號"), 10},
        {QStringLiteral("科目"), QStringLiteral("科  目:"), QStringLiteral("科目"), 30},
    };
    s.defaultQueryOption = 0;
    s.listWidthsTwips = subjects::queryWidthsTwips();

    s.defaultPrintOption = 0;
    s.rangeLimit = 10;
    return s;
}

}  // namespace

frm科目管理系統::frm科目管理系統(QWidget *parent) : RecordForm(subjectSpec(), parent)
{
    txt代號 = box(QStringLiteral("txt代號"));
    txt科目 = box(QStringLiteral("txt科目"));
    // The record panel is short: the list still shows a screenful of rows.
    MSHFlexGrid1->setMinimumHeight(twipsToPixels(4000));
}

std::optional<QString> frm科目管理系統::storeNewestCode() { return subjects::newestCode(); }
std::optional<QString> frm科目管理系統::storeMove(const QString &w, const QString &c) { return subjects::move(w, c); }
std::optional<QVariantMap> frm科目管理系統::storeRead(const QString &code) { return subjects::read(code); }
QString frm科目管理系統::storeProposeCode() { return subjects::proposeCode(); }
QString frm科目管理系統::storeSave(const QVariantMap &v, const SaveRequest &r) { return subjects::save(v, r); }
void frm科目管理系統::storeDelete(const QString &code, const RecordContent *shown) { subjects::remove(code, shown); }

db::Statement frm科目管理系統::buildQuery() const
{
    // The form's own condition, never the one another form's panel chose last.
    return subjects::queryStatement(queryOption(), txt查詢內容->text());
}

void RegisterSubjectForm()
{
    registerWorkForm(QStringLiteral("frm科目管理系統"), [] { return new frm科目管理系統; });
}
