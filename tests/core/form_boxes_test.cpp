/*
 * Checks the procedures that clear, lock or unlock the boxes of a whole form in one call. Each
 * test builds its own Form, runs the walks on its top widget and then looks at single controls.
 * The tag "-1" keeps a box out of clearing and unlocking but not out of locking. Clearing leaves
 * the label, check box, spin box and table as they were, and a box inside a frame is treated like
 * one at the top.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/control_locks.h"
#include "core/form_boxes.h"

namespace {
// A small record form: boxes at the top level and inside a frame, combo
// boxes of both kinds, and controls the form-wide procedures must not touch.
struct Form {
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
        // The controls start without a parent. The layouts make them children of form or of the
        // frame, so a walk can reach them from form and they are deleted with it.
        auto *layout = new QVBoxLayout(&form);
        auto *frame = new QGroupBox("frame");
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->addWidget(inFrame);
        frameLayout->addWidget(memo);
        for (QWidget *w : std::initializer_list<QWidget *>{code, fixed, spaced, frame, unit, kind, label, check,
                                                          spin, grid})
            layout->addWidget(w);
        SetTag(fixed, "-1");
        SetTag(spaced, "-1 ");
        unit->setEditable(true);
        unit->addItems({"張", "個"});
        // Must follow setEditable and addItems: without an edit field the call does nothing, and
        // filling an empty list selects its first entry, which would replace this text.
        unit->setEditText("捲");
        kind->addItems({"A", "B"});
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
    // Neither entry is blank, so an empty text means the list-only box has no current entry,
    // though both are still listed.
    EXPECT_EQ(f.kind->currentText(), "");
}

TEST(FormControls, LockTakesEveryBoxUnlockSkipsMinusOne)
{
    Form f;
    // Locked by hand first, so that staying locked after the unlock shows the tag at work.
    SetLocked(f.fixed, true);
    UnlockFormControls(&f.form);
    EXPECT_TRUE(IsLocked(f.fixed));
    EXPECT_FALSE(IsLocked(f.code));

    LockFormControls(&f.form);
    for (QWidget *w : std::initializer_list<QWidget *>{f.code, f.fixed, f.spaced, f.inFrame, f.memo, f.unit, f.kind})
        EXPECT_TRUE(IsLocked(w)) << w->metaObject()->className();
    EXPECT_TRUE(f.check->isEnabled());
    // A spin box holds a QLineEdit of its own, which a plain search through all descendants would
    // find and lock.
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
    QTest::keyClick(f.kind, Qt::Key_Up);
    EXPECT_EQ(f.kind->currentIndex(), 0);
}

TEST(FormControls, EveryWalkLetsPendingEventsRunBeforeItReturns)
{
    for (void (*walk)(QWidget *) : {ClearFormControls, ClearFormControlsKeepLists, LockFormControls, UnlockFormControls}) {
        Form f;
        bool ran = false;
        // The queued call waits until events are processed, so it can only run inside the walk.
        // Callers must expect other pending handlers to run there too.
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        walk(&f.form);
        EXPECT_TRUE(ran);
    }
}

TEST(FormControls, ClearingTellsOfEachBoxThatHadTextAndOfNoEmptyOne)
{
    Form f;
    f.inFrame->clear();
    QSignalSpy filled(f.code, &QLineEdit::textChanged);
    QSignalSpy empty(f.inFrame, &QLineEdit::textChanged);
    QSignalSpy unitText(f.unit, &QComboBox::currentTextChanged);
    ClearFormControls(&f.form);
    EXPECT_EQ(filled.count(), 1);
    EXPECT_EQ(empty.count(), 0);
    // At least one, since dropping the list and emptying the text may each report a change.
    EXPECT_GE(unitText.count(), 1);
    // Cleared again, nothing is left to tell of.
    filled.clear();
    unitText.clear();
    ClearFormControls(&f.form);
    EXPECT_EQ(filled.count(), 0);
    EXPECT_EQ(unitText.count(), 0);
}
