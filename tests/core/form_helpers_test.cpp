/*
 * Tests helpers that act on a form or on a single box: clearing and locking, looks, centring, key
 * filters, Enter as Tab, form keys and a byte limit. The walks over all boxes run on Form, most of
 * the centring on LaidOutForm, and the rest on boxes or small windows made in the test. Key
 * filtering is checked in two layers, first FilterKey and UpperKey as plain functions on key
 * codes, then the same rules attached to a box for typing, pasting and dropping. Where focus
 * matters, the window is shown and activated first and the test waits for it, since Qt gives
 * keyboard focus only within an active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/form_helpers.h"
#include "platform/ui/look.h"
#include "tests/support/support.h"

namespace {
// A small record form: boxes at the top level and inside a frame, combo
// boxes of both kinds, and controls the form-wide procedures must not touch.
struct Form {
    // Held by value while the controls are raw pointers: the layouts make them its descendants, so
    // destroying this widget frees them all.
    QWidget form;
    QLineEdit *code = new QLineEdit("C001");
    QLineEdit *fixed = new QLineEdit("kept");   // tag "-1"
    QLineEdit *spaced = new QLineEdit("gone");  // tag "-1 "
    QLineEdit *inFrame = new QLineEdit("framed");
    QTextEdit *memo = new QTextEdit("memo");
    QComboBox *unit = new QComboBox;  // editable
    QComboBox *kind = new QComboBox;  // list only
    QLabel *label = new QLabel("客戶代號");
    QCheckBox *check = new QCheckBox("Y");
    QSpinBox *spin = new QSpinBox;
    QTableWidget *grid = new QTableWidget(1, 1);

    Form()
    {
        auto *layout = new QVBoxLayout(&form);
        auto *frame = new QGroupBox("frame");
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->addWidget(inFrame);
        frameLayout->addWidget(memo);
        // The list type is spelled out because the pointers are of different classes, from which a
        // bare brace list could not deduce one type.
        for (QWidget *w : std::initializer_list<QWidget *>{code, fixed, spaced, frame, unit, kind, label, check,
                                                          spin, grid})
            layout->addWidget(w);
        SetTag(fixed, "-1");
        SetTag(spaced, "-1 ");
        unit->setEditable(true);
        unit->addItems({"張", "個"});
        // Comes after addItems, which selects the first entry of a list that was empty and would
        // overwrite the text. The text matches neither entry, so it exists only in the edit field.
        unit->setEditText("捲");
        kind->addItems({"A", "B"});
        // The second entry, so that an Up key has somewhere to go when the box is not locked.
        kind->setCurrentIndex(1);
        check->setChecked(true);
        spin->setValue(7);
        grid->setItem(0, 0, new QTableWidgetItem("cell"));
    }
};
} // namespace

TEST(FormControls, ClearSkipsExactMinusOneTagAndOtherControls)
{
    Form f;
    ClearFormControls(&f.form);
    EXPECT_EQ(f.code->text(), "");
    EXPECT_EQ(f.fixed->text(), "kept");
    EXPECT_EQ(f.spaced->text(), "");  // only the exact text "-1" counts
    EXPECT_EQ(f.inFrame->text(), "");
    EXPECT_EQ(f.memo->toPlainText(), "");
    // Full clearing drops the entries as well as the text, so a form that uses it has to fill its
    // lists again.
    EXPECT_EQ(f.unit->count(), 0);
    EXPECT_EQ(f.unit->currentText(), "");
    EXPECT_EQ(f.kind->count(), 0);
    EXPECT_EQ(f.label->text(), QStringLiteral("客戶代號"));
    EXPECT_TRUE(f.check->isChecked());
    EXPECT_EQ(f.spin->value(), 7);
    EXPECT_EQ(f.grid->item(0, 0)->text(), "cell");
}

TEST(FormControls, ClearKeepingListsEmptiesOnlyTheEditText)
{
    Form f;
    ClearFormControlsKeepLists(&f.form);
    EXPECT_EQ(f.code->text(), "");
    EXPECT_EQ(f.fixed->text(), "kept");
    EXPECT_EQ(f.unit->count(), 2);
    EXPECT_EQ(f.unit->currentText(), "");
    EXPECT_EQ(f.kind->count(), 2);
    // With A and B still listed, a blank text means that no entry is current: the choice is
    // dropped although the list is kept.
    EXPECT_EQ(f.kind->currentText(), "");
}

TEST(FormControls, LockTakesEveryBoxUnlockSkipsMinusOne)
{
    Form f;
    // The walks are not mirror images. Unlocking passes over the tag "-1", so this box stays
    // locked, while the later LockFormControls takes it like the others.
    SetLocked(f.fixed, true);
    UnlockFormControls(&f.form);
    EXPECT_TRUE(IsLocked(f.fixed));
    EXPECT_FALSE(IsLocked(f.code));

    LockFormControls(&f.form);
    for (QWidget *w : std::initializer_list<QWidget *>{f.code, f.fixed, f.spaced, f.inFrame, f.memo, f.unit, f.kind})
        EXPECT_TRUE(IsLocked(w)) << w->metaObject()->className();
    EXPECT_TRUE(f.check->isEnabled());
    // The edit field inside a spin box is also a QLineEdit child, so the walk has to tell it from
    // the form's own boxes.
    EXPECT_FALSE(f.spin->findChild<QLineEdit *>()->isReadOnly());

    // A locked combo box keeps its choice and text.
    QTest::keyClick(f.kind, Qt::Key_Up);
    EXPECT_EQ(f.kind->currentIndex(), 1);
    QTest::keyClicks(f.unit, "x");
    EXPECT_EQ(f.unit->currentText(), QStringLiteral("捲"));
    QTest::keyClicks(f.code, "x");
    EXPECT_EQ(f.code->text(), "C001");

    UnlockFormControls(&f.form);
    EXPECT_TRUE(IsLocked(f.fixed));
    EXPECT_FALSE(IsLocked(f.kind));
    // The same key that did nothing under the lock now moves the choice from 1 to 0.
    QTest::keyClick(f.kind, Qt::Key_Up);
    EXPECT_EQ(f.kind->currentIndex(), 0);
}

TEST(ControlLooks, LockEnableAndTheThreeLooks)
{
    QLineEdit box("x");
    LockControl(&box);
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));
    // EnableControl has to undo three separate states here: disabled, locked, and left out of the
    // tab order.
    box.setEnabled(false);
    EnableControl(&box);
    EXPECT_TRUE(box.isEnabled());
    EXPECT_FALSE(IsLocked(&box));
    EXPECT_TRUE(IsTabStop(&box));

    SetReadOnlyLook(&box);
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(255, 255, 192));

    // Applied on top of the read-only look on purpose: the box must still be locked and no tab
    // stop afterwards, which shows that highlighting leaves both alone.
    SetHighlightLook(&box);  // only the colour changes
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(255, 224, 192));
    EXPECT_TRUE(IsLocked(&box));
    EXPECT_FALSE(IsTabStop(&box));

    // Puts back all that the read-only look changed: the lock, the tab stop and the background,
    // which returns to the system window colour.
    SetEditableLook(&box);
    EXPECT_FALSE(IsLocked(&box));
    EXPECT_TRUE(IsTabStop(&box));
    EXPECT_EQ(box.palette().color(QPalette::Base), vbColor(vbWindowBackground));

    // A button has no locked state: it is still enabled and made a tab stop.
    QPushButton button("OK");
    button.setEnabled(false);
    // ClickFocus takes focus from the mouse but not from Tab, so the button is no tab stop until
    // EnableControl makes it one.
    button.setFocusPolicy(Qt::ClickFocus);
    EnableControl(&button);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(IsTabStop(&button));
}

TEST(CenterForm, PositionInTwips)
{
    // Half of what is left over, with 420 twips kept for the task bar: x = (15360 - 1000) / 2 =
    // 7180 and y = (11520 - 800 - 420) / 2 = 5150.
    const QPointF at = CenteredPosition(15360, 11520, 1000, 800);
    EXPECT_DOUBLE_EQ(at.x(), 7180);
    EXPECT_DOUBLE_EQ(at.y(), 5150);
    // Taller than the screen less the task bar: a negative top, not clamped.
    EXPECT_DOUBLE_EQ(CenteredPosition(15360, 11520, 1000, 11520).y(), -210);

    QWidget form;
    // There is no layout to ask for a size, so CenterForm can only move this form.
    form.resize(200, 100);
    CenterForm(&form);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The tolerance of two pixels leaves room for rounding.
    EXPECT_NEAR(form.x(), screen.x() + (screen.width() - 200) / 2, 2);
    EXPECT_EQ(form.size(), QSize(200, 100)) << "a size the form gave itself is kept";
}

namespace {
// A form as the work forms are built: a tool bar, a body, a status bar.
struct LaidOutForm {
    QWidget form;
    QWidget *toolbar = new QWidget;
    QWidget *body = new QWidget;
    QWidget *part = new QWidget;
    QWidget *status = new QWidget;

    explicit LaidOutForm(QSize bodySize)
    {
        auto *v = new QVBoxLayout(&form);
        // The two bars differ from the other parts by object name and fixed height, while body and
        // part have only minimum sizes. A large bodySize therefore forces a large form.
        toolbar->setObjectName(QStringLiteral("Toolbar1"));
        toolbar->setFixedHeight(30);
        status->setObjectName(QStringLiteral("StatusBar1"));
        status->setFixedHeight(20);
        body->setMinimumSize(bodySize);
        // As wide as the body, and 100 high, the height that hiding it must give back.
        part->setMinimumSize(bodySize.width(), 100);
        v->addWidget(toolbar);
        v->addWidget(body);
        v->addWidget(part);
        v->addWidget(status);
    }
};
} // namespace

TEST(CenterForm, ALaidOutFormIsCentredBySizeOfWhatItShowsInsideTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One form that fits, one whose body alone is 200 pixels taller than the room on the screen,
    // and one 50 pixels too wide. Both overflowing forms are expected to get a scroll area.
    const struct {
        QSize body;
        bool scrolls;
    } cases[] = {{{300, 200}, false}, {{300, room.height() + 200}, true}, {{room.width() + 50, 100}, true}};
    for (const auto &c : cases) {
        LaidOutForm f(c.body);
        SCOPED_TRACE(testing::Message() << c.body.width() << " x " << c.body.height());
        CenterForm(&f.form);  // at load, before it is shown
        f.form.show();
        QApplication::processEvents();
        // The whole window, title bar and borders included, must lie in the area the desktop
        // leaves free, even where the contents are larger than that.
        EXPECT_TRUE(room.contains(f.form.frameGeometry()));
        EXPECT_NEAR(f.form.x(), screen.x() + (screen.width() - f.form.width()) / 2, 2);
        auto *area = f.form.findChild<QScrollArea *>();
        EXPECT_EQ(area != nullptr, c.scrolls);
        if (!c.scrolls) {
            EXPECT_EQ(f.form.size(), f.form.sizeHint()) << "not the size of an empty window";
            // No scroll area was made, so area is null and the checks below do not apply.
            continue;
        }
        EXPECT_TRUE(area->isAncestorOf(f.body));
        EXPECT_EQ(f.toolbar->parentWidget(), &f.form) << "the tool bar stays in view";
        EXPECT_EQ(f.status->parentWidget(), &f.form) << "the status bar stays in view";
        EXPECT_TRUE(f.body->isVisible());
    }
}

TEST(CenterForm, AFormThatHidesAPartShrinksToWhatIsLeft)
{
    LaidOutForm f({300, 200});
    CenterForm(&f.form);
    f.form.show();
    QApplication::processEvents();
    const int full = f.form.height();
    f.part->hide();
    CenterForm(&f.form);
    // At most, not exactly: besides the 100 pixels of the hidden part, the layout also gives back
    // the spacing next to it.
    EXPECT_LE(f.form.height(), full - 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(f.form.x(), screen.x() + (screen.width() - f.form.width()) / 2, 2);

    // Contents added after the centring at load are taken in at the first showing.
    LaidOutForm late({300, 200});
    CenterForm(&late.form);
    late.form.layout()->addWidget(new QLabel(QStringLiteral("後加")));
    // Measured after the label was added but before showing, so the growth checked below comes
    // from the first showing and not from addWidget.
    const QSize before = late.form.size();
    late.form.show();
    QApplication::processEvents();
    EXPECT_GT(late.form.height(), before.height());
    // The vertical rule from PositionInTwips in pixels, using the new height: the form must be
    // centred again after it has grown, not just made larger.
    EXPECT_NEAR(late.form.y(), screen.y() + (screen.height() - late.form.height() - twipsToPixels(420)) / 2, 2);
}

TEST(SelectAllText, WholeTextOrNothing)
{
    QLineEdit box;
    SelectAllText(&box);
    // Qt reports -1 as the start when nothing is selected.
    EXPECT_EQ(box.selectionStart(), -1);  // nothing to select
    EXPECT_EQ(box.selectedText(), "");
    EXPECT_EQ(box.cursorPosition(), 0);
    box.setText(QStringLiteral("大同ABC"));
    // Puts the cursor in the middle, so a selection from the cursor onward would not pass for the
    // whole text.
    box.setCursorPosition(2);
    SelectAllText(&box);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), QStringLiteral("大同ABC"));
}

TEST(FilterKey, ModesTable)
{
    const short bs = 8, enter = 13;
    // The two-byte code does not fit the positive range of a short and arrives negative, so range
    // tests on key codes must cope with values below zero.
    const short zhong = KeyCodeOf(U'中');
    EXPECT_LT(zhong, 0);  // a double-byte character, as the key code arrives
    // A result of 0 means the key is swallowed. Mode 2 raises 'a' to 'A', but mode 6 refuses 'y'
    // instead of raising it. Modes 0, 8 and -1 hand back the keys tried here unchanged,
    // double-byte ones included in mode 0.
    const struct {
        short mode;
        short key;
        short result;
    } cases[] = {
        {1, '7', '7'}, {1, bs, bs},   {1, enter, enter}, {1, 'a', 0},   {1, '.', 0},   {1, '-', 0},
        {1, zhong, 0}, {2, 'a', 'A'}, {2, 'Z', 'Z'},     {2, '1', 0},   {2, bs, bs},   {2, zhong, 0},
        {3, '.', '.'}, {3, '5', '5'}, {3, '*', 0},       {4, '*', '*'}, {4, '+', 0},   {5, '+', '+'},
        {5, '*', 0},   {6, 'Y', 'Y'}, {6, 'N', 'N'},     {6, 'y', 0},   {6, '*', '*'}, {6, '1', 0},
        {7, 'V', 'V'}, {7, 'v', 0},   {7, '.', '.'},     {7, 'Y', 0},   {0, 'a', 'a'}, {8, '-', '-'},
        {0, zhong, zhong}, {-1, 'x', 'x'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterKey(c.key, c.mode), c.result) << "mode " << c.mode << " key " << c.key;

    EXPECT_EQ(UpperKey('b'), 'B');
    EXPECT_EQ(UpperKey('5'), '5');
    EXPECT_EQ(UpperKey(bs), bs);
    EXPECT_EQ(UpperKey(zhong), zhong);
}

TEST(FilterKey, TypedIntoABox)
{
    QLineEdit digits, letters, yesNo, upper;
    AttachFilterKey(&digits, 1);
    AttachFilterKey(&letters, 2);
    AttachFilterKey(&yesNo, 6);
    AttachUpperKey(&upper);

    QTest::keyClicks(&digits, "1a.2-3");
    EXPECT_EQ(digits.text(), "123");
    // Backspace passes through the filter as key code 8, so a digits-only box can still be
    // corrected.
    QTest::keyClick(&digits, Qt::Key_Backspace);
    EXPECT_EQ(digits.text(), "12");
    typeText(&digits, QStringLiteral("中4"));
    EXPECT_EQ(digits.text(), "124");

    QTest::keyClicks(&letters, "ab1Z");
    EXPECT_EQ(letters.text(), "ABZ");
    QTest::keyClicks(&yesNo, "yYN*.n");
    // Both small letters are dropped, not raised: only Y, N, * and . arrive.
    EXPECT_EQ(yesNo.text(), "YN*.");

    QTest::keyClicks(&upper, "ab-1");
    typeText(&upper, QStringLiteral("大同c"));
    EXPECT_EQ(upper.text(), QStringLiteral("AB-1大同C"));

    // Navigation keys are not typed characters and still work.
    QTest::keyClick(&digits, Qt::Key_Home);
    EXPECT_EQ(digits.cursorPosition(), 0);
}

TEST(FilterKey, PastedAndDroppedTextGoesThroughTheFilter)
{
    // Only the incoming text is filtered. With "5.5" in a digits box, pasting "甲7" adds just the 7
    // and the old point stays. FilterKey lets Enter (13) through in mode 1, yet pasted tabs and
    // line breaks vanish, so "1\t2\r\n3" becomes "123".
    const struct {
        short mode;          // 0: upper-casing
        const char *before;  // put there by the form
        const char *pasted;
        const char *after;
    } cases[] = {
        {1, "", "甲乙", ""},
        {1, "", "12a3.4", "1234"},
        {1, "5.5", "甲7", "5.57"},  // the form's own text stays as it is
        {1, "", "1\t2\r\n3", "123"},
        {2, "", "ab1-c", "ABC"},
        {3, "", "1.5%", "1.5"},
        {6, "", "yY N*", "YN*"},
        {0, "", "ab-1大同", "AB-1大同"},
    };
    for (const auto &c : cases) {
        const QString pasted = QString::fromUtf8(c.pasted);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " pasting " + pasted.toStdString());
        QLineEdit box;
        // Zero is only this table's mark for AttachUpperKey. As a FilterKey mode it would leave
        // small letters as they are.
        if (c.mode == 0)
            AttachUpperKey(&box);
        else
            AttachFilterKey(&box, c.mode);
        box.setText(QString::fromUtf8(c.before));
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.after));

        // Dropped at the end of the same text.
        QLineEdit target;
        if (c.mode == 0)
            AttachUpperKey(&target);
        else
            AttachFilterKey(&target, c.mode);
        target.setText(QString::fromUtf8(c.before));
        // Fixes the width, so that the drop point at x = 390 lies beyond the short text and the
        // drop lands at its end.
        target.resize(400, 30);
        QMimeData mime;
        mime.setText(pasted);
        QDropEvent drop(QPointF(390, 15), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the box: outside a real drag the application drops
        // it on the way.
        static_cast<QObject *>(&target)->event(&drop);
        EXPECT_EQ(target.text(), QString::fromUtf8(c.after));
    }

    // Filtered first, then cut to the byte limit.
    QLineEdit rate;
    // The limit is attached before the filter, yet filtering must come first: "1a2b3c4d5" becomes
    // "12345" and is cut to "1234". Cutting to four bytes first would leave "1a2b" and then only
    // "12".
    LimitBig5Bytes(&rate, 4, QString());
    AttachFilterKey(&rate, 1);
    QApplication::clipboard()->setText("1a2b3c4d5");
    rate.paste();
    EXPECT_EQ(rate.text(), "1234");

    // An editable combo box's edit field as well.
    QComboBox code;
    // Needed before attaching, because a combo box has an edit field only while it is editable.
    code.setEditable(true);
    AttachUpperKey(&code);
    QApplication::clipboard()->setText("c01");
    code.lineEdit()->paste();
    EXPECT_EQ(code.currentText(), "C01");
}

TEST(EnterAsTab, MovesOnAndTheBoxStillSeesItsEnter)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit, *skipped = new QLineEdit, *second = new QLineEdit, *password = new QLineEdit;
    for (QWidget *w : {first, skipped, second, password})
        layout->addWidget(w);
    SetReadOnlyLook(skipped);  // not a tab stop
    // The password box is listed as an exception: Enter pressed there must leave the focus where
    // it is.
    InstallEnterAsTab(&form, {password});
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Shows that the box gets its own Enter as well, so code tied to returnPressed still runs when
    // the focus moves on.
    QSignalSpy entered(first, &QLineEdit::returnPressed);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // Lets a focus change that was put in the event queue take place before the focus is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), second);

    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), password);
}

TEST(FormKeys, TheFormActsFirstOnceAndAKeyItTookGoesNoFurther)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *box = new QLineEdit;
    layout->addWidget(box);
    QList<int> seen;
    // The handler's return value decides what happens next: true for F8 stops the key, false lets
    // it go on to the focused box.
    InstallFormKeys(&form, [&](int key) {
        seen << key;
        return key == Qt::Key_F8;
    });
    // Keys still reaching the box after the form had them.
    struct Counter : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent *>(e)->key();
            // False passes the event on, so counting does not change what the box receives.
            return false;
        }
    } reached;
    box->installEventFilter(&reached);

    QTest::keyClick(box, Qt::Key_F8);  // the form is not shown yet
    EXPECT_TRUE(seen.isEmpty());

    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    // Drops what was recorded before the form was shown, so the list compared below holds just the
    // three keys that follow.
    reached.keys.clear();
    QTest::keyClick(box, Qt::Key_F8);
    QTest::keyClick(box, Qt::Key_F9);  // the box ignores it: it travels up to the form
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(seen, (QList<int>{Qt::Key_F8, Qt::Key_F9, Qt::Key_A}));  // once each, not again on the way up
    // F8 is missing because the form took it. F9 and A were seen by the form first and then still
    // reached the box.
    EXPECT_EQ(reached.keys, (QList<int>{Qt::Key_F9, Qt::Key_A}));
    EXPECT_EQ(box->text(), QStringLiteral("a"));

    form.setEnabled(false);
    QTest::keyClick(box, Qt::Key_F8);
    // Still the three keys from before: a disabled form is not offered the F8.
    EXPECT_EQ(seen.size(), 3);
}

TEST(Big5Limit, TypedTextIsCutWithTheMessage)
{
    MessageRecorder messages;
    QLineEdit box;
    LimitBig5Bytes(&box, 20);

    typeText(&box, QStringLiteral("一二三四五六七八九"));  // 18 bytes
    EXPECT_TRUE(messages.shown().empty());
    QTest::keyClicks(&box, "AB");  // 20 bytes: still fits
    EXPECT_TRUE(messages.shown().empty());
    // Two more bytes would make 22, so the character is refused, the 20 bytes already there stay
    // and one message appears.
    typeText(&box, QStringLiteral("十"));
    EXPECT_EQ(box.text(), QStringLiteral("一二三四五六七八九AB"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入20個字元!"), QStringLiteral("訊息")));

    // A character outside Big5 counts one byte.
    box.clear();
    // The first character counts 1 and the next nine 18, together 19. The last would make 21, so
    // it is left out although one byte is still free.
    typeText(&box, QStringLiteral("堃一二三四五六七八九十"));
    EXPECT_EQ(box.text(), QStringLiteral("堃一二三四五六七八九"));

    // What the form writes itself is not cut.
    messages.clear();
    // Eleven characters are 22 bytes, over the limit, but setText is not typing and brings up no
    // message.
    box.setText(QStringLiteral("一二三四五六七八九十一"));
    EXPECT_TRUE(messages.shown().empty());

    // Another wording, and a multi-line box.
    QTextEdit memo;
    LimitBig5Bytes(&memo, 4, QStringLiteral("最多只可輸入4個字!"));
    memo.show();
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    // Two characters fill the four bytes, so the third is cut and the wording given above is shown
    // in place of the default one.
    typeText(&memo, QStringLiteral("張個捲"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("張個"));
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入4個字!"), QStringLiteral("訊息")));
}

TEST(FormControls, EveryWalkLetsPendingEventsRunBeforeItReturns)
{
    for (void (*walk)(QWidget *) : {ClearFormControls, ClearFormControlsKeepLists, LockFormControls, UnlockFormControls}) {
        // A new form for each walk, so that none starts from boxes another has already cleared or
        // locked.
        Form f;
        bool ran = false;
        // Queued, so it cannot run at once: the flag turns true only if the walk itself processes
        // events.
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        walk(&f.form);
        EXPECT_TRUE(ran);
    }
}

TEST(FormControls, ClearingTellsOfEachBoxThatHadTextAndOfNoEmptyOne)
{
    Form f;
    // Emptied before the spies are attached, so its own change signal is not counted.
    f.inFrame->clear();
    QSignalSpy filled(f.code, &QLineEdit::textChanged);
    QSignalSpy empty(f.inFrame, &QLineEdit::textChanged);
    QSignalSpy unitText(f.unit, &QComboBox::currentTextChanged);
    ClearFormControls(&f.form);
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_GE(unitText.count(), 1);
    // Cleared again, nothing is left to tell of.
    filled.clear();
    unitText.clear();
    // With texts and lists already empty, a second run must stay silent, so handlers tied to these
    // signals do not run again for nothing.
    ClearFormControls(&f.form);
    EXPECT_EQ(filled.count(), 0);
    EXPECT_EQ(unitText.count(), 0);
}
