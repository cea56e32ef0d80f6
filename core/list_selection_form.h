#pragma once
// The list-selection forms: a modeless window of ranges under "條件設定",
// options, and 列印 / 預覽列印 / 離開, that runs one list report.
//
// A form declares its rows in its constructor (addDateRange,
// addNumberRange, addPartyRange, addOptions, addCheck), calls finish(), and
// supplies the run: selection() gives the statement with its bound values
// and the report made from the rows it reads. The skeleton does the rest:
// Esc closes and Enter moves on, each kind of box keeps its limit, key
// filter, whole-text selection and padding, the party list is read at the
// first activation (each range then takes the defaults it declares), dates
// are padded and checked before a run, and the run reads the rows once, says
// "查無任何資料!" when there are none, and previews or prints the report.
//
// Party boxes: Enter finds the code or short name in the list read at
// activation, else opens the party picker seeded with the text. At the run
// the code or short name of a party in the database becomes the code and any
// other text is used as typed (or every text as typed, where the range says
// so), so a typed code never widens the range to everything.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/list_ranges.h"
#include "core/roster_heading.h"
#include "platform/db/rowarray.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class Toolbar;

// Who the party boxes name and how they are found.
struct PartyKind {
    QString listSql;       // code and short name (as PartyPick), in code order
    QString emptyMessage;  // "請先新增「客戶資料」!"
    QString errorTitle;    // "取得所有客戶資料錯誤"
    // The party picker: true when a party was chosen (PickedRow as PartyPick).
    std::function<bool(const QString &seed, QWidget *parent)> pick;
};

// Enter on a party box when nothing is found or picked: L1 keeps box and
// label while the label still shows a name, else empties the box; L2 always
// empties both.
enum class PartyLookUp { KeepNamed, EmptyAlways };

// Enter on a party box: the trimmed text found as a code or short name in
// `parties` (code, short name, ...), else the picker seeded with it; a party
// found or picked puts its code in the box and its short name in the label
// (PickedRow holds it), nothing found empties both as `lookUp` says.
// Returns whether a party was found or picked.
bool LookUpPartyBox(const RowArray &parties, const PartyKind &kind, PartyLookUp lookUp, QLineEdit *box,
                    QLabel *label, QWidget *parent);

struct ListRange {
    enum Kind { Date, Month, Number, Party };
    Kind kind = Number;
    QString caption;  // "開單日期:"
    QLineEdit *from = nullptr;
    QLineEdit *to = nullptr;
    QLabel *fromName = nullptr;  // party short names
    QLabel *toName = nullptr;
    QString fill;         // the "to" end when empty ("9999999", nine "z")
    QString dateMessage;  // dates and months: "「開單日期」日期輸入錯誤!"

    // What the boxes hold after the first activation (none: left empty).
    std::function<QString()> fromDefault, toDefault;
    // Party ranges: box 0 starts at the list's first party and box 1 at its
    // last, each with its short name beside it.
    bool startAtPartyEnds = false;
    // Party ranges: at the run a party's code or short name becomes its code
    // and any other text is used as typed; off, every text is used as typed.
    bool resolveAtRun = true;

    // The trimmed ends, an empty "to" end filled.
    QString fromText() const;
    QString toText() const;
};

// A row of dates yyyMMdd (length 7) or months yyyMM (length 5) on `grid` at
// `row`: the caption, the two boxes (digits only, their text selected on
// entry, padded on leaving) with "～" between, an empty "to" end filled with
// nines; the caption at `column`, the rest after it. The list-selection
// forms' date rows, and the date row of a print panel that selects by dates
// (the record form's and the forms' own).
ListRange AddDateRangeRow(QWidget *parent, QGridLayout *grid, int row, const QString &caption,
                          const QString &fromName, const QString &toName, const QString &dateMessage = QString(),
                          int length = 7, int column = 0);

// A row of document numbers or codes of `length` characters on `grid` at
// `row`: the caption, the two boxes (upper-cased, their text selected on
// entry) with "～" between; an empty "to" end means `fill`. The
// list-selection forms' number rows, and a record form's print panel that
// selects by codes.
ListRange AddNumberRangeRow(QWidget *parent, QGridLayout *grid, int row, const QString &caption,
                            const QString &fromName, const QString &toName, int length, const QString &fill);

class ListSelectionForm : public QWidget {
public:
    ListSelectionForm(const QString &formName, const QString &caption, QWidget *parent = nullptr);

    // ---- declaring (constructor of the form) ----
    // Dates yyyMMdd (length 7, checked with empty passing) or months yyyMM
    // (length 5, checked as the month's first day, empty failing).
    ListRange &addDateRange(const QString &caption, const QString &fromName, const QString &toName,
                            const QString &dateMessage, int length = 7);
    // Document numbers, upper-cased; the "to" box starts as its fill, and an
    // empty one means the fill.
    ListRange &addNumberRange(const QString &caption, const QString &fromName, const QString &toName, int length,
                              const QString &fill);
    // One pair of boxes named `boxName` (0 and 1) with labels `labelName`.
    ListRange &addPartyRange(const QString &caption, const QString &boxName, const QString &labelName,
                             PartyKind kind, PartyLookUp lookUp = PartyLookUp::KeepNamed);
    QList<QRadioButton *> addOptions(const QString &caption, const QString &name, const QStringList &texts);
    QCheckBox *addCheck(const QString &name, const QString &text);
    // Places the buttons; call last.
    void finish();

    // ---- running ----
    // "列印" or "預覽列印", set by the two buttons just before the run.
    QString PrintMode;
    // Pads and checks the dates, then runs the list; the buttons call it.
    void PrintList(bool preview);
    // The party range's cached list ("a single empty row" when none).
    const RowArray &PartyRows() const { return m_partyRows; }
    // The first date (or month), party and number ranges as a run uses them
    // (after NormalisePartyBoxes); a kind the form lacks stays empty.
    ListRanges CurrentRanges() const;
    // Enter on a party box (i = 0 from, 1 to).
    void PartyLookUpAt(int i);
    // A party's code or short name becomes its code (with its short name in
    // the label), the parties read again from the database; any other text
    // stays as typed and the label is emptied. Nothing changes on a range
    // that is not resolved at the run.
    void NormalisePartyBoxes();

    QGroupBox *Frame1 = nullptr;  // "條件設定"
    QPushButton *ssc列印 = nullptr;
    QPushButton *ssc預覽列印 = nullptr;
    QPushButton *ssc回前畫面_列印 = nullptr;
    Toolbar *Toolbar1 = nullptr;

protected:
    // The statement, its values, the company name and the report of one run
    // (the skeleton sets preview).
    using Run = ListPrintJob;
    // The run for the boxes as they stand (dates already padded and checked).
    virtual Run selection() = 0;

    const QList<ListRange> &ranges() const { return m_ranges; }
    // The grid under "條件設定", for a form's own rows beside the ranges.
    QGridLayout *conditionGrid() const { return m_grid; }
    ListRange *partyRange();
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    // Each range's declared defaults, after the party list was read (or at
    // first activation when the form names no party).
    void FillDefaults();
    // The party boxes at the ends of the party list: box 0 its first code,
    // box 1 its last, each label the code's short name.
    void FillPartyEnds(ListRange &r);
    int LoadPartyRows();
    bool CheckDates();
    QGridLayout *m_grid = nullptr;
    QList<ListRange> m_ranges;
    PartyKind m_party;
    PartyLookUp m_lookUp = PartyLookUp::KeepNamed;
    RowArray m_partyRows;
    bool m_firstActivation = true;
};
