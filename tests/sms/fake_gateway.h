// A scripted SMS gateway on 127.0.0.1 for the tests: it records every
// request record and answers each with the next scripted reply.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using RequestBytes = std::array<uint8_t, 266>;
using ReplyBytes = std::array<uint8_t, 244>;

// A reply record: status, sender area at 4, text area at 84 (texts as raw bytes).
ReplyBytes replyRecord(uint8_t status, std::string_view text = {}, std::string_view sender = {});

// A request record with the given header bytes and texts placed at offsets.
RequestBytes requestRecord(uint8_t type, uint8_t coding, uint8_t fieldLength, uint8_t messageLength,
                           std::initializer_list<std::pair<size_t, std::string_view>> texts);

class FakeGateway {
public:
    struct Action {
        enum Kind { Whole, Split, Short, Close } kind = Whole;
        ReplyBytes reply{};
        size_t length = 244;  // Short: the bytes sent, the connection kept open
    };
    static Action whole(const ReplyBytes &r) { return {Action::Whole, r, 244}; }
    static Action split(const ReplyBytes &r) { return {Action::Split, r, 244}; }
    static Action shortReply(const ReplyBytes &r, size_t n) { return {Action::Short, r, n}; }
    static Action close() { return {Action::Close, {}, 0}; }

    explicit FakeGateway(std::vector<Action> script = {});
    ~FakeGateway();

    uint16_t port() const { return port_; }
    std::u16string portText() const;
    void add(const Action &a);
    std::vector<RequestBytes> requests();
    // Connections the client has ended (end of stream seen), waiting up to two seconds for n.
    bool waitForClosedConnections(int n);
    int acceptedConnections() const { return accepted_; }

private:
    void run();
    void serve(int fd);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Action> script_;
    std::vector<RequestBytes> requests_;
    int closedByClient_ = 0;
    std::thread thread_;
};
