/*
 * Checks the helpers that stand between typed text, the screen and the database: cutting text to a
 * Big5 byte limit, showing amounts, finding a row in an array, and making numbers and text fit to
 * store. FindRowInArray writes its result into an array the caller passes, often reused between
 * lookups, so many cases look for values left from the lookup before. Where a helper reports to
 * the user, a MessageRecorder created before the call catches the message for checking.
 */
#include <gtest/gtest.h>

#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "tests/support/support.h"

TEST(TruncateToBytes, CutsBetweenCharactersOnly)
{
    const struct {
        QString text;
        // Counts Big5 bytes, one for ASCII and two for a Chinese character in the set. 堃堃中 is 1 +
        // 1 + 2 = 4, so the X no longer fits; A😀中 is 4 as well, and 文 would make it 6. Zero or
        // less leaves nothing.
        int limit;
        QString result;
    } cases[] = {
        {"ABCDEFG", 5, "ABCDE"},
        {QStringLiteral("AB中文"), 5, QStringLiteral("AB中")},  // 文 would need bytes 5 and 6
        {QStringLiteral("AB中文"), 6, QStringLiteral("AB中文")},
        {QStringLiteral("中"), 1, ""},
        {"ABC", 5, "ABC"},
        {"ABC", 0, ""},
        {"ABC", -3, ""},
        {"", 5, ""},
        // Characters outside Big5 count one byte each.
        {QStringLiteral("堃堃中X"), 4, QStringLiteral("堃堃中")},
        {QStringLiteral("A😀中文"), 5, QStringLiteral("A😀中")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TruncateToBytes(c.text, c.limit), c.result) << c.text.toStdString() << " " << c.limit;
}

TEST(ApplyByteLimit, CutsAndWarnsOnlyPastTheLimit)
{
    MessageRecorder messages;
    QString fits = QStringLiteral("一二三四五六七八九十");  // 20 bytes
    // Exactly at the limit nothing is cut, the result is false and no message appears.
    EXPECT_FALSE(ApplyByteLimit(fits, 20));
    EXPECT_TRUE(messages.shown().empty());

    QString over = QStringLiteral("一二三四五六七八九十A");
    // One byte over, 21 against 20: the text is cut in place and true tells the caller that it
    // changed.
    EXPECT_TRUE(ApplyByteLimit(over, 20));
    EXPECT_EQ(over, QStringLiteral("一二三四五六七八九十"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.saw(QStringLiteral("最多只可輸入20個字元!"), QStringLiteral("訊息")));
    EXPECT_EQ(messages.shown()[0].style, int(vbExclamation));
}

TEST(FormatAmount, Table)
{
    const struct {
        const char *text;
        // Only the digits needed are shown: trailing zeros go and a negative zero loses its sign.
        // Rounding to four places takes a half away from zero, so -1.00005 becomes -1.0001. Text
        // that is no number comes back unchanged.
        const char *shown;
    } cases[] = {
        {"", ""},
        {"1234567", "1,234,567"},
        {"1234.5", "1,234.5"},
        {"12.50", "12.5"},
        {"0.25", "0.25"},
        {"-1234.5", "-1,234.5"},
        {"0", "0"},
        {"-0", "0"},
        {"0.1234", "0.1234"},
        {"1234.567", "1,234.567"},
        {"-1234567.891", "-1,234,567.891"},
        {"12000", "12,000"},
        // More than four decimals: rounded to four, then formatted.
        {"1.23456", "1.2346"},
        {"0.333333333333333", "0.3333"},
        {"-1.00005", "-1.0001"},
        {"2.00004", "2"},
        {"abc", "abc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatAmount(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

namespace {
// Three columns: code, name and a number. Row 0 is padded to show the trimming, the name in row 1
// repeats the code of row 0 to show which row wins, and row 2 has no code, so only its name can
// find it.
RowArray customers()
{
    RowArray a;
    a.appendRow({QStringLiteral("C001  "), QStringLiteral(" 大同 "), 12.5});
    a.appendRow({QStringLiteral("C002"), QStringLiteral("C001"), QVariant()});
    a.appendRow({QVariant(), QStringLiteral("光華"), 3});
    return a;
}
} // namespace

TEST(FindRowInArray, MatchesTrimmedCodeOrNameFirstRowWins)
{
    std::array<QVariant, 26> picked;
    FindRowInArray(customers(), "C001", picked);  // row 0 by code, before row 1 by name
    EXPECT_EQ(picked[0].toString(), "C001");
    EXPECT_EQ(picked[1].toString(), QStringLiteral("大同"));
    EXPECT_EQ(picked[2].toString(), "12.5");
    // Places past the row's last column stay invalid.
    EXPECT_FALSE(picked[3].isValid());

    FindRowInArray(customers(), QStringLiteral("光華"), picked);
    EXPECT_EQ(picked[0].toString(), "");  // an empty column gives empty text
    EXPECT_EQ(picked[2].toString(), "3");

    // No stale values from the lookup before.
    FindRowInArray(customers(), "C002", picked);
    EXPECT_EQ(picked[0].toString(), "C002");
    // C002 has no number, so the 3 of the previous lookup must be gone.
    EXPECT_EQ(picked[2].toString(), "");
}

TEST(FindRowInArray, NoMatchLeavesThePickedRowErased)
{
    std::array<QVariant, 26> picked;
    picked[0] = "old";
    // Only the stored values are trimmed: "C001  " becomes C001, which differs from the key with
    // its trailing space.
    FindRowInArray(customers(), "C001 ", picked);  // the key is not trimmed
    EXPECT_FALSE(picked[0].isValid());

    picked[0] = "old";
    // An empty result counts as filled, with no rows; it simply finds nothing. A RowArray that was
    // never filled is an error, as NeverFilledArrayIsReported shows.
    FindRowInArray(RowArray::emptyResult(), "", picked);
    EXPECT_FALSE(picked[0].isValid());

    // With a single column nothing is picked, even though the code is equal.
    RowArray oneColumn;
    oneColumn.appendRow({QStringLiteral("C001")});
    FindRowInArray(oneColumn, "C001", picked);
    EXPECT_FALSE(picked[0].isValid());

    // A missing value matches nothing, not even an empty key.
    RowArray blank;
    blank.appendRow({QVariant(), QVariant()});
    FindRowInArray(blank, "", picked);
    EXPECT_FALSE(picked[0].isValid());

    // An empty key matches nothing either: not a converted row whose short
    // name or code is empty text, nor one that trims to empty.
    RowArray converted;
    converted.appendRow({QStringLiteral("C009"), QStringLiteral("")});
    converted.appendRow({QStringLiteral(""), QStringLiteral("無代號")});
    converted.appendRow({QStringLiteral("C010"), QStringLiteral("   ")});
    picked[0] = "old";
    FindRowInArray(converted, "", picked);
    EXPECT_FALSE(picked[0].isValid());
    // The empty name does not spoil the row: its code still finds it.
    FindRowInArray(converted, "C009", picked);
    EXPECT_EQ(picked[0].toString(), "C009");
}

TEST(FindRowInArray, NeverFilledArrayIsReported)
{
    MessageRecorder messages;
    std::array<QVariant, 26> picked;
    picked[0] = "old";
    // The picked row is erased even though the lookup fails, so a caller never reads the old one
    // after the message.
    FindRowInArray(RowArray(), "x", picked);
    EXPECT_FALSE(picked[0].isValid());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("依條件搜尋陣列錯誤"));
    EXPECT_EQ(messages.shown()[0].style, int(vbCritical));
}

TEST(FindRowInArray, NumbersMatchAndArriveAsPlainText)
{
    RowArray rows;
    // The sum is 0.30000000000000004 as a double. It is compared and delivered as its short text,
    // so the key 0.3 finds it.
    rows.appendRow({0.1 + 0.2, QStringLiteral("三角")});
    std::array<QVariant, 26> picked;
    FindRowInArray(rows, "0.3", picked);
    EXPECT_EQ(picked[0].toString(), "0.3");
    EXPECT_EQ(picked[1].toString(), QStringLiteral("三角"));
}

TEST(FindRowInArray, FillsTheSharedPickedRow)
{
    // Place 5 lies beyond the three columns of customers(), so only the erasing can clear it.
    shared().PickedRow[5] = "stale";
    FindRowInArray(customers(), QStringLiteral("大同"), shared().PickedRow);
    EXPECT_EQ(shared().PickedRow[0].toString(), "C001");
    EXPECT_FALSE(shared().PickedRow[5].isValid());
    // The shared values outlive the test, so the picked row is cleared for whichever test comes
    // next.
    resetSharedValues();
}

TEST(FindRowInArray, TooWideARowFillsTwentySixAndReports)
{
    MessageRecorder messages;
    std::vector<QVariant> row;
    // 30 columns against 26 places: columns 0 to 25 are still delivered, and the rest is reported
    // instead of being written past the array.
    for (int i = 0; i < 30; ++i)
        row.push_back(QString::number(i));
    RowArray wide;
    wide.appendRow(row);
    std::array<QVariant, 26> picked;
    FindRowInArray(wide, "0", picked);
    EXPECT_EQ(picked[25].toString(), "25");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("依條件搜尋陣列錯誤"));
    EXPECT_EQ(messages.shown()[0].style, int(vbCritical));
}

TEST(ComputerName, IsTheHostNameWithoutPadding)
{
    const QString name = ComputerName();
    EXPECT_EQ(name, name.trimmed());
    EXPECT_FALSE(name.contains(QChar(0)));
}

TEST(StoreValues, ANumberBoxHoldsAPlainDecimalOrNothing)
{
    // Blank text stores as 0, while nullopt means the text is refused. Signs and a leading point
    // are allowed; exponents, grouping commas and percent signs are not, so even 1e3 fails.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"", 0.0},           {"  ", 0.0},          {"5", 5.0},           {" 12.5 ", 12.5},     {"-3", -3.0},
        {".5", 0.5},         {"abc", std::nullopt}, {"5%", std::nullopt}, {"1,000", std::nullopt},
        {"1e3", std::nullopt}, {"1e309", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
        {"--1", std::nullopt}, {"inf", std::nullopt},  {"nan", std::nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(StorableNumber(QString::fromUtf8(text)), value) << text;
    // Plain digits throughout, but 1 followed by 400 zeros is beyond the largest double, about
    // 1.8e308.
    EXPECT_FALSE(StorableNumber(QStringLiteral("1") + QString(400, u'0')));
}

TEST(StoreValues, NulAndLoneSurrogatesAreStrippedPairsKept)
{
    // One character stored as two UTF-16 surrogates. Stripping must look at neighbours, because
    // each half alone is invalid and both together are not.
    const QString pair = QStringLiteral("\U00020000");
    EXPECT_EQ(StorableText(QStringLiteral("C012") + QChar(0) + QStringLiteral("X")), QStringLiteral("C012X"));
    EXPECT_EQ(StorableText(QChar(0xD800) + QStringLiteral("a") + QChar(0xDC00) + pair + QChar(0xD800)),
              QStringLiteral("a") + pair);
    // Surrounding spaces are kept: storing does not trim.
    EXPECT_EQ(StorableText(QStringLiteral(" 大同 ")), QStringLiteral(" 大同 "));
    // The outer percent signs are wildcards. Those in the text, the underscore and the backslash
    // itself are escaped, so they match literally.
    EXPECT_EQ(LikeContaining(QStringLiteral("5%_a\\")), QStringLiteral("%5\\%\\_a\\\\%"));
}
