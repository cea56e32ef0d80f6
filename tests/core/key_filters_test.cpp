/*
 * Checks the key filters at two levels: first the plain functions that map one key code to the
 * code to keep, then the same rules attached to real Qt edit boxes. Typed keys, pasted text and
 * dropped text all have to end up filtered alike, while text set by the program is left alone. The
 * paste cases hand their text over through the application's one clipboard, so each sets it just
 * before pasting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "core/big5_byte_limits.h"
#include "core/key_filters.h"
#include "tests/support/support.h"

TEST(FilterKey, ModesTable)
{
    const short bs = 8, enter = 13;
    const short zhong = KeyCodeOf(U'中');
    EXPECT_LT(zhong, 0);  // a double-byte character, as the key code arrives
    // A result of 0 means the key is refused; any other result is the key to insert, which may
    // differ from the one typed: mode 2 turns 'a' into 'A'. Modes 0, 8 and -1 stand for numbers
    // without a rule, where even the negative double-byte code comes back unchanged.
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
    // The table lists mode before key, but FilterKey takes the key first.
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
    QTest::keyClick(&digits, Qt::Key_Backspace);
    EXPECT_EQ(digits.text(), "12");
    typeText(&digits, QStringLiteral("中4"));
    EXPECT_EQ(digits.text(), "124");

    QTest::keyClicks(&letters, "ab1Z");
    EXPECT_EQ(letters.text(), "ABZ");
    // Unlike mode 2, mode 6 refuses lower-case letters instead of raising them, so y and n vanish
    // here.
    QTest::keyClicks(&yesNo, "yYN*.n");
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
    const struct {
        // Here 0 only tells the loop to attach the upper-casing filter; it is not FilterKey's mode
        // 0, which leaves 'a' as it is.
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
        if (c.mode == 0)
            AttachUpperKey(&box);
        else
            AttachFilterKey(&box, c.mode);
        // Set after the filter is attached, and it leaves the cursor at the end, so pasting 甲7
        // after 5.5 adds just the 7.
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
        // Wide enough that the drop point at x 390 lies right of the short text, which makes the
        // drop append.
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
    // The order shows in the result: filtering gives 12345, cut to 1234, whereas cutting first
    // would leave 1a2b and then 12.
    LimitBig5Bytes(&rate, 4, QString());
    AttachFilterKey(&rate, 1);
    QApplication::clipboard()->setText("1a2b3c4d5");
    rate.paste();
    EXPECT_EQ(rate.text(), "1234");

    // An editable combo box's edit field as well.
    QComboBox code;
    // A combo box has no line edit until it is editable, so this precedes the attach.
    code.setEditable(true);
    AttachUpperKey(&code);
    QApplication::clipboard()->setText("c01");
    code.lineEdit()->paste();
    EXPECT_EQ(code.currentText(), "C01");
}
