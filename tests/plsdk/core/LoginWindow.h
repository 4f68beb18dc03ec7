// The login window's test screen: the helper screen with every layout file
// of the SDK bundle and its placeholder picture, the login window opened with
// callbacks that record what they get, and ways to read its toasts and reach
// its views.
#pragma once

#include "platform/uikit/HeadlessAlertPresenter.h"
#include "platform/uikit/PhotoAlbum.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UILabel.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/ShareVale.h"
#include "tests/plsdk/core/HelperScreen.h"
#include "tests/plsdk/core/Toasts.h"

#include <optional>

namespace vorel::test {

class LoginWindowTest : public HelperScreenTest {
protected:
    static constexpr int noPictureSide = 13;

    struct Success {
        std::string loginTime;
        std::string userName;
        std::string sign;
        std::string rzStatus;
    };

    void SetUp() override
    {
        startScreen(375, 667);
        const auto images = bundle() / "PLSDK.bundle";
        for (const char* name : { "PLUserShow.json", "PLPhoneLoginView.json", "PLPwdLoginView.json",
                 "PLRandomLoginView.json", "PLLoginRzView.json", "PLSubView.json", "PLSubViewCell.json",
                 "PLSuForgetView.json", "PLLoginWebView.json", "PLQuickLoginView.json", "PLSuTabBarVC.json" })
            std::filesystem::copy_file(std::filesystem::path(VOREL_SDK_RESOURCES) / name, images / name);
        writeImage(images / "pl_noPic.png", noPictureSide);
    }
    void TearDown() override
    {
        PLLoginVC::dropShown();
        PhotoAlbum::shared().setFolder(std::nullopt);
        HelperScreenTest::TearDown();
    }

    // The kept account the automatic login uses.
    void keepAccount(int64_t loginStyle)
    {
        ShareVale& values = ShareVale::sharedInstance();
        values.setUserName("tester01");
        values.setPassWord("pw123456");
        values.setLoginStyle(loginStyle);
    }

    PLLoginVC& open()
    {
        return PLLoginVC::loadAlterLoginVCResultSuccessFailed(
            [this](const std::string& time, const std::string& name, const std::string& sign, const std::string& rz) {
                success = Success { time, name, sign, rz };
                ++successes;
            },
            [this](const std::string& message, const std::string& code) { failures.push_back(message + "|" + code); });
    }

    size_t requestsTo(std::string_view path) const
    {
        size_t count = 0;
        for (const ApiRequest& request : server.requests())
            count += request.path == path;
        return count;
    }
    std::optional<ApiRequest> lastRequestTo(std::string_view path) const
    {
        std::optional<ApiRequest> found;
        for (const ApiRequest& request : server.requests()) {
            if (request.path == path)
                found = request;
        }
        return found;
    }
    bool waitForRequests(std::string_view path, size_t count)
    {
        return runUntil([&] { return requestsTo(path) >= count; });
    }

    static HeadlessAlertPresenter& alerts()
    {
        return dynamic_cast<HeadlessAlertPresenter&>(UIAlertPresenters::defaultPresenter());
    }

    static constexpr const char* plainLogin = R"({"z":1,"b":"tester01","c":"pw123456","d":"mainsign",
        "e":"1700000000","sid":"s9","rz":0,"nrz":"1","isck":"0"})";
    static constexpr const char* keptNotice = R"({"code":1,"msg":"ok","data":{"content":"公告","status":0,"id":7}})";
    static constexpr const char* twoSubAccounts = R"({"code":1,"msg":"","headimage":"","data":[
        {"nickname":"小号一","username":"sub1","sign":"subsign1","login_time":"1700000100","lasttime":true},
        {"nickname":"小号二","username":"sub2","sign":"subsign2","login_time":"1700000200","lasttime":false}]})";

    // The replies of one login up to the sub-account list (the server uses
    // each scripted reply once, in order); the notice id 7 is the kept one.
    void replyPlainLogin(const std::string& login = plainLogin, const std::string& notice = keptNotice,
        const std::string& list = twoSubAccounts)
    {
        server.replyJson("login/dologin", login);
        server.replyJson("Sdkmsg/getmsg", notice);
        server.replyJson("login/xiaohao", list);
        ShareVale::sharedInstance().setNoticeId("7");
    }

    // A tap through hit-testing in the middle of `view` as it lies now.
    void tapView(const UIView& view)
    {
        const CGRect rect = view.convertRectToWindow(view.bounds());
        const CGPoint middle { rect.x + rect.width / 2, rect.y + rect.height / 2 };
        touch(UITouchPhase::Began, middle);
        touch(UITouchPhase::Ended, middle);
    }
    static bool listShown(PLLoginVC& screen)
    {
        PLSubView* list = screen.subNameView();
        return list && list->superview() && !list->dataSource().empty();
    }

    // The newest success and how many there were.
    std::optional<Success> success;
    int successes { 0 };
    std::vector<std::string> failures;
};

} // namespace vorel::test
