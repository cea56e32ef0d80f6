#include <gtest/gtest.h>

#include "core/numbering.h"
#include "tests/support/support.h"

namespace {

struct NumberingTest : ::testing::Test {
    TempDataFolder folder;
    void SetUp() override
    {
        runSchemaScript("create table k (code text collate nocase primary key, grp text)");
    }
    void codes(std::initializer_list<const char *> list, const char *grp = "")
    {
        for (const char *code : list)
            db::execute("insert into k (code, grp) values (?, ?)", {QString::fromUtf8(code), grp});
    }
};

TEST(IncrementCode, KeepsPrefixAndWidth)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C0099", "C0100"}, {"A999", "A1000"}, {"123", "124"}, {"K12B", "K013"},
        {"ABC", "ABC"},     {"", ""},          {"客09", "客10"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(IncrementCode(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(NumberingTest, MasterCodeTakesTheGreatestNumberNotTheGreatestText)
{
    db::Connection c;
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "");
    codes({"C98", "C99"});
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "C100");
    codes({"C100"});
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "C101");
    codes({"C0099"});  // a wider code with the same prefix does not lower the serial
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "C101");
}

// Once a code without digits sorts last, proposing it again would make every
// save of a proposal clash on a code the user never typed.
TEST_F(NumberingTest, ProposalIsNeverACodeThatExists)
{
    db::Connection c;
    codes({"C0001", "C0002", "ZZZ"});
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "C0003");
    codes({"ZZ9"});  // the greatest code with a digit leads
    EXPECT_EQ(NextMasterCode(c, "k", "code"), "ZZ10");

    TempDataFolder lettersOnly;
    runSchemaScript("create table k (code text collate nocase primary key, grp text)");
    db::Connection d;
    codes({"ABC", "XYZ"});
    EXPECT_EQ(NextMasterCode(d, "k", "code"), "");  // nothing to count on: the code is typed

    // The rows counted are narrowed, the key is not: a code another group
    // holds is passed over.
    codes({"01-001", "01-002", "E001", "E005"}, "other");
    codes({"E004"}, "mine");
    EXPECT_EQ(NextSerialNumber(d, "k", "code", "01-", 3, "grp = ?", {"none"}), "01-003");
    EXPECT_EQ(NextMasterCode(d, "k", "code", "grp = ?", {"mine"}), "E006");
}

TEST_F(NumberingTest, SerialNumbersRestartPerPrefixAndWidenOnlyOnOverflow)
{
    db::Connection c;
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "11312", 4), "113120001");
    codes({"113120009", "113129999", "11312000X", "113110500"});
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "11312", 4), "1131210000");
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "11311", 4), "113110501");
    codes({"01-999"}, "x");
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "01-", 3, "grp = ?", {"x"}), "01-1000");
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "01-", 3, "grp = ?", {"y"}), "01-001");
}

// A prefix of digits also bounds the keys read; the bound carries past
// nines (11309 reads up to 1131) and all nines read without one.
TEST_F(NumberingTest, SerialsOfADigitPrefixEndingInNinesAreAllRead)
{
    db::Connection c;
    codes({"113090007", "113100003", "113089999", "99000005", "9900X", "9A000009"});
    const std::tuple<const char *, int, const char *> cases[] = {
        {"11309", 4, "113090008"}, {"1131", 5, "113100004"}, {"11308", 4, "1130810000"}, {"99", 6, "99000006"},
    };
    for (auto [prefix, width, next] : cases)
        EXPECT_EQ(NextSerialNumber(c, "k", "code", prefix, width), next) << prefix;
}

TEST_F(NumberingTest, LikeWildcardsInThePrefixAreLiteral)
{
    db::Connection c;
    codes({"A_1", "AB9"});
    EXPECT_EQ(NextSerialNumber(c, "k", "code", "A_", 1), "A_2");
}

// The month's greatest keys give the same next serials as all of its keys
// read: a month of serials with leading zeros, a shorter serial greater than
// them, a serial wider than the usual, a key with a trailing blank, and keys
// that are not digits above the serials.
TEST_F(NumberingTest, GreatestKeysGiveTheSameSerialsAsEveryKey)
{
    db::Connection c;
    auto run = [](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("11312%1").arg(i, 4, 10, QLatin1Char('0'));
        return out;
    };
    const struct {
        const char *what;
        QStringList keys;
        const char *first;
    } cases[] = {
        {"none", {}, "113120001"},
        {"leading zeros", run(1, 20), "113120021"},
        {"a shorter serial greater", run(1, 20) << "1131299", "113120100"},
        {"0999 and a shorter one", run(980, 999) << "1131298", "113121000"},
        {"the usual", run(1000, 1300), "113121301"},
        {"wider", run(9980, 9999) << "1131210000", "1131210001"},
        {"trailing blank", run(1000, 1300) << "113121400 ", "113121401"},
        {"letters above", run(1000, 1000) + QStringList{"11312ZZ01", "11312ZZ02", "11312ZZ03", "11312ZZ04",
                                                         "11312ZZ05", "11312ZZ06", "11312ZZ07", "11312ZZ08",
                                                         "11312ZZ09", "11312ZZ10", "11312ZZ11", "11312ZZ12",
                                                         "11312ZZ13", "11312ZZ14", "11312ZZ15", "11312ZZ16"},
         "113121001"},
    };
    for (const auto &k : cases) {
        db::execute("delete from k");
        for (const QString &key : k.keys)
            db::execute("insert into k (code) values (?)", {key});
        QVariantList params;
        const RowArray all = c.select(SerialKeysSelect("k", "code", "11312", params), params);
        QStringList every;
        for (int r = 0; r < all.rowCount(); ++r)
            every << all.text(0, r);
        const QStringList next = NextSerialNumbers(SerialKeys(c, "k", "code", "11312", 4), "11312", 4, 3);
        EXPECT_EQ(next, NextSerialNumbers(every, "11312", 4, 3)) << k.what;
        EXPECT_EQ(next.value(0), QString::fromUtf8(k.first)) << k.what;
    }
}

} // namespace
