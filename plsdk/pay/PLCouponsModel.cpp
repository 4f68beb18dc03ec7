#include "plsdk/pay/PLCouponsModel.h"

#include "plsdk/pay/PayReplyValues.h"

namespace vorel {

PLCouponsModel::PLCouponsModel(const JsonValue& dictionary)
    : gamename(replyText(dictionary, "gamename").value_or(""))
    , cid(replyText(dictionary, "cid").value_or(""))
    , coupon_name(replyText(dictionary, "coupon_name").value_or(""))
    , pay_money(replyText(dictionary, "pay_money").value_or(""))
    , coupon_money(replyText(dictionary, "coupon_money").value_or(""))
    , av_time(replyText(dictionary, "av_time").value_or(""))
    , av(replyText(dictionary, "av").value_or(""))
    , gid(replyText(dictionary, "gid").value_or(""))
{
}

bool PLCouponsModel::isForOneGame() const
{
    return textInteger(gid) != 0;
}

} // namespace vorel
