// PLCouponsModel: one coupon the platform offers at checkout, made from one
// element of the coupon reply's "data". Every field is text, whatever type
// the reply gave it; a key the element lacks leaves its field empty.
#pragma once

#include "plsdk/pay/PLMoney.h"
#include "rt2/base/Json.h"

#include <optional>
#include <string>

namespace vorel {

class PLCouponsModel {
public:
    PLCouponsModel() = default;
    explicit PLCouponsModel(const JsonValue& dictionary);

    // The coupon can be used for this order: "av" is "1" and its value is a
    // valid amount.
    bool isUsable() const { return av == "1" && value(); }
    // "coupon_money" as exact money: digits with at most two places; nullopt
    // for anything else ("NaN", "-5", "1.005", ""), which no order may use.
    std::optional<PLMoney> value() const { return PLMoney::fromText(coupon_money); }
    // The coupon is tied to one game ("gid" read as an integer is not 0).
    bool isForOneGame() const;

    std::string gamename;
    std::string cid;
    std::string coupon_name;
    std::string pay_money;
    std::string coupon_money;
    std::string av_time;
    std::string av;
    std::string gid;
};

} // namespace vorel
