/*
 * Fixes the exact results of the vb helpers for reading numbers, formatting, rounding, trimming
 * and counting Big5 bytes. Val and Format treat text differently: Val takes whatever number leads,
 * Format changes only text that is a number as a whole. Rounding comes in two kinds that differ
 * only at an exact half. The Big5 functions measure in bytes but return whole characters.
 */
#include <gtest/gtest.h>

#include "core/vb.h"

using namespace vb;

TEST(Vb, ValReadsTheLeadingNumber)
{
    const struct {
        const char *text;
        // Spaces, tabs and line breaks are skipped even between digits, so "1 2 3" is 123. Reading
        // stops at the first character that cannot continue the number, hence 1 for "1,234". D
        // works as an exponent like E, and an exponent without digits is ignored.
        double value;
    } cases[] = {
        {"", 0},         {"abc", 0},        {"12abc", 12},     {"  -3.5", -3.5},  {"+7", 7},
        {".5", 0.5},     {"1.2.3", 1.2},    {"1 2 3", 123},    {"\t4\n2", 42},    {"1,234", 1},
        {"1e3", 1000},   {"2.5D2", 250},    {"1e", 1},         {"1e+", 1},        {"-", 0},
        {".", 0},        {"0095", 95},      {"- 4", -4},       {"25號", 25},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Vb, FormatMasks)
{
    const struct {
        double value;
        // A 0 forces a digit and a # shows one only if needed, so 0 under "#" is empty. Numbers
        // longer than the mask are not cut, and grouping goes on past it. Halves round away from
        // zero by their decimal text: 1.005 gives 1.01 although the stored double lies slightly
        // below.
        const char *mask;
        const char *text;
    } cases[] = {
        {1234567, "###,###,##0", "1,234,567"},
        {1234567890123.0, "###,###,##0", "1,234,567,890,123"},
        {0, "###,###,##0", "0"},
        {-1234.5, "###,###,##0.00", "-1,234.50"},
        {1234.5, "#,##0", "1,235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.4, "0", "0"},
        {-0.4, "0", "0"},  // no "-0"
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {3, "0.000", "3.000"},
        {1.23456789, "0.000000", "1.234568"},
        {7, "000", "007"},
        {1234, "000", "1234"},
        {95, "0000000", "0000095"},
        {0, "#", ""},
        {12.6, "#", "13"},
        {0.5, "0.0", "0.5"},
        {99.96, "0.0", "100.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.mask)), QString::fromLatin1(c.text))
            << c.value << " " << c.mask;
}

TEST(Vb, FormatOfTextLeavesNonNumbersAsTheyStand)
{
    EXPECT_EQ(Format(QString(""), "0"), "");
    EXPECT_EQ(Format(QString("12.345"), "0.00"), "12.35");
    // Outer spaces and grouping commas still count as a number, and 1234.5 rounds up to 1235.
    EXPECT_EQ(Format(QString(" 1,234.5 "), "0"), "1235");
    EXPECT_EQ(Format(QString("abc"), "0.00"), "abc");
    EXPECT_EQ(Format(QString("12abc"), "0"), "12abc");
}

TEST(Vb, Rounding)
{
    EXPECT_DOUBLE_EQ(RoundHalfAway(2.5), 3);
    EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_DOUBLE_EQ(RoundHalfAway(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(RoundHalfAway(1.23456, 4), 1.2346);
    EXPECT_DOUBLE_EQ(RoundHalfAway(0.0004, 3), 0);
    EXPECT_DOUBLE_EQ(RoundHalfAway(999.9996, 3), 1000);
    // A half goes to the even neighbour, 2.5 to 2 and 3.5 to 4; 2.51 is past the half and goes up.
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(3.5), 4);
    EXPECT_DOUBLE_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.51), 3);
    // 0.125 is exact in binary, so it is a true half: 0.12 here, where the "0.00" mask of Format
    // gives 0.13.
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.125, 2), 0.12);
}

TEST(Vb, NumberTextIsPlainAndShort)
{
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(12.5), "12.5");
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberText(-3), "-3");
    EXPECT_EQ(NumberText(1e15), "1000000000000000");
    EXPECT_EQ(NumberText(0.00012), "0.00012");
    // At most 15 significant digits, which also hides the binary error in 0.1 + 0.2. No exponent
    // is used, for large or for small values.
    EXPECT_EQ(NumberText(1.0 / 3), "0.333333333333333");
}

TEST(Vb, TrimTakesSpacesOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    // Tabs stay, unlike with QString::trimmed().
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

TEST(Vb, Big5ByteCounts)
{
    EXPECT_EQ(Big5Len(""), 0);
    EXPECT_EQ(Big5Len("AB"), 2);
    EXPECT_EQ(Big5Len(QStringLiteral("中文")), 4);
    EXPECT_EQ(Big5Len(QStringLiteral("A中€")), 5);
    // Outside Big5: one byte each, the emoji (a surrogate pair) too.
    EXPECT_EQ(Big5Len(QStringLiteral("堃")), 1);
    EXPECT_EQ(Big5Len(QStringLiteral("A😀中")), 4);
    EXPECT_EQ(Big5Code(U'中'), 0xA4A4);
    // -1 marks a character that has no Big5 code.
    EXPECT_EQ(Big5Code(U'堃'), -1);
}

TEST(Vb, Big5LeftAndMidNeverSplitACharacter)
{
    const QString s = QStringLiteral("AB中文C");  // bytes: A B 中中 文文 C
    EXPECT_EQ(Big5Left(s, 0), "");
    EXPECT_EQ(Big5Left(s, 3), "AB");
    EXPECT_EQ(Big5Left(s, 4), QStringLiteral("AB中"));
    EXPECT_EQ(Big5Left(s, 99), s);
    // The emoji counts as one byte, yet both its UTF-16 units must be taken together.
    EXPECT_EQ(Big5Left(QStringLiteral("😀中"), 1), QStringLiteral("😀"));
    // Positions start at 1: A is byte 1, B 2, 中 3 and 4, 文 5 and 6, C 7.
    EXPECT_EQ(Big5Mid(s, 3, 2), QStringLiteral("中"));
    EXPECT_EQ(Big5Mid(s, 4, 3), QStringLiteral("文"));  // starts inside 中
    EXPECT_EQ(Big5Mid(s, 5), QStringLiteral("文C"));
    // Bytes 2 and 3 are B and the first half of 中; the half character is dropped.
    EXPECT_EQ(Big5Mid(s, 2, 2), "B");
}
