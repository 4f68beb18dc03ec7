/*
 * Turns the server's reply on pay ways into the styles, balances and discount that a pay screen
 * works from. The list of ways is read first, because the balance step asks offers() which of the
 * balance styles matter. Each balance is kept as checked text, and one that is missing or
 * malformed blocks its style through canChoose() and can also undo the preselection. Nothing here
 * fails outright: unusable parts of the reply leave their defaults.
 */
#include "plsdk/pay/PLPayWays.h"

#include "plsdk/core/PLReplyFields.h"
#include "rt2/base/Log.h"

#include <algorithm>
#include <string_view>

namespace vorel {

namespace {

constexpr const char* unknownBalance = "未知";

// Digits with an optional sign and fraction ("12.345", "-3"): a number as a
// person reads it, with no exponent, blanks, "NaN" or "inf".
bool isDecimalText(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(whole) && digits(fraction);
}

// A balance as the screen shows it: the decimal received, padded to `places`
// places (8.5 is "8.50") but never rounded or clamped, so 12.345 and -3 show
// as they came; nullopt for a missing value or one that is no number.
std::optional<std::string> balanceText(const JsonValue& reply, const char* key, int places)
{
    std::optional<std::string> text = replyText(reply, key);
    if (!text || !isDecimalText(*text))
        return std::nullopt;
    const size_t point = text->find('.');
    // "8.5" has its point at 1, so 3 - 1 - 1 = 1 place was received and one "0" is added. "8"
    // received 0 places and becomes "8.00" when `places` is 2.
    const size_t received = point == std::string::npos ? 0 : text->size() - point - 1;
    if (received < size_t(places))
        *text += (point == std::string::npos ? "." : "") + std::string(size_t(places) - received, '0');
    return text;
}

} // namespace

PLPayWays PLPayWays::fromReply(const JsonValue& reply)
{
    PLPayWays ways;
    auto data = reply.IsObject() ? reply.FindMember("data") : reply.MemberEnd();
    if (reply.IsObject() && data != reply.MemberEnd() && data->value.IsArray()) {
        bool first = true;
        for (const JsonValue& way : data->value.GetArray()) {
            const std::optional<long long> code = way.IsObject() ? replyStatus(way, "z") : std::nullopt;
            uint64_t style = PayStyleNone;
            // The server's codes are not the PLPayStyle numbers: code 1 is style 3 and code 3 is
            // style 1. A missing or unknown code ends as PayStyleNone and is not offered.
            switch (code.value_or(0)) {
            case 1:
                style = PayStylePtb;
                break;
            case 2:
                style = PayStyleAlipay;
                break;
            case 3:
                style = PayStyleWx;
                break;
            case 4:
                style = PayStyleDjq;
                break;
            case 5:
            case 31:
                style = PayStyleGFAlipay;
                // Codes 5 and 31 are one style taking different roads; if both arrive, the later
                // one decides the flag.
                ways.isAlipayTwo = *code == 31;
                break;
            case 6:
            case 32:
                style = PayStyleGFWx;
                ways.isWxpayTwo = *code == 32;
                break;
            case 10:
                style = PayStyleStars;
                break;
            default:
                break;
            }
            // The style chosen on arrival is the first way's row, so it is
            // always one the player sees.
            if (first)
                ways.firstSelected = style;
            first = false;
            if (style != PayStyleNone)
                ways.offered.push_back(style);
        }
    }
    for (Balance& balance : ways.balances) {
        balance.text = reply.IsObject() ? balanceText(reply, balance.key, balance.places) : std::nullopt;
        if (!balance.text && ways.offers(balance.style)) {
            const std::optional<std::string> received = reply.IsObject() ? replyText(reply, balance.key) : std::nullopt;
            log(LogLevel::Warning, "PLNewPayVC: the balance %s \"%s\" is no number; that way cannot be chosen",
                balance.key, received.value_or("(none)").c_str());
            // The style stays in `offered`, so it can still be listed, but it must not be
            // preselected. With code 1 first and no "ttb", firstSelected goes from 3 back to 0.
            if (ways.firstSelected == balance.style)
                ways.firstSelected = PayStyleNone;
        }
    }
    ways.discount = PLDiscount::fromReplyText(reply.IsObject() ? replyText(reply, "discount") : std::nullopt);
    return ways;
}

bool PLPayWays::offers(uint64_t style) const
{
    return std::find(offered.begin(), offered.end(), style) != offered.end();
}

// Tests balances only: a style without one gets true even if the reply never offered it, so ask
// offers() for that.
bool PLPayWays::canChoose(uint64_t style) const
{
    for (const Balance& balance : balances) {
        if (balance.style == style)
            return balance.text.has_value();
    }
    return true;
}

std::string PLPayWays::balanceLine(const Balance& balance)
{
    return "（余额:" + (balance.text ? *balance.text + balance.unit : std::string(unknownBalance)) + "）";
}

} // namespace vorel
