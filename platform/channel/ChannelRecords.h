// The records the channel-aggregation library hands a channel plug-in: the
// role and the product of a payment or a role report. Money stays decimal text.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct ChannelRoleInfo {
    std::string serverId;
    std::string serverName;
    std::string gameRoleName;
    std::string gameRoleID;
    std::string gameUserBalance;
    std::string vipLevel;
    std::string gameUserLevel;
    std::string partyName;
    std::string roleCreatTime;
    std::string fightPower;
    std::string profession;
};

struct ChannelProductInfo {
    std::string goodsID;
    std::string productName;
    std::string productOrderID; // the game's own order id
    int64_t count { 0 };
    std::string amount; // yuan, exact decimal text
    std::string callbackUrl;
    std::string extrasParams;
    std::string price; // yuan a piece, exact decimal text
    std::string quantifier;
    std::string productDesc;
};

} // namespace vorel
