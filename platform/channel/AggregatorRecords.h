// The records a host hands the channel-aggregation library: its start-up
// configuration, a game role and a pay order. Plain values; every field is text
// as the game sent it, so that nothing is lost on the way to the channel.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct AggregatorInitConfigure {
    std::string productKey; // 8 decimal digits
    std::string productCode; // 32 decimal digits
};

struct AggregatorRoleInfo {
    std::string serverName;
    std::string roleName;
    std::string serverId;
    std::string roleId;
    std::string balance;
    std::string vipLevel;
    std::string roleLevel;
    std::string partyName;
    std::string createTime; // role reports only
    std::string fightPower; // role reports only
};

struct AggregatorPayOrderInfo {
    std::string goodsId;
    std::string productName;
    std::string cpOrderId; // the game's own order id
    int64_t count { 0 };
    std::string amount; // yuan, exact decimal text ("6.5"), never a binary fraction
    std::string extension; // extra parameters for the game's server
    std::string productDesc;
    std::string price; // yuan a piece, exact decimal text
    std::string quantifier; // the unit the count is in ("个")
    std::string callbackUrl; // where the game's server hears of the payment
};

} // namespace vorel
