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
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/form_helpers.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kLightGrey = 0xC0C0C0;

void setForeColour(QWidget *w, std::uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, vbColor(colour));
    p.setColor(QPalette::ButtonText, vbColor(colour));
    w->setPalette(p);
}

void setBackColour(QWidget *w, std::uint32_t colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vbColor(colour));
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

QFont formFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UMing TW"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(12);
    return f;
}

enum Bevel { NoBevel, Raised, Inset };

void setPanel(QLabel *l, const QString &text, Bevel bevel)
{
    l->setText(text);
    l->setFrameStyle(bevel == NoBevel ? QFrame::NoFrame
                                      : (QFrame::Panel | (bevel == Raised ? QFrame::Raised : QFrame::Sunken)));
}

}  // namespace

RecordField RecordField::make(const QString &box, const QString &label, int limit, Filter filter)
{
    RecordField f;
    f.box = box;
    f.label = label;
    f.column = box.mid(3);
    f.limit = limit;
    f.filter = filter;
    return f;
}

const QStringList &recordKeys()
{
    static const QStringList keys{QStringLiteral("reload"), QStringLiteral("del"),  QStringLiteral("save"),
                                  QStringLiteral("first"),  QStringLiteral("previous"), QStringLiteral("next"),
                                  QStringLiteral("last")};
    return keys;
}

RecordForm::RecordForm(RecordFormSpec definition, QWidget *parent) : QWidget(parent, Qt::Window), m_spec(std::move(definition))
{
    setObjectName(m_spec.formName);
    setWindowTitle(m_spec.caption);
    setFont(formFont());
    buildScreen();

    // Load.
    CenterForm(this);
    ClearFormControls(this);
    refillChoices();
    FirstActivationPending = true;
    QueryDefaultsPending = m_spec.queryDefaultsPendingAtLoad;
    frame查詢條件->hide();
    GridColours colours;
    for (int i = 0; i < 7; ++i)
        colours.numbers[i] = shared().GridColours[i];
    MSHFlexGrid1->applyColours(colours);

    InstallEnterAsTab(this, {MSHFlexGrid1});
    qApp->installEventFilter(this);
}

RecordForm::~RecordForm() = default;

// ---- Screen ---------------------------------------------------------------------

void RecordForm::buildScreen()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addRecordFormButtons();
    v->addWidget(Toolbar1);
    connect(Toolbar1, &Toolbar::buttonClicked, this, &RecordForm::ToolbarClick);

    panels = new QStackedWidget(this);
    v->addWidget(panels, 1);
    buildRecordPanel();
    buildQueryPanel();
    buildPrintPanel();

    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *s = new QHBoxLayout(StatusBar1);
    s->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < std::max(4, m_spec.statusPanels); ++i) {
        auto *l = new QLabel(StatusBar1);
        l->setMinimumWidth(twipsToPixels(1200));
        if (i < m_spec.initialStatusTexts.size())
            l->setText(m_spec.initialStatusTexts[i]);
        s->addWidget(l, i == 4 ? 1 : 0);
        m_status.push_back(l);
    }
    if (m_spec.statusPanels <= 4)
        s->addStretch(1);
    v->addWidget(StatusBar1);
}

void RecordForm::buildRecordPanel()
{
    pic基本資料 = new QWidget(panels);
    pic基本資料->setObjectName(QStringLiteral("pic基本資料"));
    m_recordLayout = new QGridLayout(pic基本資料);
    const int per = std::max(1, m_spec.fieldsPerRow);
    int row = 0, col = 0;
    for (const RecordField &f : m_spec.fields) {
        // Each place of a row is a label, a box and the box's after-label.
        const int places = f.wide ? per : std::clamp(f.span, 1, per);
        if (col != 0 && col + places > per) {
            ++row;
            col = 0;
        }
        const int boxColumns = f.wide ? per * 3 - 1 : places * 3 - 2;
        auto *label = new QLabel(f.label, pic基本資料);
        const int c = col * 3;
        m_recordLayout->addWidget(label, row, c);
        m_labels.push_back(label);
        if (m_spec.labelForeColour)
            setForeColour(label, *m_spec.labelForeColour);
        if (m_spec.labelBackColour)
            setBackColour(label, *m_spec.labelBackColour);
        if (f.hidden)
            label->hide();
        if (!f.choices.isEmpty() || f.choicesFrom) {
            auto *list = new QComboBox(pic基本資料);
            list->setObjectName(f.box);
            list->setEditable(f.typeable);
            if (f.typeable)
                list->setInsertPolicy(QComboBox::NoInsert);
            list->addItems(f.choices);
            list->setCurrentIndex(-1);
            label->setBuddy(list);
            m_recordLayout->addWidget(list, row, c + 1, 1, boxColumns);
            m_inputs.push_back(list);
            if (f.hidden)
                list->hide();
            if ((col += places) >= per || f.rowEnd) {
                ++row;
                col = 0;
            }
            continue;
        }
        auto *box = new QLineEdit(pic基本資料);
        box->setObjectName(f.box);
        label->setBuddy(box);
        if (f.limit > 0)
            LimitBig5Bytes(box, f.limit, QString());
        switch (f.filter) {
        case RecordField::Upper: AttachUpperKey(box); break;
        case RecordField::Digits: AttachFilterKey(box, 1); break;
        case RecordField::Decimal: AttachFilterKey(box, 3); break;
        case RecordField::NoFilter: break;
        }
        if (f.rightAligned)
            box->setAlignment(Qt::AlignRight);
        if (f.rocDate)
            connect(box, &QLineEdit::editingFinished, box, [box] { PadRocDate(box); });
        SelectAllOnFocus(box);
        m_recordLayout->addWidget(box, row, c + 1, 1, boxColumns);
        if (!f.wide && !f.after.isEmpty())
            m_recordLayout->addWidget(new QLabel(f.after, pic基本資料), row, c + places * 3 - 1);
        m_inputs.push_back(box);
        if (f.hidden)
            box->hide();
        if ((col += places) >= per || f.rowEnd) {
            ++row;
            col = 0;
        }
    }
    m_recordLayout->setRowStretch(row + 20, 1);
    panels->addWidget(pic基本資料);
}

void RecordForm::buildQueryPanel()
{
    pic查詢明細表 = new QWidget(panels);
    pic查詢明細表->setObjectName(QStringLiteral("pic查詢明細表"));
    auto *g = new QGridLayout(pic查詢明細表);

    MSHFlexGrid1 = new ListGrid(pic查詢明細表);
    MSHFlexGrid1->setObjectName(QStringLiteral("MSHFlexGrid1"));
    g->addWidget(MSHFlexGrid1, 0, 0);
    connect(MSHFlexGrid1, &ListGrid::allRowsRead, this,
            [this](int rows) {
                if (ModeWord == kModeQuery)
                    statusPanel(2)->setText(QString::number(rows));
            });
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
        auto *styles = new QGroupBox(QStringLiteral("選擇報表"), pic列印);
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
    const int chosen = qBound(0, m_spec.defaultPrintOption, int(options.size()) - 1);
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(options[i], range);
        r->setObjectName(QStringLiteral("sopt條件設定_%1").arg(i));
        group->addButton(r, i);
        rg->addWidget(r, i, 0);
        setForeColour(r, i == chosen ? kBlue : kGrey);
        r->setChecked(i == chosen);
        connect(r, &QRadioButton::clicked, this, [this, i] { ChoosePrintOption(i); });
        sopt條件設定.push_back(r);
    }
    lbl列印單筆 = new QLabel(range);
    lbl列印單筆->setObjectName(QStringLiteral("lbl列印單筆"));
    lbl列印單筆->setMinimumWidth(twipsToPixels(1800));
    setForeColour(lbl列印單筆, kGrey);
    setBackColour(lbl列印單筆, kLightGrey);
    rg->addWidget(lbl列印單筆, 0, 1, 1, 3);
    for (int i = 0; i < 2; ++i) {
        txt列印範圍[i] = new QLineEdit(range);
        txt列印範圍[i]->setObjectName(QStringLiteral("txt列印範圍_%1").arg(i));
        LimitBig5Bytes(txt列印範圍[i], m_spec.rangeLimit, QString());
        AttachUpperKey(txt列印範圍[i]);
        SelectAllOnFocus(txt列印範圍[i]);
    }
    rg->addWidget(txt列印範圍[0], 2, 1);
    rg->addWidget(new QLabel(QStringLiteral("～"), range), 2, 2);
    rg->addWidget(txt列印範圍[1], 2, 3);
    v->addWidget(range);
    if (chosen == 0) {
        // Opening on the one record looks as its click leaves the panel.
        setForeColour(lbl列印單筆, kRed);
        setBackColour(lbl列印單筆, vbButtonFace);
        LockControl(txt列印範圍[0]);
        LockControl(txt列印範圍[1]);
    }

    auto *b = new QHBoxLayout;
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

QWidget *RecordForm::input(const QString &name) const
{
    for (QWidget *w : m_inputs)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QString RecordForm::inputText(const QWidget *input)
{
    if (const auto *list = qobject_cast<const QComboBox *>(input))
        return list->currentText();
    return static_cast<const QLineEdit *>(input)->text();
}

QLineEdit *RecordForm::box(const QString &name) const { return qobject_cast<QLineEdit *>(input(name)); }

QComboBox *RecordForm::comboBox(const QString &name) const { return qobject_cast<QComboBox *>(input(name)); }

QLabel *RecordForm::fieldLabel(const QString &name) const
{
    for (size_t i = 0; i < m_inputs.size(); ++i)
        if (m_inputs[i]->objectName() == name)
            return m_labels[i];
    return nullptr;
}

void RecordForm::refillChoices()
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        auto *list = qobject_cast<QComboBox *>(m_inputs[i]);
        if (!list)
            continue;
        const RecordField &f = m_spec.fields[i];
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(f.choices);
        if (f.choicesFrom) {
            try {
                WaitCursor wait;
                list->addItems(f.choicesFrom());
            } catch (const DbError &e) {
                MsgBox(e.text(), vbCritical, f.choicesErrorTitle);
            }
        }
        list->setCurrentIndex(-1);
        if (list->isEditable())
            list->clearEditText();
    }
}

void RecordForm::modeChanged(const QString &modeWord)
{
    if (modeWord == kModeNew || modeWord == kModeEdit)
        ShowPosition();
    onModeChanged(modeWord);
}

void RecordForm::ShowPosition()
{
    std::optional<std::pair<int, int>> place;
    try {
        place = storePosition(CurrentCode);
    } catch (const DbError &) {
        // The position is only shown.
        return;
    }
    if (!place)
        return;
    setPanel(statusPanel(1), QStringLiteral("目前筆數"), Raised);
    setPanel(statusPanel(2), ModeWord == kModeNew ? QStringLiteral("新增中...") : QString::number(place->first), Inset);
    setPanel(statusPanel(3), QStringLiteral("總筆數"), Raised);
    setPanel(statusPanel(4), QString::number(place->second), Inset);
}

void RecordForm::setKeyLook(bool editable)
{
    QList<QWidget *> boxes{keyBox()};
    for (const QString &name : m_spec.keyCompanions)
        if (QWidget *w = input(name))
            boxes << w;
    for (QWidget *w : boxes) {
        if (editable)
            SetEditableLook(w);
        else
            SetReadOnlyLook(w);
    }
}

QLineEdit *RecordForm::keyBox() const { return box(m_spec.keyBox); }

QWidget *RecordForm::newRecordFocus() { return keyBox(); }

QLabel *RecordForm::statusPanel(int number) const
{
    return number >= 1 && number <= int(m_status.size()) ? m_status[number - 1] : nullptr;
}

void RecordForm::setRecordKeysEnabled(bool enabled) { Toolbar1->setButtonsEnabled(recordKeys(), enabled); }

// ---- Activation, keys, mouse ----------------------------------------------------------

void RecordForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FirstActivationPending && !m_activationQueued) {
        m_activationQueued = true;
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
    }
}

void RecordForm::FirstActivation()
{
    if (!FirstActivationPending)
        return;
    FirstActivationPending = false;
    setEnabled(false);
    // A form that takes no handed-over key leaves it for the form it was meant for.
    const QString key = m_spec.readsOpenWithKey ? shared().OpenWithKey : QString();
    if (key.isEmpty()) {
        ShowNewest();
    } else {
        shared().OpenWithKey.clear();
        ShowForEdit(key);
    }
    setEnabled(true);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    const bool ask = !m_closeWithoutAsking && !m_spec.closeQuestion.isEmpty();
    m_closeWithoutAsking = false;
    if (ask && MsgBox(m_spec.closeQuestion, vbYesNo | vbQuestion) != vbYes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == keyBox()) {
        keyBoxPressed();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        return false;
    // Only the first delivery of a key: to the focused control of this form,
    // or to the form itself when none of its controls has the focus.
    QWidget *focus = QApplication::focusWidget();
    const bool ours = focus && isAncestorOf(focus) ? watched == focus : watched == this;
    if (!ours || !isEnabled())
        return false;
    return handleFormKey(static_cast<QKeyEvent *>(event));
}

bool RecordForm::handleFormKey(QKeyEvent *k)
{
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const auto enabled = [this](const char *key) { return Toolbar1->isButtonEnabled(QString::fromLatin1(key)); };
    // A key the form acts on is used up here: left to travel on, an
    // unaccepted key can come back from the window system once the message
    // box its action opened has closed, and the action would run twice.
    switch (k->key()) {
    case Qt::Key_F8:
        if (!enabled("save"))
            return false;
        SaveRecord();
        return true;
    case Qt::Key_F1:
        Toolbar1->setButtonPressed(QStringLiteral("edit"), false);
        StartNew();
        return true;
    case Qt::Key_F2: EnterQueryMode(); return true;
    case Qt::Key_F3:
        if (!enabled("del"))
            return false;
        DeleteRecord(CurrentCode);
        return true;
    case Qt::Key_F4:
        if (!m_spec.f4Prints)
            return false;
        EnterPrintMode();
        return true;
    case Qt::Key_Home:
        if (!ctrlOnly || !enabled("first"))
            return false;
        GoToFirst();
        return true;
    case Qt::Key_End:
        if (!ctrlOnly || !enabled("last"))
            return false;
        GoToLast();
        return true;
    case Qt::Key_PageUp:
        if (!enabled("previous"))
            return false;
        GoToPrevious();
        return true;
    case Qt::Key_PageDown:
        if (!enabled("next"))
            return false;
        GoToNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default: return false;
    }
}

void RecordForm::keyBoxPressed()
{
    if (ModeWord != kModeEdit || KeyRenameConfirmed || m_spec.renameQuestion.isEmpty())
        return;
    if (MsgBox(m_spec.renameQuestion, vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
        return;
    KeyRenameConfirmed = true;
    setKeyLook(true);
    keyBox()->setFocus();
}

void RecordForm::ToolbarClick(const QString &key)
{
    QPointer<RecordForm> self(this);
    Toolbar1->setEnabled(false);
    PreviousModeWord = ModeWord;
    QWidget *focus = QApplication::focusWidget();
    FocusAtToolbarClick = focus && isAncestorOf(focus) ? focus : nullptr;
    if (key == QLatin1String("add")) {
        StartNew();
    } else if (key == QLatin1String("edit")) {
        ShowNewest();
    } else if (key == QLatin1String("del")) {
        DeleteRecord(CurrentCode);
    } else if (key == QLatin1String("search")) {
        EnterQueryMode();
    } else if (key == QLatin1String("save")) {
        SaveRecord();
    } else if (key == QLatin1String("reload")) {
        Reload();
    } else if (key == QLatin1String("first")) {
        GoToFirst();
    } else if (key == QLatin1String("previous")) {
        GoToPrevious();
    } else if (key == QLatin1String("next")) {
        GoToNext();
    } else if (key == QLatin1String("last")) {
        GoToLast();
    } else if (key == QLatin1String("print")) {
        EnterPrintMode();
    } else if (key == QLatin1String("exit")) {
        m_closeWithoutAsking = true;
        close();
        return;
    }
    if (self)
        Toolbar1->setEnabled(true);
}

// ---- Panels ---------------------------------------------------------------------------

void RecordForm::SetPanels(const QString &modeWord)
{
    QString pressed;
    QWidget *panel = nullptr;
    if (modeWord == kModeNew) {
        pressed = QStringLiteral("add");
        panel = pic基本資料;
    } else if (modeWord == kModeEdit) {
        pressed = QStringLiteral("edit");
        panel = pic基本資料;
    } else if (modeWord == kModePrint) {
        pressed = QStringLiteral("print");
        panel = pic列印;
    } else if (modeWord == kModeQuery) {
        pressed = QStringLiteral("search");
        panel = pic查詢明細表;
    } else {
        return;
    }
    Toolbar1->setPressedButton(pressed);
    panels->setCurrentWidget(panel);
    for (int i = 1; i <= 4; ++i)
        setPanel(statusPanel(i), QString(), NoBevel);
    if (modeWord == kModeQuery) {
        setPanel(statusPanel(1), QStringLiteral("查詢筆數"), Raised);
        setPanel(statusPanel(2), QString(), Inset);
    }
    QCoreApplication::processEvents();
}

// ---- Record operations ------------------------------------------------------------------

void RecordForm::StartNew()
{
    ModeWord = kModeNew;
    QueryDefaultsPending = true;
    SetPanels(kModeNew);
    setRecordKeysEnabled(false);
    ClearFormControls(this);
    refillChoices();
    UnlockFormControls(this);
    setKeyLook(true);
    modeChanged(kModeNew);
    QCoreApplication::processEvents();
    beforeNewRecord();

    QString code;
    try {
        WaitCursor wait;
        code = storeProposeCode();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.proposeErrorTitle));
        code.clear();
    }
    keyBox()->setText(code);
    m_proposedCode = code;
    newRecordDefaults();
    Toolbar1->setButtonEnabled(QStringLiteral("save"), true);
    QWidget *start = newRecordFocus();
    if (!start)
        start = keyBox();
    start->setFocus();
    SelectAllText(start);
}

void RecordForm::ShowNewest()
{
    ModeWord = kModeEdit;
    QueryDefaultsPending = true;
    SetPanels(kModeEdit);
    setRecordKeysEnabled(false);
    ClearFormControls(this);
    UnlockFormControls(this);
    QCoreApplication::processEvents();
    switch (FetchNewestCode()) {
    case 0:
        setRecordKeysEnabled(true);
        if (ShowRecord(CurrentCode) == 9)
            showRecordFailed();
        else
            modeChanged(kModeEdit);
        break;
    case 1:
        LockFormControls(this);
        MsgBox(QStringLiteral("資料庫無任何資料, 請先新增資料!"), vbInformation, QStringLiteral("訊息"));
        break;
    default:
        LockFormControls(this);
        break;
    }
}

void RecordForm::ShowForEdit(const QString &code)
{
    ModeWord = kModeEdit;
    CurrentCode = code;
    SetPanels(kModeEdit);
    setRecordKeysEnabled(true);
    UnlockFormControls(this);
    QCoreApplication::processEvents();
    if (ShowRecord(code) == 9)
        showRecordFailed();
    else
        modeChanged(kModeEdit);
}

void RecordForm::showRecordFailed()
{
    LockFormControls(this);
    // Nothing is on screen: keys that act on "this record" stay off, so an
    // empty key is never saved or deleted.
    Toolbar1->setButtonsEnabled({QStringLiteral("reload"), QStringLiteral("del"), QStringLiteral("save")}, false);
    MsgBox(m_spec.showErrorMessage, vbCritical, m_spec.showErrorTitle);
}

int RecordForm::ShowRecord(const QString &code)
{
    std::optional<QVariantMap> row;
    {
        WaitCursor wait;
        ClearFormControls(this);
        beforeShow();
        setKeyLook(false);
        KeyRenameConfirmed = false;
        try {
            row = storeRead(code.trimmed());
        } catch (const DbError &e) {
            if (const QString title = ErrorTitle(e, m_spec.readErrorTitle); !title.isEmpty())
                MsgBox(e.text(), vbCritical, title);
            return 9;
        }
        if (!row)
            return 9;
        fillBoxes(*row);
        afterShow(*row);
    }
    setEnabled(true);
    if (QLineEdit *first = box(m_spec.firstBox)) {
        first->setFocus();
        SelectAllText(first);
    }
    return 0;
}

void RecordForm::fillBoxes(const QVariantMap &row)
{
    refillChoices();
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.column.isEmpty())
            continue;
        const QVariant v = row.value(f.column);
        if (auto *list = qobject_cast<QComboBox *>(m_inputs[i])) {
            const QSignalBlocker quiet(list);
            const QString text = v.toString().trimmed();
            list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text));
            if (list->isEditable())
                list->setEditText(text);
            continue;
        }
        QString text;
        if (v.isNull())
            text.clear();
        else if (f.numeric)
            text = QString::number(v.toDouble(), 'g', 15);
        else
            text = v.toString().trimmed();
        static_cast<QLineEdit *>(m_inputs[i])->setText(text);
    }
}

QVariantMap RecordForm::recordValues() const
{
    QVariantMap values;
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.column.isEmpty())
            continue;
        const QString t = inputText(m_inputs[i]).trimmed();
        // A number goes as typed: the store reads it and refuses what is none.
        values.insert(f.column, t);
    }
    return values;
}

int RecordForm::FetchNewestCode()
{
    try {
        WaitCursor wait;
        const std::optional<QString> code = storeNewestCode();
        if (!code)
            return 1;
        CurrentCode = code->trimmed();
        return 0;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.newestErrorTitle));
        return 9;
    }
}

int RecordForm::MoveCode(const QString &directionWord)
{
    const bool ends = directionWord == kMoveFirst || directionWord == kMoveLast;
    const bool steps = directionWord == kMovePrevious || directionWord == kMoveNext;
    if (!ends && !steps)
        return 0;
    try {
        WaitCursor wait;
        QCoreApplication::processEvents();
        const std::optional<QString> code = storeMove(directionWord, CurrentCode);
        if (!code)
            return ends ? 0 : 1;
        CurrentCode = code->trimmed();
        return 0;
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.moveErrorTitle));
        return 9;
    }
}

void RecordForm::GoToFirst() { GoTo(kMoveFirst); }
void RecordForm::GoToLast() { GoTo(kMoveLast); }
void RecordForm::GoToPrevious() { GoTo(kMovePrevious); }
void RecordForm::GoToNext() { GoTo(kMoveNext); }

void RecordForm::GoTo(const QString &directionWord)
{
    UnlockFormControls(this);
    const int r = MoveCode(directionWord);
    if (r == 0) {
        if (ShowRecord(CurrentCode) == 9) {
            showRecordFailed();
            return;
        }
    } else if (directionWord == kMoveFirst || directionWord == kMoveLast) {
        // A first or last that failed has said so already.
        return;
    } else {
        setKeyLook(false);
        KeyRenameConfirmed = false;
        if (r == 1 || m_spec.limitMessageAfterMoveFailure)
            MsgBox(directionWord == kMovePrevious ? QStringLiteral("目前的資料錄位置在第一筆!")
                                                  : QStringLiteral("目前的資料錄位置在最後一筆!"),
                   vbInformation, QStringLiteral("訊息"));
    }
    modeChanged(ModeWord);
}

void RecordForm::Reload()
{
    if (MsgBox(QStringLiteral("確定要還原此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("還原詢問")) != vbYes)
        return;
    if (ShowRecord(CurrentCode) != 9)
        return;
    if (m_spec.reloadReportsFailure)
        showRecordFailed();
    else
        Toolbar1->setButtonsEnabled({QStringLiteral("reload"), QStringLiteral("del"), QStringLiteral("save")}, false);
}

void RecordForm::DeleteRecord(const QString &code)
{
    if (MsgBox(QStringLiteral("確定要刪除此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("刪除詢問")) != vbYes)
        return;
    try {
        WaitCursor wait;
        storeDelete(code);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.deleteErrorTitle));
        return;
    }
    MsgBox(m_spec.deletedMessage, vbInformation, m_spec.deletedTitle);
    ShowNewest();
}

void RecordForm::SaveRecord()
{
    beforeSave();
    for (size_t i = 0; i < m_spec.fields.size(); ++i)
        if (m_spec.fields[i].rocDate)
            PadRocDate(static_cast<QLineEdit *>(m_inputs[i]));
    for (const QString &name : m_spec.requiredBoxes) {
        if (QWidget *w = input(name); w && inputText(w).trimmed().isEmpty()) {
            MsgBox(m_spec.requiredMessage, vbCritical, QStringLiteral("錯誤"));
            return;
        }
    }
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.rocDate && !f.dateMessage.isEmpty() && CheckRocDate(inputText(m_inputs[i])) != 0) {
            MsgBox(f.dateMessage, vbExclamation, QStringLiteral("錯誤"));
            m_inputs[i]->setFocus();
            SelectAllText(m_inputs[i]);
            return;
        }
    }
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.numeric && !StorableNumber(inputText(m_inputs[i]))) {
            MsgBox(NumberInputMessage(f.column), vbExclamation, QStringLiteral("錯誤"));
            m_inputs[i]->setFocus();
            SelectAllText(m_inputs[i]);
            return;
        }
    }
    if (!validateSave())
        return;
    const bool isNew = ModeWord != kModeEdit;
    if (!isNew && m_spec.confirmEditSave
        && MsgBox(QStringLiteral("確定更新此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
        return;

    SaveRequest request;
    request.isNew = isNew;
    request.oldCode = CurrentCode;
    request.renameConfirmed = KeyRenameConfirmed;
    const QString typed = keyBox()->text().trimmed();
    request.keyWasProposed = isNew && !m_proposedCode.isEmpty() && typed == m_proposedCode.trimmed();
    QString used;
    try {
        WaitCursor wait;
        QCoreApplication::processEvents();
        used = storeSave(recordValues(), request);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, isNew ? m_spec.saveNewErrorTitle : m_spec.saveEditErrorTitle));
        return;
    }
    if (isNew) {
        // A proposal another workstation took meanwhile was saved under the
        // next free code: the box shows the code used while the message is up.
        keyBox()->setText(used);
        MsgBox(m_spec.savedNewMessage, vbInformation, m_spec.savedNewTitle);
        // The form then stands on the greatest code (the print panel's single
        // record) while the next new record starts.
        FetchNewestCode();
        StartNew();
    } else {
        MsgBox(m_spec.savedEditMessage, vbInformation, m_spec.savedEditTitle);
        if (request.renameConfirmed && m_spec.afterRenameShowFirst) {
            FetchNewestCode();
            GoToFirst();
        }
    }
}

// ---- Query panel ---------------------------------------------------------------------------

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
    modeChanged(kModeQuery);
}

void RecordForm::rememberQueryTexts() { LastQueryText = txt查詢內容->text().trimmed(); }

void RecordForm::restoreQueryTexts() { txt查詢內容->setText(LastQueryText); }

void RecordForm::ChooseQueryOption(int index)
{
    if (index < 0 || index >= int(sopt查詢條件.size()))
        return;
    for (int i = 0; i < int(sopt查詢條件.size()); ++i) {
        setForeColour(sopt查詢條件[i], i == index ? kRed : kGrey);
        if (i == index)
            sopt查詢條件[i]->setChecked(true);
    }
    SetQueryOption(index);
}

void RecordForm::SetQueryOption(int index)
{
    if (index < 0 || index >= int(m_spec.queryOptions.size()))
        return;
    const QueryOption &o = m_spec.queryOptions[index];
    lbl查詢名稱->setText(o.label);
    txt查詢內容->clear();
    LimitBig5Bytes(txt查詢內容, o.limit, QString());
    if (onQueryOptionChosen(index))
        txt查詢內容->setFocus();
}

int RecordForm::queryOption() const
{
    for (int i = 0; i < int(sopt查詢條件.size()); ++i)
        if (sopt查詢條件[i]->isChecked())
            return i;
    return -1;
}

void RecordForm::buildQuery(QString &sql, QVariantList &params) const
{
    sql = m_spec.queryHead;
    params.clear();
    const int o = queryOption();
    if (o < 0 || o >= int(m_spec.queryOptions.size()))
        return;
    sql += QStringLiteral("where %1 like ?%2 ").arg(m_spec.queryOptions[o].column, kLikeEscape) + m_spec.queryOrder;
    params << LikeContaining(txt查詢內容->text().trimmed());
}

void RecordForm::RunQuery()
{
    rememberQueryTexts();
    WaitCursor wait;
    QCoreApplication::processEvents();
    buildQuery(QueryStatement, QueryParams);
    try {
        MSHFlexGrid1->fill(QueryStatement, QueryParams);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.queryErrorTitle));
        return;
    }
    // The list shows its first screen; the count follows when every row is
    // read (allRowsRead).
    const int rows = MSHFlexGrid1->gridModel()->rowCount();
    statusPanel(2)->setText(QString::number(rows));
    scmd看此資料->setEnabled(rows > 0);
    MSHFlexGrid1->setColumnWidthsTwips(m_spec.listWidthsTwips);
}

void RecordForm::CallUpConditions()
{
    scmd查詢條件->setEnabled(false);
    scmd看此資料->setEnabled(false);
    scmd回前畫面_查詢->setEnabled(false);
    frame查詢條件->show();
    frame查詢條件->raise();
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
}

void RecordForm::OpenListRow()
{
    const int row = MSHFlexGrid1->currentRow();
    const QString code = MSHFlexGrid1->text(row, MSHFlexGrid1->columnCount() - 1);
    ShowForEdit(code);
}

// ---- Print panel ---------------------------------------------------------------------------

void RecordForm::EnterPrintMode()
{
    ModeWord = kModePrint;
    SetPanels(kModePrint);
    setRecordKeysEnabled(false);
    for (QLineEdit *r : txt列印範圍) {
        if (m_spec.rangeBoxesEditableOnPrintEntry)
            EnableControl(r);
        else
            LockControl(r);
    }
    int keyLimit = m_spec.rangeLimit;
    for (const RecordField &f : m_spec.fields)
        if (f.box == m_spec.keyBox && f.limit > 0)
            keyLimit = f.limit;
    lbl列印單筆->setText(CurrentCode);
    txt列印範圍[0]->setText(CurrentCode);
    txt列印範圍[1]->setText(QString(keyLimit, QLatin1Char('z')));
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
    if (index == 0) {
        setForeColour(lbl列印單筆, kRed);
        setBackColour(lbl列印單筆, vbButtonFace);
        LockControl(txt列印範圍[0]);
        LockControl(txt列印範圍[1]);
    } else if (index == int(sopt條件設定.size()) - 1) {
        setForeColour(lbl列印單筆, kGrey);
        setBackColour(lbl列印單筆, kLightGrey);
        EnableControl(txt列印範圍[0]);
        EnableControl(txt列印範圍[1]);
        txt列印範圍[0]->setFocus();
    } else {
        setForeColour(lbl列印單筆, kGrey);
        setBackColour(lbl列印單筆, kLightGrey);
        LockControl(txt列印範圍[0]);
        LockControl(txt列印範圍[1]);
    }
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
    if (index < 0 || index >= int(sopt選擇報表.size()))
        return;
    for (int i = 0; i < int(sopt選擇報表.size()); ++i) {
        setForeColour(sopt選擇報表[i], i == index ? kBlue : kGrey);
        if (i == index)
            sopt選擇報表[i]->setChecked(true);
    }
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
    default: return {txt列印範圍[0]->text().trimmed(), txt列印範圍[1]->text().trimmed()};
    }
}

// ---- Back buttons ---------------------------------------------------------------------------

void RecordForm::GoBack()
{
    ModeWord = PreviousModeWord;
    auto currentFocus = [this]() -> QWidget * {
        QWidget *f = QApplication::focusWidget();
        return f && isAncestorOf(f) ? f : nullptr;
    };
    if (ModeWord == kModeNew) {
        SetPanels(kModeNew);
        if (FocusAtToolbarClick)
            FocusAtToolbarClick->setFocus();
        Toolbar1->setButtonEnabled(QStringLiteral("save"), true);
        modeChanged(kModeNew);
    } else if (ModeWord == kModeEdit) {
        SetPanels(kModeEdit);
        if (FocusAtToolbarClick)
            FocusAtToolbarClick->setFocus();
        setRecordKeysEnabled(true);
        modeChanged(kModeEdit);
    } else if (ModeWord == kModeQuery) {
        PreviousModeWord = kModePrint;
        FocusAtToolbarClick = currentFocus();
        SetPanels(kModeQuery);
    } else if (ModeWord == kModePrint) {
        PreviousModeWord = kModeQuery;
        FocusAtToolbarClick = currentFocus();
        SetPanels(kModePrint);
    }
}
