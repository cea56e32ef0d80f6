// One TCP connection to the SMS gateway and the request/reply exchanges on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sms/records.h"

namespace quistel {

// Status values besides the gateway's own status byte (0 to 255).
enum Status : int16_t {
    kNotConnected = -1,   // not connected within 6 seconds
    kNotResolved = -2,    // server name not resolved
    kSetupFailed = -3,    // socket could not be set up
    kExchangeFailed = -4, // send or receive failed; the connection is closed
    kTooLong = -5,        // a text does not fit its area; nothing sent
};

class SmsConnection {
public:
    SmsConnection() = default;
    SmsConnection(const SmsConnection &) = delete;
    SmsConnection &operator=(const SmsConnection &) = delete;
    ~SmsConnection();

    int16_t StartCon(std::u16string_view serverName, std::u16string_view serverPort,
                     std::u16string_view userId, std::u16string_view passwd);
    int16_t SendMsg(std::u16string_view mobileNum, std::u16string_view message);
    int16_t SendMsg_Reserve(std::u16string_view mobileNum, std::u16string_view message,
                            std::u16string_view reserveTime);
    int16_t SendMsg_Expire(std::u16string_view mobileNum, std::u16string_view message,
                           std::u16string_view expireTime);
    int16_t SendMsg_Reserve_Expire(std::u16string_view mobileNum, std::u16string_view message,
                                   std::u16string_view reserveTime,
                                   std::u16string_view expireTime);
    int16_t SendMsg_WapPush(std::u16string_view mobileNum, std::u16string_view wapTitle,
                            std::u16string_view wapUrl);
    int16_t QueryMsg(std::u16string_view messageId);
    int16_t QueryMsg_WapPush(std::u16string_view messageId);
    int16_t RecvMsg();
    const std::u16string &Get_Message() const { return replyText_; }
    const std::u16string &Get_Send_MSISDN() const { return sender_; }
    void EndCon();

    bool connected() const { return socket_ >= 0; }

private:
    int16_t exchange();
    int16_t fail(int16_t status, const char16_t *text);
    void startRequest();
    int16_t tooLong();
    void close();

    SMSRequestRecord request_;
    SMSReplyRecord reply_;
    int socket_ = -1;
    std::u16string replyText_;
    std::u16string sender_;
};

// Decimal port as the C library's atoi reads it, kept to 16 bits.
uint16_t parsePort(std::string_view text);

}  // namespace quistel
