#include "masters/phrase_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "core/form_helpers.h"
#include "core/main_form.h"
#include "core/vb.h"
#include "masters/phrase_reports.h"
#include "masters/phrase_store.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

namespace {

RecordField field(const char *box, const char *label, int limit, RecordField::Filter filter = RecordField::NoFilter)
{
    RecordField f;
    f.box = QString::fromUtf8(box);
    f.label = QString::fromUtf8(label);
    f.column = f.box.mid(3);
    f.limit = limit;
    f.filter = filter;
    return f;
}

RecordFormSpec phraseSpec()
{
    RecordFormSpec s;
    s.formName = QStringLiteral("frm片語基本資料");
    s.caption = QStringLiteral("片語基本資料");
    s.keyBox = QStringLiteral("txt代號");
    s.firstBox = QStringLiteral("txt內容");
    s.fieldsPerRow = 1;
    s.fields = {
        field("txt代號", "代　　號:", 6, RecordField::Upper),
        field("txt內容", "內　　容:", 50),
        field("txt備註", "備　　註:", 50),
    };
    s.requiredBoxes = {QStringLiteral("txt代號")};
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
    txt代號 = box(QStringLiteral("txt代號"));
    txt內容 = box(QStringLiteral("txt內容"));
    txt備註 = box(QStringLiteral("txt備註"));

    // The category list heads the record panel: the fields move one row down.
    QGridLayout *g = recordLayout();
    struct Placed {
        QLayoutItem *item;
        int row, col, rows, cols;
    };
    std::vector<Placed> placed;
    while (g->count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        g->getItemPosition(0, &p.row, &p.col, &p.rows, &p.cols);
        p.item = g->takeAt(0);
        placed.push_back(p);
    }
    for (const Placed &p : placed)
        g->addItem(p.item, p.row + 1, p.col, p.rows, p.cols);
    cbo類別 = new QComboBox(pic基本資料);
    cbo類別->setObjectName(QStringLiteral("cbo類別"));
    cbo類別->setEditable(false);
    auto *label = new QLabel(QStringLiteral("類　　別:"), pic基本資料);
    label->setBuddy(cbo類別);
    g->addWidget(label, 0, 0);
    g->addWidget(cbo類別, 0, 1);
    setTabOrder(cbo類別, txt代號);
    fillCategories(cbo類別);
    connect(cbo類別, &QComboBox::currentIndexChanged, this, [this] { categoryChosen(); });

    // The first query condition chooses from the categories instead of
    // typing: the list stands where the search box stands.
    cbo查詢類別 = new QComboBox(frame查詢條件);
    cbo查詢類別->setObjectName(QStringLiteral("cbo查詢類別"));
    conditionLayout()->addWidget(cbo查詢類別, 0, 1);
    fillCategories(cbo查詢類別);
    auto showCategoryList = [this](bool category) {
        cbo查詢類別->setVisible(category);
        txt查詢內容->setVisible(!category);
    };
    showCategoryList(queryOption() == 0);
    connect(sopt查詢條件[0], &QRadioButton::toggled, this, showCategoryList);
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
    // The category list was just refilled (onModeChanged): the proposal is
    // that of the category it shows.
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
        const QString used = SavePhrase(p, request.isNew, request.oldCode, proposed);
        LastSavedCategory = vb::Trim(p.類別);
        return used;
    } catch (const DbError &e) {
        throw DbError(PhraseSaveErrorText(e), e.nativeCode(), e.isDuplicateKey());
    }
}

void frm片語基本資料::storeDelete(const QString &code) { DeletePhrase(code); }

void frm片語基本資料::afterShow(const QVariantMap &row)
{
    fillCategories(cbo類別);
    {
        const QSignalBlocker quiet(cbo類別);
        cbo類別->setCurrentIndex(PhraseCategories().indexOf(row.value(QStringLiteral("類別")).toString()));
    }
    SetReadOnlyLook(cbo類別);
}

bool frm片語基本資料::validateSave()
{
    if (vb::Trim(cbo類別->currentText()).isEmpty()) {
        MsgBox(PhraseBlankText(), vbCritical, QStringLiteral("錯誤"));
        return false;
    }
    return true;
}

QVariantMap frm片語基本資料::recordValues() const
{
    QVariantMap v = RecordForm::recordValues();
    v.insert(QStringLiteral("類別"), vb::Trim(cbo類別->currentText()));
    return v;
}

void frm片語基本資料::onModeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew) {
        // A new phrase starts in the category of the last one saved, or in
        // the first; the proposal follows from it.
        fillCategories(cbo類別);
        const int last = PhraseCategories().indexOf(LastSavedCategory);
        {
            const QSignalBlocker quiet(cbo類別);
            cbo類別->setCurrentIndex(last >= 0 ? last : 0);
        }
        SetEditableLook(cbo類別);
    } else if (modeWord == kModeEdit) {
        // The category belongs to the code: it stays read-only whatever
        // unlocked the boxes (a move that stopped at an end).
        SetReadOnlyLook(cbo類別);
    } else if (modeWord == kModeQuery) {
        fillCategories(cbo查詢類別);
    }
}

void frm片語基本資料::buildQuery(QString &sql, QVariantList &params) const
{
    const int option = queryOption();
    const PhraseStatement s =
        PhraseQuerySql(option, option == 0 ? cbo查詢類別->currentText() : txt查詢內容->text());
    sql = s.sql;
    params = s.params;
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
