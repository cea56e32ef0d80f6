/*
 * Types into a line edit and a memo limited by LimitBig5Bytes, then checks which text stays and
 * which message is recorded; a Chinese character in Big5 takes two bytes.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "core/big5_byte_limits.h"
#include "tests/support/support.h"

TEST(Big5Limit, TypedTextIsCutWithTheMessage)
{
    MessageRecorder messages;
    QLineEdit box;
    LimitBig5Bytes(&box, 20);

    typeText(&box, QStringLiteral("一二三四五六七八九"));  // 18 bytes
    EXPECT_TRUE(messages.shown().empty());
    QTest::keyClicks(&box, "AB");  // 20 bytes: still fits
    EXPECT_TRUE(messages.shown().empty());
    // Two more bytes would make 22, so the whole character is dropped, with exactly one message.
    typeText(&box, QStringLiteral("十"));
    EXPECT_EQ(box.text(), QStringLiteral("一二三四五六七八九AB"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入20個字元!"), QStringLiteral("訊息")));

    // A character outside Big5 counts one byte.
    box.clear();
    // 堃 counts 1 and the next nine 18, 19 in all; 十 would make 21 and is dropped.
    typeText(&box, QStringLiteral("堃一二三四五六七八九十"));
    EXPECT_EQ(box.text(), QStringLiteral("堃一二三四五六七八九"));

    // What the form writes itself is not cut.
    messages.clear();
    box.setText(QStringLiteral("一二三四五六七八九十一"));
    EXPECT_TRUE(messages.shown().empty());

    // Another wording, and a multi-line box.
    QTextEdit memo;
    LimitBig5Bytes(&memo, 4, QStringLiteral("最多只可輸入4個字!"));
    memo.show();
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    // Two characters fill the 4 bytes; 捲 would make 6.
    typeText(&memo, QStringLiteral("張個捲"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("張個"));
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入4個字!"), QStringLiteral("訊息")));
}
