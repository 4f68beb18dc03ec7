// One sub-account (小号) of the player's account for this game, made from a
// row of the sub-account list reply (key = field name).
#pragma once

#include "rt2/base/Json.h"

#include <string>

namespace vorel {

struct PLSuSubNameModel {
    // Its account name: what a rename names as "xiaohao".
    std::string username;
    std::string nickname;
    std::string rolename;
    std::string rolelevel;
    std::string zonename;
    std::string lasttime;
    // The row is unfolded; not in the reply.
    bool isShow { false };

    // Whether this is the sub-account used last (`lasttime` reads as true).
    bool isLast() const;

    static PLSuSubNameModel fromDictionary(const JsonValue& row);
};

} // namespace vorel
