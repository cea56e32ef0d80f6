// The connection against a scripted gateway on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fake_gateway.h"
#include "sms/connection.h"

using namespace quistel;
using G = FakeGateway;

namespace {

// Most scripts start with this, because the gateway answers the login request from the same queue
// as later requests.
const ReplyBytes kLoginOk = replyRecord(0, "OK");

// A port nothing listens on: bound once, then released.
uint16_t unusedPort() {
    // The zeroed address asks for port 0, so the kernel picks a free port at bind and getsockname
    // reads back which one it was.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Widens byte by byte, which is right for ASCII only; here it gets the decimal digits of a port.
std::u16string u16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper only, and the
// calling test carries on.
void login(SmsConnection &c, FakeGateway &g) {
    ASSERT_EQ(c.StartCon(u"127.0.0.1", g.portText(), u"user", u"pw"), 0);
}

// Expected offsets follow from the texts: fields start at byte 6 and each ends with a NUL. For
// "0912345678", 10 digits and a NUL put "01" at 6 + 11 = 17, and 11 + 3 gives the field length 14.
// A text message's length leaves out its NUL (4 for two Chinese characters), while the WAP push
// length counts both: 8 + 1 for the address and 4 + 1 for the title make 14.
TEST(SmsConnection, EveryRequestSendsItsRecordAndReportsTheReply) {
    struct Case {
        const char *name;
        std::function<int16_t(SmsConnection &)> call;
        RequestBytes expected;
    };
    const Case cases[] = {
        {"SendMsg", [](SmsConnection &c) { return c.SendMsg(u"0912345678", u"測試"); },
         requestRecord(1, 1, 14, 4, {{6, "0912345678"}, {17, "01"}, {106, "\xB4\xFA\xB8\xD5"}})},
        {"SendMsg +", [](SmsConnection &c) { return c.SendMsg(u"+886912", u"x"); },
         requestRecord(15, 1, 11, 1, {{6, "+886912"}, {14, "01"}, {106, "x"}})},
        {"SendMsg_Reserve",
         [](SmsConnection &c) { return c.SendMsg_Reserve(u"0912", u"m", u"20240501"); },
         requestRecord(1, 1, 17, 1, {{6, "0912"}, {11, "03"}, {14, "20240501"}, {106, "m"}})},
        {"SendMsg_Expire",
         [](SmsConnection &c) { return c.SendMsg_Expire(u"+0912", u"m", u"E"); },
         requestRecord(15, 1, 11, 1, {{6, "+0912"}, {12, "02"}, {15, "E"}, {106, "m"}})},
        {"SendMsg_Reserve_Expire",
         [](SmsConnection &c) { return c.SendMsg_Reserve_Expire(u"0912", u"m", u"R", u"E"); },
         requestRecord(1, 1, 12, 1, {{6, "0912"}, {11, "04"}, {14, "R"}, {16, "E"}, {106, "m"}})},
        {"SendMsg_WapPush",
         [](SmsConnection &c) { return c.SendMsg_WapPush(u"+0912", u"簡訊", u"http://a"); },
         requestRecord(13, 1, 9, 14,
                       {{6, "+0912"}, {12, "01"}, {106, "http://a"}, {115, "\xC2\xB2\xB0\x54"}})},
        {"QueryMsg", [](SmsConnection &c) { return c.QueryMsg(u"M1"); },
         requestRecord(2, 0, 3, 0, {{6, "M1"}})},
        {"QueryMsg_WapPush", [](SmsConnection &c) { return c.QueryMsg_WapPush(u"W2"); },
         requestRecord(14, 0, 3, 0, {{6, "W2"}})},
        {"RecvMsg", [](SmsConnection &c) { return c.RecvMsg(); }, requestRecord(3, 0, 0, 0, {})},
    };

    FakeGateway g({G::whole(kLoginOk)});
    // Statuses run from 10 to 18, a different one per case, so a call that returned an earlier
    // reply's status would show up.
    uint8_t status = 10;
    // Replies must be queued before the calls: a request that finds the script empty gets its
    // connection closed instead of an answer.
    for (size_t i = 0; i < std::size(cases); ++i)
        g.add(G::whole(replyRecord(status++, "\xA4\x77\xB0\x65")));
    SmsConnection c;
    ASSERT_EQ(c.StartCon(u"127.0.0.1", g.portText(), u"使用者", u"pw"), 0);
    EXPECT_EQ(c.Get_Message(), u"OK");

    status = 10;
    for (const Case &k : cases) {
        EXPECT_EQ(k.call(c), status++) << k.name;
        EXPECT_EQ(c.Get_Message(), u"已送") << k.name;
        // Empty because these replies carry a non-zero status and no sender.
        EXPECT_EQ(c.Get_Send_MSISDN(), u"") << k.name;
    }
    const auto requests = g.requests();
    // The login adds one request ahead of the cases. This is an ASSERT because the lines below
    // index into the vector.
    ASSERT_EQ(requests.size(), std::size(cases) + 1);
    // Three characters take six bytes in Big5, so with the NUL the password starts at 6 + 7 = 13
    // and the field length is 7 + 3 = 10.
    EXPECT_EQ(requests[0], requestRecord(0, 0, 10, 0, {{6, "\xA8\xCF\xA5\xCE\xAA\xCC"}, {13, "pw"}}));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(requests[i + 1], cases[i].expected) << cases[i].name;
}

// The replies alternate between having a sender and lacking one, so a number left over from an
// earlier exchange would be caught.
TEST(SmsConnection, SenderNumberOnlyAfterReceiveWithStatusZero) {
    FakeGateway g({G::whole(kLoginOk),
                   G::whole(replyRecord(0, "msg", "0912345678")),
                   G::whole(replyRecord(0, "q")),
                   G::whole(replyRecord(0, "again", "0933")),
                   G::whole(replyRecord(1, "none", "0912345678")),
                   G::whole(replyRecord(0, "empty sender"))});
    SmsConnection c;
    login(c, g);
    EXPECT_EQ(c.RecvMsg(), 0);
    EXPECT_EQ(c.Get_Send_MSISDN(), u"0912345678");
    EXPECT_EQ(c.Get_Message(), u"msg");
    EXPECT_EQ(c.QueryMsg(u"1"), 0);
    // The query succeeds with status 0, yet the number from the receive before it must be gone.
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
    EXPECT_EQ(c.RecvMsg(), 0);
    EXPECT_EQ(c.Get_Send_MSISDN(), u"0933");
    // This reply does hold a sender in its bytes; the non-zero status alone keeps it from being
    // reported.
    EXPECT_EQ(c.RecvMsg(), 1);
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
    EXPECT_EQ(c.Get_Message(), u"none");
    EXPECT_EQ(c.RecvMsg(), 0);
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
    c.EndCon();
    EXPECT_EQ(c.Get_Message(), u"");
    EXPECT_FALSE(c.connected());
}

// A positive result is the gateway's own status, here 3, and not a local failure, so the socket
// stays open and the next request travels over it.
TEST(SmsConnection, RefusedLoginKeepsTheConnection) {
    FakeGateway g({G::whole(replyRecord(3, "\xB1\x4B\xBD\x58\xBF\xF9")),  // 密碼錯
                   G::whole(replyRecord(0, "sent"))});
    SmsConnection c;
    EXPECT_EQ(c.StartCon(u"127.0.0.1", g.portText(), u"user", u"bad"), 3);
    EXPECT_EQ(c.Get_Message(), u"密碼錯");
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.SendMsg(u"0912", u"m"), 0);
    EXPECT_EQ(c.Get_Message(), u"sent");
}

// Resolution failure has its own code, -2, apart from the -1 of a failed connect.
TEST(SmsConnection, ServerNameNotResolved) {
    SmsConnection c;
    // A label over 63 bytes is refused by the resolver itself: no query leaves the machine.
    EXPECT_EQ(c.StartCon(std::u16string(64, u'x') + u".invalid", u"7000", u"u", u"p"), -2);
    EXPECT_EQ(c.Get_Message(), u"WinSock Get Domain IP Error!");
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
    EXPECT_FALSE(c.connected());
}

TEST(SmsConnection, NothingListeningFailsWithinTheWait) {
    // "abc" has no leading digits and so reads as port 0, which must fail in the same way as a
    // port without a listener.
    const std::u16string ports[] = {u16(std::to_string(unusedPort())), u"abc"};
    for (const auto &port : ports) {
        SmsConnection c;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.StartCon(u"127.0.0.1", port, u"u", u"p"), -1);
        // Bounds the whole StartCon call, so an attempt that hung would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6500));
        EXPECT_EQ(c.Get_Message(), u"Socket Connect Error!");
        EXPECT_FALSE(c.connected());
    }
}

TEST(SmsConnection, PortTextReadsItsLeadingDigits) {
    FakeGateway g({G::whole(kLoginOk)});
    SmsConnection c;
    // The leading space is skipped and reading stops at the "x"; connecting at all proves that the
    // right number came out.
    EXPECT_EQ(c.StartCon(u"127.0.0.1", u" " + g.portText() + u"xyz", u"u", u"p"), 0);
    EXPECT_EQ(g.requests().size(), 1u);
}

TEST(SmsConnection, PeerClosingInsteadOfReplyingEndsTheConnection) {
    FakeGateway g({G::whole(kLoginOk), G::close()});
    SmsConnection c;
    login(c, g);
    // The gateway reads the whole request before it closes, so the send succeeds and the receive
    // is what fails.
    EXPECT_EQ(c.SendMsg(u"0912", u"m"), -4);
    EXPECT_EQ(c.Get_Message(), u"Socket Receive Data Error!");
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
    EXPECT_FALSE(c.connected());
    // The failure above has already dropped the socket, so this call stops at the send. Both
    // stages return -4, and only the message tells them apart.
    EXPECT_EQ(c.QueryMsg(u"1"), -4);
    EXPECT_EQ(c.Get_Message(), u"Socket Send Data Error!");
}

// An object that was never started takes the same path as one whose connection was lost.
TEST(SmsConnection, RequestWithoutConnectionFailsAtSend) {
    SmsConnection c;
    EXPECT_EQ(c.RecvMsg(), -4);
    EXPECT_EQ(c.Get_Message(), u"Socket Send Data Error!");
}

// One receive per exchange, taken as soon as it comes: a reply shorter than
// a record on a connection the gateway keeps open is the whole reply (its
// missing bytes zero), and the connection goes on to the next exchange; a
// reply split across segments is not put together.
TEST(SmsConnection, AShortReplyIsTakenAtOnceOnAConnectionKeptOpen) {
    using Clock = std::chrono::steady_clock;
    // The text fills bytes 84 to 103. Cut at 100 bytes it keeps 16 characters, up to "f"; cut at
    // 84 it keeps none, though the sender at byte 4 is complete; cut at 1 only the status arrives.
    const ReplyBytes reply = replyRecord(0, "0123456789abcdefghij", "0912");
    const std::pair<size_t, std::u16string> cases[] = {
        {1, u""}, {84, u""}, {100, u"0123456789abcdef"}};
    for (const auto &[length, text] : cases) {
        FakeGateway g({G::whole(kLoginOk), G::shortReply(reply, length), G::whole(replyRecord(7, "next"))});
        SmsConnection c;
        login(c, g);
        const auto start = Clock::now();
        EXPECT_EQ(c.RecvMsg(), 0) << length;
        // Waiting for the missing bytes would run into this limit, since the gateway sends nothing
        // more and does not close.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << length;
        EXPECT_EQ(c.Get_Message(), text) << length;
        EXPECT_EQ(c.Get_Send_MSISDN(), length == 1 ? u"" : u"0912") << length;
        // The distinct status 7 shows that the next exchange reads its own reply.
        EXPECT_EQ(c.QueryMsg(u"M1"), 7) << length;
        EXPECT_EQ(c.Get_Message(), u"next") << length;
    }

    // The first segment is the status byte alone, so the call returns 9 with empty texts while the
    // other 243 bytes are still to come.
    FakeGateway g({G::whole(kLoginOk), G::split(replyRecord(9, "whole text", "0912"))});
    SmsConnection c;
    login(c, g);
    EXPECT_EQ(c.RecvMsg(), 9);
    EXPECT_EQ(c.Get_Message(), u"");
    EXPECT_EQ(c.Get_Send_MSISDN(), u"");
}

TEST(SmsConnection, TooLongTextIsRefusedWithoutSendingOrClosing) {
    FakeGateway g({G::whole(kLoginOk), G::whole(replyRecord(0, "sent"))});
    SmsConnection c;
    login(c, g);
    // 80 Chinese characters are 160 bytes in Big5: one more than the message area takes.
    EXPECT_EQ(c.SendMsg(u"0912", std::u16string(80, u'測')), -5);
    EXPECT_EQ(c.Get_Message(), u"Request Data Too Long!");
    EXPECT_TRUE(c.connected());
    // 79 characters make 158 bytes, which fits within the limit of 159.
    EXPECT_EQ(c.SendMsg(u"0912", std::u16string(79, u'測')), 0);
    // Login and the accepted message: the refused one never reached the gateway.
    EXPECT_EQ(g.requests().size(), 2u);
    EXPECT_EQ(g.requests()[1][5], 158);
}

// Two login replies are scripted because each StartCon logs in anew.
TEST(SmsConnection, SecondStartAndDestructionReleaseTheSocket) {
    FakeGateway g({G::whole(kLoginOk), G::whole(kLoginOk)});
    {
        SmsConnection c;
        login(c, g);
        login(c, g);  // the gateway serves one connection at a time: the first must end
        // Checked while the object is still alive, so this end of stream comes from the second
        // StartCon and not from the destructor.
        EXPECT_TRUE(g.waitForClosedConnections(1));
    }
    EXPECT_TRUE(g.waitForClosedConnections(2));
}

// Closing a stale descriptor number would hit whatever had reused it. The pipe stands in for that
// other owner.
TEST(SmsConnection, EndConAfterFailureLeavesOtherDescriptorsAlone) {
    FakeGateway g({G::whole(kLoginOk), G::close()});
    SmsConnection c;
    login(c, g);
    ASSERT_EQ(c.RecvMsg(), -4);
    // Whatever descriptor the closed socket had may now belong to someone else.
    int fds[2];
    // New descriptors take the lowest free numbers, so the pipe is likely to get the one the
    // socket gave up.
    ASSERT_EQ(pipe(fds), 0);
    c.EndCon();
    c.EndCon();
    // F_GETFD returns -1 for a closed descriptor, so this shows that neither EndCon call closed a
    // pipe end.
    EXPECT_NE(fcntl(fds[0], F_GETFD), -1);
    EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
