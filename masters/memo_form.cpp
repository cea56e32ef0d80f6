/*
 * Connects the general record form to the memo table. memoSpec declares the boxes, query
 * conditions and print styles from which RecordForm works, and the constructor looks the boxes up
 * by those names and adds a date range to the query panel. The store overrides carry records
 * between the form's maps, keyed by column name, and the MemoRecord of the memo store. The
 * positions of the query conditions and print styles in the declaration are used as numbers
 * elsewhere, so their order has to stay in step with that code.
 */
#include "masters/memo_form.h"

#include <QGridLayout>
#include <QLabel>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/key_filters.h"
#include "core/main_form.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/vb.h"
#include "masters/memo_reports.h"
#include "platform/ui/msgbox.h"

namespace {

// Boxes count from 0 and columns from 1: txt摘要_0 belongs to 摘要1. Loading, showing and saving all
// go through this one mapping.
QString lineColumn(int i) { return QStringLiteral("摘要%1").arg(i + 1); }

RecordFormSpec memoSpec()
{
    RecordFormSpec s;
    s.formName = QStringLiteral("frm備忘錄及公告");
    s.caption = QStringLiteral("備忘錄及公告");
    s.table = QStringLiteral("備忘錄");
    s.keyBox = QStringLiteral("txt代號");
    s.firstBox = QStringLiteral("txt日期");
    s.fieldsPerRow = 1;

    RecordField date = RecordField::make(QStringLiteral("txt日期"), QStringLiteral("日　　期:"), 7, RecordField::Digits);
    date.rocDate = true;
    date.dateMessage = QStringLiteral("「日期」輸入錯誤!");
    RecordField to = RecordField::make(QStringLiteral("txt對象"), QStringLiteral("對　　象:"), 100);
    to.wide = true;
    s.fields = {RecordField::make(QStringLiteral("txt代號"), QStringLiteral("代　　號:"), 9, RecordField::Upper), date, to};
    for (int i = 0; i < kMemoLines; ++i) {
        RecordField line = RecordField::make(QStringLiteral("txt摘要_%1").arg(i),
                                             i == 0 ? QStringLiteral("摘　　要:") : QString(), 255);
        // Set explicitly because the box's name, with its underscore and count from 0, does not
        // give the column's name.
        line.column = lineColumn(i);
        line.wide = true;
        s.fields.push_back(line);
    }

    s.showErrorMessage = QStringLiteral("依代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改代號?");
    s.newestErrorTitle = QStringLiteral("取得所有代號錯誤");
    s.proposeErrorTitle = QStringLiteral("取得代號流水號錯誤");
    s.limitMessageAfterMoveFailure = false;
    s.rangeBoxesEditableOnPrintEntry = true;
    s.readsOpenWithKey = false;

    // The place in this list is the number queryOption() hands to MemoQuerySql, and
    // onQueryOptionChosen takes 0 to be the code. The last condition searches the first memo line
    // alone.
    s.queryOptions = {
        {QStringLiteral("代　　號"), QStringLiteral("代　　號:"), QStringLiteral("代號"), 9},
        {QStringLiteral("對　　象"), QStringLiteral("對　　象:"), QStringLiteral("對象"), 50},
        {QStringLiteral("摘　　要"), QStringLiteral("摘　　要:"), QStringLiteral("摘要1"), 50},
    };
    s.defaultQueryOption = 0;
    s.queryUpper = false;
    for (int w : MemoQueryColumnWidths())
        s.listWidthsTwips << w;

    // PrintMemos takes style 0 as the memo list and any other as the notice, so this order must
    // match it.
    s.printStyles = {QStringLiteral("備忘錄資料表"), QStringLiteral("公告")};
    s.defaultPrintOption = 0;  // the memo on screen unless told otherwise
    s.rangeLimit = 10;
    return s;
}

// Seven bytes hold a date such as 1130105. PadRocDate runs when the user finishes editing; setText
// does not emit editingFinished, so dates set by the code stay as given.
QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    LimitBig5Bytes(b, 7, QString());
    AttachFilterKey(b, 1);
    SelectAllOnFocus(b);
    QObject::connect(b, &QLineEdit::editingFinished, b, [b] { PadRocDate(b); });
    return b;
}

} // namespace

frm備忘錄及公告::frm備忘錄及公告(QWidget *parent) : RecordForm(memoSpec(), parent)
{
    txt代號 = box(QStringLiteral("txt代號"));
    txt日期 = box(QStringLiteral("txt日期"));
    txt對象 = box(QStringLiteral("txt對象"));
    for (int i = 0; i < kMemoLines; ++i)
        txt摘要[i] = box(QStringLiteral("txt摘要_%1").arg(i));

    // The date range under the search text.
    QGridLayout *g = conditionLayout();
    txt查詢內容_1 = dateBox(frame查詢條件, QStringLiteral("txt查詢內容_1"));
    txt查詢內容_2 = dateBox(frame查詢條件, QStringLiteral("txt查詢內容_2"));
    auto *from = new QLabel(QStringLiteral("起始日期:"), frame查詢條件);
    from->setObjectName(QStringLiteral("lbl查詢名稱_1"));
    auto *to = new QLabel(QStringLiteral("結束日期:"), frame查詢條件);
    to->setObjectName(QStringLiteral("lbl查詢名稱_2"));
    g->addWidget(from, 1, 0);
    g->addWidget(txt查詢內容_1, 1, 1);
    g->addWidget(to, 2, 0);
    g->addWidget(txt查詢內容_2, 2, 1);
    // Tab goes from the search text to the start date and on to the end date, the order in which
    // they are read.
    setTabOrder(txt查詢內容, txt查詢內容_1);
    setTabOrder(txt查詢內容_1, txt查詢內容_2);
    defaultDateRange();
}

void frm備忘錄及公告::defaultDateRange()
{
    txt查詢內容_1->setText(MemoQueryDefaultFrom());
    txt查詢內容_2->setText(MemoQueryDefaultTo());
}

std::optional<QString> frm備忘錄及公告::storeNewestCode() { return NewestMemoCode(); }

// MoveMemoCode changes the copy in place, and a result other than 0 means there is no code to go
// to.
std::optional<QString> frm備忘錄及公告::storeMove(const QString &directionWord, const QString &current)
{
    QString code = current;
    if (MoveMemoCode(code, directionWord) != 0)
        return std::nullopt;
    // A move to the first or last memo also needs a newest code to exist; without one there is no
    // memo to show, and the code is not returned.
    if ((directionWord == kMoveFirst || directionWord == kMoveLast) && !NewestMemoCode())
        return std::nullopt;
    return code;
}

std::optional<QVariantMap> frm備忘錄及公告::storeRead(const QString &code)
{
    const std::optional<MemoRecord> m = LoadMemo(code);
    if (!m)
        return std::nullopt;
    QVariantMap row{{QStringLiteral("代號"), m->代號}, {QStringLiteral("日期"), m->日期}, {QStringLiteral("對象"), m->對象}};
    for (int i = 0; i < kMemoLines; ++i)
        row.insert(lineColumn(i), m->摘要[size_t(i)]);
    return row;
}

// A column absent from the values is saved as empty text. The returned code is the one SaveMemo
// gives, which for a new memo is not known beforehand.
QString frm備忘錄及公告::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    MemoRecord m;
    m.代號 = values.value(QStringLiteral("代號")).toString();
    m.日期 = values.value(QStringLiteral("日期")).toString();
    m.對象 = values.value(QStringLiteral("對象")).toString();
    for (int i = 0; i < kMemoLines; ++i)
        m.摘要[size_t(i)] = values.value(lineColumn(i)).toString();
    try {
        return SaveMemo(m, request.isNew, request.oldCode, request.shown);
    } catch (const MemoCodeError &) {
        // Caught ahead of DbError, since handlers are tried in order, and rethrown unchanged so
        // that the caller still sees the exact type.
        throw;
    } catch (const RecordOvertaken &) {
        throw;
    } catch (const DbError &e) {
        // Only the duplicate's words are the form's: any other error goes
        // on whole (a commit left untold names its transaction).
        if (!e.isDuplicateKey())
            throw;
        // Only the text is replaced; the native code and the duplicate flag go along for callers
        // that test them.
        throw DbError(MemoSaveErrorText(e), e.nativeCode(), e.isDuplicateKey());
    }
}

void frm備忘錄及公告::storeDelete(const QString &code, const RecordContent *shown)
{
    // A false result means no such memo was found, which the form reports as an error and not as a
    // finished delete.
    if (!DeleteMemo(code, shown))
        throw DbError(masterstore::notFoundText(code));
}

void frm備忘錄及公告::newRecordDefaults()
{
    // The code is issued when the memo is saved: the box stays empty and
    // read-only until then.
    SetReadOnlyLook(txt代號);
    txt日期->setText(TodayRoc());
}

QWidget *frm備忘錄及公告::newRecordFocus() { return txt日期; }

void frm備忘錄及公告::afterShow(const QVariantMap &row)
{
    // The lines show their blanks as stored.
    for (int i = 0; i < kMemoLines; ++i)
        txt摘要[i]->setText(row.value(lineColumn(i)).toString());
}

bool frm備忘錄及公告::validateSave()
{
    // Only an edit is checked: a new memo's code is rightly blank until the save issues it.
    if (ModeWord == kModeEdit && vb::Trim(txt代號->text()).isEmpty()) {
        MsgBox(QStringLiteral("「代號」欄位不可為空白!"), vbCritical, QStringLiteral("錯誤"));
        txt代號->setFocus();
        SelectAllText(txt代號);
        return false;
    }
    return true;
}

// The lines are read straight from their boxes, replacing what the base put under the same
// columns, so blanks typed in a line reach the store. afterShow is the counterpart when a memo is
// shown.
QVariantMap frm備忘錄及公告::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    for (int i = 0; i < kMemoLines; ++i)
        v.insert(lineColumn(i), txt摘要[i]->text());
    return v;
}

bool frm備忘錄及公告::onQueryOptionChosen(int index)
{
    // Every change of condition puts the date range back to its default; the
    // code condition leaves the focus where it is.
    defaultDateRange();
    return index != 0;
}

void frm備忘錄及公告::rememberQueryTexts()
{
    RecordForm::rememberQueryTexts();
    m_lastFrom = vb::Trim(txt查詢內容_1->text());
    m_lastTo = vb::Trim(txt查詢內容_2->text());
}

// The dates are written after the base's part: should that choose a condition, onQueryOptionChosen
// would reset the range. Before anything has been remembered, both dates become empty.
void frm備忘錄及公告::restoreQueryTexts()
{
    RecordForm::restoreQueryTexts();
    txt查詢內容_1->setText(m_lastFrom);
    txt查詢內容_2->setText(m_lastTo);
}

db::Statement frm備忘錄及公告::buildQuery() const
{
    return MemoQuerySql(queryOption(), txt查詢內容->text(), txt查詢內容_1->text(), txt查詢內容_2->text());
}

void frm備忘錄及公告::printRecords(bool preview)
{
    const PrintSelection sel = printSelection();
    PrintMemos(preview, printStyle(), sel.from, sel.to, this);
}

void RegisterMemoForm()
{
    registerWorkForm(QStringLiteral("frm備忘錄及公告"), [] { return new frm備忘錄及公告; });
}
