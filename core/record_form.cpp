#include "core/record_form.h"

#include <QAction>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/big5_byte_limits.h"
#include "core/box_selection.h"
#include "core/box_width.h"
#include "core/control_locks.h"
#include "core/document.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/unsettled_write.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

#include "core/record_form_look.h"
#include "platform/ui/database_wait.h"

using namespace recordlook;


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
    m_unsettled = std::make_unique<UnsettledWrite>(this);
    setFont(formFont());
    buildScreen();

    // Load.
    CenterForm(this);
    ClearFormControls(this);
    // Read with the first record shown or started.
    putChoices({});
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
    QAction *afterPrint = Toolbar1->action(QStringLiteral("reload"));
    for (const RecordFormSpec::ToolbarKey &k : m_spec.ownRecordKeys) {
        QAction *a = Toolbar1->addButton(k.key, k.caption, k.toolTip);
        Toolbar1->removeAction(a);
        Toolbar1->insertAction(afterPrint, a);
    }
    v->addWidget(Toolbar1);
    connect(Toolbar1, &Toolbar::buttonClicked, this, &RecordForm::ToolbarClick);
    // Its way out stays open while a write is untold (closing asks first).
    m_unsettled->letThrough(Toolbar1->button(QStringLiteral("exit")));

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
            if (f.typeable) {
                list->setInsertPolicy(QComboBox::NoInsert);
                SelectAllOnFocus(list);
            }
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
        // A date or a number shows every digit it may hold.
        if (f.rocDate || f.rocMonth || f.rocDashedDate || f.numeric || f.filter == RecordField::Digits
            || f.filter == RecordField::Decimal)
            FitDigits(box, f.limit);
        if (f.rocDate)
            connect(box, &QLineEdit::editingFinished, box, [box] { PadRocDate(box); });
        if (f.rocMonth)  // Mend 25
            connect(box, &QLineEdit::editingFinished, box, [box] { PadRocDate(box, 5); });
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

void RecordForm::placeInBoxRow(QWidget *box, const QList<QWidget *> &row, QWidget *stretch, int columns)
{
    QGridLayout *g = m_recordLayout;
    int r = 0, c = 0, rows = 1, span = 1;
    g->getItemPosition(g->indexOf(box), &r, &c, &rows, &span);
    g->removeWidget(box);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : row)
        line->addWidget(w, w == stretch ? 1 : 0);
    g->addLayout(line, r, c, 1, columns > 0 ? columns : span);
}

QLabel *RecordForm::fieldLabel(const QString &name) const
{
    for (size_t i = 0; i < m_inputs.size(); ++i)
        if (m_inputs[i]->objectName() == name)
            return m_labels[i];
    return nullptr;
}

std::vector<QStringList> RecordForm::readChoices(std::vector<std::pair<QString, QString>> &failed)
{
    std::vector<QStringList> read(m_spec.fields.size());
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (!f.choicesFrom || !qobject_cast<QComboBox *>(m_inputs[i]))
            continue;
        try {
            read[i] = f.choicesFrom();
        } catch (const DbError &e) {
            if (db::isWaitRefusal(e))
                throw;
            failed.emplace_back(f.choicesErrorTitle, e.text());
        }
    }
    return read;
}

void RecordForm::putChoices(const std::vector<QStringList> &read)
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        auto *list = qobject_cast<QComboBox *>(m_inputs[i]);
        if (!list)
            continue;
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(m_spec.fields[i].choices);
        if (i < read.size())
            list->addItems(read[i]);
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
    std::optional<std::pair<int, int>> place = m_record.takePosition(CurrentCode());
    try {
        if (!place)
            place = storePosition(CurrentCode());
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

void RecordForm::setRecordKeysEnabled(bool enabled)
{
    Toolbar1->setButtonsEnabled(recordKeys(), enabled);
    for (const RecordFormSpec::ToolbarKey &k : m_spec.ownRecordKeys)
        Toolbar1->setButtonEnabled(k.key, enabled);
}

// ---- Activation, keys, mouse ----------------------------------------------------------

void RecordForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FirstActivationPending && !m_activationQueued) {
        m_activationQueued = true;
        runWhenIdle(this, [this] { FirstActivation(); });
    }
}

void RecordForm::FirstActivation()
{
    if (!FirstActivationPending)
        return;
    FirstActivationPending = false;
    setEnabled(false);
    m_opening = true;
    // A form that takes no handed-over key leaves it for the form it was meant for.
    const QString key = m_spec.readsOpenWithKey ? shared().OpenWithKey : QString();
    if (m_spec.opensInNew && !key.isEmpty()) {
        // A handed-over key opens its record instead of a new one.
        shared().OpenWithKey.clear();
        ShowForEdit(key);
    } else if (m_spec.opensInNew) {
        // The reload key and the print panel act on the newest until another
        // record is shown.
        if (const int found = FetchNewestCode(); found == 9 || found == kFetchRefused)
            openingFailed();
        else
            startFirstRecord();
    } else if (key.isEmpty()) {
        ShowNewest();
    } else {
        shared().OpenWithKey.clear();
        ShowForEdit(key);
    }
    m_opening = false;
    setEnabled(true);
}

void RecordForm::openingFailed()
{
    if (!m_opening)
        return;
    LockFormControls(this);
    setRecordKeysEnabled(false);
    // Closed once the opening has unwound; nothing was typed, so nothing is
    // asked.
    runWhenIdle(this, [this] {
        m_closeWithoutAsking = true;
        close();
    });
}

bool RecordForm::AnswerSessionEnd()
{
    m_sessionEndAnswer.reset();
    // A write lost untold has nothing to store, and is still learned if the
    // session goes on: a quit that follows ends the form as it stands.
    if (m_unsettled->pending()) {
        m_sessionEndAnswer = recordSnapshot();
        return true;
    }
    if (!LeaveForProgramEnd())
        return false;
    // 否: dropped only if the program then ends; a checkpoint or a logout
    // cancelled later keeps what was typed.
    if (RecordChanged())
        m_sessionEndAnswer = recordSnapshot();
    return true;
}

bool RecordForm::SessionEndAnswerStands() const
{
    return m_sessionEndAnswer && RecordChanged() && *m_sessionEndAnswer == recordSnapshot();
}

bool RecordForm::ChangedAtLeaving()
{
    finishOpenEdit();
    return RecordChanged();
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    const bool exitKey = m_closeWithoutAsking;
    m_closeWithoutAsking = false;
    if (m_unsettled->pending()) {
        // Nothing is saved again on the way out: the write may be stored.
        if (!closesUntold()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        return;
    }
    finishOpenEdit();
    if (RecordChanged()) {
        // Asked whichever way the form closes and whichever panel is in
        // front; the written leave question would only ask the same again.
        if (!LeaveRecordFirst()) {
            event->ignore();
            return;
        }
    } else if (!exitKey && !m_spec.closeQuestion.isEmpty()
               && MsgBox(m_spec.closeQuestion, vbYesNo | vbQuestion) != vbYes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool RecordForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == keyBox()) {
        // A rename confirmed starts with the whole code selected, as a box
        // reached by Tab: the press that asked must not put a caret into it.
        return keyBoxPressed();
    }
    if (event->type() == QEvent::FocusOut) {
        // Left for another box of the form, not for another window or a menu.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
            return false;
        for (const PartyCodeBox &p : m_parties) {
            if (watched == p.box) {
                lookUpLeftPartyCode(p);
                break;
            }
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        return false;
    // Only the first delivery of a key: to the focused control of this form,
    // or to the form itself when none of its controls has the focus.
    QWidget *focus = FormFocus(this);
    const bool ours = focus ? watched == focus : watched == this;
    if (!ours || !isEnabled())
        return false;
    return handleFormKey(static_cast<QKeyEvent *>(event));
}

bool RecordForm::handleFormKey(QKeyEvent *k)
{
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const auto enabled = [this](const char *key) { return Toolbar1->isButtonEnabled(QString::fromLatin1(key)); };
    // What the command shows (its questions, waits and messages) stands over
    // this form, whichever window the window system activates meanwhile.
    const ModalOwnerScope owner(this);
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
        if (!LeaveRecordFirst())
            return true;
        Toolbar1->setButtonPressed(QStringLiteral("edit"), false);
        StartNew();
        return true;
    case Qt::Key_F2:
        // As the toolbar's keys: the back button returns to the record
        // panel's mode, never to one left before a 新增.
        rememberModeAndFocus();
        EnterQueryMode();
        return true;
    case Qt::Key_F3:
        if (!enabled("del"))
            return false;
        DeleteRecord();
        return true;
    case Qt::Key_F4:
        if (!m_spec.f4Prints)
            return false;
        rememberModeAndFocus();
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
        // In an open cell editor Esc cancels that edit only (Mend 34).
        if (!cancelOpenEdit())
            close();
        return true;
    default: return false;
    }
}

bool RecordForm::keyBoxPressed()
{
    if (ModeWord != kModeEdit || KeyRenameConfirmed || m_spec.renameQuestion.isEmpty() || m_readOnlyRecord
        || !renameAllowed())
        return false;
    if (MsgBox(m_spec.renameQuestion, vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
        return true;
    KeyRenameConfirmed = true;
    setKeyLook(true);
    QLineEdit *key = keyBox();
    key->setFocus();
    SelectAllText(key);
    // The window's activation comes back once the question is gone.
    QPointer<QLineEdit> kept(key);
    runWhenIdle(key, [kept] {
        if (kept && kept->hasFocus())
            SelectAllText(kept);
    });
    return true;
}

void RecordForm::rememberModeAndFocus() { rememberModeAndFocus(ModeWord, FormFocus(this)); }

void RecordForm::rememberModeAndFocus(const QString &mode, QWidget *focus)
{
    // Only the record panel is gone back to: a key pressed on the list or
    // the print panel leaves the mode they return to as it was, however
    // many came.
    if (mode != kModeNew && mode != kModeEdit)
        return;
    PreviousModeWord = mode;
    FocusAtToolbarClick = focus;
}

void RecordForm::ToolbarClick(const QString &key)
{
    QPointer<RecordForm> self(this);
    const ModalOwnerScope owner(this);
    Toolbar1->setEnabled(false);
    // Where the back buttons return: the mode and focus at the click, taken
    // by a key that puts another record on screen only once it goes on, so
    // one that stays (取消 to the leave question) leaves them as they were.
    const QString modeAtClick = ModeWord;
    const QPointer<QWidget> focusAtClick = FormFocus(this);
    const auto remember = [&] { rememberModeAndFocus(modeAtClick, focusAtClick); };
    if (key != QLatin1String("add") && key != QLatin1String("edit") && key != QLatin1String("exit"))
        remember();
    if (key == QLatin1String("add")) {
        if (LeaveRecordFirst()) {
            remember();
            StartNew();
        }
    } else if (key == QLatin1String("edit")) {
        if (LeaveRecordFirst()) {
            remember();
            ShowNewest();
        }
    } else if (key == QLatin1String("exit")) {
        m_closeWithoutAsking = !m_spec.exitAsks;
        if (close() || !self)
            return;
    } else if (key == QLatin1String("del")) {
        DeleteRecord();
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
    } else {
        ownToolbarKey(key);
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
    if (panel == pic基本資料)
        m_record.setMode(modeWord);
    Toolbar1->setPressedButton(pressed);
    panels->setCurrentWidget(panel);
    for (int i = 1; i <= 4; ++i)
        setPanel(statusPanel(i), QString(), NoBevel);
    if (modeWord == kModeQuery && m_spec.queryCountShown) {
        setPanel(statusPanel(1), QStringLiteral("查詢筆數"), Raised);
        setPanel(statusPanel(2), QString(), Inset);
    }
    QCoreApplication::processEvents();
}
