// ViewController: the host's view controller. It holds the game's view, asks
// the channel-aggregation library to log in when the game wants a login, turns
// the library's login, logout and pay results into the host's notifications and
// log lines, and shows the host's alerts.
// REQUIRES: main thread only. The centre, the aggregator and the alert
// presenter outlive the controller.
#pragma once

#include "platform/uikit/UIViewController.h"
#include "rt2/base/Json.h"

#include <string>

namespace vorel {

class ChannelAggregator;
class NotificationCenter;
class UIAlertPresenter;
class UIView;

class ViewController : public UIViewController {
public:
    ViewController(NotificationCenter& center, ChannelAggregator& aggregator, UIAlertPresenter& alerts);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Takes `view` (the game's, null without views) as its view and starts
    // observing the login request, the library's results and "alert_tips".
    void initWithEAGLView(UIView* view);

    // Asks the library for a login; the outcome comes as its login notification.
    void loginFunction();
    // An alert titled "提示" with `text` and one button "确定" that only closes it.
    void rbAlertContent(const std::string& text);

    void aggregatorLoginResult(const JsonValue& userInfo);
    void aggregatorLogoutResult(const JsonValue& userInfo);
    void aggregatorRechargeResult(const JsonValue& userInfo);
    void aggregatorPauseOver();
    void alerTips(const JsonValue& userInfo);

private:
    NotificationCenter& m_center;
    ChannelAggregator& m_aggregator;
    UIAlertPresenter& m_alerts;
};

} // namespace vorel
