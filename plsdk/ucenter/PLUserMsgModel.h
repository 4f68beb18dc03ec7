// A message of the message centre, made from a reply row ("id" fills
// `msgId`). `status` "1" is read; a text whose boolean value is false, unread.
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <string>

namespace vorel {

struct PLUserMsgModel {
    int64_t msgId { 0 };
    std::string status;
    std::string title;
    std::string content;
    std::string addtime;
    std::string url;

    bool isRead() const;
    static PLUserMsgModel fromDictionary(const JsonValue& row);
};

} // namespace vorel
