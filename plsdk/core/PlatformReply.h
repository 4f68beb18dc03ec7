// What both platform API clients share: the session their requests run in;
// what they make of a finished transfer before reading its body: a transport
// failure, a status outside 2xx or a content type the client does not read are
// failures, each as one URL error; and what they make of the decoded reply
// before anyone reads it.
#pragma once

#include "platform/urlsession/CompletionSession.h"
#include "plsdk/core/PlatformSettings.h"
#include "rt2/base/Json.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// A platform request's callbacks: exactly one of them runs, on the SDK's
// main queue, unless the client is gone first.
using PlatformSuccess = std::function<void(const rapidjson::Value& reply)>;
using PlatformFailure = std::function<void(const platform::URLError& error)>;

// The clients' session configuration: the default one, with the settings'
// request deadline as the total time-out of every request.
platform::URLSessionConfiguration platformSessionConfiguration(const PlatformSettings& settings);

// The failure of `result`, or nullopt when its body is to be read: no error,
// a 2xx status and, when the reply names a content type, one of `accepted`.
std::optional<platform::URLError> platformReplyFailure(
    const platform::DataTaskResult& result, std::initializer_list<std::string_view> accepted);

// The failure for a reply whose body gives no value.
platform::URLError platformReplyWithoutValue();

// The longest text (a value or a key) a decoded reply may hold; a reply with
// a longer one is refused whole. Every text the SDK keeps or shows is far
// shorter (a notice, a message, an address).
inline constexpr size_t maxReplyTextBytes = 64 << 10;

// Makes a decoded reply fit to keep and show, once, before any caller sees
// it: in every text, each invalid UTF-8 sequence becomes U+FFFD and NULs are
// dropped. Returns the failure when a text is longer than maxReplyTextBytes.
std::optional<platform::URLError> cleanPlatformReply(JsonDocument& reply);

// `text` as valid UTF-8 without NULs: each maximal invalid subsequence
// becomes U+FFFD, as decoders that follow the Unicode standard do.
std::string validUtf8WithoutNul(std::string_view text);

// The error as the log may show it: its code and standard text, never its
// description (which may quote what was sent).
std::string platformErrorForLog(const platform::URLError& error);

} // namespace vorel
