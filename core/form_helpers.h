#pragma once
// Behaviour every form gives its input boxes: clearing, locking and
// unlocking all boxes at once, the read-only / editable / highlighted looks,
// centring, whole-text selection on focus, key filters, Enter as Tab and
// Big5 byte limits.
//
// "Text boxes" are QLineEdit, QTextEdit and QPlainTextEdit; "combo boxes"
// QComboBox. Every other widget (labels, buttons, check boxes, grids,
// sheets, and the editors living inside grids, combo boxes and spin boxes)
// is left alone by the form-wide procedures. A box whose "tag" property is
// exactly "-1" is skipped by the clearing and unlocking procedures.

#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QLabel;
class QPushButton;
class QWidget;
class Toolbar;

// The free text tag of a control (dynamic property "tag").
QString Tag(const QWidget *control);
void SetTag(QWidget *control, const QString &tag);

bool IsTextBox(const QWidget *w);
bool IsComboBox(const QWidget *w);

// Locked: the user cannot change the content, but the box still takes the
// focus and its text can be selected. Widgets without such a state ignore it.
void SetLocked(QWidget *control, bool locked);
bool IsLocked(const QWidget *control);
// Whether Tab stops at the control (a control off the tab order can still be
// clicked into).
void SetTabStop(QWidget *control, bool stop);
bool IsTabStop(const QWidget *control);
// Background as &HBBGGRR or a system colour (&H80000005).
void SetBackColor(QWidget *control, std::uint32_t colour);

// Form-wide; pending window events run as the walk goes (about once a frame)
// and once at its end.
void ClearFormControls(QWidget *form);
void ClearFormControlsKeepLists(QWidget *form);
void LockFormControls(QWidget *form);
void UnlockFormControls(QWidget *form);

void LockControl(QWidget *control);
void EnableControl(QWidget *control);
void SetReadOnlyLook(QWidget *control);
void SetEditableLook(QWidget *control);
void SetHighlightLook(QWidget *control);

// Left and top of a form centred on the screen, all in twips: the top leaves
// 420 twips below the form (the task bar). Nothing is clamped.
QPointF CenteredPosition(double screenWidth, double screenHeight, double formWidth, double formHeight);
// Sizes the form to what it shows (a size the form set itself is kept) and
// keeps it inside the screen's available area: a form that would not fit
// gets the part between its Toolbar1 and StatusBar1 in a scroll area. Run it
// again after hiding or showing a part of an open form.
void FitFormToScreen(QWidget *form);
// Fits the form, then places it at CenteredPosition, moved back inside the
// available area where that would leave it. Called at load, it places the
// form again when it is first shown, should its contents have grown in the
// meantime (unless something else has moved it since).
void CenterForm(QWidget *form);

// The toolbar of the settings forms (the company record, the default
// remarks): "離開" (key "exit") and "儲存" (key "save"), whose clicks call
// `exit` and `save`. Named Toolbar1; the caller places it.
Toolbar *AddExitSaveToolbar(QWidget *form, std::function<void()> save, std::function<void()> exit);

void SelectAllText(QWidget *box);
// The box selects its whole text whenever it receives the focus.
void SelectAllOnFocus(QWidget *box);
// The width a line box needs to show `text` whole in its own font and style.
int BoxWidthFor(const QLineEdit *box, const QString &text);
// Keeps the box wide enough to show `digits` digits whole (a date, a month,
// a number), also after its font or style changes.
void FitDigits(QLineEdit *box, int digits);
// A box holding a number shows it through `mask` ("0.000"); an empty box or
// one holding no number stays as it is.
void FormatNumberBox(QLineEdit *box, const QString &mask);

// Key codes as a key-press handler sees them: ASCII characters by their
// code, a double-byte character by its Big5 code as a signed 16-bit number.
// Modes: 1 digits; 2 letters, upper-cased; 3 digits and "."; 4 digits, "."
// and "*"; 5 digits, "." and "+"; 6 "Y", "N", ".", "*"; 7 "V", ".", "*".
// Backspace (8) and Enter (13) pass in modes 1 to 7; any other mode lets
// every key pass. A rejected key gives 0.
std::int16_t FilterKey(std::int16_t key, std::int16_t mode);
std::int16_t UpperKey(std::int16_t key);
// The key code of a typed character ('?' for one Big5 cannot hold).
std::int16_t KeyCodeOf(char32_t c);

// Puts FilterKey (or UpperKey) between the keyboard and a box: rejected
// characters are dropped, upper-cased ones typed as capitals. Typed and
// input-method text is filtered; navigation keys and shortcuts are not.
// Text pasted or dropped into a line edit (or an editable combo box) goes
// through the same rule, character by character; the box's validator is
// used for that. Text the form sets itself is left as it is.
void AttachFilterKey(QWidget *box, std::int16_t mode);
void AttachUpperKey(QWidget *box);

// Enter moves the focus on as Tab does, for every control of the form; the
// form sees the key first and the focused control still gets its Enter.
// Controls in `except` keep Enter to themselves.
void InstallEnterAsTab(QWidget *form, const QList<QWidget *> &except = {});
// A small button beside a box (a picker's "..."): no focus, never the
// default button; a "..." button is narrow.
QPushButton *MakePickButton(QWidget *parent, const QString &name, const QString &caption);
// The sunken label beside a code box that shows the code's name.
QLabel *MakeNameLabel(QWidget *parent, const QString &name, int widthTwips = 1500);

// The finished-size condition of a query frame: two boxes of six characters
// (txt查詢內容_4 and _5) with "＊" between and "mm" after, in a row of
// their own for the form to place.
struct QuerySizeBoxes {
    QLineEdit *boxes[2] = {nullptr, nullptr};
    QLabel *times = nullptr;
    QLabel *unit = nullptr;
    QHBoxLayout *row = nullptr;
    void setVisible(bool visible) const;
};
QuerySizeBoxes MakeQuerySizeBoxes(QWidget *frame, const QString &timesName, const QString &unitName);

// The row of a control in a grid layout and the column just after it.
void CellAfter(QGridLayout *grid, QWidget *control, int &row, int &column);

// Enter in this control (or in any control inside it) is left to the
// control's own handling.
void ExcludeFromEnterAsTab(QWidget *control);

// The form sees each key pressed while the focus is inside it (or on the
// form itself, when nothing in it has the focus) before the focused control
// does, while it is shown and enabled: F8 saves, Esc closes from any box.
// `handler` returns true when it acted on the key: the key is then used up,
// since an unaccepted key can come back from the window system after a
// message box the action opened, and the action would run twice.
void InstallFormKeys(QWidget *form, std::function<bool(int key)> handler);

// The box holds at most n Big5 bytes: a longer text the user enters is cut
// (never inside a character) and `message` shown, title "訊息". The default
// message is "最多只可輸入<n>個字元!"; an empty one cuts silently.
// For QLineEdit, QTextEdit and QPlainTextEdit.
void LimitBig5Bytes(QWidget *box, int n);
void LimitBig5Bytes(QWidget *box, int n, const QString &message);
