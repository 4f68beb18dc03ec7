/*
 * Holds the platform API's paths in a constant table, each paired with the way its request
 * travels. platformEndpoints() exposes the table as it stands, and platformTransportOf() searches
 * it for one path. Nothing is built or changed at run time, so neither call depends on other SDK
 * state.
 */
#include "plsdk/core/PlatformEndpoints.h"

namespace vorel {

namespace {

// Short aliases keep each table row to a path and one letter.
constexpr auto S = PlatformTransport::Scrambled;
constexpr auto F = PlatformTransport::Form;
constexpr auto W = PlatformTransport::WebPage;

// WeChat H5 orders go scrambled and Alipay-app orders as form posts, as the
// pay API sends them.
constexpr PlatformEndpoint endpoints[] = {
    { "login/dologin", S },
    { "login/register", S },
    { "login/oneRegister", S },
    { "Login/telregister", S },
    { "Sdkhome/yzm", F },
    { "Sdkhome/forgetpassword", S },
    { "login/idcheck", S },
    { "Sdkmsg/getmsg", S },
    { "User/setRole", S },
    { "login/logout", S },
    { "login/setTime", S },
    { "login/xiaohao", S },
    { "login/addxiaohao", S },
    { "Index/adddllog", F },
    { "Sdkhome/myxiaohao", S },
    { "Sdkhome/editxiaohao", S },
    { "sdkhome/index", S },
    { "Sdkhome/bdtel", S },
    { "Sdkhome/jiebang", S },
    { "Mynews/listnews", F },
    { "Mynews/news", F },
    { "Userexpand/getptblog", F },
    { "Userexpand/payptblog", F },
    { "Sdkhome/getdjqlog", F },
    { "Sdkhome/paydjqlog", F },
    { "Sdkhome/getstarcoinlog", F },
    { "Sdkhome/paystarcoinlog", F },
    { "Sdkhome/bookinglist", F },
    { "Sdkhome/mybookinglist", F },
    { "Sdkdetail/couponlists", F },
    { "Sdkdetail/getcoupon", S },
    { "Sdkdetail/getcouponall", S },
    { "Sdkhome/mycoupon", F },
    { "Sdkdetail/fuli", F },
    { "Sdkdetail/gameActivity", F },
    { "Sdkdetail/card", F },
    { "Card/receive", S },
    { "Server/lists2", F },
    { "Sdkdetail/gonglue", F },
    { "Sdkcomments/get", F },
    { "Sdkcomments/listscomments", F },
    { "Sdkcomments/commit", F },
    { "Sdkcomments/good", F },
    { "pay/getPayWayios", S },
    { "pay/getcoupons", S },
    { "Ttbpaynew/ttbnew", S },
    { "Ttbpaynew/djqpay", S },
    { "Ttbpaynew/starcoinpay", S },
    { "H5pay/pay", S },
    { "wxh5/h5pay", S },
    { "Wxh5other/h5pay", S },
    { "Alipayapp/apppayios", F },
    { "Alipayappother/apppayios", F },
    { "Pay/getUserSuccess", S },
    { "Ttbpay/getTTB", S },
    { "Alipay/alipay", S },
    { "Wxh5ptb/wxpay", S },
    { "Agreement/xieyi", W },
};

} // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const PlatformEndpoint> platformEndpoints()
{
    return endpoints;
}

std::optional<PlatformTransport> platformTransportOf(std::string_view path)
{
    for (const auto& endpoint : endpoints) {
        // The comparison is exact, letter case included, and the table mixes cases: "login/logout"
        // gives Scrambled, while "Login/logout" gives nullopt. A leading slash or a query string
        // also prevents a match.
        if (endpoint.path == path)
            return endpoint.transport;
    }
    return std::nullopt;
}

} // namespace vorel
