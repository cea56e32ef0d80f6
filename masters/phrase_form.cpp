#include "masters/phrase_form.h"

#include <QGridLayout>

#include "core/control_locks.h"
#include "core/main_form.h"
#include "core/record_form_store.h"
#include "core/vb.h"
#include "masters/phrase_reports.h"
#include "masters/phrase_store.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"

namespace {

RecordFormSpec phraseSpec()
{
    RecordFormSpec s;
    s.formName = QStringLiteral("frm片語基本資料");
    s.caption = QStringLiteral("片語基本資料");
    s.table = QStringLiteral("片語資料");
    s.keyBox = QStringLiteral("txt代號");
    s.firstBox = QStringLiteral("txt內容");
    s.fieldsPerRow = 1;
    RecordField category = RecordField::make(QStringLiteral("cbo類別"), QStringLiteral("類　　別:"), 0);
    category.choices = PhraseCategories();
    s.fields = {
        category,
        RecordField::make(QStringLiteral("txt代號"), QStringLiteral("代　　號:"), 6, RecordField::Upper),
        RecordField::make(QStringLiteral("txt內容"), QStringLiteral("內　　容:"), 50),
        RecordField::make(QStringLiteral("txt備註"), QStringLiteral("備　　註:"), 50),
    };
    s.requiredBoxes = {QStringLiteral("txt代號"), QStringLiteral("cbo類別")};
    s.requiredMessage = PhraseBlankText();

    s.showErrorMessage = QStringLiteral("依片語代號顯示資料發生錯誤!");
    s.renameQuestion = QStringLiteral("確定修改代號?");
    s.newestErrorTitle = QStringLiteral("取得所有片語代號錯誤");
    s.readErrorTitle = QStringLiteral("取得所有片語代號錯誤");
    s.limitMessageAfterMoveFailure = false;
    s.queryDefaultsPendingAtLoad = false;
    s.rangeBoxesEditableOnPrintEntry = true;
    s.readsOpenWithKey = false;

    s.queryOptions = {
        {QStringLiteral("類　　別"), QStringLiteral("類　　別:"), QStringLiteral("類別"), 0},
        {QStringLiteral("代　　號"), QStringLiteral("代　　號:"), QStringLiteral("代號"), 6},
        {QStringLiteral("內　　容"), QStringLiteral("內　　容:"), QStringLiteral("內容"), 20},
    };
    s.defaultQueryOption = 0;
    s.queryUpper = false;
    s.queryEntryFocusesList = true;
    for (int w : PhraseQueryColumnWidths())
        s.listWidthsTwips << w;
    s.rangeLimit = 6;
    return s;
}

// Empties the list and fills it with the sixteen categories, nothing chosen,
// without raising its change signal.
void fillCategories(QComboBox *box)
{
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(PhraseCategories());
    box->setCurrentIndex(-1);
}

} // namespace

frm片語基本資料::frm片語基本資料(QWidget *parent) : RecordForm(phraseSpec(), parent)
{
    cbo類別 = comboBox(QStringLiteral("cbo類別"));
    txt代號 = box(QStringLiteral("txt代號"));
    txt內容 = box(QStringLiteral("txt內容"));
    txt備註 = box(QStringLiteral("txt備註"));
    connect(cbo類別, &QComboBox::currentIndexChanged, this, [this] { categoryChosen(); });

    // The first query condition chooses from the categories instead of
    // typing: the list stands where the search box stands.
    cbo查詢類別 = new QComboBox(frame查詢條件);
    cbo查詢類別->setObjectName(QStringLiteral("cbo查詢類別"));
    conditionLayout()->addWidget(cbo查詢類別, 0, 1);
    fillCategories(cbo查詢類別);
    showCategoryList(queryOption() == 0);
}

void frm片語基本資料::showCategoryList(bool category)
{
    cbo查詢類別->setVisible(category);
    txt查詢內容->setVisible(!category);
}

void frm片語基本資料::categoryChosen()
{
    // Only a new phrase takes its code from the category, replacing whatever
    // the code box held.
    if (ModeWord != kModeNew)
        return;
    const QString category = vb::Trim(cbo類別->currentText());
    if (category.isEmpty())
        return;
    QString code;
    try {
        WaitCursor wait;
        code = NextPhraseCode(category);
    } catch (const DbError &) {
        // A failed proposal leaves the box empty; the save then asks for a code.
        code.clear();
    }
    m_proposal = code;
    txt代號->setText(code);
}

std::optional<QString> frm片語基本資料::storeNewestCode() { return NewestPhraseCode(); }

std::optional<QString> frm片語基本資料::storeMove(const QString &directionWord, const QString &current)
{
    QString code = current;
    if (MovePhraseCode(code, directionWord) != 0)
        return std::nullopt;
    if ((directionWord == kMoveFirst || directionWord == kMoveLast) && !NewestPhraseCode())
        return std::nullopt;
    return code;
}

std::optional<QVariantMap> frm片語基本資料::storeRead(const QString &code)
{
    const std::optional<PhraseRecord> p = LoadPhrase(code);
    if (!p)
        return std::nullopt;
    // The list can only show its sixteen entries.
    if (!IsPhraseCategory(p->類別))
        throw DbError(QStringLiteral("類別「%1」不在類別清單中").arg(p->類別));
    return QVariantMap{{QStringLiteral("代號"), p->代號},
                       {QStringLiteral("類別"), p->類別},
                       {QStringLiteral("內容"), p->內容},
                       {QStringLiteral("備註"), p->備註}};
}

QString frm片語基本資料::storeProposeCode()
{
    // The category was just chosen (beforeNewRecord): the proposal is that of
    // the category the list shows.
    const QString category = vb::Trim(cbo類別->currentText());
    try {
        m_proposal = category.isEmpty() ? QString() : NextPhraseCode(category);
    } catch (const DbError &) {
        m_proposal.clear();
    }
    return m_proposal;
}

QString frm片語基本資料::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    PhraseRecord p{values.value(QStringLiteral("代號")).toString(), values.value(QStringLiteral("類別")).toString(),
                   values.value(QStringLiteral("內容")).toString(), values.value(QStringLiteral("備註")).toString()};
    const bool proposed = request.isNew && !m_proposal.isEmpty() && vb::Trim(p.代號) == m_proposal;
    try {
        const QString used = SavePhrase(p, request.isNew, request.oldCode, proposed, request.shown);
        LastSavedCategory = vb::Trim(p.類別);
        return used;
    } catch (const RecordOvertaken &) {
        throw;
    } catch (const DbError &e) {
        // Only the duplicate's words are the form's: any other error goes
        // on whole (a commit left untold names its transaction).
        if (!e.isDuplicateKey())
            throw;
        throw DbError(PhraseSaveErrorText(e), e.nativeCode(), e.isDuplicateKey());
    }
}

void frm片語基本資料::storeDelete(const QString &code, const RecordContent *shown)
{
    if (!DeletePhrase(code, shown))
        throw DbError(masterstore::notFoundText(code));
}

void frm片語基本資料::afterShow(const QVariantMap &row)
{
    Q_UNUSED(row);
    SetReadOnlyLook(cbo類別);
}

QWidget *frm片語基本資料::newRecordFocus()
{
    // In the remembered category the content comes next; otherwise the
    // category is to be chosen first.
    return PhraseCategories().contains(LastSavedCategory) ? static_cast<QWidget *>(txt內容) : cbo類別;
}

void frm片語基本資料::beforeNewRecord()
{
    // A new phrase starts in the category of the last one saved, or in the
    // first; the proposal follows from it.
    const int last = PhraseCategories().indexOf(LastSavedCategory);
    const QSignalBlocker quiet(cbo類別);
    cbo類別->setCurrentIndex(last >= 0 ? last : 0);
}

void frm片語基本資料::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew) {
        // Back from the query or print panel the chosen category stays with
        // the code it proposed.
        SetEditableLook(cbo類別);
    } else if (modeWord == kModeEdit) {
        // The category belongs to the code: it stays read-only whatever
        // unlocked the boxes (a move that stopped at an end).
        SetReadOnlyLook(cbo類別);
    }
}

bool frm片語基本資料::onQueryOptionChosen(int index)
{
    showCategoryList(index == 0);
    return false;
}

void frm片語基本資料::beforeQueryOnEntry() { fillCategories(cbo查詢類別); }

db::Statement frm片語基本資料::buildQuery() const
{
    const int option = queryOption();
    return PhraseQuerySql(option, option == 0 ? cbo查詢類別->currentText() : txt查詢內容->text());
}

void frm片語基本資料::printRecords(bool preview)
{
    const PrintSelection sel = printSelection();
    PrintPhraseList(preview, sel.from, sel.to, this);
}

void RegisterPhraseForm()
{
    registerWorkForm(QStringLiteral("frm片語基本資料"), [] { return new frm片語基本資料; });
}
