// The record form's query and print panels and its back buttons.
#include "core/record_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/box_width.h"
#include "core/control_locks.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/key_filters.h"
#include "core/list_selection_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

#include "core/record_form_look.h"

using namespace recordlook;

void RecordForm::buildQueryPanel()
{
    pic查詢明細表 = new QWidget(panels);
    pic查詢明細表->setObjectName(QStringLiteral("pic查詢明細表"));
    auto *g = new QGridLayout(pic查詢明細表);

    MSHFlexGrid1 = new ListGrid(pic查詢明細表);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    g->addWidget(MSHFlexGrid1, 0, 0);
    // The count follows the list as it reads on; one still reading, or
    // whose rest could not be read, has more rows than it shows.
    const auto counted = [this] {
        if (ModeWord == kModeQuery)
            showQueryCount();
    };
    connect(MSHFlexGrid1->gridModel(), &QAbstractItemModel::rowsInserted, this, counted);
    connect(MSHFlexGrid1, &ListGrid::allRowsRead, this, counted);
    connect(MSHFlexGrid1, &ListGrid::readFailed, this, counted);
    connect(MSHFlexGrid1, &ListGrid::enterPressed, this, [this] { OpenListRow(); });
    connect(MSHFlexGrid1, &ListGrid::rightButtonPressed, this, [this] { OpenListRow(); });

    // The condition frame lies over the list, in the same cell.
    frame查詢條件 = new QFrame(pic查詢明細表);
    frame查詢條件->setObjectName(QStringLiteral("frame查詢條件"));
    frame查詢條件->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame查詢條件->setAutoFillBackground(true);
    auto *fv = new QVBoxLayout(frame查詢條件);
    fv->addWidget(new QLabel(QStringLiteral("選擇查詢條件"), frame查詢條件));
    auto *optionsBox = new QWidget(frame查詢條件);
    auto *og = new QGridLayout(optionsBox);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < int(m_spec.queryOptions.size()); ++i) {
        auto *r = new QRadioButton(m_spec.queryOptions[i].caption, optionsBox);
        r->setObjectName(QStringLiteral("sopt查詢條件_%1").arg(i));
        group->addButton(r, i);
        og->addWidget(r, i / 3, i % 3);
        setForeColour(r, kGrey);
        connect(r, &QRadioButton::clicked, this, [this, i] { ChooseQueryOption(i); });
        sopt查詢條件.push_back(r);
    }
    fv->addWidget(optionsBox);
    m_conditionLayout = new QGridLayout;
    lbl查詢名稱 = new QLabel(frame查詢條件);
    lbl查詢名稱->setObjectName(QStringLiteral("lbl查詢名稱"));
    txt查詢內容 = new QLineEdit(frame查詢條件);
    txt查詢內容->setObjectName(QStringLiteral("txt查詢內容"));
    if (m_spec.queryUpper)
        AttachUpperKey(txt查詢內容);
    SelectAllOnFocus(txt查詢內容);
    m_conditionLayout->addWidget(lbl查詢名稱, 0, 0);
    m_conditionLayout->addWidget(txt查詢內容, 0, 1);
    if (m_spec.queryDateRange) {
        const QString captions[2] = {QStringLiteral("起始日期:"), QStringLiteral("結束日期:")};
        for (int i = 0; i < 2; ++i) {
            lbl查詢日期[i] = new QLabel(captions[i], frame查詢條件);
            lbl查詢日期[i]->setObjectName(QStringLiteral("lbl查詢名稱_%1").arg(i + 2));
            txt查詢日期[i] = new QLineEdit(frame查詢條件);
            txt查詢日期[i]->setObjectName(QStringLiteral("txt查詢內容_%1").arg(i + 2));
            LimitBig5Bytes(txt查詢日期[i], 7, QString());
            AttachFilterKey(txt查詢日期[i], 1);
            SelectAllOnFocus(txt查詢日期[i]);
            FitDigits(txt查詢日期[i], 7);
            QLineEdit *box = txt查詢日期[i];
            connect(box, &QLineEdit::editingFinished, box, [box] { PadRocDate(box); });
            m_conditionLayout->addWidget(lbl查詢日期[i], i + 1, 0);
            m_conditionLayout->addWidget(txt查詢日期[i], i + 1, 1);
        }
    }
    fv->addLayout(m_conditionLayout);
    auto *fb = new QHBoxLayout;
    scmd確定 = new QPushButton(QStringLiteral("確 定"), frame查詢條件);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral("取 消"), frame查詢條件);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    fb->addStretch(1);
    fb->addWidget(scmd確定);
    fb->addWidget(scmd取消);
    fv->addLayout(fb);
    g->addWidget(frame查詢條件, 0, 0, Qt::AlignCenter);
    connect(scmd確定, &QPushButton::clicked, this, [this] { ConfirmConditions(); });
    connect(scmd取消, &QPushButton::clicked, this, [this] { CancelConditions(); });

    auto *buttons = new QHBoxLayout;
    scmd查詢條件 = new QPushButton(QStringLiteral("查詢條件"), pic查詢明細表);
    scmd查詢條件->setObjectName(QStringLiteral("scmd查詢條件"));
    scmd看此資料 = new QPushButton(QStringLiteral("看此資料"), pic查詢明細表);
    scmd看此資料->setObjectName(QStringLiteral("scmd看此資料"));
    scmd回前畫面_查詢 = new QPushButton(QStringLiteral("回前畫面"), pic查詢明細表);
    scmd回前畫面_查詢->setObjectName(QStringLiteral("scmd回前畫面_查詢"));
    buttons->addStretch(1);
    buttons->addWidget(scmd查詢條件);
    buttons->addWidget(scmd看此資料);
    buttons->addWidget(scmd回前畫面_查詢);
    g->addLayout(buttons, 1, 0);
    connect(scmd查詢條件, &QPushButton::clicked, this, [this] { CallUpConditions(); });
    connect(scmd看此資料, &QPushButton::clicked, this, [this] { OpenListRow(); });
    connect(scmd回前畫面_查詢, &QPushButton::clicked, this, [this] { GoBack(); });

    // As designed: the default condition chosen.
    const int d = m_spec.defaultQueryOption;
    if (d >= 0 && d < int(sopt查詢條件.size())) {
        sopt查詢條件[d]->setChecked(true);
        setForeColour(sopt查詢條件[d], kRed);
        lbl查詢名稱->setText(m_spec.queryOptions[d].label);
        LimitBig5Bytes(txt查詢內容, m_spec.queryOptions[d].limit, QString());
    }
    panels->addWidget(pic查詢明細表);
}

void RecordForm::buildPrintPanel()
{
    pic列印 = new QWidget(panels);
    pic列印->setObjectName(QStringLiteral("pic列印"));
    auto *v = new QVBoxLayout(pic列印);
    m_printLayout = v;

    if (!m_spec.printStyles.isEmpty()) {
        auto *styles = new QGroupBox(m_spec.printStylesCaption, pic列印);
        auto *sl = new QHBoxLayout(styles);
        auto *group = new QButtonGroup(this);
        for (int i = 0; i < m_spec.printStyles.size(); ++i) {
            auto *r = new QRadioButton(m_spec.printStyles[i], styles);
            r->setObjectName(QStringLiteral("sopt選擇報表_%1").arg(i));
            group->addButton(r, i);
            sl->addWidget(r);
            setForeColour(r, i == 0 ? kBlue : kGrey);
            r->setChecked(i == 0);
            connect(r, &QRadioButton::clicked, this, [this, i] { ChoosePrintStyle(i); });
            sopt選擇報表.push_back(r);
        }
        v->addWidget(styles);
    }

    auto *range = new QGroupBox(QStringLiteral("條件設定"), pic列印);
    fra條件設定 = range;
    range->setObjectName(QStringLiteral("fra條件設定"));
    auto *rg = new QGridLayout(range);
    auto *group = new QButtonGroup(this);
    const QStringList options{QStringLiteral("列印單筆"), QStringLiteral("列印全部"), QStringLiteral("列印範圍")};
    const int chosen = m_spec.printRangeOnly ? 2 : qBound(0, m_spec.defaultPrintOption, int(options.size()) - 1);
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(options[i], range);
        r->setObjectName(QStringLiteral("sopt條件設定_%1").arg(i));
        group->addButton(r, i);
        rg->addWidget(r, i, 0);
        setForeColour(r, i == chosen ? kBlue : kGrey);
        r->setChecked(i == chosen);
        r->setVisible(!m_spec.printRangeOnly);
        connect(r, &QRadioButton::clicked, this, [this, i] { ChoosePrintOption(i); });
        sopt條件設定.push_back(r);
    }
    lbl列印單筆 = new QLabel(range);
    lbl列印單筆->setObjectName(QStringLiteral("lbl列印單筆"));
    lbl列印單筆->setMinimumWidth(twipsToPixels(1800));
    setForeColour(lbl列印單筆, kGrey);
    setBackColour(lbl列印單筆, kLightGrey);
    lbl列印單筆->setVisible(!m_spec.printRangeOnly);
    // Captions before the boxes take a column of their own.
    const bool captions = !m_spec.rangeCaption.isEmpty() || !m_spec.printDateCaption.isEmpty();
    const int first = captions ? 2 : 1;
    rg->addWidget(lbl列印單筆, 0, 1, 1, first + 2);
    const auto boxRow = [&](QLineEdit *(&boxes)[2], const QString &name, const QString &caption, int row) {
        for (int i = 0; i < 2; ++i) {
            boxes[i] = new QLineEdit(range);
            boxes[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
            SelectAllOnFocus(boxes[i]);
        }
        if (captions)
            rg->addWidget(new QLabel(caption, range), row, 1);
        rg->addWidget(boxes[0], row, first);
        rg->addWidget(new QLabel(QStringLiteral("～"), range), row, first + 1);
        rg->addWidget(boxes[1], row, first + 2);
    };
    int row = 2;
    if (!m_spec.printDateCaption.isEmpty()) {
        // Captions are on whenever there is a date row, so it starts at column 1.
        const ListRange dates =
            AddDateRangeRow(range, rg, row++, m_spec.printDateCaption, QStringLiteral("txt列印日期_0"),
                            QStringLiteral("txt列印日期_1"), QString(), 7, 1);
        txt列印日期[0] = dates.from;
        txt列印日期[1] = dates.to;
        for (QLineEdit *b : txt列印日期)
            FitDigits(b, 7);
    }
    boxRow(txt列印範圍, QStringLiteral("txt列印範圍"), m_spec.rangeCaption, row);
    for (QLineEdit *b : txt列印範圍) {
        LimitBig5Bytes(b, m_spec.rangeLimit, QString());
        if (m_spec.rangeUpper)
            AttachUpperKey(b);
    }
    v->addWidget(range);
    if (chosen == 0) {
        // Opening on the one record looks as its click leaves the panel.
        setForeColour(lbl列印單筆, kRed);
        setBackColour(lbl列印單筆, vbButtonFace);
        for (QLineEdit *b : printBoxes())
            LockControl(b);
    }

    auto *b = new QHBoxLayout;
    m_printButtons = b;
    ssc預覽列印 = new QPushButton(QStringLiteral("預覽列印"), pic列印);
    ssc預覽列印->setObjectName(QStringLiteral("ssc預覽列印"));
    ssc列印 = new QPushButton(QStringLiteral("列印"), pic列印);
    ssc列印->setObjectName(QStringLiteral("ssc列印"));
    ssc回前畫面_列印 = new QPushButton(QStringLiteral("回前畫面"), pic列印);
    ssc回前畫面_列印->setObjectName(QStringLiteral("ssc回前畫面_列印"));
    b->addStretch(1);
    b->addWidget(ssc預覽列印);
    b->addWidget(ssc列印);
    b->addWidget(ssc回前畫面_列印);
    v->addLayout(b);
    v->addStretch(1);
    connect(ssc預覽列印, &QPushButton::clicked, this, [this] { printRecords(true); });
    connect(ssc列印, &QPushButton::clicked, this, [this] { printRecords(false); });
    connect(ssc回前畫面_列印, &QPushButton::clicked, this, [this] { GoBack(); });
    panels->addWidget(pic列印);
}


void RecordForm::EnterQueryMode()
{
    scmd查詢條件->setEnabled(true);
    scmd看此資料->setEnabled(true);
    scmd回前畫面_查詢->setEnabled(true);
    ModeWord = kModeQuery;
    frame查詢條件->hide();
    SetPanels(kModeQuery);
    setRecordKeysEnabled(false);
    if (QueryDefaultsPending) {
        QueryDefaultsPending = false;
        ChooseQueryOption(m_spec.defaultQueryOption);
        rememberQueryTexts();
    } else {
        restoreQueryTexts();
    }
    beforeQueryOnEntry();
    RunQuery();
    focusQueryPanel();
    modeChanged(kModeQuery);
}

void RecordForm::focusQueryPanel()
{
    // The keys go where the clerk looks: a box the query panel shows keeps
    // them; anything else (a box of the record panel behind) gives them to
    // the list, so Down, PgDn and Enter act on it at once.
    QWidget *focus = FormFocus(this);
    if (m_spec.queryEntryFocusesList || !focus || !pic查詢明細表->isAncestorOf(focus) || !focus->isVisibleTo(this))
        MSHFlexGrid1->setFocus();
}

void RecordForm::rememberQueryTexts()
{
    LastQueryText = txt查詢內容->text().trimmed();
    for (int i = 0; i < 2; ++i)
        if (txt查詢日期[i])
            LastQueryDates[i] = txt查詢日期[i]->text().trimmed();
}

void RecordForm::restoreQueryTexts()
{
    txt查詢內容->setText(LastQueryText);
    for (int i = 0; i < 2; ++i)
        if (txt查詢日期[i])
            txt查詢日期[i]->setText(LastQueryDates[i]);
}

namespace {

// The chosen option checked and in `colour`, the others grey; false when
// there is no such option.
bool markChosen(const std::vector<QRadioButton *> &options, int index, std::uint32_t colour)
{
    if (index < 0 || index >= int(options.size()))
        return false;
    for (int i = 0; i < int(options.size()); ++i) {
        setForeColour(options[i], i == index ? colour : kGrey);
        if (i == index)
            options[i]->setChecked(true);
    }
    return true;
}

}  // namespace

void RecordForm::ChooseQueryOption(int index)
{
    if (markChosen(sopt查詢條件, index, kRed))
        SetQueryOption(index);
}

void RecordForm::SetQueryOption(int index)
{
    if (index < 0 || index >= int(m_spec.queryOptions.size()))
        return;
    const QueryOption &o = m_spec.queryOptions[index];
    lbl查詢名稱->setText(o.label);
    if (!o.keepsText) {
        txt查詢內容->clear();
        LimitBig5Bytes(txt查詢內容, o.limit, QString());
    }
    if (m_spec.queryDateRange) {
        // Every choice puts the range back to its default.
        txt查詢日期[0]->setText(RocDaysAgo60().left(5) + QStringLiteral("01"));
        txt查詢日期[1]->setText(MonthEndRoc());
    }
    if (onQueryOptionChosen(index) && m_spec.queryOptionFocusesBox)
        txt查詢內容->setFocus();
}

int RecordForm::queryOption() const
{
    for (int i = 0; i < int(sopt查詢條件.size()); ++i)
        if (sopt查詢條件[i]->isChecked())
            return i;
    return -1;
}

db::Statement RecordForm::buildQuery() const
{
    db::Statement s{m_spec.queryHead, {}};
    s.order = m_spec.queryOrderColumns;
    const int o = queryOption();
    if (o < 0 || o >= int(m_spec.queryOptions.size()))
        return s;
    s.sql += QStringLiteral("where %1 like ?%2 ").arg(m_spec.queryOptions[o].column, kLikeEscape) + m_spec.queryOrder;
    s.params << LikeContaining(txt查詢內容->text().trimmed());
    return s;
}

void RecordForm::RunQuery()
{
    rememberQueryTexts();
    WaitCursor wait;
    QCoreApplication::processEvents();
    const db::Statement shown = QueryStatement;
    QueryStatement = buildQuery();
    // The list's last column, hidden, is the key of the record a row opens;
    // a record's rows (a document's lines) stand together in its order.
    QueryStatement.keyColumns = {-1};
    // The same list again once a record was saved or deleted here stands
    // on that record, for the clerk going down it; any other keeps the row
    // number the list stood on (its last row when it is shorter).
    const bool again = m_savedSinceList && QueryStatement.sql == shown.sql && QueryStatement.params == shown.params;
    try {
        // On the record saved or deleted, by its key: rows another
        // workstation added or removed meanwhile shift nothing.
        if (again)
            MSHFlexGrid1->refillAt(QueryStatement, m_record.listKey());
        else
            MSHFlexGrid1->refill(QueryStatement);
    } catch (const DbError &e) {
        // The list asked for could not be read: the one before stays as it
        // was shown, reading no further (the new list stopped it first).
        showQueryCount();
        scmd看此資料->setEnabled(MSHFlexGrid1->gridModel()->rowCount() > 0);
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.queryErrorTitle));
        return;
    }
    m_savedSinceList = false;
    showQueryCount();
    scmd看此資料->setEnabled(MSHFlexGrid1->gridModel()->rowCount() > 0);
    MSHFlexGrid1->setColumnWidthsTwips(m_spec.listWidthsTwips);
    for (int column : m_spec.listCentred)
        MSHFlexGrid1->gridModel()->setColumnAlignment(column, Qt::AlignHCenter);
    for (int column : m_spec.listRightAligned)
        MSHFlexGrid1->gridModel()->setColumnAlignment(column, Qt::AlignRight);
}

void RecordForm::showQueryCount()
{
    if (!m_spec.queryCountShown)
        return;
    const ListGridModel *list = MSHFlexGrid1->gridModel();
    // "+" while more rows are coming; a list cut short by a failed read has
    // no more to come.
    statusPanel(2)->setText(QString::number(list->rowCount()) + (list->reading() ? QStringLiteral("+") : QString()));
}

namespace {

bool typedInto(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// The first box of `layout` the clerk sees and can type into, in reading
// order: by row, then column, a nested layout in its place. Of the boxes
// that share a place (one shown per condition), the one shown.
QWidget *firstBox(QLayout *layout, const QWidget *frame)
{
    auto *grid = qobject_cast<QGridLayout *>(layout);
    std::vector<std::tuple<int, int, QLayoutItem *>> items;
    for (int i = 0; i < layout->count(); ++i) {
        int row = i, column = 0, rows = 0, columns = 0;
        if (grid)
            grid->getItemPosition(i, &row, &column, &rows, &columns);
        items.emplace_back(row, column, layout->itemAt(i));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto &[row, column, item] : items) {
        QLayout *inner = item->layout();
        if (QWidget *w = item->widget()) {
            if (!w->isVisibleTo(frame) || !w->isEnabled())
                continue;
            if (typedInto(w) && (w->focusPolicy() & Qt::TabFocus))
                return w;
            inner = w->layout();
        }
        if (inner)
            if (QWidget *box = firstBox(inner, frame))
                return box;
    }
    return nullptr;
}

// Whatever locked the record boxes (a table found empty at the opening)
// leaves the boxes of a list panel free to type, all but `governed`, which
// the panel's own options lock and free.
void unlockBoxesOf(QWidget *panel, const std::vector<QLineEdit *> &governed)
{
    for (QWidget *w : panel->findChildren<QWidget *>())
        if ((IsTextBox(w) || IsComboBox(w)) && std::find(governed.begin(), governed.end(), w) == governed.end())
            SetLocked(w, false);
}

}  // namespace

void RecordForm::CallUpConditions()
{
    scmd查詢條件->setEnabled(false);
    scmd看此資料->setEnabled(false);
    scmd回前畫面_查詢->setEnabled(false);
    frame查詢條件->show();
    frame查詢條件->raise();
    unlockBoxesOf(frame查詢條件, {});
    // The keys land on the frame the clerk now sees, not on the list behind
    // it: the first box the chosen condition reads.
    QWidget *box = conditionEntryBox(queryOption());
    if (!box || !box->isVisibleTo(frame查詢條件) || !box->isEnabled())
        box = firstBox(frame查詢條件->layout(), frame查詢條件);
    if (box) {
        box->setFocus(Qt::OtherFocusReason);
        SelectAllText(box);
    }
}

void RecordForm::ConfirmConditions()
{
    frame查詢條件->hide();
    scmd查詢條件->setEnabled(true);
    scmd看此資料->setEnabled(true);
    scmd回前畫面_查詢->setEnabled(true);
    RunQuery();
    MSHFlexGrid1->setFocus();
}

void RecordForm::CancelConditions()
{
    frame查詢條件->hide();
    scmd查詢條件->setEnabled(true);
    scmd看此資料->setEnabled(true);
    scmd回前畫面_查詢->setEnabled(true);
}

bool RecordForm::conditionFrameInFront() const { return !frame查詢條件->isHidden(); }

void RecordForm::ListOnQueryPanel(int option, const QString &text)
{
    ModeWord = kModeQuery;
    CancelConditions();
    SetPanels(kModeQuery);
    setRecordKeysEnabled(false);
    ChooseQueryOption(option);
    txt查詢內容->setText(text);
    RunQuery();
    focusQueryPanel();
}

void RecordForm::OpenListRow()
{
    // A press that came in the middle of a read cannot read its record
    // now: said, never dropped.
    if (MSHFlexGrid1->insideRead()) {
        MsgBox(QStringLiteral("正在等候資料庫, 請稍候再開啟此筆資料。"), vbExclamation, QStringLiteral("訊息"));
        return;
    }
    if (m_spec.emptyListOpensNothing && MSHFlexGrid1->gridModel()->rowCount() == 0)
        return;
    const int row = MSHFlexGrid1->currentRow();
    // An empty list has no row to open.
    if (row < 0)
        return;
    QString code = MSHFlexGrid1->text(row, MSHFlexGrid1->columnCount() - 1);
    // A row whose record another workstation deleted or renumbered since
    // the list was read: said, and the list stays, the record panel as it was.
    bool held = false;
    try {
        WaitCursor wait;
        held = storeHolds(code.trimmed());
    } catch (const DbError &e) {
        // A wait refused is no fault of the program's: said in its words.
        if (db::isWaitRefusal(e))
            MsgBox(e.text(), ErrorIcon(e, vbExclamation), ErrorTitle(e, QStringLiteral("讀取資料錯誤")));
        else
            MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.showErrorTitle));
        return;
    }
    if (!held) {
        MsgBox(kListRowGoneMessage, vbExclamation, QStringLiteral("訊息"));
        return;
    }
    // The record panel behind the list may still hold what the clerk typed.
    if (!LeaveRecordFirst(&code))
        return;
    ShowForEdit(code);
    m_record.setListKey(code);
}

// ---- Print panel ---------------------------------------------------------------------------

void RecordForm::EnterPrintMode()
{
    ModeWord = kModePrint;
    SetPanels(kModePrint);
    setRecordKeysEnabled(false);
    unlockBoxesOf(pic列印, printBoxes());
    for (QLineEdit *r : printBoxes()) {
        if (m_spec.rangeBoxesEditableOnPrintEntry)
            EnableControl(r);
        else
            LockControl(r);
    }
    if (txt列印日期[0]) {
        txt列印日期[0]->setText(RocDaysAgo60().left(5) + QStringLiteral("01"));
        txt列印日期[1]->setText(MonthEndRoc());
    }
    int keyLimit = m_spec.rangeLimit;
    for (const RecordField &f : m_spec.fields)
        if (f.box == m_spec.keyBox && f.limit > 0)
            keyLimit = f.limit;
    lbl列印單筆->setText(CurrentCode());
    txt列印範圍[0]->setText(CurrentCode());
    txt列印範圍[1]->setText(QString(keyLimit, QLatin1Char('z')));
    if (m_spec.printEntryChoosesOne)
        ChoosePrintOption(0);
    modeChanged(kModePrint);
}

void RecordForm::ChoosePrintOption(int index)
{
    if (index < 0 || index >= int(sopt條件設定.size()))
        return;
    for (int i = 0; i < int(sopt條件設定.size()); ++i) {
        setForeColour(sopt條件設定[i], i == index ? kBlue : kGrey);
        if (i == index)
            sopt條件設定[i]->setChecked(true);
    }
    const std::vector<QLineEdit *> boxes = printBoxes();
    if (index == 0) {
        setForeColour(lbl列印單筆, kRed);
        setBackColour(lbl列印單筆, vbButtonFace);
        for (QLineEdit *b : boxes)
            LockControl(b);
    } else if (index == int(sopt條件設定.size()) - 1) {
        setForeColour(lbl列印單筆, kGrey);
        setBackColour(lbl列印單筆, kLightGrey);
        for (QLineEdit *b : boxes)
            EnableControl(b);
        boxes.front()->setFocus();
    } else {
        setForeColour(lbl列印單筆, kGrey);
        setBackColour(lbl列印單筆, kLightGrey);
        for (QLineEdit *b : boxes)
            LockControl(b);
    }
}

std::vector<QLineEdit *> RecordForm::printBoxes() const
{
    std::vector<QLineEdit *> boxes;
    for (QLineEdit *b : {txt列印日期[0], txt列印日期[1], txt列印範圍[0], txt列印範圍[1]})
        if (b)
            boxes.push_back(b);
    return boxes;
}

int RecordForm::printOption() const
{
    for (int i = 0; i < int(sopt條件設定.size()); ++i)
        if (sopt條件設定[i]->isChecked())
            return i;
    return -1;
}

void RecordForm::ChoosePrintStyle(int index)
{
    if (markChosen(sopt選擇報表, index, kBlue))
        onPrintStyleChosen(index);
}

int RecordForm::printStyle() const
{
    for (int i = 0; i < int(sopt選擇報表.size()); ++i)
        if (sopt選擇報表[i]->isChecked())
            return i;
    return -1;
}

PrintSelection RecordForm::printSelection() const
{
    switch (printOption()) {
    case 0: return {QStringLiteral("-8"), lbl列印單筆->text().trimmed()};
    case 1: return {QStringLiteral("-9"), QString()};
    default: {
        PrintSelection s{txt列印範圍[0]->text().trimmed(), txt列印範圍[1]->text().trimmed()};
        if (txt列印日期[0]) {
            s.dateFrom = txt列印日期[0]->text().trimmed();
            s.dateTo = txt列印日期[1]->text().trimmed();
        }
        return s;
    }
    }
}

// ---- Back buttons ---------------------------------------------------------------------------

void RecordForm::GoBack()
{
    // The list and the print panel go back to the record panel in the mode
    // it was left in, whichever of them came since; before any key took the
    // form off it, nothing happens.
    if (PreviousModeWord != kModeNew && PreviousModeWord != kModeEdit)
        return;
    ModeWord = PreviousModeWord;
    if (ModeWord == kModeNew) {
        SetPanels(kModeNew);
        if (FocusAtToolbarClick)
            FocusAtToolbarClick->setFocus();
        Toolbar1->setButtonEnabled(QStringLiteral("save"), true);
        modeChanged(kModeNew);
    } else {
        SetPanels(kModeEdit);
        if (FocusAtToolbarClick)
            FocusAtToolbarClick->setFocus();
        // Keys that act on "this record" only while a stored one is shown.
        setRecordKeysEnabled(m_record.isStored());
        modeChanged(kModeEdit);
    }
}
