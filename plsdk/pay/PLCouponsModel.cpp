/*
 * Copies a reply's coupon into text fields and interprets them on demand: the constructor rejects
 * nothing, so a malformed "gid" or amount is dealt with when it is asked for.
 */
#include "plsdk/pay/PLCouponsModel.h"

#include "plsdk/core/PLReplyFields.h"

#include <charconv>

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
    // "gid" read as an integer: its leading digits, after blanks and a sign.
    const size_t start = gid.find_first_not_of(" \t");
    // Stays 0 when no digits follow, so "" and "abc" count as no game. from_chars takes no plus
    // sign, hence the skip: " +12a" starts at index 1, steps over the plus and reads 12.
    long long value = 0;
    if (start != std::string::npos)
        std::from_chars(gid.data() + start + (gid[start] == '+'), gid.data() + gid.size(), value);
    return value != 0;
}

} // namespace vorel
