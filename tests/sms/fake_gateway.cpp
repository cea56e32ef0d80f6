/*
 * Serves one loopback client at a time on a background thread: it reads a full request, stores it,
 * then takes the next scripted action to decide the reply. The test thread adds actions and reads
 * results meanwhile, so the script, the stored requests and the count of ended connections share
 * one mutex. Polls time out after 50 ms so that the thread notices the stop flag.
 */
#include "fake_gateway.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The zero fill ends shorter texts with a NUL. The sender may run past byte 84, so the text is
// copied second and wins there.
ReplyBytes replyRecord(uint8_t status, std::string_view text, std::string_view sender) {
    ReplyBytes r{};
    r[0] = status;
    std::copy_n(sender.begin(), std::min<size_t>(sender.size(), 240), r.begin() + 4);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 160), r.begin() + 84);
    return r;
}

// Offsets are not checked: the caller must keep each text within the 266 bytes.
RequestBytes requestRecord(uint8_t type, uint8_t coding, uint8_t fieldLength, uint8_t messageLength,
                           std::initializer_list<std::pair<size_t, std::string_view>> texts) {
    RequestBytes r{};
    r[0] = type;
    r[1] = coding;
    r[4] = fieldLength;
    r[5] = messageLength;
    for (auto [offset, t] : texts) std::copy(t.begin(), t.end(), r.begin() + offset);
    return r;
}

FakeGateway::FakeGateway(std::vector<Action> script) : script_(script.begin(), script.end()) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 4) != 0)
        throw std::runtime_error("fake gateway cannot listen");
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, once the script, the listener and the port are set.
    thread_ = std::thread([this] { run(); });
}

FakeGateway::~FakeGateway() {
    stop_ = true;
    // Joined before the listener is closed, since the thread still polls it.
    thread_.join();
    ::close(listener_);
}

std::u16string FakeGateway::portText() const {
    std::string s = std::to_string(port_);
    return std::u16string(s.begin(), s.end());
}

void FakeGateway::add(const Action &a) {
    std::lock_guard lock(mutex_);
    script_.push_back(a);
}

std::vector<RequestBytes> FakeGateway::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakeGateway::waitForClosedConnections(int n) {
    std::unique_lock lock(mutex_);
    // The predicate also accepts a count reached before the wait began.
    return changed_.wait_for(lock, 2s, [&] { return closedByClient_ >= n; });
}

void FakeGateway::run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        int one = 1;
        // Without this, small segments could be held back and merged, spoiling the split reply.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        serve(fd);
        ::close(fd);
    }
}

void FakeGateway::serve(int fd) {
    for (;;) {
        RequestBytes request{};
        size_t got = 0;
        // TCP may deliver a record in pieces, so reading goes on until all 266 bytes are in.
        while (got < request.size()) {
            if (stop_) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd, request.data() + got, request.size() - got, 0);
            // End of stream or an error, even in mid-record, counts as the client leaving.
            if (n <= 0) {
                std::lock_guard lock(mutex_);
                ++closedByClient_;
                changed_.notify_all();
                return;
            }
            got += size_t(n);
        }
        // Stays in force when the script has run out, so an unplanned request fails quickly.
        Action action = Action{Action::Close};
        {
            std::lock_guard lock(mutex_);
            // Stored before the reply goes out, so a client holding its reply can already find the
            // request.
            requests_.push_back(request);
            if (!script_.empty()) {
                action = script_.front();
                script_.pop_front();
            }
        }
        switch (action.kind) {
        case Action::Whole:
            ::send(fd, action.reply.data(), action.reply.size(), MSG_NOSIGNAL);
            break;
        case Action::Split:
            // Three segments with pauses, so each arrives on its own.
            for (auto [from, to] : {std::pair<size_t, size_t>{0, 1}, {1, 90}, {90, 244}}) {
                ::send(fd, action.reply.data() + from, to - from, MSG_NOSIGNAL);
                std::this_thread::sleep_for(30ms);
            }
            break;
        case Action::Short:
            // The connection stays open, as a gateway's does.
            ::send(fd, action.reply.data(), action.length, MSG_NOSIGNAL);
            break;
        case Action::Close:
            // The caller closes the socket; this end is not counted as the client's.
            return;
        }
    }
}
