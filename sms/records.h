// The two fixed-size records exchanged with the SMS gateway.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quistel {

// Request: type code, coding, two zero bytes, field-area length,
// message length, 100-byte field area, 160-byte message area.
struct SMSRequestRecord {
    static constexpr size_t kSize = 266;
    static constexpr size_t kTypeCode = 0;
    static constexpr size_t kCoding = 1;
    static constexpr size_t kFieldLength = 4;
    static constexpr size_t kMessageLength = 5;
    static constexpr size_t kFieldArea = 6;
    static constexpr size_t kFieldAreaSize = 100;
    static constexpr size_t kMessageArea = 106;
    static constexpr size_t kMessageAreaSize = 160;
    std::array<uint8_t, kSize> bytes{};
};

// Reply: status byte, three unused bytes, 80-byte sender area, 160-byte text area.
struct SMSReplyRecord {
    static constexpr size_t kSize = 244;
    static constexpr size_t kStatus = 0;
    static constexpr size_t kSenderArea = 4;
    static constexpr size_t kTextArea = 84;
    std::array<uint8_t, kSize> bytes{};
};

enum TypeCode : uint8_t {
    kLogin = 0,
    kSendText = 1,
    kQueryText = 2,
    kReceive = 3,
    kSendWapPush = 13,
    kQueryWapPush = 14,
    kSendTextInternational = 15,
};

// Kinds of text send, sent as a field of their own.
inline constexpr std::string_view kKindAtOnce = "01";
inline constexpr std::string_view kKindExpire = "02";
inline constexpr std::string_view kKindReserve = "03";
inline constexpr std::string_view kKindReserveExpire = "04";

// Each builder zeroes the record first and returns false, leaving it
// zeroed, when a text does not fit its area.
bool buildLogin(SMSRequestRecord &r, std::string_view userId, std::string_view passwd);
// fields: the number, the kind, then the time fields of that kind.
bool buildTextSend(SMSRequestRecord &r, std::initializer_list<std::string_view> fields,
                   std::string_view message);
bool buildWapPush(SMSRequestRecord &r, std::string_view number, std::string_view title,
                  std::string_view url);
bool buildQuery(SMSRequestRecord &r, TypeCode type, std::string_view messageId);
void buildReceive(SMSRequestRecord &r);

uint8_t replyStatus(const SMSReplyRecord &r);
std::string replySender(const SMSReplyRecord &r);
std::string replyText(const SMSReplyRecord &r);

}  // namespace quistel
