// Every screen of the platform SDK, opened as a player meets it, with the
// loopback platform API's seeded replies, on a screen of a given size: the
// login card and its notice, the pay centre, and the user centre's tabs and
// the pages pushed from its home page. The SDK runs over the host's bundle
// (its layouts and pictures) on a run loop of a manual clock; each screen
// opens over a key window of its own, as the host's SDK overlay is, and
// closes with it. The contact sheet draws these screens, the geometry test
// measures them.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ManualWallClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PLNewPayVC.h"
#include "plsdk/pay/PLSuPtbVC.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuBillVC.h"
#include "plsdk/ucenter/PLSuCouponVC.h"
#include "plsdk/ucenter/PLSuMyCouponVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "plsdk/ucenter/PLSuSubNameVC.h"
#include "plsdk/ucenter/PLSuTabBarVC.h"
#include "plsdk/ucenter/PLSuUserVC.h"
#include "plsdk/ucenter/PLSuWelfareVC.h"
#include "plsdk/ucenter/PLUserMsgVC.h"
#include "plsdk/ucenter/PLWelfareVC.h"
#include "tests/plsdk/core/RunUntilAnswered.h"
#include "tests/support/PlatformApiServer.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

// A catalog sets up process-wide state in its constructor (the main screen, the application, the
// SDK context) and tears it down in its destructor, so only one may be alive at a time. Within
// that life it shows one screen at a time: open() closes the screen before it, and settle() drives
// requests, animations and layout, because nothing moves on the manual clock by itself.
class SdkScreenCatalog {
public:
    struct Screen {
        std::string name;
        // The view that is a card on this screen (centred in the window); empty: a page.
        std::string card;
        // The title its navigation bar shows, over a way back; empty: no bar.
        std::string barTitle;
        // Runs with the overlay already key and visible. An opener calls settle() only between
        // steps that depend on one another; the settling after its last step is left to open().
        std::function<void(SdkScreenCatalog&)> open;
    };

    // The five window sizes every screen is laid out for.
    static const std::vector<CGSize>& windowSizes()
    {
        static const std::vector<CGSize> sizes { { 640, 360 }, { 1280, 720 }, { 1920, 1080 }, { 375, 667 },
            { 720, 1280 } };
        return sizes;
    }

    static const std::vector<Screen>& screens()
    {
        // Built on the first call and kept, so references to its entries stay valid for the whole
        // run. The lambdas reach the private helpers because they are written inside a member
        // function of the class.
        static const std::vector<Screen> all {
            { "login", "loginView", "", [](SdkScreenCatalog&) { openLogin(); } },
            { "notice", "noticeCard", "",
                [](SdkScreenCatalog& catalog) {
                    PLLoginVC& login = openLogin();
                    login.ShowOrHideNotice();
                    catalog.settle();
                } },
            { "pay centre", "", "充值中心",
                [](SdkScreenCatalog&) {
                    PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
                        "role-7", "s3", "6.00", "cp-order-1", "元宝（首充双倍，限时加赠坐骑与专属称号）", "60元宝",
                        nullptr, nullptr);
                } },
            { "coupon picker", "couponsCard", "",
                [](SdkScreenCatalog& catalog) {
                    // The amount of 30 equals the pay_money of coupon 305 in the seeded
                    // pay/getcoupons reply, while coupon 306 carries 100. Change the amount and
                    // that seed together.
                    PLNewPayVC::loadToPayVCWithroleidServiceIDAliPayMoneyCpExtendProductNameProductDescSuccessFaild(
                        "role-7", "s3", "30", "cp-order-1", "元宝", "300元宝", nullptr, nullptr);
                    // The pay centre's own replies must be in before the picker is opened over it,
                    // so this cannot wait for the settle() in open().
                    catalog.settle();
                    if (PLNewPayVC* pay = PLNewPayVC::openScreen())
                        pay->goToCoupons();
                } },
            { "home", "", "", [](SdkScreenCatalog& catalog) { catalog.openTab(0); } },
            { "welfare", "", "福利", [](SdkScreenCatalog& catalog) { catalog.openWelfarePage(0); } },
            // The VIP table folded to four rows, which then scroll inside the page.
            { "welfare, VIP folded", "", "福利",
                [](SdkScreenCatalog& catalog) {
                    catalog.openWelfarePage(0);
                    // openWelfarePage() settles before it clicks the page's button, not after, so
                    // the page's reply with the VIP rows still has to arrive here.
                    catalog.settle();
                    // The click goes out only while the button is selected. A page or button that
                    // is absent, or a button not selected, leaves the screen as it opened, without
                    // a failure here.
                    if (PLWelfareVC* vip = catalog.welfarePage(); vip && vip->vipBtn() && vip->vipBtn()->isSelected())
                        vip->doVipBtnClick(*vip->vipBtn());
                } },
            { "activities", "", "福利", [](SdkScreenCatalog& catalog) { catalog.openWelfarePage(1); } },
            { "gifts", "", "福利", [](SdkScreenCatalog& catalog) { catalog.openWelfarePage(2); } },
            { "servers", "", "福利", [](SdkScreenCatalog& catalog) { catalog.openWelfarePage(3); } },
            { "strategy", "", "攻略", [](SdkScreenCatalog& catalog) { catalog.openTab(3); } },
            { "reviews", "", "攻略", [](SdkScreenCatalog& catalog) { catalog.openReviews(); } },
            { "replies", "", "", [](SdkScreenCatalog& catalog) { catalog.openReplies(); } },
            { "coupon centre", "", "抵扣券领取",
                [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLSuCouponVC>(); } },
            { "my coupons", "", "我的抵扣券", [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLSuMyCouponVC>(); } },
            { "bills", "", "代金券明细", [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLSuBillVC>(); } },
            { "coin shop", "", "平台币充值", [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLSuPtbVC>(); } },
            { "messages", "", "消息中心", [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLUserMsgVC>(); } },
            { "sub-accounts", "", "小号管理", [](SdkScreenCatalog& catalog) { catalog.pushOnHome<PLSuSubNameVC>(); } },
        };
        return all;
    }

    // The order matters: the screen has its size before anything is laid out, the replies are
    // seeded before the SDK starts and could send a request, and the server's base URL goes into
    // the settings that start() takes.
    SdkScreenCatalog(const std::filesystem::path& hostBundle, CGSize size)
    {
        UIScreen::mainScreen().setBounds({ 0, 0, size.width, size.height });
        // At a scale of 1 a point is one pixel, and empty insets leave the layouts the whole
        // window, so measured frames depend on `size` alone.
        UIScreen::mainScreen().setNativeScale(1);
        UIApplication::sharedApplication().setWindowSafeAreaInsets({});
        seedReplies();
        PlatformSettings settings;
        // Only the base URL is changed in the settings. The server member is built with
        // PlatformSettings::defaultKeyAlphabet, so another alphabet set here would need the same
        // change there.
        settings.baseURL = m_server.baseURL();
        // Layouts and pictures come from the host's bundle, while the data path is this catalog's
        // own temporary directory, which keeps stored SDK data apart from the host's.
        PLSdkContext::start(m_loop, m_wallClock, ApplicationPaths(hostBundle, m_data.path()), settings);
        PLSDKResources::setApplicationBundle(hostBundle);
        // Sets by hand the user and game identity, so the pay and user centre screens can be
        // opened without going through the login card first. The name is the one the seeded login
        // and home replies carry.
        ShareVale& share = ShareVale::sharedInstance();
        share.setUserName("player8");
        share.setGameID("g42");
        share.setAppID("a7");
        share.setChanelid("c3");
    }
    ~SdkScreenCatalog()
    {
        // Screens go first, while the SDK context is still running. The loop, clocks and server
        // outlive all of this, since members are destroyed only after the destructor's body. The
        // resets below then leave the shared objects ready for the next catalog.
        close();
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
        UIApplication::sharedApplication().reset();
        UIScreen::mainScreen().reset();
    }
    // One catalog stands for one start and one stop of the SDK context; a copy's destructor would
    // stop it a second time.
    SdkScreenCatalog(const SdkScreenCatalog&) = delete;
    SdkScreenCatalog& operator=(const SdkScreenCatalog&) = delete;

    // Opens `screen` (closing the one before) and lets its replies arrive.
    void open(const Screen& screen)
    {
        close();
        // Takes the bounds the screen has now, so a resize() made before open() decides the size
        // the screen opens at.
        m_overlay = std::make_unique<UIWindow>(UIScreen::mainScreen().bounds());
        m_overlay->setIdentifier("SdkScreenCatalog.overlay");
        m_root = std::make_shared<UIViewController>();
        // The window gets a plain pointer and m_root keeps the controller alive, so m_root has to
        // outlast the window's use of it.
        m_overlay->setRootViewController(m_root.get());
        m_overlay->makeKeyAndVisible();
        screen.open(*this);
        settle();
    }
    // May be called with nothing open: open() does so before the first screen, and the destructor
    // does so again at the end. Each step on the overlay or its root checks for null first.
    void close()
    {
        PLLoginVC::dropShown();
        // Dismissed without animation, so the presented screen does not need the manual clock to
        // advance before it goes.
        if (m_root && m_root->presentedViewController())
            m_root->dismissViewController(false);
        // The window lets go of its root before either is released, and m_root is dropped last, so
        // the window never holds a pointer to a destroyed controller.
        if (m_overlay)
            m_overlay->setRootViewController(nullptr);
        m_overlay = nullptr;
        m_root = nullptr;
    }

    // The desktop window takes `size`: the screen and the windows on it follow.
    void resize(CGSize size)
    {
        // Read before setBounds() replaces it, because the windows are told the size they are
        // coming from.
        const CGRect old = UIScreen::mainScreen().bounds();
        UIScreen::mainScreen().setBounds({ 0, 0, size.width, size.height });
        UIWindow::screenBoundsDidChange(old);
        settle();
    }

    // Runs the loop until every request the screen sent is answered, then
    // three seconds on, laying every window out.
    void settle()
    {
        // A non-fatal expectation: an unanswered request marks the test as failed, but the clock
        // still runs on and the screen is still laid out for the checks that follow.
        EXPECT_TRUE(runUntilAnswered(m_loop)) << "a request of the screen was never answered";
        // Animations (the login card's drop, the dimming) run to their end on the manual clock.
        for (int step = 0; step < 30; ++step) {
            // Thirty steps of 0.1 make the three seconds. Small steps let work that one step
            // schedules run in a later one, and the layout after each step means the next starts
            // from current frames.
            m_clock.advance(0.1);
            m_loop.runUntilIdle();
            for (UIWindow* window : UIApplication::sharedApplication().windows())
                window->layoutIfNeeded();
        }
    }

    PlatformApiServer& server() { return m_server; }

    // The user centre's tab bar while it shows; null otherwise.
    UIView* shownTabBar()
    {
        // Between screens there is no root, and a screen may present something other than a tab
        // bar controller; both give null. Unlike userCentre(), this never presents anything.
        auto* tabs = m_root ? dynamic_cast<UITabBarController*>(m_root->presentedViewController()) : nullptr;
        return tabs && !tabs->tabBar().isHidden() && tabs->tabBar().window() ? &tabs->tabBar() : nullptr;
    }

private:
    static PLLoginVC& openLogin()
    {
        // Static, as the login entry has no use for the catalog. The result callbacks are null
        // because no login is completed here.
        PLLoginVC& login = PLLoginVC::loadAlterLoginVCResultSuccessFailed(nullptr, nullptr);
        // Reading view() loads it at once, as in UIKit, so a caller can work on the card, for
        // instance to show its notice, before the loop has run.
        login.view();
        return login;
    }

    PLSuTabBarVC* userCentre()
    {
        // Presents the user centre once; later calls find it already up and return the same
        // controller, so the helpers below can call this freely. It needs m_root, hence an open
        // overlay, and gives null when something else is presented.
        if (!m_root->presentedViewController())
            PLSuTabBarVC::presentUserCentre(nullptr);
        return dynamic_cast<PLSuTabBarVC*>(m_root->presentedViewController());
    }
    void openTab(size_t index)
    {
        if (PLSuTabBarVC* tabs = userCentre())
            tabs->setSelectedIndex(index);
    }
    void openWelfarePage(size_t index)
    {
        openTab(1);
        // The tab's page needs to be loaded and laid out before its buttons are looked up. If any
        // link of the chain below is null, no click is sent and the tab stays on the page it
        // showed.
        settle();
        PLSuTabBarVC* tabs = userCentre();
        auto* navigation = tabs ? dynamic_cast<UINavigationController*>(tabs->selectedViewController()) : nullptr;
        auto* welfare = navigation ? dynamic_cast<PLSuWelfareVC*>(navigation->topViewController()) : nullptr;
        // Goes through the button's own click handler instead of swapping the child page directly,
        // so the button's state and the page change as they do for a player.
        if (UIButton* button = welfare ? welfare->buttonOfPage(index) : nullptr)
            welfare->doBtnClick(*button);
    }
    PLWelfareVC* welfarePage()
    {
        PLSuTabBarVC* tabs = userCentre();
        auto* navigation = tabs ? dynamic_cast<UINavigationController*>(tabs->selectedViewController()) : nullptr;
        auto* welfare = navigation ? dynamic_cast<PLSuWelfareVC*>(navigation->topViewController()) : nullptr;
        // The child at index 0 is the page openWelfarePage(0) turns to. This neither selects the
        // tab nor settles, so it is of use only after that call.
        return welfare ? dynamic_cast<PLWelfareVC*>(welfare->childViewControllers().at(0).get()) : nullptr;
    }
    PLPingVC* openReviews()
    {
        openTab(3);
        settle();
        PLSuTabBarVC* tabs = userCentre();
        auto* navigation = tabs ? dynamic_cast<UINavigationController*>(tabs->selectedViewController()) : nullptr;
        auto* strategy = navigation ? dynamic_cast<PLSuStrategyVC*>(navigation->topViewController()) : nullptr;
        if (!strategy)
            return nullptr;
        // The click comes before the child is read, so the reviews page is the one turned to. The
        // pointer returned is owned by the strategy controller and is good only while the user
        // centre stays open.
        strategy->doBtnClick(strategy->button(1));
        return dynamic_cast<PLPingVC*>(strategy->childViewControllers().at(1).get());
    }
    void openReplies()
    {
        PLPingVC* reviews = openReviews();
        // The rows come from the Sdkcomments/get reply, so that has to arrive before one can be
        // selected.
        settle();
        // Asks the delegate directly instead of sending a touch, so the replies open at every
        // window size, even where the row lies out of view.
        if (reviews && reviews->tableView().tableDelegate())
            reviews->tableView().tableDelegate()->didSelectRowAtIndexPath(reviews->tableView(), { 0, 1 });
    }
    template <typename Page> void pushOnHome()
    {
        openTab(0);
        // Home finishes its own requests before a page covers it. The push is not animated, and
        // the navigation controller shares ownership of the new page.
        settle();
        PLSuTabBarVC* tabs = userCentre();
        if (auto* navigation = tabs ? dynamic_cast<UINavigationController*>(tabs->selectedViewController()) : nullptr)
            navigation->pushViewController(std::make_shared<Page>(), false);
    }

    // The bodies are raw strings joined with plain text, and nothing is escaped on the way. A
    // straight quote or backslash in added text must already be written as JSON needs it.
    void seedReplies()
    {
        m_server.replyJson("login/oneRegister", R"({"z":1,"b":"player8"})");
        std::string notice;
        // The doubled backslash puts the two characters \n into the JSON, which its parser turns
        // into a line break; a real line break inside a JSON string would be invalid. Forty lines
        // make the notice long enough to need scrolling.
        for (int line = 1; line <= 40; ++line)
            notice += "第" + std::to_string(line) + "条：本周维护期间，充值返利照常发放。\\n";
        m_server.replyJson(
            "Sdkmsg/getmsg", R"({"code":1,"msg":"","data":{"status":"1","id":"9","content":")" + notice + "\"}}");
        m_server.replyJson("pay/getPayWayios",
            R"({"code":1,"msg":"","ttb":"120","djq":"5","xingbi":"30","discount":"0.8",
            "data":[{"z":2},{"z":1},{"z":3},{"z":4},{"z":5},{"z":6},{"z":10}]})");
        // The two rows give the same fields in different types: cid is 305 and then "306",
        // pay_money 30 and then "100", coupon_money "5" and then 20. They also differ in av, 1 and
        // 0.
        m_server.replyJson("pay/getcoupons", R"({"code":1,"data":[
            {"gamename":"仙侠","cid":305,"coupon_name":"满减券·仙侠奇缘九天揽月专享","pay_money":30,"coupon_money":"5",
            "av_time":"2024-01-01至2030-12-31","av":"1","gid":"12"},
            {"gamename":"","cid":"306","coupon_name":"通用券A","pay_money":"100","coupon_money":20,
            "av_time":"2027-01-31","av":"0","gid":"0"}]})");
        m_server.replyJson(PLSuUserVC::homePath,
            R"({"a":1,"c":{"uinfo":{"nicename":"逍遥子醉卧长安城头看尽人间繁华","user_login":"player8",
            "money":"120","djq":"5","starcoin":"30","ismobile":0,"id_card":0,"weidu":2},
            "coupon":{"money":"8","count":1}}})");
        // Six VIP levels, two more than the four rows the folded table shows, so the folded screen
        // has something left to scroll.
        m_server.replyJson("Sdkdetail/fuli",
            R"({"a":1,"b":"","c":{"fanli":"单日充值满100返10%，满500返15%，满1000返20%，满5000返25%，返利以元宝形式在次日发放至角色邮箱，请在七日内领取",
            "vipList":[{"item1":"VIP1","item2":"100"},{"item1":"VIP2","item2":"500"},{"item1":"VIP3","item2":"1000"},
            {"item1":"VIP4","item2":"2000"},{"item1":"VIP5","item2":"5000"},{"item1":"VIP6","item2":"10000"}],
            "box_content":"盒子福利：每日登录领取元宝礼包，连续七天登录送坐骑，累计充值送限定称号，周末双倍经验，邀请好友得钻石"}})");
        // Longer lists than a window shows, each of a first page of two; the
        // first row of each with names longer than their labels.
        std::string activities, articles, servers, messages;
        for (int row = 1; row <= 12; ++row) {
            const std::string n = std::to_string(row);
            // Empty on the first row and a comma on the others, so the joined rows form a valid
            // JSON array with no comma at either end.
            const std::string comma = row > 1 ? "," : "";
            const bool longNames = row == 1;
            // Each piece closes the string the one before opened. Row 2 gives a flag of 热门 and the
            // title 双旦狂欢2, and its openurl ends in a2. The links point at the loopback address, so
            // following one would not leave the machine.
            activities += comma + R"({"flag":")" + (longNames ? "限时预约" : "热门")
                + R"(","flag_color":"#FF0000","post_title":"双旦狂欢)" + n
                + (longNames ? "：全服登录送限定时装与坐骑，活动期间充值返利翻倍" : "")
                + R"(","post_date":"2026-12-01","openurl":"http://127.0.0.1:9/a)" + n + R"("})";
            articles += comma + R"({"post_title":"新手入门第)" + n
                + (longNames ? "篇：从创建角色到跨服争霸的全部玩法与养成路线详解" : "篇")
                + R"(","post_date":"2026-12-01","openurl":"http://127.0.0.1:9/g)" + n + R"("})";
            servers += comma + R"({"servername":"双线)" + n + (longNames ? "区·烽火连城长夜未央" : "区")
                + R"(","day":"12-01","hour":"10:00","status":"0"})";
            messages += comma + R"({"id":)" + std::to_string(50 + row) + R"(,"status":"0","title":"新服开启)" + n
                + (longNames ? "：烽火连城服今晚八点火爆开启" : "") + R"(","content":"今晚八点开新服，登录即送元宝)"
                + (longNames ? "，首充双倍返利，七日登录再送限定坐骑与专属称号，更有全服排行奖励等你来拿" : "")
                + R"(","addtime":"12-01","url":"http://127.0.0.1:9/m)" + n + R"("})";
        }
        m_server.replyJson(
            "Sdkdetail/gameActivity", R"({"lists":[)" + activities + R"(],"now_page":1,"total_page":2})");
        // More gifts than a window shows, the first with a name of forty
        // characters and a description of more than two lines.
        std::string gifts;
        // The std::string around the first piece is required: without it the sum would try to add
        // two character pointers, which does not compile. The ids run from 41 to 48.
        for (int gift = 1; gift <= 8; ++gift)
            gifts += std::string(gift > 1 ? "," : "") + R"({"id":)" + std::to_string(40 + gift) + R"(,"name":"礼包)"
                + std::to_string(gift)
                + (gift == 1 ? "：新服开启限时豪华至尊礼包内含元宝金币坐骑时装宝石经验丹强化石" : "")
                + R"(","status":0,"content":"元宝x100","excerpt":")"
                + (gift == 1 ? "元宝x100、金币x5000、坐骑“踏雪”七天、时装“流云”七天、宝石袋x3、经验丹x10、强化石x20"
                             : "元宝x100")
                + R"(","end_time":"2026-12-31"})";
        // This reply is a bare array, without the lists and page fields the neighbouring replies
        // have.
        m_server.replyJson("Sdkdetail/card", "[" + gifts + "]");
        m_server.replyJson(
            "Server/lists2", R"({"auto":false,"lists":[)" + servers + R"(],"now_page":1,"total_page":2})");
        m_server.replyJson("Sdkdetail/gonglue", R"({"lists":[)" + articles + R"(],"now_page":1,"total_page":2})");
        // One review has isgood 0 and the other 1, so both states are drawn. openReplies() selects
        // a row of this list, so it must not be emptied.
        m_server.replyJson("Sdkcomments/get", R"({"a":1,"c":{"lists":[
            {"id":71,"full_name":"阿明是一位从开服玩到现在的老玩家","createtime":"12-01","content":"好玩","good":3,"isgood":0,"level":1,"goldcoin":5},
            {"id":72,"full_name":"小红","createtime":"12-02","content":"画面精致，剧情丰富，每天登录都有新的活动。",
            "good":0,"isgood":1,"level":2,"goldcoin":8}],"now_page":1,"total_page":1}})");
        // Longer lists than a window shows: replies, bills and sub-accounts.
        std::string replies, bills, subAccounts;
        for (int row = 1; row <= 12; ++row) {
            const std::string n = std::to_string(row);
            const std::string comma = row > 1 ? "," : "";
            replies += comma + R"({"id":)" + std::to_string(800 + row) + R"(,"full_name":"玩家)" + n
                + R"(","createtime":"12-05","content":"同意楼主的看法，这个活动确实不错。"})";
            // The remainder keeps the day to one digit after the fixed 0: row 8 gives 09, row 9
            // goes back to 01 and row 12 gives 04. The dates are therefore valid but not in order.
            bills += comma + R"({"time":"2026-12-0)" + std::to_string(row % 9 + 1) + R"( 10:00","remark":"充值)" + n
                + R"(","money":")" + n + R"("})";
            subAccounts += comma + R"({"username":"sub_)" + n + R"(","nickname":"小号)" + n
                + R"(","rolename":"剑客","rolelevel":"52","zonename":"一区","lasttime":"0"})";
        }
        m_server.replyJson(
            "Sdkcomments/listscomments", R"({"a":1,"c":{"lists":[)" + replies + R"(],"now_page":1,"total_page":2}})");
        m_server.replyJson("Sdkdetail/couponlists", R"({"a":1,"b":"","c":{"data":[
            {"cid":101,"gamename":"仙侠奇缘之九天揽月","coupon_money":"10","pay_money":"100","time":"12.01-12.31","is_get":"0"},
            {"cid":102,"gamename":"三国","coupon_money":"5","pay_money":"50","time":"12.01-12.31","is_get":"0"}]}})");
        std::string coupons;
        for (int row = 1; row <= 12; ++row)
            coupons += std::string(row > 1 ? "," : "") + R"({"cid":)" + std::to_string(row) + R"(,"gamename":")"
                + (row == 1 ? "仙侠奇缘之九天揽月" : "仙侠")
                + R"(","coupon_money":"10","pay_money":"100","end_time":"2026-12-31"})";
        m_server.replyJson("Sdkhome/mycoupon", R"({"lists":[)" + coupons + R"(],"now_page":1,"total_page":2})");
        // Here the rows sit directly in c and the page fields are nowpage and allnum, unlike the
        // now_page and total_page of the other lists.
        m_server.replyJson("Mynews/listnews", R"({"a":1,"c":[)" + messages + R"(],"nowpage":1,"allnum":2})");
        m_server.replyJson("Sdkhome/myxiaohao", R"({"a":1,"c":[)" + subAccounts + "]}");
        m_server.replyJson(
            "Sdkhome/getdjqlog", R"({"a":1,"b":"","c":{"lists":[)" + bills + R"(],"now_page":1,"total_page":2}})");
        // The same 120 as ttb in the pay/getPayWayios reply and money in the home reply; change
        // the three together to keep the screens in agreement.
        m_server.replyJson("Ttbpay/getTTB", R"({"z":1,"b":"120"})");
    }

    // Declared first and so destroyed last, after the loop and the windows that may still refer to
    // its replies.
    PlatformApiServer m_server { std::string(PlatformSettings::defaultKeyAlphabet) };
    TempDir m_data;
    ManualClock m_clock;
    // Constructed from m_clock, so the clock must stay declared above it; the loop is then also
    // destroyed before the clock.
    RunLoop m_loop { m_clock };
    // Starts at a fixed value, and settle() advances only m_clock, so the wall time the SDK is
    // given does not depend on the day the test runs.
    ManualWallClock m_wallClock { 1700000000 };
    std::unique_ptr<UIWindow> m_overlay;
    std::shared_ptr<UIViewController> m_root;
};

} // namespace vorel::test
