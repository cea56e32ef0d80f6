#include <gtest/gtest.h>

#include "platform/ui/glyph_warmup.h"

// The frequent Big5 characters and the symbols before them, in code order:
// A140 the ideographic space, A440 一, C67E 籲.
TEST(GlyphWarmup, TheFrequentBig5CharactersInCodeOrder)
{
    const QString chars = FrequentBig5Characters();
    EXPECT_EQ(chars.size(), 5809);
    EXPECT_EQ(chars.front(), QChar(0x3000));
    EXPECT_EQ(chars.back(), QStringLiteral("籲").front());
    const qsizetype first = chars.indexOf(QStringLiteral("一"));
    ASSERT_GE(first, 0);
    EXPECT_EQ(chars.size() - first, 5401);
    EXPECT_TRUE(chars.contains(QStringLiteral("中")));
    EXPECT_FALSE(chars.contains(QStringLiteral("堃")));  // outside Big5
}
