/*
 * Builds the SDK's settings from the built-in values and a dictionary of overrides. Each known key
 * is looked up on its own and replaces its field only when its value passes that field's check. A
 * missing key changes nothing, and a malformed one is logged and leaves the built-in value, so one
 * bad entry never spoils the others.
 */
#include "plsdk/core/PlatformSettings.h"

#include "rt2/base/Log.h"

#include <bitset>
#include <cmath>
#include <functional>

namespace vorel {

namespace {

bool isPrintableAscii(char c)
{
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the
    // lower bound, as positive ones the upper.
    return c >= 0x20 && c <= 0x7e;
}

bool isAsciiText(std::string_view text)
{
    for (char c : text) {
        if (!isPrintableAscii(c))
            return false;
    }
    return true;
}

bool isHttpUrl(std::string_view url)
{
    const bool http = url.starts_with("http://") || url.starts_with("https://");
    return http && isAsciiText(url) && url.find(' ') == std::string_view::npos
        && url.size() > std::string_view("https://").size();
}

bool isHttpBase(std::string_view url)
{
    // Endpoint paths have no leading slash and are appended directly, so the base has to end with
    // one.
    return isHttpUrl(url) && url.ends_with("/");
}

// Replaces `target` with the text under `key` when `valid` accepts it.
void take(const JsonValue& overrides, const char* key, std::string& target,
    const std::function<bool(std::string_view)>& valid)
{
    // FindMember() requires an object, which fromDictionary() checks before it calls here.
    auto member = overrides.FindMember(key);
    if (member == overrides.MemberEnd())
        return;
    if (member->value.IsString()) {
        std::string_view value(member->value.GetString(), member->value.GetStringLength());
        if (valid(value)) {
            target = value;
            return;
        }
    }
    // Reached both for a value that is no string and for a string the check refuses; the log names
    // the key and not the value.
    log(LogLevel::Error, "Platform setting \"%s\" is malformed; the built-in value stays", key);
}

// Replaces `target` with the positive, finite number under `key`.
void takeSeconds(const JsonValue& overrides, const char* key, double& target)
{
    auto member = overrides.FindMember(key);
    if (member == overrides.MemberEnd())
        return;
    // The type test comes first because GetDouble() may be called only on a number. Integers pass
    // too: 30 is stored as 30.0, while 0 and negative numbers are refused.
    if (member->value.IsNumber() && std::isfinite(member->value.GetDouble()) && member->value.GetDouble() > 0) {
        target = member->value.GetDouble();
        return;
    }
    log(LogLevel::Error, "Platform setting \"%s\" is malformed; the built-in value stays", key);
}

} // namespace

bool PlatformSettings::isValidKeyAlphabet(std::string_view alphabet)
{
    if (alphabet.size() != 64)
        return false;
    std::bitset<128> seen;
    for (char c : alphabet) {
        // The printable test must precede the bitset lookup: it keeps the index within 0x20 to
        // 0x7e, inside the 128 bits. With 64 characters and no repeats, each character stands for
        // exactly one position.
        if (!isPrintableAscii(c) || seen.test(size_t(c)))
            return false;
        seen.set(size_t(c));
    }
    return true;
}

bool PlatformSettings::isValidAppKey(std::string_view key)
{
    return key.size() == 12 && isAsciiText(key);
}

PlatformSettings PlatformSettings::fromDictionary(const JsonValue& overrides)
{
    PlatformSettings settings;
    if (!overrides.IsObject())
        return settings;
    auto anyText = [](std::string_view) { return true; };
    // isAsciiText() accepts an empty text, so emptiness is tested separately.
    auto nonEmpty = [](std::string_view value) { return !value.empty() && isAsciiText(value); };
    take(overrides, "baseURL", settings.baseURL, isHttpBase);
    take(overrides, "keyAlphabet", settings.keyAlphabet, isValidKeyAlphabet);
    take(overrides, "appKey", settings.appKey, isValidAppKey);
    take(
        overrides, "desKey", settings.desKey, [](std::string_view key) { return key.size() == 9 && isAsciiText(key); });
    take(overrides, "boxAppScheme", settings.boxAppScheme, nonEmpty);
    take(overrides, "boxAppIdentifier", settings.boxAppIdentifier, nonEmpty);
    take(overrides, "boxDownloadPage", settings.boxDownloadPage, isHttpUrl);
    take(overrides, "webPayReferer", settings.webPayReferer, nonEmpty);
    take(overrides, "chatAddress", settings.chatAddress, isHttpUrl);
    take(overrides, "channelName", settings.channelName, anyText);
    take(overrides, "sdkVersion", settings.sdkVersion, anyText);
    takeSeconds(overrides, "requestTimeout", settings.requestTimeout);
    takeSeconds(overrides, "requestDeadline", settings.requestDeadline);
    return settings;
}

} // namespace vorel
