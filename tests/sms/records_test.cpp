// The request and reply records, the Big5 conversion and the port text.
#include <gtest/gtest.h>

#include "fake_gateway.h"
#include "sms/big5.h"
#include "sms/connection.h"
#include "sms/records.h"

using namespace quistel;

namespace {

// Hands out the raw bytes in the type requestRecord returns, so one comparison covers the whole
// record, unused bytes included.
RequestBytes bytesOf(const SMSRequestRecord &r) { return r.bytes; }

// A leading "+" changes the type byte from 1 to 15 and still travels as part of the number: 13
// characters and a NUL move the kind from 17 to 20.
TEST(SmsRecords, TextSendPacksNumberKindAndMessage) {
    SMSRequestRecord r;
    ASSERT_TRUE(buildTextSend(r, {"0912345678", kKindAtOnce}, "abc"));
    EXPECT_EQ(bytesOf(r), requestRecord(1, 1, 14, 3, {{6, "0912345678"}, {17, "01"}, {106, "abc"}}));

    ASSERT_TRUE(buildTextSend(r, {"+886912345678", kKindAtOnce}, "abc"));
    EXPECT_EQ(bytesOf(r),
              requestRecord(15, 1, 17, 3, {{6, "+886912345678"}, {20, "01"}, {106, "abc"}}));
}

// One record is reused throughout, so each build must also clear what the last one left.
TEST(SmsRecords, EveryOperationHasItsLayout) {
    SMSRequestRecord r;
    ASSERT_TRUE(buildLogin(r, "user", "pw"));
    EXPECT_EQ(bytesOf(r), requestRecord(0, 0, 8, 0, {{6, "user"}, {11, "pw"}}));

    ASSERT_TRUE(buildTextSend(r, {"0912", kKindReserve, "20240101120000"}, "hi"));
    EXPECT_EQ(bytesOf(r), requestRecord(1, 1, 23, 2,
                                        {{6, "0912"}, {11, "03"}, {14, "20240101120000"}, {106, "hi"}}));

    // The empty message follows one that said "hi", whose bytes at 106 must be gone. Fields add up
    // to 5 + 3 + 3 + 3 = 14.
    ASSERT_TRUE(buildTextSend(r, {"0912", kKindReserveExpire, "R1", "E2"}, ""));
    EXPECT_EQ(bytesOf(r),
              requestRecord(1, 1, 14, 0, {{6, "0912"}, {11, "04"}, {14, "R1"}, {17, "E2"}}));

    // The title comes before the address in the call but after it in the record: 8 bytes and a NUL
    // from 106 put the title at 115.
    ASSERT_TRUE(buildWapPush(r, "+886912", "Title", "http://x"));
    EXPECT_EQ(bytesOf(r), requestRecord(13, 1, 11, 15,
                                        {{6, "+886912"}, {14, "01"}, {106, "http://x"}, {115, "Title"}}));

    ASSERT_TRUE(buildQuery(r, kQueryText, "ID42"));
    EXPECT_EQ(bytesOf(r), requestRecord(2, 0, 5, 0, {{6, "ID42"}}));
    // An empty identifier still counts its NUL, hence length 1.
    ASSERT_TRUE(buildQuery(r, kQueryWapPush, ""));
    EXPECT_EQ(bytesOf(r), requestRecord(14, 0, 1, 0, {}));

    buildReceive(r);
    EXPECT_EQ(bytesOf(r), requestRecord(3, 0, 0, 0, {}));
}

TEST(SmsRecords, TextsThatDoNotFitAreRefusedAndTheRecordLeftZero) {
    SMSRequestRecord r;
    const std::string msg159(159, 'm');
    // 159 bytes from 106 end at 264, which leaves byte 265 for the NUL.
    ASSERT_TRUE(buildTextSend(r, {"1", kKindAtOnce}, msg159));
    EXPECT_EQ(r.bytes[5], 159);
    EXPECT_EQ(r.bytes[264], 'm');
    EXPECT_EQ(r.bytes[265], 0);

    const RequestBytes zero{};
    // The record held a valid message until now; a refusal must wipe it rather than leave it ready
    // to send.
    EXPECT_FALSE(buildTextSend(r, {"1", kKindAtOnce}, std::string(160, 'm')));
    EXPECT_EQ(bytesOf(r), zero);

    // Field area: 96 + NUL + "01" + NUL fills all 100 bytes.
    ASSERT_TRUE(buildTextSend(r, {std::string(96, '9'), kKindAtOnce}, ""));
    EXPECT_EQ(r.bytes[4], 100);
    EXPECT_FALSE(buildTextSend(r, {std::string(97, '9'), kKindAtOnce}, ""));
    EXPECT_EQ(bytesOf(r), zero);
    // 60 + 1 + 40 + 1 = 102 bytes, over the 100 of the field area although each text would fit
    // alone.
    EXPECT_FALSE(buildLogin(r, std::string(60, 'u'), std::string(40, 'p')));

    // The limit applies to both texts together: 79 + 1 + 79 + 1 = 160 fills the area exactly, and
    // one more character is refused.
    ASSERT_TRUE(buildWapPush(r, "1", std::string(79, 't'), std::string(79, 'u')));
    EXPECT_EQ(r.bytes[5], 160);
    EXPECT_FALSE(buildWapPush(r, "1", std::string(80, 't'), std::string(79, 'u')));
    EXPECT_EQ(bytesOf(r), zero);
}

TEST(SmsRecords, ReplyTextsEndAtTheirNulOrTheRecord) {
    SMSReplyRecord r;
    r.bytes = replyRecord(7, "text", "0912");
    EXPECT_EQ(replyStatus(r), 7);
    EXPECT_EQ(replyText(r), "text");
    EXPECT_EQ(replySender(r), "0912");

    // No NUL anywhere: each text runs to the end of the record.
    r.bytes.fill('x');
    // 244 - 84 = 160 bytes. The sender starts at 4 and does not stop where the text begins, so it
    // gets 240.
    EXPECT_EQ(replyText(r), std::string(160, 'x'));
    EXPECT_EQ(replySender(r), std::string(240, 'x'));
}

TEST(SmsBig5, ConvertsBothWaysAndMarksWhatBig5Lacks) {
    EXPECT_EQ(toBig5(u"測試 ok"), "\xB4\xFA\xB8\xD5 ok");
    EXPECT_EQ(fromBig5("\xB4\xFA\xB8\xD5 ok"), u"測試 ok");
    EXPECT_EQ(toBig5(u"a堃b"), "a?b");
    EXPECT_EQ(toBig5(u"a\U0001F600b"), "a?b");         // one '?' for a surrogate pair
    // The explicit length 5 keeps the NUL and "cd" in the string; without it the constructor
    // itself would stop at "ab".
    EXPECT_EQ(toBig5(std::u16string(u"ab\0cd", 5)), "ab");  // ends at the NUL
    // The literal is split so that "b" is not read as another hex digit of the escape.
    EXPECT_EQ(fromBig5("a\xFF" "b"), u"a?b");
    EXPECT_EQ(fromBig5("ab\xB4"), u"ab?");               // lead byte without its trail
}

TEST(SmsBig5, PairsOutsideTheTableStayPairs) {
    // An undefined pair is one '?', and what follows it still reads right.
    EXPECT_EQ(fromBig5("\xA3\xC0\xA4\x40"), u"?\u4E00");
    EXPECT_EQ(fromBig5("\xA4\x20" "a"), u"? a");  // not a trail byte: the lead alone is lost

    // The user-defined areas read and write as the private-use characters the
    // system's code page gives them.
    const std::pair<const char *, char16_t> eudc[] = {
        {"\xFA\x40", 0xE000}, {"\xFE\xFE", 0xE310}, {"\x8E\x40", 0xE311},
        {"\xA0\xFE", 0xEEB7}, {"\x81\x40", 0xEEB8}, {"\x8D\xFE", 0xF6B0},
        {"\x81\x7E", 0xEEB8 + 62}, {"\x81\xA1", 0xEEB8 + 63}, {"\xC6\xA1", 0xF6B1},
    };
    // Each lead byte covers 157 characters: trails 40 to 7E give 63, A1 to FE give 94. So 81 7E is
    // 62 past the start of its row and 81 A1 follows at 63. Five rows from FA hold 785, which
    // takes E000 to E310.
    for (auto [bytes, unit] : eudc) {
        EXPECT_EQ(fromBig5(bytes), std::u16string(1, unit)) << bytes;
        EXPECT_EQ(toBig5(std::u16string(1, unit)), bytes) << int(unit);
    }
}

// Text without leading digits gives 0. Values outside 16 bits wrap: 70000 - 65536 = 4464, and -1
// becomes 65535.
TEST(SmsPort, ReadsTheLeadingDecimalNumber) {
    const std::pair<const char *, uint16_t> cases[] = {
        {"8080", 8080}, {"  8080", 8080}, {"8080abc", 8080}, {"+21", 21},
        {"abc", 0},     {"", 0},          {"-1", 65535},     {"70000", 4464},
    };
    for (auto [text, port] : cases) EXPECT_EQ(parsePort(text), port) << text;
}

}  // namespace
