// The record form's record operations: new, show, the moves, reload,
// delete and save with its checks, each through the hooks of its definition.
#include "core/record_form.h"

#include <QAbstractItemView>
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
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/box_selection.h"
#include "core/control_locks.h"
#include "core/document.h"
#include "core/form_boxes.h"
#include "core/picked_row.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/unsettled_write.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

#include "core/record_form_look.h"

using namespace recordlook;

namespace {

// The form is painted once its record is on it: the panel switch and the
// walks over its controls let pending events run, which would otherwise
// paint it half cleared or half unlocked (and, when it changed, whole).
class HeldPainting {
public:
    explicit HeldPainting(QWidget *form) : m_form(form), m_painting(form->updatesEnabled())
    {
        form->setUpdatesEnabled(false);
    }
    ~HeldPainting() { release(); }
    HeldPainting(const HeldPainting &) = delete;
    HeldPainting &operator=(const HeldPainting &) = delete;

    void release()
    {
        if (m_form) {
            m_form->setUpdatesEnabled(m_painting);
            // The window system's expose that came meanwhile was dropped, and
            // the window, already marked dirty, asks for no new paint when
            // updates resume: without this request it stays unpainted (the
            // screen showing what was under it) until something else paints.
            if (m_painting && m_form->isVisible())
                QCoreApplication::postEvent(m_form, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
        m_form = nullptr;
    }

private:
    QWidget *m_form;
    bool m_painting;
};

}  // namespace

void RecordForm::StartNew()
{
    assertLeft();
    ModeWord = kModeNew;
    m_record.clear();
    QueryDefaultsPending = true;
    {
        HeldPainting held(this);
        SetPanels(kModeNew);
        setRecordKeysEnabled(false);
        ClearFormControls(this);
    }
    refillChoices();
    UnlockFormControls(this);
    endReadOnly();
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
    // Enabled first (the first activation disables the form), or the focus
    // would not take.
    setEnabled(true);
    QWidget *start = newRecordFocus();
    if (!start)
        start = keyBox();
    start->setFocus();
    SelectAllText(start);
    m_record.startNew(recordSnapshot());
    trackTypedBoxes();
    m_typed.clear();
}

void RecordForm::ShowNewest(bool afterDelete)
{
    assertLeft();
    const QScopedValueRollback<bool> loading(m_loading, true);
    QueryDefaultsPending = true;
    // Read before anything leaves the screen: a read refused on its way
    // (given up, timed out, cut off) leaves the form on the record it stood
    // on, as stored, in its mode with its keys.
    const QString placeBefore = CurrentCode();
    const int found = FetchNewestCode();
    if (found == kFetchRefused && !m_record.isNone()) {
        m_record.standOn(placeBefore);
        keepAfterRefusedRead();
        return;
    }
    const auto toEdit = [this] { enterEditMode(); };
    switch (found) {
    case 0:
        switch (showStored(CurrentCode(), toEdit)) {
        case Shown::Yes: modeChanged(kModeEdit); break;
        case Shown::Refused: keepAfterRefusedRead(); break;
        default:
            toEdit();
            showRecordFailed();
            break;
        }
        break;
    case 1:
        showNoRecord();
        if (!afterDelete)
            MsgBox(QStringLiteral("資料庫無任何資料, 請先新增資料!"), vbInformation, QStringLiteral("訊息"));
        break;
    default:
        showNoRecord();
        openingFailed();
        break;
    }
}

void RecordForm::showNoRecord()
{
    enterEditMode();
    ClearFormControls(this);
    m_record.clear();
    LockFormControls(this);
    setRecordKeysEnabled(false);
    noRecordToShow();
}

bool RecordForm::ShowForEdit(const QString &code)
{
    assertLeft();
    const QScopedValueRollback<bool> loading(m_loading, true);
    const QString placeBefore = CurrentCode();
    m_record.standOn(code);
    // The mode and its keys once the record has come: a read refused on its
    // way leaves the form as it stood.
    const auto toEdit = [this] { enterEditMode(); };
    switch (showStored(code, toEdit)) {
    case Shown::Yes: modeChanged(kModeEdit); break;
    case Shown::Refused:
        if (m_record.isNew())
            m_record.standOn(placeBefore);
        keepAfterRefusedRead();
        return false;
    default:
        toEdit();
        showRecordFailed();
        break;
    }
    return true;
}

void RecordForm::enterEditMode()
{
    ModeWord = kModeEdit;
    HeldPainting held(this);
    SetPanels(kModeEdit);
    setRecordKeysEnabled(true);
    UnlockFormControls(this);
}

void RecordForm::keepAfterRefusedRead()
{
    // A change the leave check let go (否) is not left on screen as if it
    // were still to be saved.
    if (RecordChanged())
        showKeptRecord();
    // Where the record was left (the list, the print panel) the clerk stays
    // and may ask again; on the record panel its mode's keys are back,
    // whatever a loader turned off before it read.
    if (panels->currentWidget() != pic基本資料)
        return;
    if (m_record.isStored()) {
        setRecordKeysEnabled(true);
    } else if (m_record.isNew()) {
        setRecordKeysEnabled(false);
        Toolbar1->setButtonEnabled(QStringLiteral("save"), true);
    }
}

void RecordForm::showRecordFailed()
{
    LockFormControls(this);
    // Nothing is on screen: keys that act on "this record" stay off, so an
    // empty key is never saved or deleted.
    Toolbar1->setButtonsEnabled({QStringLiteral("reload"), QStringLiteral("del"), QStringLiteral("save")}, false);
    if (!std::exchange(m_showFailureSaid, false))
        MsgBox(m_spec.showErrorMessage, vbCritical, m_spec.showErrorTitle);
    openingFailed();
}

int RecordForm::ShowRecord(const QString &requested)
{
    switch (showStored(requested)) {
    case Shown::Yes: return 0;
    case Shown::Refused: return 1;
    default: return 9;
    }
}

namespace {

// A read the wait refused (given up, timed out, its connection lost) is no
// fault of the program's: it says its own words, as the query list does.
void sayWaitRefused(const DbError &e)
{
    MsgBox(e.text(), ErrorIcon(e, vbExclamation), ErrorTitle(e, QStringLiteral("讀取資料錯誤")));
}

}  // namespace

void RecordForm::refillChoices()
{
    std::vector<std::pair<QString, QString>> failed;
    try {
        WaitCursor wait;
        const db::WaitScope oneWait(db::WaitScope::Read);
        m_choicesRead = readChoices(failed);
    } catch (const DbError &e) {
        // Given up once for all the lists: they stay as last read.
        sayWaitRefused(e);
    }
    for (const auto &[title, text] : failed)
        MsgBox(text, vbCritical, title);
    putChoices(m_choicesRead);
}

RecordForm::Shown RecordForm::showStored(const QString &requested, const std::function<void()> &onRead)
{
    assertLeft();
    // A copy: the caller's text may be a member that showing clears.
    const QString code = requested;
    m_showFailureSaid = false;
    std::optional<QVariantMap> row;
    std::vector<QStringList> lists;
    std::vector<std::pair<QString, QString>> listsFailed;
    {
        WaitCursor wait;
        const auto clearForShow = [this] {
            {
                HeldPainting held(this);
                ClearFormControls(this);
            }
            m_record.clear();
            beforeShow();
            endReadOnly();
            setKeyLook(false);
            KeyRenameConfirmed = false;
        };
        // Read while the record shown before is still on screen: a read
        // whose wait was refused leaves it there as stored, with its keys,
        // the form standing on it.
        try {
            // The record and the lists it is shown with come in one wait,
            // refused (and said) once as a whole.
            const db::WaitScope oneWait(db::WaitScope::Read);
            lists = readChoices(listsFailed);
            row = storeRead(code.trimmed());
        } catch (const DbError &e) {
            if (db::isWaitRefusal(e)) {
                sayWaitRefused(e);
                if (!m_record.isNone()) {
                    if (m_record.isStored())
                        m_record.standOn(m_record.key());
                    // A change the leave check let go (否) is not left on
                    // screen as if it were still to be saved.
                    if (RecordChanged())
                        showKeptRecord();
                    return Shown::Refused;
                }
                // Nothing stood on screen (an opening, after a delete).
                m_showFailureSaid = true;
            } else if (const QString title = ErrorTitle(e, m_spec.readErrorTitle); !title.isEmpty()) {
                MsgBox(e.text(), vbCritical, title);
            }
            clearForShow();
            return Shown::Failed;
        }
        if (onRead)
            onRead();
        clearForShow();
        if (!row)
            return Shown::Gone;
        m_choicesRead = std::move(lists);
        for (const auto &[title, text] : listsFailed)
            MsgBox(text, vbCritical, title);
        m_record.showStored(code, recordAsRead(*row));
        // A record shown in 修改 has its keys, whatever a failed show before
        // it turned off (the form's own rules for this record follow).
        if (ModeWord == kModeEdit && panels->currentWidget() == pic基本資料)
            setRecordKeysEnabled(true);
        fillBoxes(*row);
        afterShow(*row);
    }
    trackTypedBoxes();
    m_typed.clear();
    setEnabled(true);
    // A read-only record starts where it may still change.
    QWidget *first = m_readOnlyRecord ? input(m_editableOnReadOnly.value(0)) : box(m_spec.firstBox);
    if (first) {
        first->setFocus();
        SelectAllText(first);
    }
    markRecordClean();
    return Shown::Yes;
}

void RecordForm::showKeptRecord()
{
    if (m_record.isNew()) {
        // A new record let go: its boxes empty again, a new record still.
        {
            HeldPainting held(this);
            ClearFormControls(this);
        }
        beforeShow();
        putChoices(m_choicesRead);
        endReadOnly();
        setKeyLook(true);
        m_record.startNew(recordSnapshot());
        trackTypedBoxes();
        m_typed.clear();
        return;
    }
    if (!m_record.content())
        return;
    // From what was read or last saved of it: no read is asked for.
    const RecordContent kept = *m_record.content();
    const QString key = m_record.key();
    {
        HeldPainting held(this);
        ClearFormControls(this);
    }
    beforeShow();
    endReadOnly();
    setKeyLook(false);
    KeyRenameConfirmed = false;
    restoreRead(kept);
    m_record.showStored(key, kept);
    fillBoxes(kept.header);
    afterShow(kept.header);
    trackTypedBoxes();
    m_typed.clear();
    markRecordClean();
}

void RecordForm::fillBoxes(const QVariantMap &row)
{
    putChoices(m_choicesRead);
    for (size_t i = 0; i < m_spec.fields.size(); ++i)
        if (!m_spec.fields[i].column.isEmpty())
            fillBox(i, row.value(m_spec.fields[i].column));
}

void RecordForm::fillBox(size_t index, const QVariant &v)
{
    const RecordField &f = m_spec.fields[index];
    if (auto *list = qobject_cast<QComboBox *>(m_inputs[index])) {
        const QSignalBlocker quiet(list);
        const QString text = v.toString().trimmed();
        list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text));
        if (list->isEditable())
            list->setEditText(text);
        return;
    }
    QString text;
    if (v.isNull())
        text.clear();
    else if (f.numeric)
        text = QString::number(v.toDouble(), 'g', 15);
    else
        text = v.toString().trimmed();
    static_cast<QLineEdit *>(m_inputs[index])->setText(text);
}

void RecordForm::showSavedAsStored(const RecordContent &written, const QVariantMap &sent)
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.column.isEmpty() || !written.header.contains(f.column))
            continue;
        const QVariant stored = written.header.value(f.column);
        const QVariant given = sent.value(f.column);
        const bool same = f.numeric ? ValueNumber(stored) == ValueNumber(given)
                                    : stored.toString().trimmed() == given.toString().trimmed();
        if (!same)
            putStoredValue(f.column, stored, [this, i, stored] { fillBox(i, stored); });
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
        m_record.standOn(*code);
        return 0;
    } catch (const DbError &e) {
        if (db::isWaitRefusal(e)) {
            sayWaitRefused(e);
            return kFetchRefused;
        }
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.newestErrorTitle));
        return 9;
    }
}

int RecordForm::moveTarget(const QString &directionWord, QString &to)
{
    to = CurrentCode();
    const bool ends = directionWord == kMoveFirst || directionWord == kMoveLast;
    const bool steps = directionWord == kMovePrevious || directionWord == kMoveNext;
    if (!ends && !steps)
        return 0;
    try {
        WaitCursor wait;
        QCoreApplication::processEvents();
        const std::optional<QString> code = storeMove(directionWord, CurrentCode());
        // A first or last with nothing there shows the record again.
        if (!code)
            return ends ? 0 : 1;
        to = code->trimmed();
        return 0;
    } catch (const DbError &e) {
        if (db::isWaitRefusal(e)) {
            sayWaitRefused(e);
            return kMoveRefused;
        }
        MsgBox(e.text(), vbCritical, ErrorTitle(e, m_spec.moveErrorTitle));
        return 9;
    }
}

std::optional<QString> RecordForm::moveHoldingPosition(const MasterStoreSpec &master, const QString &directionWord,
                                                       const QString &current)
{
    const std::optional<masterstore::MovedTo> to = masterstore::moveTo(master, directionWord, current);
    if (!to)
        return std::nullopt;
    m_record.holdPosition(to->code, to->place);
    return to->code;
}

void RecordForm::GoToFirst() { GoTo(kMoveFirst); }
void RecordForm::GoToLast() { GoTo(kMoveLast); }
void RecordForm::GoToPrevious() { GoTo(kMovePrevious); }
void RecordForm::GoToNext() { GoTo(kMoveNext); }

void RecordForm::GoTo(const QString &directionWord)
{
    if (!canMove())
        return;
    if (m_unsettled->refuses())
        return;
    finishOpenEdit();
    // A position the move's statement found goes with its landing: a move
    // that does not land (stopped, 取消, refused) leaves none behind for a
    // later showing of that record.
    const auto dropHeld = qScopeGuard([this] { m_record.dropPosition(); });
    // Where it lands is worked out from the record as it stands, before
    // anything is asked or saved, and the form's place moves only there.
    QString to;
    int moved = moveTarget(directionWord, to);
    // A code typed over the stored one puts the record elsewhere among the
    // others once saved: the limit of the record as stored tells nothing.
    const bool renaming = moved == 1 && m_record.isStored() && keyBox()
                          && keyBox()->text().trimmed().compare(m_record.key(), Qt::CaseInsensitive) != 0;
    if (moved != 0 && !renaming && RecordChanged()) {
        // Stopped at a limit: the changes stay on screen, unasked.
        if (directionWord == kMovePrevious || directionWord == kMoveNext)
            sayMoveStopped(directionWord, moved);
        return;
    }
    if (moved == 0 || renaming) {
        if (!LeaveRecordFirst(&to))
            return;
        // Saved first: the move goes from the record as stored, a renamed
        // one in its new place among the others.
        if (m_leftBySave) {
            moved = moveTarget(directionWord, to);
        } else if (moved != 0) {
            // Dropped at a limit: the stored record again, as it stands.
            switch (showStored(CurrentCode())) {
            case Shown::Yes: break;
            case Shown::Refused: return;
            case Shown::Gone:
            case Shown::Failed: showRecordFailed(); return;
            }
        }
    }
    if (moved != kMoveRefused && m_spec.movesUnlocking.contains(directionWord)) {
        HeldPainting held(this);
        UnlockFormControls(this);
    }
    const QString from = CurrentCode();
    if (moved == 0)
        m_record.standOn(to);
    landAfterMove(directionWord, moved, from);
}

void RecordForm::landAfterMove(const QString &directionWord, int moved, const QString &from)
{
    if (moved == 0) {
        switch (showStored(CurrentCode())) {
        case Shown::Yes: break;
        // The record it started from stays, as it stood.
        case Shown::Refused: return;
        case Shown::Gone: moveFromGone(directionWord, from, 0); return;
        case Shown::Failed: showRecordFailed(); return;
        }
    } else if (moved == kMoveRefused) {
        return;
    } else if (directionWord == kMoveFirst || directionWord == kMoveLast) {
        // A first or last that failed has said so already.
        return;
    } else {
        setKeyLook(false);
        KeyRenameConfirmed = false;
        sayMoveStopped(directionWord, moved);
    }
    modeChanged(ModeWord);
}

void RecordForm::moveFromGone(const QString &directionWord, const QString &from, int tries)
{
    // Deleted by another workstation since the form read where its moves
    // go: that is read again, and the move goes on past it from the record
    // it started at, or stops at the limit with that record shown again.
    forgetMoves();
    m_record.standOn(from);
    QString to;
    const int moved = tries < 3 ? moveTarget(directionWord, to) : 9;
    if (moved == kMoveRefused) {
        // Said; nothing is left on screen to stay on.
        m_showFailureSaid = true;
        showRecordFailed();
        return;
    }
    if (moved == 0 && to.compare(from, Qt::CaseInsensitive) != 0) {
        m_record.standOn(to);
        switch (showStored(to)) {
        case Shown::Yes: modeChanged(ModeWord); return;
        case Shown::Gone: moveFromGone(directionWord, from, tries + 1); return;
        case Shown::Refused:
        case Shown::Failed: showRecordFailed(); return;
        }
    }
    if (from.isEmpty() || showStored(from) != Shown::Yes) {
        showRecordFailed();
        return;
    }
    if (directionWord == kMovePrevious || directionWord == kMoveNext)
        sayMoveStopped(directionWord, moved == 0 ? 1 : moved);
    modeChanged(ModeWord);
}

void RecordForm::sayMoveStopped(const QString &directionWord, int moved)
{
    // A refused wait said its own words, and is no limit.
    if (moved == kMoveRefused)
        return;
    if (moved == 1 || m_spec.limitMessageAfterMoveFailure)
        MsgBox(directionWord == kMovePrevious ? QStringLiteral("目前的資料錄位置在第一筆!")
                                              : QStringLiteral("目前的資料錄位置在最後一筆!"),
               vbInformation, QStringLiteral("訊息"));
}

void RecordForm::Reload()
{
    if (m_unsettled->refuses())
        return;
    if (MsgBox(QStringLiteral("確定要還原此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("還原詢問")) != vbYes)
        return;
    LeaveRecordFirst(nullptr, Changes::Drop);
    switch (ShowRecord(shownCode())) {
    case 0:
        // Other workstations may have added or removed records meanwhile.
        ShowPosition();
        return;
    case 1: return;
    default: break;
    }
    if (m_spec.reloadReportsFailure)
        showRecordFailed();
    else
        Toolbar1->setButtonsEnabled({QStringLiteral("reload"), QStringLiteral("del"), QStringLiteral("save")}, false);
}

void RecordForm::DeleteRecord()
{
    // Only the stored record on screen, never one kept from before (a new
    // record typed since is no stored record).
    if (!m_record.isStored())
        return;
    if (m_unsettled->refuses())
        return;
    if (deleteRefusedFirst())
        return;
    if (MsgBox(deleteQuestion(), vbYesNo | vbQuestion, QStringLiteral("刪除詢問")) != vbYes)
        return;
    try {
        WaitCursor wait;
        storeDelete(m_record.key(), shownRecord());
    } catch (const DbError &e) {
        if (lostUntold(e, {true, false, m_record.key()}))
            return;
        MsgBox(e.text(), ErrorIcon(e, vbCritical), ErrorTitle(e, m_spec.deleteErrorTitle));
        showStoredAgain(e);
        return;
    }
    m_savedSinceList = true;
    // The list, read again, stands where the record stood.
    m_record.setListKey(m_record.key());
    MsgBox(m_spec.deletedMessage, vbInformation, m_spec.deletedTitle);
    // What was typed into the deleted record goes with it.
    LeaveRecordFirst(nullptr, Changes::Drop);
    ShowNewest(true);
}

PartyCodeBox PartyCodeBox::codeAndName(QLineEdit *box, QLabel *name, const QString &codeName,
                                       std::function<QStringList(const QString &text)> find,
                                       const QString &errorTitle)
{
    const auto take = [box, name] {
        box->setText(picked(PartyPick::Code));
        name->setText(picked(PartyPick::ShortName));
    };
    return {box, codeName, std::move(find), take, errorTitle};
}

void RecordForm::addPartyCodeBox(PartyCodeBox party)
{
    QLineEdit *box = party.box;
    // The clerk's edit stays the clerk's when the box rewrites it at once
    // (a byte limit cutting it): only the program's own text counts as looked up.
    connect(box, &QLineEdit::textEdited, box, [box] { box->setModified(true); });
    m_parties.push_back(std::move(party));
}

void RecordForm::trackTypedBoxes()
{
    for (QLineEdit *box : pic基本資料->findChildren<QLineEdit *>()) {
        if (box->property("typedTracked").toBool())
            continue;
        box->setProperty("typedTracked", true);
        // A cell editor of a line sheet is the sheet's, not a box of the record.
        bool inSheet = false;
        for (QWidget *w = box->parentWidget(); w && w != pic基本資料 && !inSheet; w = w->parentWidget())
            inSheet = qobject_cast<QAbstractItemView *>(w) != nullptr;
        if (inSheet)
            continue;
        QPointer<QLineEdit> kept(box);
        connect(box, &QLineEdit::textEdited, this, [this, kept] {
            m_typed.erase(std::remove(m_typed.begin(), m_typed.end(), kept), m_typed.end());
            m_typed.push_back(kept);
        });
    }
}

void RecordForm::takeKeepingTyped(const PartyCodeBox &party)
{
    std::vector<std::pair<QPointer<QLineEdit>, QString>> typed;
    // A box typed and erased again is empty, and is filled as Enter fills it.
    for (const QPointer<QLineEdit> &box : m_typed)
        if (box && box != party.box && !box->text().trimmed().isEmpty())
            typed.emplace_back(box, box->text());
    party.take();
    // What the clerk typed stands; put back as typed, so what follows from
    // it on the form (a total from a typed tax) follows again.
    for (const auto &[box, text] : typed) {
        if (!box || box->text() == text)
            continue;
        box->setText(text);
        emit box->textEdited(text);
    }
}

namespace {

// A party code's look-up, as Enter's: true with the party's row in
// PickedRow. Throws DbError.
bool findParty(const PartyCodeBox &p, const QString &code)
{
    QStringList row;
    {
        WaitCursor wait;
        row = p.find(code);
    }
    if (row.isEmpty())
        return false;
    auto &pickedRow = shared().PickedRow;
    pickedRow.fill(QVariant());
    for (int i = 0; i < row.size() && i < int(pickedRow.size()); ++i)
        pickedRow[size_t(i)] = row[i];
    return true;
}

}  // namespace

void RecordForm::lookUpLeftPartyCode(const PartyCodeBox &p)
{
    const QString code = p.box->text().trimmed();
    if (!p.box->isModified() || code.isEmpty() || p.box->isReadOnly() || !p.box->isEnabled()
        || panels->currentWidget() != pic基本資料 || (ModeWord != kModeNew && ModeWord != kModeEdit))
        return;
    // Only a party's own code names one party; a name, or nobody, waits
    // for Enter or the save, which say so, and so does a failed read.
    try {
        if (!findParty(p, code) || picked(PartyPick::Code).compare(code, Qt::CaseInsensitive) != 0)
            return;
    } catch (const DbError &) {
        return;
    }
    takeKeepingTyped(p);
    p.box->setModified(false);
}

bool RecordForm::lookUpTypedPartyCodes()
{
    // A code put back as the clerk typed it after another party's take is
    // looked up in turn, on a later round when its box came first.
    for (size_t round = 0; round <= m_parties.size(); ++round) {
        bool lookedUp = false;
        for (const PartyCodeBox &p : m_parties) {
            // Every text the program sets, the same as before or not, clears isModified.
            const QString code = p.box->text().trimmed();
            const bool nameless = p.shownName && p.shownName->text().trimmed().isEmpty();
            if (!(p.box->isModified() || nameless) || code.isEmpty())
                continue;
            const auto refuse = [&p](const QString &message, int icon, const QString &title) {
                MsgBox(message, icon, title);
                // A box on a tab page behind another: the page first, or the focus would not take.
                for (QWidget *w = p.box; w->parentWidget(); w = w->parentWidget())
                    if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                        if (tabs->indexOf(w) >= 0)
                            tabs->setCurrentWidget(w);
                p.box->setFocus();
                SelectAllText(p.box);
                return false;
            };
            try {
                if (!findParty(p, code))
                    return refuse(UnknownPartyCodeMessage(p.codeName, code), vbExclamation, QStringLiteral("錯誤"));
            } catch (const DbError &e) {
                return refuse(e.text(), vbCritical, ErrorTitle(e, p.errorTitle));
            }
            takeKeepingTyped(p);
            p.box->setModified(false);
            lookedUp = true;
        }
        if (!lookedUp)
            break;
    }
    return true;
}

bool RecordForm::checkBeforeSave()
{
    beforeSave();
    if (!lookUpTypedPartyCodes())
        return false;
    // Dates and months as leaving their boxes would leave them (Mends 12, 25).
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        if (m_spec.fields[i].rocDate)
            PadRocDate(static_cast<QLineEdit *>(m_inputs[i]));
        else if (m_spec.fields[i].rocMonth)
            PadRocDate(static_cast<QLineEdit *>(m_inputs[i]), 5);
    }
    auto refuse = [](const QString &message, int icon, QWidget *focus) {
        MsgBox(message, icon, QStringLiteral("錯誤"));
        if (focus) {
            focus->setFocus();
            SelectAllText(focus);
        }
        return false;
    };
    const auto blanks = [&] {
        if (!m_spec.blankKeyMessage.isEmpty() && (ModeWord == kModeEdit || m_spec.blankKeyCheckedInNew)
            && keyBox()->text().trimmed().isEmpty())
            return refuse(m_spec.blankKeyMessage, vbCritical, keyBox());
        // The focus goes where the missing value is typed: the box the form
        // names only while it is blank itself, else what is typed next would
        // overwrite a value already there (a count, a customer).
        QWidget *named = input(m_spec.requiredFocus);
        if (named && !inputText(named).trimmed().isEmpty())
            named = nullptr;
        for (const QString &name : m_spec.requiredBoxes) {
            if (QWidget *w = input(name); w && inputText(w).trimmed().isEmpty())
                return refuse(m_spec.requiredMessage, m_spec.requiredIcon, named ? named : w);
        }
        if (requiredMissing()) {
            refuse(m_spec.requiredMessage, m_spec.requiredIcon, named);
            if (!named)
                focusRequiredMissing();
            return false;
        }
        return true;
    };
    if (!m_spec.datesCheckedFirst && !blanks())
        return false;
    std::vector<size_t> dates;
    for (const QString &name : m_spec.dateCheckOrder)
        for (size_t i = 0; i < m_spec.fields.size(); ++i)
            if (m_spec.fields[i].box == name)
                dates.push_back(i);
    if (m_spec.dateCheckOrder.isEmpty())
        for (size_t i = 0; i < m_spec.fields.size(); ++i)
            dates.push_back(i);
    for (const size_t i : dates) {
        const RecordField &f = m_spec.fields[i];
        if (f.dateMessage.isEmpty() || !(f.rocDate || f.rocMonth || f.rocDashedDate))
            continue;
        const QString text = inputText(m_inputs[i]);
        if (f.rocDashedDate) {
            // Dashes checked too (Mend 12): 109/05/10 would sort as the year's newest.
            if (!text.isEmpty() && text.size() != 9 && !f.dateLengthMessage.isEmpty())
                return refuse(f.dateLengthMessage, vbExclamation, m_inputs[i]);
            if (CheckDashedRocDate(text) != 0)
                return refuse(f.dateMessage, vbExclamation, m_inputs[i]);
            continue;
        }
        if (f.rocMonth && f.emptyMonthPasses && text.isEmpty())
            continue;
        if (CheckRocDate(f.rocMonth ? text + QStringLiteral("01") : text) != 0)
            return refuse(f.dateMessage, vbExclamation, m_inputs[i]);
    }
    if (m_spec.datesCheckedFirst && !blanks())
        return false;
    // A number box holding no number ("1.2.3") is refused, never stored as
    // its leading number.
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        const RecordField &f = m_spec.fields[i];
        if (f.numeric && !StorableNumber(inputText(m_inputs[i])))
            return refuse(NumberInputMessage(f.column), vbExclamation, m_inputs[i]);
    }
    return validateSave();
}

void RecordForm::saveFailed(const DbError &e)
{
    const auto *field = dynamic_cast<const FieldRefusal *>(&e);
    if (!field)
        return;
    for (size_t i = 0; i < m_spec.fields.size(); ++i) {
        if (m_spec.fields[i].column == field->column()) {
            m_inputs[i]->setFocus();
            SelectAllText(m_inputs[i]);
            return;
        }
    }
}

bool RecordForm::SaveRecord(bool confirmed) { return saveRecord(confirmed, false); }

bool RecordForm::saveRecord(bool confirmed, bool leaving)
{
    if (m_unsettled->refuses())
        return false;
    // An edit writes the stored record on screen and nothing else: a record
    // typed new is saved as new, whatever mode word the form was left in.
    if (ModeWord == kModeEdit && !m_record.isStored()) {
        ModeWord = kModeNew;
        SetPanels(kModeNew);
        modeChanged(kModeNew);
    }
    if (!checkBeforeSave())
        return false;
    const bool isNew = ModeWord != kModeEdit;
    if (!confirmSave(isNew, confirmed))
        return false;

    SaveRequest request;
    request.isNew = isNew;
    request.oldCode = isNew ? CurrentCode() : m_record.key();
    request.renameConfirmed = KeyRenameConfirmed;
    const QString typed = keyBox()->text().trimmed();
    request.keyWasProposed = isNew && !m_proposedCode.isEmpty() && typed == m_proposedCode.trimmed();
    if (!isNew)
        request.shown = shownRecord();
    RecordContent written;
    request.written = &written;
    const QVariantMap values = recordValues();
    QString used;
    try {
        WaitCursor wait;
        QCoreApplication::processEvents();
        used = storeSave(values, request);
    } catch (const DbError &e) {
        // The key the save wrote under, where the form knows it for certain:
        // a new or renamed record's is told by the store as it writes it.
        const QString key = !isNew && !request.renameConfirmed ? m_record.key() : QString();
        if (lostUntold(e, {false, isNew, key}))
            return false;
        MsgBox(e.text(), ErrorIcon(e, vbCritical),
               ErrorTitle(e, isNew ? m_spec.saveNewErrorTitle : m_spec.saveEditErrorTitle));
        saveFailed(e);
        showStoredAgain(e);
        return false;
    }
    afterSaved(isNew);
    m_savedSinceList = true;
    m_typed.clear();
    const NextAfterSave &next = m_spec.nextAfterSave;
    if (!isNew) {
        keepSaved(used.trimmed().isEmpty() ? m_record.key() : used, written, values);
        // The record stays on screen (for now, when a command goes on): what
        // the save did not take from it shows as stored, not as read.
        const bool stays = !request.renameConfirmed && next.afterEdit == NextAfterSave::Edit::Stay;
        if (!written.header.isEmpty() && (leaving || stays))
            showSavedAsStored(written, values);
    }
    m_record.setListKey(isNew ? used : m_record.key());
    if (isNew) {
        // A proposal another workstation took meanwhile was saved under the
        // next free code: the box shows the code used while the message is up.
        keyBox()->setText(used);
        // What the screen shows is stored: whatever comes next replaces nothing.
        markRecordClean();
        MsgBox(m_spec.savedNewMessage, vbInformation, m_spec.savedNewTitle);
        afterSaveMessage(true, used);
        // The form stands on the greatest code (the print panel's single
        // record) whatever it shows next.
        FetchNewestCode();
        if (leaving) {
            // The command that asked goes on from the record as stored.
            keepSaved(used, written, values);
            return true;
        }
        if (next.afterNew == NextAfterSave::New::Fresh)
            StartNew();
        else
            ShowForEdit(used);
        return true;
    }
    markRecordClean();
    MsgBox(m_spec.savedEditMessage, vbInformation, m_spec.savedEditTitle);
    afterSaveMessage(false, used);
    if (leaving) {
        // A renumbering reads kept numbers afresh; the command that asked
        // goes on from the saved record.
        if (request.renameConfirmed)
            FetchNewestCode();
    } else if (request.renameConfirmed) {
        FetchNewestCode();
        ShowForEdit(used);
    } else if (next.afterEdit == NextAfterSave::Edit::Reload) {
        ShowForEdit(used);
    }
    // A reshow that failed left the saved record on screen: the form stands
    // on it, so 刪除, 還原 and the moves act on what the clerk sees.
    if (m_record.isStored())
        m_record.standOn(m_record.key());
    return true;
}

QString RecordForm::keyColumn() const
{
    for (const RecordField &f : m_spec.fields)
        if (f.box == m_spec.keyBox)
            return f.column;
    return QString();
}

bool RecordForm::storeHolds(const QString &code)
{
    return db::scalar(QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?").arg(m_spec.table, keyColumn()),
                      {code})
               .toInt()
           > 0;
}

bool RecordForm::lostUntold(const DbError &e, LostWrite write)
{
    QPointer<RecordForm> self(this);
    if (!m_unsettled->begin(e, m_spec.table, [self](UnsettledWrite::Outcome outcome, const QStringList &keys) {
            if (self)
                self->lostWriteSettled(outcome, keys);
        }))
        return false;
    m_lostWrite = write;
    // Nothing typed meanwhile could be kept once the record as stored is
    // shown: the record panel takes no typing until the outcome is known.
    pic基本資料->setEnabled(false);
    m_unsettled->sayLost(write.isDelete ? UnsettledWrite::lostDeleteText() : UnsettledWrite::lostSaveText(),
                         write.isDelete  ? m_spec.deleteErrorTitle
                         : write.isNew ? m_spec.saveNewErrorTitle
                                       : m_spec.saveEditErrorTitle);
    return true;
}

void RecordForm::lostWriteSettled(UnsettledWrite::Outcome outcome, const QStringList &keys)
{
    pic基本資料->setEnabled(true);
    if (!m_lostWrite)
        return;
    const LostWrite w = *std::exchange(m_lostWrite, std::nullopt);
    switch (outcome) {
    case UnsettledWrite::Outcome::NotStored:
        // The screen is as the clerk left it, and one save stores it once.
        MsgBox(w.isDelete ? UnsettledWrite::notDeletedText() : UnsettledWrite::notSavedText(), vbInformation,
               QStringLiteral("訊息"));
        return;
    case UnsettledWrite::Outcome::Untellable:
        // Nobody can say now: the clerk looks before saving again.
        MsgBox(w.isDelete ? UnsettledWrite::untellableDeleteText() : UnsettledWrite::untellableSaveText(),
               vbExclamation, QStringLiteral("訊息"));
        return;
    case UnsettledWrite::Outcome::Stored: break;
    }
    m_savedSinceList = true;
    if (w.isDelete) {
        MsgBox(UnsettledWrite::deletedText(), vbInformation, m_spec.deletedTitle);
        m_record.setListKey(w.key);
        LeaveRecordFirst(nullptr, Changes::Drop);
        ShowNewest(true);
        return;
    }
    // The record the save told it stored; an edit that kept its key needs
    // no telling.
    showSettledSave(w, keys.isEmpty() ? w.key : keys.first());
}

void RecordForm::showSettledSave(const LostWrite &w, const QString &key)
{
    const QString title = w.isNew ? m_spec.savedNewTitle : m_spec.savedEditTitle;
    LeaveRecordFirst(nullptr, Changes::Drop);
    if (w.isNew)
        FetchNewestCode();
    if (!key.isEmpty()) {
        m_record.setListKey(key);
        m_record.standOn(key);
        if (showStored(key, [this] { enterEditMode(); }) == Shown::Yes) {
            modeChanged(kModeEdit);
            MsgBox(UnsettledWrite::savedText(key), vbInformation, title);
            return;
        }
    }
    // Never another record in its place: none, and the words.
    showNoRecord();
    MsgBox(UnsettledWrite::savedNotShownText(key), vbInformation, title);
}

bool RecordForm::closesUntold()
{
    if (MsgBox(UnsettledWrite::closeWhileUntoldQuestion(), vbYesNo | vbQuestion, QStringLiteral("詢問")) != vbYes)
        return false;
    m_unsettled->forget();
    m_lostWrite.reset();
    pic基本資料->setEnabled(true);
    m_record.left(recordSnapshot());
    return true;
}

RecordContent RecordForm::recordAsRead(const QVariantMap &row) { return RecordContent{row, {}}; }

RecordContent RecordForm::recordAsSent(const QVariantMap &values) const { return RecordContent{values, {}}; }

void RecordForm::keepSaved(const QString &key, const RecordContent &written, const QVariantMap &sent)
{
    m_record.saved(key, written.header.isEmpty() ? recordAsSent(sent) : written, recordSnapshot());
}

void RecordForm::putStoredValue(const QString &column, const QVariant &value, const std::function<void()> &show,
                                const QString &sideTable)
{
    m_record.putStored(column, value, sideTable, show, [this] { return recordSnapshot(); });
}

void RecordForm::putStoredValue(const QString &column, const QString &text, QLineEdit *box, const QString &sideTable)
{
    putStoredValue(column, text, [box, text] { box->setText(text); }, sideTable);
}

void RecordForm::showStoredAgain(const DbError &e)
{
    const auto *overtaken = dynamic_cast<const RecordOvertaken *>(&e);
    if (!overtaken)
        return;
    // Never the stale values left editable as if they were stored.
    LeaveRecordFirst(nullptr, Changes::Drop);
    if (overtaken->gone()) {
        ShowNewest(true);
        return;
    }
    ShowForEdit(shownCode());
}

bool RecordForm::confirmSave(bool isNew, bool confirmed)
{
    return isNew || !m_spec.confirmEditSave || confirmed
           || MsgBox(QStringLiteral("確定更新此筆資料?"), vbYesNo | vbQuestion, QStringLiteral("詢問")) == vbYes;
}

void RecordForm::ShowReadOnlyExcept(const QStringList &inputs)
{
    m_readOnlyRecord = true;
    m_editableOnReadOnly = inputs;
    for (QWidget *w : m_inputs) {
        if (inputs.contains(w->objectName()) && w != keyBox())
            SetEditableLook(w);
        else
            SetReadOnlyLook(w);
    }
}

void RecordForm::endReadOnly()
{
    if (!m_readOnlyRecord)
        return;
    m_readOnlyRecord = false;
    for (QWidget *w : m_inputs)
        if (Tag(w) != QLatin1String("-1"))
            SetEditableLook(w);
}

QString RecordForm::shownCode() const
{
    // The stored record on screen, whatever the form stands on since.
    return m_record.isStored() ? m_record.key() : CurrentCode();
}

int RecordForm::askToSaveChanges()
{
    return MsgBox(kSaveChangesQuestion, vbYesNoCancel | vbQuestion, QStringLiteral("詢問"));
}

bool RecordForm::LeaveRecordFirst(QString *goingTo, Changes changes)
{
    // A write lost at its commit may be stored: nothing else comes on
    // screen before that is known.
    if (m_unsettled->refuses())
        return false;
    finishOpenEdit();
    m_leftBySave = false;
    if (changes == Changes::Ask && RecordChanged()) {
        // The list behind reads on no further meanwhile: no wait of its own
        // comes over the question, and 是 goes to the save.
        const ListGrid::HeldReading held(MSHFlexGrid1);
        const QScopedValueRollback<bool> underWay(m_leaveUnderWay, true);
        switch (askToSaveChanges()) {
        case vbYes: {
            // Saved where it was typed, in the record panel's own mode, so a
            // refusal points at its box.
            if (panels->currentWidget() != pic基本資料) {
                PreviousModeWord = m_record.mode();
                GoBack();
            }
            const QString was = m_record.isStored() ? m_record.key() : QString();
            if (!saveRecord(true, true))
                return false;
            m_leftBySave = true;
            if (goingTo && !was.isEmpty() && goingTo->trimmed().compare(was, Qt::CaseInsensitive) == 0)
                *goingTo = m_record.key();
            break;
        }
        case vbNo: break;
        default: return false;
        }
    }
    m_record.left(recordSnapshot());
    return true;
}

bool RecordForm::LeaveForProgramEnd()
{
    const bool untold = m_unsettled->pending();
    if (!untold) {
        finishOpenEdit();
        if (!RecordChanged())
            return true;
    }
    // Asked with the form in front, where the clerk sees what is asked about.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // Over this form, which the window system may not have made the active
    // window yet: shown over the main window, the question would bring
    // that one back in front of the form it asks about.
    const ModalOwnerScope owner(this);
    return untold ? closesUntold() : LeaveRecordFirst();
}

bool RecordForm::RecordChanged() const { return m_record.changed(recordSnapshot()); }

void RecordForm::markRecordClean() { m_record.markClean(recordSnapshot()); }

namespace {

LeaveCheckFailure &leaveCheckFailure()
{
    static LeaveCheckFailure failure = [](const QString &form) {
        qWarning("%s: a changed record was replaced without the leave check", qPrintable(form));
    };
    return failure;
}

}  // namespace

LeaveCheckFailure setLeaveCheckFailure(LeaveCheckFailure handler)
{
    return std::exchange(leaveCheckFailure(), std::move(handler));
}

void RecordForm::assertLeft() const
{
    // Inside a loader that asked already (its mode set for the record to come).
    if (m_loading)
        return;
    if (!m_record.wasLeft(recordSnapshot()) && leaveCheckFailure())
        leaveCheckFailure()(objectName());
}
