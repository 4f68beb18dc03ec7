// A discount coupon of the coupon centre and of the player's own coupons,
// made from a reply row (every field from the key of its name).
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <string>

namespace vorel {

struct PLSuCouponModel {
    int64_t cid { 0 };
    std::string gamename;
    std::string coupon_money;
    std::string pay_money;
    std::string time;
    std::string end_time;
    // "1" once claimed.
    std::string is_get;

    bool isClaimed() const;
    static PLSuCouponModel fromDictionary(const JsonValue& row);
};

} // namespace vorel
