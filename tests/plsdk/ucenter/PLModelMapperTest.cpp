// Reply rows to models: fields from numbers or texts by key, the renamed
// ids, wrong types and missing keys keeping their defaults without stopping
// the rest; and the text-boolean rule of the read and claimed flags.
#include "plsdk/ucenter/PLModelMapper.h"
#include "plsdk/ucenter/PLSuCouponModel.h"
#include "plsdk/ucenter/PLSuOrderModel.h"
#include "plsdk/ucenter/PLUserMsgModel.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

TEST(PLModelMapper, FieldsComeFromNumbersOrTextsAndWrongTypesKeepTheirDefaults)
{
    // The object for "gamesize" and the null for "booking" stand before or among good fields, so a
    // mapper that gave up at the first misfit would leave "gamename" or "fuli" empty. In "fuli"
    // the number 2 is dropped and not turned into a text, though a lone number does fill a text
    // field such as box_discount.
    const auto order = PLSuOrderModel::fromDictionary(*parseJson(R"({"id":"17","pic1":"http://x/i.png",
        "welfare":"送VIP","box_discount":0.5,"downloadnum":"1200","gamesize":{"mb":1},"gamename":"仙侠",
        "fuli":["a",2,"b"],"booking":null})"));
    EXPECT_EQ(17, order.gid) << "\"id\" fills gid";
    EXPECT_EQ("http://x/i.png", order.pic1);
    EXPECT_EQ("0.5", order.box_discount) << "a number where a text is wanted";
    EXPECT_EQ(1200, order.downloadnum) << "a text where a number is wanted";
    EXPECT_EQ("", order.gamesize) << "an object fills nothing";
    EXPECT_EQ("", order.booking) << "null fills nothing";
    EXPECT_EQ("仙侠", order.gamename) << "the fields after a bad one are still filled";
    EXPECT_EQ((std::vector<std::string> { "a", "b" }), order.fuli);

    // A whole number written as 9.0 still fills the integer msgId. The status arrives as the
    // number 1, is stored as "1", and isRead() then takes that text as true.
    const auto message = PLUserMsgModel::fromDictionary(*parseJson(R"({"id":9.0,"status":1,"title":"t",
        "content":["x"],"url":"http://u","addtime":"12-01"})"));
    EXPECT_EQ(9, message.msgId);
    EXPECT_EQ("1", message.status);
    EXPECT_TRUE(message.isRead());
    EXPECT_EQ("", message.content);
    EXPECT_EQ("http://u", message.url);

    // JSON true leaves is_get at its empty default, so isClaimed() is false: the flag counts only
    // when sent as a text or a number.
    const auto coupon = PLSuCouponModel::fromDictionary(*parseJson(R"({"cid":"x5","coupon_money":10,
        "pay_money":"100","is_get":true,"gamename":"g"})"));
    EXPECT_EQ(0, coupon.cid) << "a text that is no integer";
    EXPECT_EQ("10", coupon.coupon_money);
    EXPECT_EQ("", coupon.is_get) << "a boolean is neither a text nor a number";
    EXPECT_FALSE(coupon.isClaimed());

    // Valid JSON whose root is no object gives a model with its defaults.
    for (const char* notRows : { "[1,2]", "\"text\"", "null", "7" }) {
        SCOPED_TRACE(notRows);
        const auto empty = PLSuOrderModel::fromDictionary(*parseJson(notRows));
        EXPECT_EQ(0, empty.gid);
        EXPECT_TRUE(empty.gamename.empty());
    }
}

TEST(PLModelMapper, TextBooleans)
{
    // The cases fit one rule: leading spaces, then one sign, then zeros are skipped, and the next
    // character decides. "  +007" comes down to 7 and is true; " 0x1" stops at x and "- 5" at the
    // space after the sign, so both are false.
    const std::vector<std::pair<const char*, bool>> cases { { "1", true }, { "0", false }, { "", false },
        { "  +007", true }, { "-1", true }, { "000", false }, { "yes", true }, { "Y", true }, { "true", true },
        { "T", true }, { "no", false }, { "false", false }, { " 0x1", false }, { "- 5", false }, { "9", true } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, textBoolValue(text)) << '"' << text << '"';
}

} // namespace
} // namespace vorel::test
