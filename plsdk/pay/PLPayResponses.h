// The reply models of the pay orders. Each is a PLBaseResponse built from a
// reply dictionary by responseWithDic(), every value copied as its text
// (PLReplyFields); a key the reply lacks leaves its field empty.
#pragma once

#include "plsdk/core/PLBaseResponse.h"

#include <optional>
#include <string>

namespace vorel {

// An order for the Alipay app: the server's signed order string ("c").
class AlipayInfo : public PLBaseResponse {
public:
    static AlipayInfo responseWithDic(const JsonValue& reply);

    std::optional<std::string> signStr;
};

// A web or WeChat payment page: its address and message. The operations
// fill it from their replies themselves (PLPayAPI); responseWithDic() reads
// the plain form: code "z", messge "b", url "c".
class NotifyServer : public PLBaseResponse {
public:
    static NotifyServer responseWithDic(const JsonValue& reply);

    std::optional<std::string> messge;
    std::optional<std::string> url;
};

// A platform-coin order: code "z", message "c", the order "b".
class PtbPay : public PLBaseResponse {
public:
    static PtbPay responseWithDic(const JsonValue& reply);

    std::optional<std::string> orderID;
};

// A voucher or star-coin order: code "z", message "c", the order "b".
class DiscountPayWay : public PLBaseResponse {
public:
    static DiscountPayWay responseWithDic(const JsonValue& reply);

    std::optional<std::string> orderID;
};

} // namespace vorel
