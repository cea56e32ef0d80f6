/*
 * Builds a window of print conditions row by row on one grid and turns what the user entered into
 * a print run. The constructor makes the frame, the add calls append ranges to m_ranges, and
 * finish() adds the buttons and arms the first activation. That activation loads the parties when
 * a party row exists, then fills the defaults. Party look-ups pass their result through
 * shared().PickedRow, so it has to be read before another look-up overwrites it. A print checks
 * the dates, resolves the party boxes and then takes its job from selection().
 */
#include "core/list_selection_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/picked_row.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

// A blank lower end stays empty; unlike toText() it has no fill to fall back on.
QString ListRange::fromText() const { return from ? vb::Trim(from->text()) : QString(); }

// A blank or missing upper box yields the fill, and the box itself is left as it is. A blank party
// end, for instance, is read as ten "z".
QString ListRange::toText() const
{
    const QString t = to ? vb::Trim(to->text()) : QString();
    return t.isEmpty() ? fill : t;
}

// Leaves the grid empty: the rows come from the add calls and the print buttons from finish().
ListSelectionForm::ListSelectionForm(const QString &formName, const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(formName);
    setWindowTitle(caption);
    auto *outer = new QVBoxLayout(this);
    Toolbar1 = new Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("   離開   "), QStringLiteral("離開"));
    connect(Toolbar1, &Toolbar::buttonClicked, this, [this](const QString &key) {
        if (key == QStringLiteral("exit"))
            close();
    });
    outer->addWidget(Toolbar1);
    Frame1 = new QGroupBox(QStringLiteral("條件設定"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    m_grid = new QGridLayout(Frame1);
    outer->addWidget(Frame1);
}

// ---- declaring --------------------------------------------------------------------------

namespace {

QLineEdit *rangeBox(QWidget *parent, const QString &name, int length)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    // The limit also cuts text set by the program, so a default or a party code longer than this
    // is shortened.
    box->setMaxLength(length);
    SelectAllOnFocus(box);
    return box;
}

// The caption, the two boxes and "～" between them, on one row of the grid
// from `column`.
void placeRangeRow(QWidget *parent, QGridLayout *grid, int row, const QString &caption, const ListRange &r,
                   int column = 0)
{
    grid->addWidget(new QLabel(caption, parent), row, column);
    grid->addWidget(r.from, row, column + 1);
    grid->addWidget(new QLabel(QStringLiteral("～"), parent), row, column + 2);
    grid->addWidget(r.to, row, column + 3);
}

}  // namespace

// Static row builder usable on any grid; the caller keeps the returned range, whose boxes belong
// to `parent`.
ListRange AddDateRangeRow(QWidget *parent, QGridLayout *grid, int row, const QString &caption,
                          const QString &fromName, const QString &toName, const QString &dateMessage, int length,
                          int column)
{
    ListRange r;
    // A length of 5 makes a month row with fill 99999; any other length makes a date row, so 7
    // gives 9999999.
    r.kind = length == 5 ? ListRange::Month : ListRange::Date;
    r.caption = caption;
    r.fill = QString(length, QLatin1Char('9'));
    r.dateMessage = dateMessage;
    r.from = rangeBox(parent, fromName, length);
    r.to = rangeBox(parent, toName, length);
    for (QLineEdit *box : {r.from, r.to}) {
        AttachFilterKey(box, 1);
        // The box is the connection's context too, so the padding ends with the box. Text set by
        // the program does not pass here, which is why CheckDates() pads again.
        QObject::connect(box, &QLineEdit::editingFinished, box, [box, length] { PadRocDate(box, length); });
    }
    placeRangeRow(parent, grid, row, caption, r, column);
    return r;
}

// The reference points into m_ranges: set further options on it before the next add call, which
// may move the elements.
ListRange &ListSelectionForm::addDateRange(const QString &caption, const QString &fromName, const QString &toName,
                                           const QString &dateMessage, int length)
{
    m_ranges.append(AddDateRangeRow(Frame1, m_grid, m_grid->rowCount(), caption, fromName, toName, dateMessage, length));
    return m_ranges.last();
}

ListRange AddNumberRangeRow(QWidget *parent, QGridLayout *grid, int row, const QString &caption,
                            const QString &fromName, const QString &toName, int length, const QString &fill)
{
    ListRange r;
    r.kind = ListRange::Number;
    r.caption = caption;
    r.fill = fill;
    // Unlike a date row, whose fill stays out of sight until toText(), this one is also written
    // into the box by FillDefaults(). It is captured by value because the parameter does not
    // outlive the call.
    r.toDefault = [fill] { return fill; };
    r.from = rangeBox(parent, fromName, length);
    r.to = rangeBox(parent, toName, length);
    AttachUpperKey(r.from);
    AttachUpperKey(r.to);
    placeRangeRow(parent, grid, row, caption, r);
    return r;
}

ListRange &ListSelectionForm::addNumberRange(const QString &caption, const QString &fromName, const QString &toName,
                                             int length, const QString &fill)
{
    m_ranges.append(AddNumberRangeRow(Frame1, m_grid, m_grid->rowCount(), caption, fromName, toName, length, fill));
    return m_ranges.last();
}

// Meant for one party row per form: the kind and look-up mode are single members that a second
// call would overwrite, and partyRange() finds just the first party row.
ListRange &ListSelectionForm::addPartyRange(const QString &caption, const QString &boxName, const QString &labelName,
                                            PartyKind kind, PartyLookUp lookUp)
{
    m_party = std::move(kind);
    m_lookUp = lookUp;
    ListRange r;
    r.kind = ListRange::Party;
    r.caption = caption;
    r.fill = QString(10, QLatin1Char('z'));
    r.from = rangeBox(Frame1, boxName + QStringLiteral("_0"), 10);
    r.to = rangeBox(Frame1, boxName + QStringLiteral("_1"), 10);
    r.fromName = new QLabel(Frame1);
    r.fromName->setObjectName(labelName + QStringLiteral("_0"));
    r.toName = new QLabel(Frame1);
    r.toName->setObjectName(labelName + QStringLiteral("_1"));
    // Taken once, before anything is added, because the added widgets raise rowCount(). The name
    // labels go on the row below, under their boxes.
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption, Frame1), row, 0);
    m_grid->addWidget(r.from, row, 1);
    m_grid->addWidget(new QLabel(QStringLiteral("～"), Frame1), row, 2);
    m_grid->addWidget(r.to, row, 3);
    m_grid->addWidget(r.fromName, row + 1, 1);
    m_grid->addWidget(r.toName, row + 1, 3);
    const QList<QPair<QLineEdit *, QLabel *>> pairs = {{r.from, r.fromName}, {r.to, r.toName}};
    for (int i = 0; i < 2; ++i) {
        QLineEdit *box = pairs[i].first;
        QLabel *label = pairs[i].second;
        AttachUpperKey(box);
        // Enter looks the party up before it moves on.
        ExcludeFromEnterAsTab(box);
        // textEdited fires for the user's typing but not for setText(), so a look-up that writes
        // the code keeps its name. An empty label thus marks text not yet resolved, which
        // LookUpPartyBox() relies on.
        connect(box, &QLineEdit::textEdited, label, [label] { label->clear(); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            PartyLookUpAt(i);
            // Moves on whether or not a party was found; the look-up's result is not consulted.
            focusNextChild();
        });
    }
    m_ranges.append(r);
    return m_ranges.last();
}

// The button ids equal the positions in `texts`, as does the order of the returned list, so either
// can identify the choice.
QList<QRadioButton *> ListSelectionForm::addOptions(const QString &caption, const QString &name,
                                                    const QStringList &texts)
{
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(caption, Frame1), row, 0);
    auto *line = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    QList<QRadioButton *> out;
    for (int i = 0; i < texts.size(); ++i) {
        auto *b = new QRadioButton(texts[i], Frame1);
        b->setObjectName(name + QLatin1Char('_') + QString::number(i));
        group->addButton(b, i);
        line->addWidget(b);
        out << b;
    }
    line->addStretch(1);
    if (!out.isEmpty())
        out.first()->setChecked(true);
    m_grid->addLayout(line, row, 1, 1, 3);
    return out;
}

QCheckBox *ListSelectionForm::addCheck(const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, Frame1);
    c->setObjectName(name);
    m_grid->addWidget(c, m_grid->rowCount(), 1, 1, 3);
    return c;
}

void ListSelectionForm::finish()
{
    auto *buttons = new QHBoxLayout;
    ssc列印 = new QPushButton(QStringLiteral("列印"), this);
    ssc列印->setObjectName(QStringLiteral("ssc列印"));
    ssc預覽列印 = new QPushButton(QStringLiteral("預覽列印"), this);
    ssc預覽列印->setObjectName(QStringLiteral("ssc預覽列印"));
    ssc回前畫面_列印 = new QPushButton(QStringLiteral("離　　開"), this);
    ssc回前畫面_列印->setObjectName(QStringLiteral("ssc回前畫面_列印"));
    buttons->addStretch(1);
    for (QPushButton *b : {ssc列印, ssc預覽列印, ssc回前畫面_列印})
        buttons->addWidget(b);
    // The cast holds because the constructor installs a QVBoxLayout as the form's layout.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(ssc列印, &QPushButton::clicked, this, [this] { PrintList(false); });
    connect(ssc預覽列印, &QPushButton::clicked, this, [this] { PrintList(true); });
    connect(ssc回前畫面_列印, &QPushButton::clicked, this, [this] { close(); });

    InstallFormKeys(this, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        close();
        return true;
    });
    InstallEnterAsTab(this);
    // Clearing here cannot wipe the defaults, since FillDefaults() waits for the first activation.
    ClearFormControls(this);
    CenterForm(this);
    m_firstActivation = true;
}

// Null when the form has no party row, which callers must test. The pointer goes into m_ranges, so
// it should not be kept across an add call.
ListRange *ListSelectionForm::partyRange()
{
    for (ListRange &r : m_ranges)
        if (r.kind == ListRange::Party)
            return &r;
    return nullptr;
}

// Takes the first row of each kind; date and month rows share the date fields, so whichever was
// added first wins. A kind without a row leaves its two ends empty. With "A01" and a blank upper
// box, the party runs from "A01" to "zzzzzzzzzz".
ListRanges ListSelectionForm::CurrentRanges() const
{
    const auto first = [this](std::initializer_list<ListRange::Kind> kinds) -> const ListRange * {
        for (const ListRange &r : m_ranges)
            if (std::find(kinds.begin(), kinds.end(), r.kind) != kinds.end())
                return &r;
        return nullptr;
    };
    ListRanges out;
    if (const ListRange *r = first({ListRange::Date, ListRange::Month})) {
        out.dateFrom = r->fromText();
        out.dateTo = r->toText();
    }
    if (const ListRange *r = first({ListRange::Party})) {
        out.partyFrom = r->fromText();
        out.partyTo = r->toText();
    }
    if (const ListRange *r = first({ListRange::Number})) {
        out.numberFrom = r->fromText();
        out.numberTo = r->toText();
    }
    return out;
}

// Uses the first and last records as listSql returned them, so the statement's order decides what
// the ends are. text() takes the field first, then the record. Form_Activate() gets here only
// after LoadPartyRows() found rows.
void ListSelectionForm::FillPartyEnds(ListRange &r)
{
    const int last = m_partyRows.lastRow();
    r.from->setText(m_partyRows.text(0, 0));
    r.fromName->setText(m_partyRows.text(1, 0));
    r.to->setText(m_partyRows.text(0, last));
    r.toName->setText(m_partyRows.text(1, last));
}

void ListSelectionForm::FillDefaults()
{
    for (ListRange &r : m_ranges) {
        if (r.fromDefault)
            r.from->setText(r.fromDefault());
        if (r.toDefault)
            r.to->setText(r.toDefault());
        // Comes after the defaults, so the party ends replace any default set on the same row.
        if (r.kind == ListRange::Party && r.startAtPartyEnds)
            FillPartyEnds(r);
    }
}

// ---- activation ---------------------------------------------------------------------------

void ListSelectionForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // must not count as an activation.
    if (!event->spontaneous())
        Form_Activate();
}

void ListSelectionForm::Form_Activate()
{
    if (!m_firstActivation)
        return;
    // Cleared before loading, because the load and the message boxes process events and a second
    // show could otherwise start another load. A failed or empty load is therefore not tried
    // again.
    m_firstActivation = false;
    // Keeps clicks and keys away from the form while LoadPartyRows() lets events through.
    setEnabled(false);
    const int result = partyRange() ? LoadPartyRows() : 0;
    if (result == 1)
        MsgBox(m_party.emptyMessage, vbInformation, QStringLiteral("訊息"));
    if (result == 0)
        FillDefaults();
    // Must come before setFocus(), as a disabled box cannot take the focus.
    setEnabled(true);
    if (result == 0 && !m_ranges.isEmpty()) {
        m_ranges.first().from->setFocus();
        SelectAllText(m_ranges.first().from);
    }
}

// Returns 0 when parties were read, 1 when there are none and 9 when the read failed. The failure
// is reported here, while the empty case is left to Form_Activate(). After a failure m_partyRows
// keeps what it held.
int ListSelectionForm::LoadPartyRows()
{
    QString error;
    {
        WaitCursor wait;
        QCoreApplication::processEvents();
        try {
            m_partyRows = db::select(m_party.listSql);
            if (m_partyRows.rowCount() > 0)
                return 0;
            // Later look-ups still search these rows, so they are given emptyResult() and not an
            // array without rows.
            m_partyRows = RowArray::emptyResult();
            return 1;
        } catch (const DbError &e) {
            // The text is carried out of the block so that the wait cursor is gone before the
            // message opens.
            error = e.text();
        }
    }
    MsgBox(error, vbCritical, m_party.errorTitle);
    return 9;
}

// ---- party look-up ---------------------------------------------------------------------------

bool LookUpPartyBox(const RowArray &parties, const PartyKind &kind, PartyLookUp lookUp, QLineEdit *box,
                    QLabel *label, QWidget *parent)
{
    const QString typed = vb::Trim(box->text());
    FindRowInArray(parties, typed, shared().PickedRow);
    // The picker opens only when the typed text matched no party and the kind has one. It gets the
    // typed text to start from.
    if (picked(PartyPick::Code, PickedTrim::Spaces).isEmpty() && kind.pick && kind.pick(typed, parent)) {
        // picked: PickedRow holds the party
    }
    // Read again, since the picker may have filled PickedRow after the search failed.
    const QString code = picked(PartyPick::Code, PickedTrim::Spaces);
    if (!code.isEmpty()) {
        box->setText(code);
        label->setText(picked(PartyPick::ShortName, PickedTrim::Spaces));
        return true;
    }
    // Outside EmptyAlways, a box whose label still shows a name keeps its text, as nothing was
    // typed since it was resolved. Mistyped text has already lost its label, so it is cleared.
    if (lookUp == PartyLookUp::EmptyAlways || label->text().isEmpty()) {
        box->clear();
        label->clear();
    }
    return false;
}

void ListSelectionForm::PartyLookUpAt(int i)
{
    ListRange *r = partyRange();
    if (!r)
        return;
    LookUpPartyBox(m_partyRows, m_party, m_lookUp, i == 0 ? r->from : r->to, i == 0 ? r->fromName : r->toName,
                   this);
}

// Resolves both boxes once more before a run, for rows that ask for it. Unlike LookUpPartyBox() it
// opens no picker and keeps unknown text.
void ListSelectionForm::NormalisePartyBoxes()
{
    ListRange *r = partyRange();
    if (!r || !r->resolveAtRun)
        return;
    // The parties as they stand now, so one added since the form opened is
    // found by its short name too.
    try {
        // Read into a local first, so a failed read leaves the earlier list in place.
        RowArray now = db::select(m_party.listSql);
        m_partyRows = now.rowCount() > 0 ? std::move(now) : RowArray::emptyResult();
    } catch (const DbError &) {
        // The list read at activation serves; the run itself reports a
        // database that cannot be read.
    }
    for (int i = 0; i < 2; ++i) {
        QLineEdit *box = i == 0 ? r->from : r->to;
        QLabel *label = i == 0 ? r->fromName : r->toName;
        const QString typed = vb::Trim(box->text());
        FindRowInArray(m_partyRows, typed, shared().PickedRow);
        const QString code = picked(PartyPick::Code, PickedTrim::Spaces);
        if (!code.isEmpty()) {
            box->setText(code);
            label->setText(picked(PartyPick::ShortName, PickedTrim::Spaces));
        } else {
            // No party's code or short name (mistyped, or a bound of the
            // user's own): used as typed, so the range stays what was asked.
            box->setText(typed);
            label->clear();
        }
    }
    // Lets the boxes repaint with their resolved codes before the run begins.
    QCoreApplication::processEvents();
}

// ---- the run -----------------------------------------------------------------------------------

bool ListSelectionForm::CheckDates()
{
    for (ListRange &r : m_ranges) {
        if (r.kind != ListRange::Date && r.kind != ListRange::Month)
            continue;
        const int n = r.kind == ListRange::Date ? 7 : 5;
        for (QLineEdit *box : {r.from, r.to}) {
            // Covers boxes filled by the program, whose text never went through editingFinished.
            box->setText(PadRocDateText(box->text(), n));
            const QString t = vb::Trim(box->text());
            // A month is tested as its first day: "11305" is checked as "1130501". The separate
            // empty test refuses a blank month, which would otherwise be checked as "01".
            const bool bad = r.kind == ListRange::Month ? CheckRocDate(t + QStringLiteral("01")) == 9 || t.isEmpty()
                                                        : CheckRocDate(t) == 9;
            if (bad) {
                MsgBox(r.dateMessage, vbExclamation, QStringLiteral("錯誤"));
                // Stops at the first bad box, so the user gets one message and the cursor where it
                // applies.
                box->setFocus();
                return false;
            }
        }
    }
    return true;
}

// The order matters: bad dates end the run before anything changes, and the party boxes are
// resolved before selection() builds the job, so it can read final codes. PrintMode is set by then
// too.
void ListSelectionForm::PrintList(bool preview)
{
    if (!CheckDates())
        return;
    PrintMode = preview ? QStringLiteral("預覽列印") : QStringLiteral("列印");
    {
        WaitCursor wait;
        NormalisePartyBoxes();
    }
    Run job = selection();
    // Set after selection(), so the button pressed decides, whatever the job came with.
    job.preview = preview;
    RunListPrint(job, this);
}
