#pragma once
// The record form: one window per master or document table with three
// panels in one place (record, query list, print options), a mode word, the
// twelve-key toolbar with its function-key twins, Enter as Tab, back buttons
// that return to the mode of the last toolbar click, a query panel whose
// condition frame is called up in front of the list, and a print panel with
// one / all / range (optionally a captioned row of date boxes above the
// range boxes, printDateCaption) and a choice of layouts.
//
// A concrete form declares its fields, query options, list widths and print
// styles in a RecordFormSpec, builds the base with it, and supplies its store
// calls through the store hooks below. Everything else (modes, keys, enable
// rules, messages, panel switching) lives here, once.
//
// Store hooks throw DbError; the form shows the error's text under the
// operation's title, or under the error's own title when it is a
// TitledDbError (core/store_error.h). A store that refuses (a delete guard, a
// duplicate code) throws DbError carrying the written text.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/unsettled_write.h"
#include "core/shown_record.h"
#include "core/store_error.h"
#include "platform/db/statement.h"

struct MasterStoreSpec;  // core/record_form_store.h

class ListGrid;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class Toolbar;

// The mode words.
inline const QString kModeNew = QStringLiteral("新增");
inline const QString kModeEdit = QStringLiteral("修改");
inline const QString kModeQuery = QStringLiteral("查詢");
inline const QString kModePrint = QStringLiteral("列印");

// The direction words of a move.
inline const QString kMoveFirst = QStringLiteral("第一筆");
inline const QString kMovePrevious = QStringLiteral("上一筆");
inline const QString kMoveNext = QStringLiteral("下一筆");
inline const QString kMoveLast = QStringLiteral("最末筆");

// Asked before a changed record is reloaded or closed (Mend 34).
inline const QString kSaveChangesQuestion = QStringLiteral("此筆資料已修改, 是否先儲存?");
// A row of the 查詢 list whose record is no longer stored under its key.
inline const QString kListRowGoneMessage =
    QStringLiteral("此筆資料已被其他使用者刪除或更改代號, 無法開啟。\n重新查詢即可看到目前的資料。");

// A loader replaced a changed record that no leave check had let go: a
// fault of the program's own, reported with the form's name in every build
// (by default as a warning in the log; the tests fail on it).
using LeaveCheckFailure = std::function<void(const QString &formName)>;
LeaveCheckFailure setLeaveCheckFailure(LeaveCheckFailure handler);

// The seven record keys of the toolbar, whose enabled state follows the
// situation; add, edit, search, print and exit are always enabled.
const QStringList &recordKeys();

// One input box (or drop-down list) of the record panel, in tab order.
struct RecordField {
    enum Filter { NoFilter, Upper, Digits /* FilterKey 1 */, Decimal /* FilterKey 3 */ };

    QString box;        // object and member name, "txt客戶代號"
    QString label;      // caption of its label, "客戶代號:"; empty: no label
    QString column;     // column of the table it shows and saves; empty: none
    int limit = 0;      // Big5 bytes; 0: none
    Filter filter = NoFilter;
    bool rocDate = false;      // padded to 7 digits on leaving and at save
    bool rocMonth = false;     // a month yyyMM: padded to 5 digits on leaving and at save, checked as its first day
    bool emptyMonthPasses = false;  // rocMonth: an empty box is not checked (else it fails)
    // A date written yyy-MM-dd (the invoice date): never padded; at save a
    // text of another length than 9 gets dateLengthMessage (when given),
    // then one that CheckDashedRocDate rejects gets dateMessage.
    bool rocDashedDate = false;
    QString dateMessage;       // message when the date check rejects it at save; empty: not checked
    QString dateLengthMessage;
    bool rightAligned = false;
    bool wide = false;         // takes a whole row of the record panel
    int span = 1;              // places of its row the box takes (a row has fieldsPerRow places)
    bool numeric = false;      // stored as a number (empty box: 0; no number: refused at save), shown as its text
    QString after;             // a label after the box ("%"), empty: none
    // Not empty: a drop-down list (choose only, no typing) holding these
    // entries instead of a text box, refilled (nothing chosen) when a new
    // record starts or a record is shown; it shows and saves the chosen
    // entry's text, and counts as blank with nothing chosen.
    QStringList choices;
    // Entries read afresh whenever the list is refilled (phrase lists); a
    // failed read is shown under choicesErrorTitle and keeps what was added.
    std::function<QStringList()> choicesFrom;
    QString choicesErrorTitle;
    bool typeable = false;  // the drop-down list also takes a typed entry
    bool hidden = false;    // never shown, yet shown and saved with the record
    bool rowEnd = false;    // the next field starts a new row

    // The usual field: its column is the box name without "txt" ("txt客戶代號"
    // shows 客戶代號); set the other members on the result.
    static RecordField make(const QString &box, const QString &label, int limit, Filter filter = NoFilter);
};

// One condition of the query panel.
struct QueryOption {
    QString caption;  // option caption, "客戶簡稱"
    QString label;    // caption of lbl查詢名稱, "客戶簡稱:"
    QString column;   // column searched; used by the default query
    int limit = 0;    // input limit of txt查詢內容 (Big5 bytes)
    // The option hides txt查詢內容 (boxes of its own stand there) and leaves
    // its text and limit as they were.
    bool keepsText = false;
};

// What the form shows once a save succeeded, by the kind of save. A record
// saved under a confirmed rename is shown as saved, and so is a new one
// unless the next starts: never another record, which may be another
// workstation's (the greatest code is that one's as soon as two save).
struct NextAfterSave {
    enum class New { Fresh, Saved };   // a new record: a fresh 新增, or the saved one
    enum class Edit { Stay, Reload };  // any other edit: the screen as it is, or the saved record read back
    New afterNew = New::Fresh;
    Edit afterEdit = Edit::Stay;
};

// What a concrete form declares. Texts are the form's own wording.
struct RecordFormSpec {
    QString formName;   // "frm客戶管理系統"
    QString caption;    // "客戶管理系統"
    QString table;      // "客戶資料": the table whose columns the fields and query options name
    QString keyBox;     // "txt客戶代號"
    // Inputs that share the key box's look: read-only on a shown record until
    // a rename is confirmed, editable on a new one.
    QStringList keyCompanions;
    QString firstBox;   // the box focused after a record is shown ("txt客戶簡稱")
    std::vector<RecordField> fields;
    int fieldsPerRow = 2;
    // Colours of the fields' caption labels, &HBBGGRR; none: the form's own.
    std::optional<std::uint32_t> labelForeColour;
    std::optional<std::uint32_t> labelBackColour;

    // Save checks, in this order, after the look-ups of party codes typed
    // and not yet looked up (PartyCodeBox): a shown record whose key box was emptied
    // (blankKeyMessage, focus on the key box; empty: not checked), boxes that
    // must not be blank (requiredMessage, focus on requiredFocus when named),
    // dates (in dateCheckOrder when given, else the fields' order), numbers,
    // then the form's own (validateSave).
    QString blankKeyMessage;
    bool blankKeyCheckedInNew = false;  // a new record's blank key box is refused too (else the store numbers it)
    QStringList requiredBoxes;
    QString requiredMessage;
    QString requiredFocus;
    int requiredIcon = vbCritical;
    QStringList dateCheckOrder;
    bool datesCheckedFirst = false;  // the dates are checked before the blank key and the required boxes

    // Messages and titles of the record operations.
    QString showErrorMessage;             // "依客戶代號顯示資料發生錯誤!"
    QString showErrorTitle = QStringLiteral("錯誤");
    QString renameQuestion;               // "確定修改客戶代號?"; empty: the key never renames
    QString moveErrorTitle = QStringLiteral("移動資料錯誤");
    QString newestErrorTitle;             // "取得所有客戶代號錯誤"
    QString proposeErrorTitle;            // "取得客戶代號流水號錯誤"
    QString readErrorTitle;               // a read failure reported by showing (empty: silent, 9 only)
    QString queryErrorTitle = QStringLiteral("開始查詢錯誤");
    QString printErrorTitle = QStringLiteral("印表錯誤");
    QString saveNewErrorTitle = QStringLiteral("儲存錯誤");
    QString saveEditErrorTitle = QStringLiteral("更新錯誤");
    QString deleteErrorTitle = QStringLiteral("刪除錯誤");
    QString savedNewMessage = QStringLiteral("資料儲存完畢!");
    QString savedNewTitle = QStringLiteral("資料儲存");
    QString savedEditMessage = QStringLiteral("資料更新完畢!");
    QString savedEditTitle = QStringLiteral("資料更新");
    QString deletedMessage = QStringLiteral("資料刪除完畢!");
    QString deletedTitle = QStringLiteral("資料刪除");
    bool confirmEditSave = true;          // "確定更新此筆資料?" before an edit save
    // Closing: a changed record asks kSaveChangesQuestion first, however the
    // form is closed (Mend 34): Yes saves and closes once the save
    // succeeded, No drops the changes and closes, Cancel keeps the form. An
    // unchanged record closes as written: with this question (no title)
    // on Esc and the close box, and on the exit key with exitAsks; at once
    // where none is given.
    QString closeQuestion;
    bool exitAsks = false;

    // Differences between the record forms.
    bool limitMessageAfterMoveFailure = true;  // previous/next: a failed move also says "at the limit"
    bool queryDefaultsPendingAtLoad = true;    // QueryDefaultsPending set by Load (else by the first showing)
    bool rangeBoxesEditableOnPrintEntry = true;  // entering 列印 unlocks (true) or locks (false) the range boxes
    bool printEntryChoosesOne = false;          // entering 列印 chooses 列印單筆 and runs its click (else the
                                                // options stay as left)
    NextAfterSave nextAfterSave;
    // The moves that unlock the boxes before they step (a locked form stays
    // locked through the others).
    QStringList movesUnlocking{kMoveFirst, kMovePrevious, kMoveNext, kMoveLast};
    bool opensInNew = false;                    // the first activation starts a new record on the newest code
                                                // (else it shows the newest, or OpenWithKey's record)
    bool readsOpenWithKey = true;               // the first activation opens on OpenWithKey (else always the newest)
    bool f4Prints = true;                       // F4 enters 列印 (else the key does nothing)
    bool reloadReportsFailure = true;           // a reload that finds no record locks the boxes and says so (else it
                                                // only leaves them cleared, with nothing to save or delete)
    bool queryCountShown = true;                // 查詢 shows "查詢筆數" and the list's count in the status bar (else
                                                // its four panels stay empty and flat, as in 列印)

    // Query panel: options, default option, list widths in twips (last: the
    // hidden key column, width 0), and the default statement's parts.
    std::vector<QueryOption> queryOptions;
    int defaultQueryOption = 1;
    // The condition frame also limits a date: boxes "起始日期:" and "結束日期:"
    // (digits, 7 at most), set to the first day of the month 60 days ago and
    // the end of this month whenever an option is chosen.
    bool queryDateRange = false;
    QList<int> listWidthsTwips;
    QList<int> listCentred;  // list columns shown centred
    QList<int> listRightAligned;  // list columns shown against the right edge
    QString queryHead;   // "select ... from 客戶資料 "
    QString queryOrder;  // "order by 客戶代號"
    QList<db::OrderColumn> queryOrderColumns;  // what queryOrder orders by (db::Statement::order)
    bool queryUpper = true;  // txt查詢內容 upper-cases letters
    bool queryOptionFocusesBox = true;   // a query option's click puts the focus into txt查詢內容 (else it stays)
    bool queryEntryFocusesList = false;  // entering 查詢 ends with the focus in the list
    bool emptyListOpensNothing = false;  // opening a row of a list without rows does nothing (else it tries the
                                         // empty key and says it cannot show it)

    // Print panel: layouts (empty: no style choice) and the range boxes' limit.
    QStringList printStyles;
    QString printStylesCaption = QStringLiteral("選擇報表");  // the frame around the layouts
    int defaultPrintOption = 1;  // the option chosen when the form opens: 0 one, 1 all, 2 range
    bool printRangeOnly = false;  // no one / all / range options: the print panel always takes its ranges
    int rangeLimit = 10;
    bool rangeUpper = true;  // the range boxes upper-case letters
    QString rangeCaption;    // caption before the range boxes ("單　　號:"); empty: none
    // Not empty: the print panel also limits a date, boxes txt列印日期 0 and 1
    // (digits, 7 at most, padded on leaving) on a row of this caption above
    // the range, set on every entry to 列印 to the first day of the month 60
    // days ago and the end of this month; the print options lock and free
    // them with the range boxes.
    QString printDateCaption;
    // Toolbar keys of the form's own ("單筆"), placed after "print": on and
    // off with the record keys, their clicks handed to ownToolbarKey().
    struct ToolbarKey {
        QString key, caption, toolTip;
    };
    std::vector<ToolbarKey> ownRecordKeys;
    int statusPanels = 4;            // status-bar panels (4, or 7 with the date)
    QStringList initialStatusTexts;  // texts of the panels until the first mode change
};

// A box where the clerk types the code of a party (a customer, vendor or
// employee) that Enter looks up. The save looks up a code typed there and
// not yet looked up, before its checks: found, the form takes the party as
// Enter does; unknown, the save is refused naming the code, the focus in
// the box with its text selected. What the program puts into the box (a
// record shown, a look-up, a pick) counts as looked up.
struct PartyCodeBox {
    QLineEdit *box = nullptr;
    QString codeName;  // "客戶代號": the refusal reads 客戶代號「C9」不存在!
    // Enter's look-up of the typed text: the party's row in the order the
    // take reads it from PickedRow, empty when none; throws DbError.
    std::function<QStringList(const QString &text)> find;
    // Takes the party found (its row in PickedRow) as Enter does.
    std::function<void()> take;
    QString errorTitle;  // a failed look-up's message
    // Not null: the party's name beside the box. A code standing there
    // without it (on a document whose party row is gone) is looked up too,
    // so the save asks for a party. Null: a code shown is kept as it is.
    QLabel *shownName = nullptr;

    // A box whose look-up takes the party's code and name alone (PickedRow
    // elements 0 and 1, where every party look-up and picker puts them).
    static PartyCodeBox codeAndName(QLineEdit *box, QLabel *name, const QString &codeName,
                                    std::function<QStringList(const QString &text)> find, const QString &errorTitle);
};

// The selection of the print panel, as handed to the report.
struct PrintSelection {
    QString from;  // "-8" one record, "-9" all, else the range start
    QString to;    // the code, "", or the range end
    QString dateFrom{}, dateTo{};  // the range's txt列印日期 (printDateCaption), else empty
};

// A record's header and lines as a form hands them over (core/document.h).
struct RecordContent;

// What a save hands to its store.
struct SaveRequest {
    bool isNew = false;
    QString oldCode;           // CurrentCode (the code as shown) in 修改
    bool renameConfirmed = false;
    bool keyWasProposed = false;  // the key is the untouched proposal: a clash takes the next free code
    // An edit: the record as its screen read it (or last saved it). The store
    // refuses the save (RecordOvertaken) when the record stored under oldCode
    // is gone or differs from it in what the save writes; null: nothing to
    // compare (a save no screen shows).
    const RecordContent *shown = nullptr;
    // Where the store puts the record as it wrote it, for the screen's next
    // save to compare with; null: not wanted.
    RecordContent *written = nullptr;

    static SaveRequest forNew(bool proposed = false)
    {
        SaveRequest r;
        r.isNew = true;
        r.keyWasProposed = proposed;
        return r;
    }
    static SaveRequest forEdit(const QString &old, bool rename = false)
    {
        SaveRequest r;
        r.oldCode = old;
        r.renameConfirmed = rename;
        return r;
    }
};

class RecordForm : public QWidget {
    Q_OBJECT
public:
    explicit RecordForm(RecordFormSpec definition, QWidget *parent = nullptr);
    ~RecordForm() override;

    const RecordFormSpec &definition() const { return m_spec; }
    // The record on the record panel.
    const ShownRecord &record() const { return m_record; }

    // ---- Form state (written names) ----
    QString ModeWord;
    // Where the form stands among its records (the record on screen's place).
    QString CurrentCode() const { return m_record.place(); }
    // The form stands on `code` among its records (no record is shown by it).
    void standOn(const QString &code) { m_record.standOn(code); }
    QString PreviousModeWord;
    QPointer<QWidget> FocusAtToolbarClick;
    bool FirstActivationPending = true;
    bool QueryDefaultsPending = true;
    bool KeyRenameConfirmed = false;
    db::Statement QueryStatement;
    QString LastQueryText;  // the query box's text at the last run
    QString LastQueryDates[2];

    // ---- Controls (written names) ----
    Toolbar *Toolbar1 = nullptr;
    QWidget *StatusBar1 = nullptr;
    QStackedWidget *panels = nullptr;
    QWidget *pic基本資料 = nullptr;
    QWidget *pic查詢明細表 = nullptr;
    QWidget *pic列印 = nullptr;
    // Query panel.
    ListGrid *MSHFlexGrid1 = nullptr;
    QPushButton *scmd查詢條件 = nullptr;
    QPushButton *scmd看此資料 = nullptr;
    QPushButton *scmd回前畫面_查詢 = nullptr;
    QFrame *frame查詢條件 = nullptr;
    std::vector<QRadioButton *> sopt查詢條件;
    QLabel *lbl查詢名稱 = nullptr;
    QLineEdit *txt查詢內容 = nullptr;
    // The date range of the condition frame (queryDateRange), boxes 2 and 3.
    QLabel *lbl查詢日期[2] = {nullptr, nullptr};
    QLineEdit *txt查詢日期[2] = {nullptr, nullptr};
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;
    // Print panel.
    std::vector<QRadioButton *> sopt選擇報表;
    std::vector<QRadioButton *> sopt條件設定;
    QGroupBox *fra條件設定 = nullptr;  // the one / all / range options with their boxes
    QLabel *lbl列印單筆 = nullptr;
    QLineEdit *txt列印範圍[2] = {nullptr, nullptr};
    QLineEdit *txt列印日期[2] = {nullptr, nullptr};  // printDateCaption only
    QPushButton *ssc預覽列印 = nullptr;
    QPushButton *ssc列印 = nullptr;
    QPushButton *ssc回前畫面_列印 = nullptr;

    // A field box by its name (null when the form has none), its label.
    QLineEdit *box(const QString &name) const;
    QComboBox *comboBox(const QString &name) const;
    QLabel *fieldLabel(const QString &name) const;
    QLineEdit *keyBox() const;
    // Where a form adds its own widgets to the record panel (below the
    // fields) and to the condition frame (below the query box).
    QGridLayout *recordLayout() const { return m_recordLayout; }
    // A field box's place in the record grid given to a row of widgets (the
    // box among them; `stretch` takes the spare width) spanning `columns`
    // grid columns, or the box's own span with 0.
    void placeInBoxRow(QWidget *box, const QList<QWidget *> &row, QWidget *stretch, int columns = 0);
    QGridLayout *conditionLayout() const { return m_conditionLayout; }
    // The print panel's column of groups, where a form adds its own options.
    QVBoxLayout *printLayout() const { return m_printLayout; }
    // The row of the print panel's buttons.
    QHBoxLayout *printButtons() const { return m_printButtons; }
    QLabel *statusPanel(int number) const;  // 1-based

    // ---- Operations ----
    void StartNew();
    // The newest record in 修改; an empty table says so, unless
    // `afterDelete`: the delete's own message has said enough.
    void ShowNewest(bool afterDelete = false);
    // False when its read's wait was refused (said): the form stays on the
    // record it stood on.
    bool ShowForEdit(const QString &code);
    // 0 shown; 1 its read's wait was refused (said), and the stored record
    // shown before stays as it was, with its keys; 9 not found or failed
    // (the boxes stay cleared).
    int ShowRecord(const QString &code);
    // 0 found (the form stands on it), 1 table empty, 9 failed, 8 its
    // read's wait was refused (said; the form stands where it stood).
    int FetchNewestCode();
    void GoToFirst();
    void GoToPrevious();
    void GoToNext();
    void GoToLast();
    // Deletes the stored record on screen (nothing while none is shown).
    void DeleteRecord();
    // True when the record was saved. `confirmed`: the user has already
    // agreed to the save, so an edit save asks no second question.
    bool SaveRecord(bool confirmed = false);
    // Whether the record on the record panel differs from what was last
    // shown, started or saved, whichever panel is in front; false while no
    // record is there.
    bool RecordChanged() const;
    // What a command that replaces the record panel's record does with its
    // changes: asks, or gives them up itself (還原, a delete, the stored
    // record shown again after a refusal, a copy that took them).
    enum class Changes { Ask, Drop };
    // The one check before any command puts another record on the record
    // panel or closes the form (a move, 新增, 修改, a pick from the list, a
    // quick find, a reshow, 離開, the close box). An open edit of the form's
    // own is taken first; then, when the record panel's record changed, it
    // asks kSaveChangesQuestion: 是 returns to the record panel and saves
    // there (no second question, and nothing of the save's own reshow), 否
    // drops, 取消 stays. True: the command goes on. `goingTo`, the key of the
    // record the command shows next, then names that record as stored now
    // (the saved key when it is the record the save just renamed).
    bool LeaveRecordFirst(QString *goingTo = nullptr, Changes changes = Changes::Ask);
    // Before the program ends: a changed record asks as every leave does,
    // with the form in front and its record panel shown. False: the program
    // stays (取消, or the save was refused), this form shown. The form's
    // own closing steps do not run.
    bool LeaveForProgramEnd();
    // The desktop session ending or being saved (a logout, a checkpoint):
    // a changed record asks as at the program's end, but nothing ends here,
    // so 否 keeps the change on screen, answered for the quit a logout
    // sends next. False: the session end is to be cancelled (取消, or the
    // save was refused), this form shown.
    bool AnswerSessionEnd();
    // The 否 of the last session end stands: nothing typed since.
    bool SessionEndAnswerStands() const;
    void forgetSessionEndAnswer() { m_sessionEndAnswer.reset(); }
    // Whether a leave would ask now (an open edit taken in first).
    bool ChangedAtLeaving();
    // The form's own leave question, or the save its 是 started, is under
    // way: the clerk's answer there is the one that counts.
    bool LeaveUnderWay() const { return m_leaveUnderWay; }
    void Reload();
    void EnterQueryMode();
    void EnterPrintMode();
    void RunQuery();
    void SetPanels(const QString &modeWord);
    // The click on a query option: colours, then SetQueryOption.
    void ChooseQueryOption(int index);
    // Label caption, emptied and sized query box (unless the option keeps it),
    // the form's onQueryOptionChosen, focus (unless the form keeps it); other
    // indexes: nothing.
    void SetQueryOption(int index);
    int queryOption() const;  // the chosen one, -1 none
    void ChoosePrintOption(int index);
    int printOption() const;
    void ChoosePrintStyle(int index);
    int printStyle() const;
    // The selection by the print option (trimmed texts).
    PrintSelection printSelection() const;
    // The back buttons of the query and print panels.
    void GoBack();
    // Opens the list's current row in 修改.
    void OpenListRow();
    void CallUpConditions();   // 查詢條件
    void ConfirmConditions();  // 確 定
    void CancelConditions();   // 取 消
    bool conditionFrameInFront() const;
    // The query panel (condition frame away, record keys off) listing what
    // the query finds for `text` under query option `option`: where a quick
    // search without an exact match goes.
    void ListOnQueryPanel(int option, const QString &text);
    // What a toolbar click does (disabling the toolbar around it).
    void ToolbarClick(const QString &key);
    void setRecordKeysEnabled(bool enabled);
    // The status bar's 目前筆數 and 總筆數 with the shown record's place
    // ("新增中..." in 新增), for a form whose store tells positions.
    void ShowPosition();

    // Runs the first activation now if it is pending (it also runs, queued,
    // when the form is first shown).
    void FirstActivation();

    // The shown record may change only in these inputs (a printed invoice:
    // its void flag): every other input gets the read-only look, the key box
    // asks no rename question and a record shown so (from afterShow) starts
    // with the focus in the first of them, until the next record is shown
    // or started. Save and delete stay as they are.
    virtual void ShowReadOnlyExcept(const QStringList &inputs);
    bool readOnlyRecord() const { return m_readOnlyRecord; }

protected:
    // The form's opening read failed (its message shown): the form closes,
    // since it has nothing sound to show and must take no typing it could
    // not save. Nothing outside the first activation.
    void openingFailed();

    // ---- Store hooks (throw DbError) ----
    // The greatest code, none when the table is empty.
    virtual std::optional<QString> storeNewestCode() = 0;
    // The code reached from `current` by the direction word; none when there
    // is no record there (at the limit, or an empty table for first/last).
    virtual std::optional<QString> storeMove(const QString &directionWord, const QString &current) = 0;
    // The row of `code` by column name; none when not found. It runs while
    // the record shown before is still on screen: what it keeps for
    // afterShow it sets once the whole read is done, so a read whose wait
    // was refused leaves that record and what the form kept for it whole.
    virtual std::optional<QVariantMap> storeRead(const QString &code) = 0;
    // The proposed code of a new record ("" none: the code is typed, or issued at save).
    virtual QString storeProposeCode() { return QString(); }
    // Writes the record (values by column); returns the code used. An edit's
    // request carries the record as the screen read it (SaveRequest::shown)
    // for the store to compare inside its transaction.
    virtual QString storeSave(const QVariantMap &values, const SaveRequest &request) = 0;
    // Deletes the record; `shown` (null: none) is the record as the screen
    // read it, which the store compares as a save does.
    virtual void storeDelete(const QString &code, const RecordContent *shown) = 0;

    // Whether a record is stored under `code` now; the default asks the
    // form's table by its key box's column.
    virtual bool storeHolds(const QString &code);
    // The position of `code` among the records in key order (1-based, 0 when
    // it is not stored) and how many there are; none: the status bar shows
    // no position.
    virtual std::optional<std::pair<int, int>> storePosition(const QString &code)
    {
        Q_UNUSED(code);
        return std::nullopt;
    }
    // A move through a master table whose position the form shows: the
    // position the move's statement found is shown for the record it reached
    // without asking the store again.
    std::optional<QString> moveHoldingPosition(const MasterStoreSpec &master, const QString &directionWord,
                                               const QString &current);

    // ---- Form hooks ----
    // A new record starts: the boxes are cleared and unlocked, and its code
    // is not yet proposed (choices the proposal follows). Unlike
    // onModeChanged(kModeNew) it does not run when a back button returns to 新增.
    virtual void beforeNewRecord() {}
    // Defaults of a new record after the boxes are cleared (dates, rates).
    virtual void newRecordDefaults() {}
    // The control a new record starts in, once its defaults are set (its
    // text selected); the key box by default.
    virtual QWidget *newRecordFocus();
    // A record was read and is about to be shown, or its show failed, its
    // boxes just cleared: what the form holds beside them (a picture) goes
    // too, so a failed show keeps nothing. What storeRead kept for afterShow
    // stays: it was set by the read.
    virtual void beforeShow() {}
    // After the boxes were filled from a row (labels, combo boxes).
    virtual void afterShow(const QVariantMap &row) { Q_UNUSED(row); }
    // The record on screen is shown again without a read, from `content`
    // (what was read or saved of it): what storeRead keeps for afterShow is
    // taken from it, and beforeShow and afterShow run as after a read.
    virtual void restoreRead(const RecordContent &content) { Q_UNUSED(content); }
    // Before the save's look-ups of typed party codes and its checks (an
    // open edit finished, boxes formatted).
    virtual void beforeSave() {}
    // Something beside the required boxes that the required message covers
    // (a document without lines): true refuses the save with that message.
    virtual bool requiredMissing() const { return false; }
    // Where the focus goes once that refusal's message is closed.
    virtual void focusRequiredMissing() {}
    // Checks of the form's own after the required boxes and dates; false stops.
    virtual bool validateSave() { return true; }
    // The last question before the store writes, after every check; false
    // stops. The default asks "確定更新此筆資料?" before an edit save
    // (confirmEditSave) unless the user has already agreed (`confirmed`).
    virtual bool confirmSave(bool isNew, bool confirmed);
    // The save's preparation and checks, with their messages (beforeSave,
    // the party codes typed and not yet looked up, dates padded, then the
    // checks in the order RecordFormSpec names); false stops.
    bool checkBeforeSave();
    // After the store wrote the record, before the completion message.
    virtual void afterSaved(bool isNew) { Q_UNUSED(isNew); }
    // An edit saved, its record staying on screen: what the save did not
    // take from the screen (what other documents or the save's effects set)
    // is shown as stored, as no change of the clerk's. `written` is the
    // record as the store wrote it, `sent` the values the screen gave. The
    // default shows each field whose stored value is not the one sent; a
    // form that shows more that others store (a note naming the record)
    // shows that too.
    virtual void showSavedAsStored(const RecordContent &written, const QVariantMap &sent);
    // After the completion message, before what shows next (nextAfterSave):
    // a question about the record just saved under `code` (print it now?).
    virtual void afterSaveMessage(bool isNew, const QString &code)
    {
        Q_UNUSED(isNew);
        Q_UNUSED(code);
    }
    // What the first activation starts with on a form that opensInNew, once
    // the newest code is read: a new record, or what was handed over to it.
    virtual void startFirstRecord() { StartNew(); }
    // 修改 found no record to show (an empty table, or its read failed) and
    // locked the boxes: what acts on a record beside them goes off.
    virtual void noRecordToShow() {}
    // Esc while an edit of the form's own is open (a cell editor): true when
    // the form cancelled that edit, which is all Esc does then.
    virtual bool cancelOpenEdit() { return false; }
    // Before a close weighs the changes: an edit of the form's own still
    // open (a cell editor) is taken as the user's, so it counts.
    virtual void finishOpenEdit() {}
    // Whether a press on the key box in 修改 may ask the rename question
    // (never while the record is read-only, ShowReadOnlyExcept).
    virtual bool renameAllowed() const { return true; }
    // Whether the moves have anywhere to go; false: first, previous, next
    // and last do nothing (a kept list of numbers that is empty or unread).
    virtual bool canMove() const { return true; }
    // A move landed on a key whose record is no longer stored: the form's
    // own knowledge of where the moves go (numbers read when it opened) is
    // read again at the next move.
    virtual void forgetMoves() {}
    // A save that failed or was refused, its message shown: where the form
    // puts the focus for the user to put it right.
    // The default: a refusal naming a column (FieldRefusal) focuses its box.
    virtual void saveFailed(const DbError &e);
    // The question a delete asks first.
    virtual QString deleteQuestion() const { return QStringLiteral("確定要刪除此筆資料?"); }
    // A refusal the form makes before that question, its message shown
    // (a paid receipt): true stops the delete at once.
    virtual bool deleteRefusedFirst() { return false; }
    // The values to save, by column; the default takes every field's box
    // (trimmed; numeric fields as typed, for the store to read and check).
    virtual QVariantMap recordValues() const;
    // After each mode change (OnEmployeeModeChanged); nothing by default.
    virtual void onModeChanged(const QString &modeWord) { Q_UNUSED(modeWord); }
    // The statement and values of the query list, with its order
    // (db::Statement::order); the default is queryHead + "where <column>
    // like ? escape" + queryOrder with the typed text anywhere.
    virtual db::Statement buildQuery() const;
    // After a query option was chosen (its label, the emptied search box and
    // its limit are set): the form's own set-up for that condition. True lets
    // the focus move into txt查詢內容; false leaves it where it is.
    virtual bool onQueryOptionChosen(int index)
    {
        Q_UNUSED(index);
        return true;
    }
    // The box 查詢條件 gives the keys to under the chosen condition: the first
    // box that condition reads. Null: the first box the frame shows, in
    // reading order (forms whose boxes are shown per condition).
    virtual QWidget *conditionEntryBox(int option) const
    {
        Q_UNUSED(option);
        return nullptr;
    }
    // Entering 查詢, once the condition is chosen or the last texts are back,
    // just before the list is filled (lists the condition frame offers).
    virtual void beforeQueryOnEntry() {}
    // Remembering and restoring the query boxes' texts (txt查詢內容 by default).
    virtual void rememberQueryTexts();
    virtual void restoreQueryTexts();
    // Prints or previews the selection; the form shows its own messages.
    virtual void printRecords(bool preview) { Q_UNUSED(preview); }
    // After a layout was chosen on the print panel (its caption coloured).
    virtual void onPrintStyleChosen(int index) { Q_UNUSED(index); }
    // A click on one of the form's own toolbar keys (ownRecordKeys), with
    // the toolbar disabled around it.
    virtual void ownToolbarKey(const QString &key) { Q_UNUSED(key); }

    // What RecordChanged compares: recordValues() by default; a form that
    // keeps more of the record beside its boxes adds it.
    virtual QVariantMap recordSnapshot() const { return recordValues(); }
    // The whole record read for the row storeRead returned (a document adds
    // its lines): what a save or delete of it is compared with.
    virtual RecordContent recordAsRead(const QVariantMap &row);
    // The record a save handed to a store that did not say what it wrote:
    // the values, and a document's lines.
    virtual RecordContent recordAsSent(const QVariantMap &values) const;
    // 新增 or 修改: the mode of the record the record panel holds, whatever
    // panel is in front.
    const QString &recordPanelMode() const { return m_record.mode(); }
    // The record as the screen read it (or last saved it); null while none is shown.
    const RecordContent *shownRecord() const { return m_record.content(); }
    // The key of the stored record on screen; empty while none is.
    const QString &shownKey() const { return m_record.key(); }
    // The program itself put `value` into the record on screen after it was
    // shown (a flag it stored, a number it issued, a value another window
    // stored meanwhile): it goes to what the record is stored as, so the
    // next save compares with it, and onto the screen (`show`, or the text
    // of `box`). It is never the clerk's change, and the clerk's changes
    // elsewhere on the record stay changes. With a side table, the value is
    // that table's row's.
    void putStoredValue(const QString &column, const QVariant &value, const std::function<void()> &show,
                        const QString &sideTable = QString());
    void putStoredValue(const QString &column, const QString &text, QLineEdit *box,
                        const QString &sideTable = QString());
    // The record on screen as the program filled it is no change (a new
    // record it filled from a hand-over).
    void markRecordClean();
    // A save, delete or other write refused as overtaken: the stored record
    // on screen again, or, for one deleted meanwhile, the newest. Any other
    // error leaves the screen as it is.
    void showStoredAgain(const DbError &e);

    // Fills the boxes from a row / empties them.
    void fillBoxes(const QVariantMap &row);
    // Fills field `index`'s box (or list) with a stored value.
    void fillBox(size_t index, const QVariant &value);
    // A code the form proposed after the new record started (a choice made
    // the proposal): a clash at save moves it on as it does the first one.
    void markProposedCode(const QString &code) { m_proposedCode = code; }
    // A party code box of the record panel, looked up by the save when typed.
    void addPartyCodeBox(PartyCodeBox party);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildScreen();
    void buildRecordPanel();
    void buildQueryPanel();
    // 查詢筆數: the rows the list holds, with "+" until it is whole (where
    // the form shows it).
    void showQueryCount();
    // After the list is filled on entering 查詢: the keys to the list,
    // unless a box the query panel shows holds them.
    void focusQueryPanel();
    void buildPrintPanel();
    // The print panel's boxes in tab order: the dates (when there are), then the range.
    std::vector<QLineEdit *> printBoxes() const;
    bool handleFormKey(QKeyEvent *k);
    // Where the back buttons return: the mode and the focus as they are now.
    void rememberModeAndFocus();
    void rememberModeAndFocus(const QString &mode, QWidget *focus);
    // True when the press asked the rename question (and is used up).
    bool keyBoxPressed();
    // A move by the direction word and the showing of where it lands.
    void GoTo(const QString &directionWord);
    // Where a move by the direction word lands, worked out without moving
    // the form's place: `to` the key (0), or 1 at the first / last record,
    // 9 failed (said), kMoveRefused its wait refused (said: no limit is).
    int moveTarget(const QString &directionWord, QString &to);
    static constexpr int kMoveRefused = 8;
    // The save; `leaving`: for a command that goes on elsewhere, so nothing
    // of what a save shows next.
    bool saveRecord(bool confirmed, bool leaving);
    // Loaders of the record panel: its changes were asked about or given up
    // (else the check's failure is reported, LeaveCheckFailure).
    void assertLeft() const;
    // What a show found: the record shown, none stored under the key, a
    // failed read (said where the form says so), or a read whose wait was
    // refused (said) with the stored record shown before still on screen.
    enum class Shown { Yes, Gone, Failed, Refused };
    // `onRead` runs once the record has come, before anything leaves the
    // screen (a loader's mode and keys).
    Shown showStored(const QString &code, const std::function<void()> &onRead = {});
    // A read refused on its way left the form on the record it stood on:
    // on the record panel, that record's keys.
    void keepAfterRefusedRead();
    // 修改's mode with its keys, the record's boxes open to typing.
    void enterEditMode();
    // The record on screen shown again from what was read or saved of it
    // (a new one emptied), after a refused read let its change go.
    void showKeptRecord();
    // FetchNewestCode: its read's wait was refused (said).
    static constexpr int kFetchRefused = 8;
    // The failure showRecordFailed reports was said already, in its own
    // words (a read whose wait was refused).
    bool m_showFailureSaid = false;
    // A move's landing had no record (deleted since the form read where
    // its moves go): where the moves go is read again, and the move goes on
    // from the record it started at.
    void moveFromGone(const QString &directionWord, const QString &from, int tries);
    // Shows where a move landed (`moved`: moveTarget's result), or says it
    // stopped at a limit.
    void landAfterMove(const QString &directionWord, int moved, const QString &from);
    void sayMoveStopped(const QString &directionWord, int moved);
    // The key of the stored record on screen (the form's place while none is).
    QString shownCode() const;
    // kSaveChangesQuestion: vbYes, vbNo or vbCancel.
    int askToSaveChanges();
    void showRecordFailed();
    void setKeyLook(bool editable);
    // A read-only record (ShowReadOnlyExcept) gives way: the looks it took back.
    void endReadOnly();
    void modeChanged(const QString &modeWord);
    // After a save: the record it wrote, under `key`, is the one the next
    // compares with.
    void keepSaved(const QString &key, const RecordContent &written, const QVariantMap &sent);
    // The 是 of the last leave check saved the record (a move then works out
    // where it lands from the record as stored).
    bool m_leftBySave = false;
    // A record was saved or deleted here since the query list was filled.
    bool m_savedSinceList = false;

    RecordFormSpec m_spec;
    bool m_closeWithoutAsking = false;
    bool m_leaveUnderWay = false;
    // The record as it stood when the clerk answered 否 at a session end.
    std::optional<QVariantMap> m_sessionEndAnswer;
    // The lists of choices emptied and filled afresh, their entries read
    // (choicesFrom) in a wait of their own, a failed read said.
    void refillChoices();
    // The entries read afresh for the lists (by field), as a record's show
    // reads them in the record's own wait: a refused wait throws; any other
    // failure leaves that list none and goes to `failed` (its title, the
    // text), to be said once the record is shown.
    std::vector<QStringList> readChoices(std::vector<std::pair<QString, QString>> &failed);
    // The lists emptied and filled with `read` beside their fixed entries,
    // nothing chosen.
    void putChoices(const std::vector<QStringList> &read);
    // What the lists were last filled with, for a record shown again from
    // what was kept of it: no read.
    std::vector<QStringList> m_choicesRead;
    QWidget *input(const QString &name) const;
    static QString inputText(const QWidget *input);

    std::vector<QWidget *> m_inputs;  // by field: a QLineEdit, or a QComboBox for a list of choices
    std::vector<QLabel *> m_labels;
    std::vector<QLabel *> m_status;
    QGridLayout *m_recordLayout = nullptr;
    QGridLayout *m_conditionLayout = nullptr;
    QVBoxLayout *m_printLayout = nullptr;
    QHBoxLayout *m_printButtons = nullptr;
    QString m_proposedCode;
    bool m_activationQueued = false;
    bool m_opening = false;  // inside the first activation's reads
    bool m_readOnlyRecord = false;
    QStringList m_editableOnReadOnly;
    bool m_loading = false;  // inside a loader that checked assertLeft already
    ShownRecord m_record;
    std::vector<PartyCodeBox> m_parties;
    // The save's look-up of each party code typed and not yet looked up;
    // false: one was refused (or its look-up failed) and said so.
    bool lookUpTypedPartyCodes();
    // A party code typed and left: taken at once when it is a party's code,
    // so the party's values come before the clerk types on.
    void lookUpLeftPartyCode(const PartyCodeBox &party);
    // The party found (in PickedRow) taken into the form, every box the
    // clerk typed into kept as the clerk left it.
    void takeKeepingTyped(const PartyCodeBox &party);
    // The record panel's boxes the clerk typed into since the record was
    // shown, started or saved, in the order last typed.
    void trackTypedBoxes();
    std::vector<QPointer<QLineEdit>> m_typed;

    // A save or delete of this form whose commit's answer the line lost:
    // what the form shows once the server has said what became of it.
    struct LostWrite {
        bool isDelete = false;
        bool isNew = false;
        // The record's key where the form knows it for certain (a delete, an
        // edit that keeps its key); the store tells the rest itself.
        QString key;
    };
    std::unique_ptr<UnsettledWrite> m_unsettled;
    std::optional<LostWrite> m_lostWrite;
    // `e` lost this write at its commit untold: said, and learned later
    // (true); false for any other error.
    bool lostUntold(const DbError &e, LostWrite write);
    void lostWriteSettled(UnsettledWrite::Outcome outcome, const QStringList &keys);
    // What a save lost untold stored, shown as stored; said where it cannot be.
    void showSettledSave(const LostWrite &w, const QString &key);
    // No record on the record panel, in 修改, with only the keys that need none.
    void showNoRecord();

protected:
    // Before a write of the form's own (a copy, a conversion): refused, in
    // words, while a save or delete of the form's is untold.
    bool writeRefused() { return m_unsettled->refuses(); }

private:
    // Closing while a lost write is still untold: asked; true goes on.
    bool closesUntold();
    QString keyColumn() const;
};
