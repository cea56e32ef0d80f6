/*
 * Builds the gateway's fixed-size requests in place and reads the texts out of its replies. The
 * builders zero the record, set the type code and pack NUL-terminated texts into the field area
 * through packFields; the text and WAP push builders then fill the message area as well. A text
 * that does not fit ends in refuse, so no half-filled record is left behind.
 */
#include "sms/records.h"

#include <algorithm>
#include <cstring>

namespace quistel {
namespace {

using R = SMSRequestRecord;

// Each text is copied with one NUL after it; returns the bytes used, or
// nothing when the run does not fit the area.
bool packField(uint8_t *area, size_t areaSize, std::initializer_list<std::string_view> texts,
               uint8_t &used) {
    size_t pos = 0;
    for (std::string_view t : texts) {
        // pos never passes areaSize, so the subtraction cannot wrap. The NUL counts too: in the
        // 100-byte field area two texts of 49 bytes just fit (50 + 50), while 49 and 50 are
        // refused.
        if (t.size() + 1 > areaSize - pos) return false;
        std::memcpy(area + pos, t.data(), t.size());
        area[pos + t.size()] = 0;
        pos += t.size() + 1;
    }
    // The larger area is 160 bytes, so the count fits the one-byte length slot.
    used = static_cast<uint8_t>(pos);
    return true;
}

bool refuse(R &r) {
    r.bytes.fill(0);
    return false;
}

bool packFields(R &r, std::initializer_list<std::string_view> fields) {
    return packField(r.bytes.data() + R::kFieldArea, R::kFieldAreaSize, fields,
                     r.bytes[R::kFieldLength]);
}

std::string textAt(const SMSReplyRecord &r, size_t offset) {
    const auto *begin = reinterpret_cast<const char *>(r.bytes.data()) + offset;
    const auto *end = reinterpret_cast<const char *>(r.bytes.data()) + r.bytes.size();
    return std::string(begin, std::find(begin, end, '\0'));
}

}  // namespace

bool buildLogin(R &r, std::string_view userId, std::string_view passwd) {
    r.bytes.fill(0);
    r.bytes[R::kTypeCode] = kLogin;
    return packFields(r, {userId, passwd}) || refuse(r);
}

bool buildTextSend(R &r, std::initializer_list<std::string_view> fields, std::string_view message) {
    r.bytes.fill(0);
    std::string_view number = fields.size() ? *fields.begin() : std::string_view();
    // The empty test comes first because number[0] needs a character to read.
    r.bytes[R::kTypeCode] = !number.empty() && number[0] == '+' ? kSendTextInternational : kSendText;
    r.bytes[R::kCoding] = 1;
    if (!packFields(r, fields)) return refuse(r);
    if (message.size() + 1 > R::kMessageAreaSize) return refuse(r);
    std::memcpy(r.bytes.data() + R::kMessageArea, message.data(), message.size());
    // This length leaves out the closing NUL, which the zero fill has already put there;
    // packField's count includes its NULs.
    r.bytes[R::kMessageLength] = static_cast<uint8_t>(message.size());
    return true;
}

bool buildWapPush(R &r, std::string_view number, std::string_view title, std::string_view url) {
    r.bytes.fill(0);
    r.bytes[R::kTypeCode] = kSendWapPush;
    r.bytes[R::kCoding] = 1;
    if (!packFields(r, {number, kKindAtOnce})) return refuse(r);
    return packField(r.bytes.data() + R::kMessageArea, R::kMessageAreaSize, {url, title},
                     r.bytes[R::kMessageLength]) ||
           refuse(r);
}

bool buildQuery(R &r, TypeCode type, std::string_view messageId) {
    r.bytes.fill(0);
    r.bytes[R::kTypeCode] = type;
    return packFields(r, {messageId}) || refuse(r);
}

void buildReceive(R &r) {
    r.bytes.fill(0);
    r.bytes[R::kTypeCode] = kReceive;
}

uint8_t replyStatus(const SMSReplyRecord &r) { return r.bytes[SMSReplyRecord::kStatus]; }
std::string replySender(const SMSReplyRecord &r) { return textAt(r, SMSReplyRecord::kSenderArea); }
std::string replyText(const SMSReplyRecord &r) { return textAt(r, SMSReplyRecord::kTextArea); }

}  // namespace quistel
