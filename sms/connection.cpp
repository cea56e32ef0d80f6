/*
 * Runs a request/reply dialogue over one TCP socket. StartCon resolves the host, connects within a
 * time limit and sends the login record. Each later request fills the shared request_ record and
 * hands it to exchange(), which sends it, takes one receive into reply_ and turns that into
 * replyText_ and a status. Local failures return a negative status and put a fixed English text in
 * replyText_. StartCon has to come first, because exchange() fails at once while socket_ is
 * negative.
 */
#include "sms/connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sms/big5.h"

namespace quistel {
namespace {

// The connect wait uses this in milliseconds, the send and receive time-outs as whole seconds, so
// 6500 would still give 6 seconds there.
constexpr int kTimeoutMs = 6000;

const char16_t kGetDomainIpError[] = u"WinSock Get Domain IP Error!";
const char16_t kCreateError[] = u"Socket Create Error!";
const char16_t kSendTimeoutError[] = u"Set send or recv TimeOut Error!";
const char16_t kRecvTimeoutError[] = u"Set recv or recv TimeOut Error!";
const char16_t kBlockingError[] = u"Set noblock or block Error!";
const char16_t kConnectError[] = u"Socket Connect Error!";
const char16_t kSendError[] = u"Socket Send Data Error!";
const char16_t kReceiveError[] = u"Socket Receive Data Error!";
const char16_t kTooLongError[] = u"Request Data Too Long!";

// Numeric addresses are tried first and need no lookup; other text goes to the resolver. out is
// written only on success.
bool resolve(const std::string &name, in_addr &out) {
    in_addr_t a = inet_addr(name.c_str());
    if (a != INADDR_NONE) {
        out.s_addr = a;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The hints restrict the answer to AF_INET, so the cast to sockaddr_in holds. The address is
    // copied before the list is freed.
    out = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool setNonBlocking(int fd, int on) { return ioctl(fd, FIONBIO, &on) == 0; }

// Waits for the non-blocking connect to finish and asks the socket how it ended:
// a refused connection also shows the socket writable.
bool connectWithin(int fd, const sockaddr_in &addr, int timeoutMs) {
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0) return true;
    // After EINPROGRESS, and also after EINTR, the attempt goes on in the background, so the code
    // waits for it instead of calling connect again.
    if (errno != EINPROGRESS && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // Zero means the time ran out, a negative value that poll itself failed.
    if (rc <= 0) return false;
    int err = 0;
    socklen_t len = sizeof err;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

}  // namespace

// Skips leading white space, takes one optional sign and stops at the first non-digit; text
// without digits gives 0. The value wraps modulo 65536: "65537" gives 1 and "-1" gives 65535.
uint16_t parsePort(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint16_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return negative ? static_cast<uint16_t>(-value) : value;
}

SmsConnection::~SmsConnection() { close(); }

void SmsConnection::close() {
    if (socket_ < 0) return;
    ::shutdown(socket_, SHUT_WR);
    ::close(socket_);
    // Marks the socket as gone, so a second close() does nothing and cannot hit a descriptor
    // number that has since been reused.
    socket_ = -1;
}

void SmsConnection::startRequest() {
    replyText_.clear();
    sender_.clear();
}

// Closing here keeps the dialogue in step: a reply arriving late on a kept socket could be taken
// for the answer to the next request.
int16_t SmsConnection::fail(int16_t status, const char16_t *text) {
    close();
    sender_.clear();
    replyText_ = text;
    return status;
}

// A nonzero gateway status from the login leaves the socket open, so connected() speaks for the
// TCP connection and not for an accepted login.
int16_t SmsConnection::StartCon(std::u16string_view serverName, std::u16string_view serverPort,
                                std::u16string_view userId, std::u16string_view passwd) {
    // A connection still held is closed rather than leaked.
    close();
    startRequest();
    const std::string host = toBig5(serverName);
    const std::string user = toBig5(userId);
    const std::string password = toBig5(passwd);

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(parsePort(toBig5(serverPort)));
    // No socket exists yet at this point, so setting the text is enough and fail() is not needed.
    if (!resolve(host, addr.sin_addr)) {
        replyText_ = kGetDomainIpError;
        return kNotResolved;
    }

    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return fail(kSetupFailed, kCreateError);
    const timeval timeout{kTimeoutMs / 1000, 0};
    if (setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0)
        return fail(kSetupFailed, kSendTimeoutError);
    if (setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        return fail(kSetupFailed, kRecvTimeoutError);
    if (!setNonBlocking(socket_, 1)) return fail(kSetupFailed, kBlockingError);
    if (!connectWithin(socket_, addr, kTimeoutMs)) return fail(kNotConnected, kConnectError);
    // Back to blocking mode, or the receive in exchange() would fail at once with EAGAIN instead
    // of waiting up to SO_RCVTIMEO for the reply.
    if (!setNonBlocking(socket_, 0)) return fail(kSetupFailed, kBlockingError);

    if (!buildLogin(request_, user, password)) return tooLong();
    return exchange();
}

int16_t SmsConnection::exchange() {
    if (socket_ < 0) return fail(kExchangeFailed, kSendError);
    // A send may take only part of the record: send the rest.
    size_t sent = 0;
    while (sent < request_.bytes.size()) {
        // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error instead of a SIGPIPE,
        // which by default would end the host process.
        ssize_t n = ::send(socket_, request_.bytes.data() + sent, request_.bytes.size() - sent,
                           MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(kExchangeFailed, kSendError);
        }
        sent += static_cast<size_t>(n);
    }
    // One receive: whatever it delivers is the reply, the bytes not received
    // reading as zero. The gateway keeps the connection open, so waiting
    // for a whole record would wait out the time-out after a short reply.
    reply_.bytes.fill(0);
    ssize_t received;
    do {
        received = ::recv(socket_, reply_.bytes.data(), reply_.bytes.size(), 0);
    } while (received < 0 && errno == EINTR);
    // Zero means the peer closed the connection; a negative value includes the receive time-out.
    if (received <= 0) return fail(kExchangeFailed, kReceiveError);
    replyText_ = fromBig5(replyText(reply_));
    return replyStatus(reply_);
}

// Unlike fail(), this keeps the connection: nothing has been sent, so the caller can shorten the
// text and try again.
int16_t SmsConnection::tooLong() {
    replyText_ = kTooLongError;
    return kTooLong;
}

int16_t SmsConnection::SendMsg(std::u16string_view mobileNum, std::u16string_view message) {
    startRequest();
    if (!buildTextSend(request_, {toBig5(mobileNum), kKindAtOnce}, toBig5(message)))
        return tooLong();
    return exchange();
}

int16_t SmsConnection::SendMsg_Reserve(std::u16string_view mobileNum, std::u16string_view message,
                                       std::u16string_view reserveTime) {
    startRequest();
    if (!buildTextSend(request_, {toBig5(mobileNum), kKindReserve, toBig5(reserveTime)},
                       toBig5(message)))
        return tooLong();
    return exchange();
}

int16_t SmsConnection::SendMsg_Expire(std::u16string_view mobileNum, std::u16string_view message,
                                      std::u16string_view expireTime) {
    startRequest();
    // The expire time takes the place the reserve time has in SendMsg_Reserve, and the kind tells
    // them apart. When both are given, the expire time moves to fourth place.
    if (!buildTextSend(request_, {toBig5(mobileNum), kKindExpire, toBig5(expireTime)},
                       toBig5(message)))
        return tooLong();
    return exchange();
}

int16_t SmsConnection::SendMsg_Reserve_Expire(std::u16string_view mobileNum,
                                              std::u16string_view message,
                                              std::u16string_view reserveTime,
                                              std::u16string_view expireTime) {
    startRequest();
    if (!buildTextSend(request_,
                       {toBig5(mobileNum), kKindReserveExpire, toBig5(reserveTime),
                        toBig5(expireTime)},
                       toBig5(message)))
        return tooLong();
    return exchange();
}

int16_t SmsConnection::SendMsg_WapPush(std::u16string_view mobileNum, std::u16string_view wapTitle,
                                       std::u16string_view wapUrl) {
    startRequest();
    if (!buildWapPush(request_, toBig5(mobileNum), toBig5(wapTitle), toBig5(wapUrl)))
        return tooLong();
    return exchange();
}

int16_t SmsConnection::QueryMsg(std::u16string_view messageId) {
    startRequest();
    if (!buildQuery(request_, kQueryText, toBig5(messageId))) return tooLong();
    return exchange();
}

int16_t SmsConnection::QueryMsg_WapPush(std::u16string_view messageId) {
    startRequest();
    if (!buildQuery(request_, kQueryWapPush, toBig5(messageId))) return tooLong();
    return exchange();
}

int16_t SmsConnection::RecvMsg() {
    startRequest();
    buildReceive(request_);
    int16_t status = exchange();
    // On any other status sender_ stays empty, as startRequest() left it.
    if (status == 0) sender_ = fromBig5(replySender(reply_));
    return status;
}

// Sends nothing to the gateway before closing. The texts of the last reply are cleared too, so
// they have to be read before this call.
void SmsConnection::EndCon() {
    startRequest();
    close();
}

}  // namespace quistel
