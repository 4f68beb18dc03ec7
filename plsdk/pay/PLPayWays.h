// PLPayWays: what a "pay/getPayWayios" reply offers one order: the pay
// styles in the server's order, the balances of the balance styles, the
// discount, and which Alipay-app and official-WeChat roads to take. A balance
// that came missing or no number is unknown, and its style cannot be chosen:
// the player would pay blind.
#pragma once

#include "plsdk/pay/PLMoney.h"
#include "rt2/base/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

enum PLPayStyle : uint64_t {
    PayStyleNone = 0,
    PayStyleWx = 1,
    PayStyleAlipay = 2,
    PayStylePtb = 3,
    PayStyleDjq = 4,
    PayStyleGFAlipay = 5,
    PayStyleGFWx = 6,
    PayStyleStars = 10,
};

struct PLPayWays {
    // A balance style: its reply key, the places it shows, its unit.
    struct Balance {
        uint64_t style;
        const char* key;
        int places;
        const char* unit;
        // The decimal received, padded to `places` places; nullopt when unknown.
        std::optional<std::string> text;
    };

    // Reads a reply whose "code" is 1; a "data" that is no list offers nothing.
    static PLPayWays fromReply(const JsonValue& reply);

    bool offers(uint64_t style) const;
    // Whether the player may choose `style`: not a balance style whose balance is unknown.
    bool canChoose(uint64_t style) const;
    // "（余额:125平台币）", or "（余额:未知）" for an unknown balance.
    static std::string balanceLine(const Balance& balance);

    std::vector<uint64_t> offered;
    // The style chosen on arrival: the first way's, unless it cannot be chosen.
    uint64_t firstSelected { PayStyleNone };
    Balance balances[3] { { PayStylePtb, "ttb", 0, "平台币", std::nullopt },
        { PayStyleDjq, "djq", 2, "元", std::nullopt }, { PayStyleStars, "xingbi", 2, "元", std::nullopt } };
    PLDiscount discount;
    bool isAlipayTwo { false };
    bool isWxpayTwo { false };
};

} // namespace vorel
