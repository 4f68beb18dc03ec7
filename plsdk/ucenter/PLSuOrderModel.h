// A game of the booking lists, made from a reply row ("id" fills `gid`).
#pragma once

#include "rt2/base/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel {

struct PLSuOrderModel {
    int64_t gid { 0 };
    std::string pic1;
    std::string welfare;
    std::string booking;
    std::string box_discount;
    int64_t downloadnum { 0 };
    std::string gamesize;
    std::string gamename;
    // The welfare tags.
    std::vector<std::string> fuli;

    static PLSuOrderModel fromDictionary(const JsonValue& row);
};

} // namespace vorel
