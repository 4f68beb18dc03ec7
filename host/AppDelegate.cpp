// Launch follows the order the runtime needs: the runtime first (it makes the
// player and its context), then the controller around its view, then the
// library, whose init result is the signal to start the game. The loading
// view lies over the game's view until the game asks for a login or draws its
// first frame, whichever comes first.
#include "host/AppDelegate.h"

#include "host/HostMessageBridge.h"
#include "host/HostNotifications.h"
#include "host/ViewController.h"
#include "platform/channel/AggregatorNotifications.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIImageView.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/VorelNativeIOS.h"

namespace vorel {

namespace {

// Compared with both the runtime's current state and the state handed to the change callback; any
// other text counts as reachable.
constexpr const char* notReachable = "NotReachable";

} // namespace

// Only stores what launch will need; the runtime, controller and bridge are made in
// applicationDidFinishLaunchingWithOptions, so the handlers that can run earlier test m_native
// first.
AppDelegate::AppDelegate(Environment environment, HostSettings settings,
    std::vector<std::pair<std::string, std::string>> runtimeOptions, std::optional<UserInterfaceIdiom> idiom)
    : m_environment(environment)
    , m_settings(std::move(settings))
    , m_runtimeOptions(std::move(runtimeOptions))
    , m_idiom(idiom)
{
    VOREL_ASSERT_MAIN_THREAD();
}

AppDelegate::~AppDelegate()
{
    // The observers capture this, so they go before anything they use is torn down.
    m_environment.center.removeObserver(this);
    // The bridge was built on a reference to *m_native and a callback into this object, so it is
    // dropped while both still exist.
    m_bridge = nullptr;
    // The last frame the runtime presents still shows what lies over it.
    if (m_native)
        m_native->destroy();
    hideLoadingView();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication* application, const JsonValue& launchOptions)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_native = std::make_unique<VorelNativeIOS>();
    // StringRef does not copy: the value points into m_runtimeOptions, which the delegate keeps.
    // The length is passed, so the text is not measured up to a null character.
    for (const auto& [key, value] : m_runtimeOptions)
        m_native->setOptionForKey(JsonValue(rapidjson::StringRef(value.c_str(), value.size())), key);
    // A reference, so these settings land in the runtime's own configuration, and they must be
    // made before initWithViewController below.
    VorelNativeConfig& config = m_native->config();
    config.showFPS = m_settings.showFPS;
    config.enableGLBatch = m_settings.nativeGLBatch;
    config.fpsLogTime = 30;
    config.disableNativeRender = false;
    config.clearCache = false;
    config.useCutout = false;

    m_viewController
        = std::make_unique<ViewController>(m_environment.center, m_environment.aggregator, m_environment.alerts);
    // The runtime creates the view and the controller takes it, so this has to come before the
    // runtime is initialised with that controller.
    m_viewController->initWithEAGLView(m_native->createEAGLView());
    m_bridge = std::make_unique<HostMessageBridge>(*m_native, m_environment.aggregator, m_environment.center,
        m_environment.pasteboard, [this] { hideLoadingView(); });

    const bool ok = m_native->initWithViewController(m_viewController.get());
    if (ok) {
        NotificationCenter& center = m_environment.center;
        // The observers are added before the aggregator is initialised, so its result finds a
        // listener however early it is posted. When the runtime fails to initialise, none of this
        // happens and launch returns false.
        center.addObserver(this, AggregatorNotification::init, nullptr,
            [this](const Notification& notification) { aggregatorInitResult(notification.userInfo); });
        center.addObserver(this, HostNotification::loginSuccess, nullptr,
            [this](const Notification& notification) { onClickLoginCallback(notification.userInfo); });
        center.addObserver(
            this, HostNotification::logoutSuccess, nullptr, [this](const Notification&) { onLogoutCallback(); });
        AggregatorInitConfigure configure;
        configure.productKey = m_settings.productKey;
        configure.productCode = m_settings.productCode;
        m_environment.aggregator.initWithConfigApplicationDidFinishLaunchingWithOptions(
            configure, application, launchOptions);
        showLoadingView();
    }
    return ok;
}

void AppDelegate::aggregatorInitResult(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Info, "init result:%s", toJsonText(userInfo).c_str());
    // Starts as a failure and changes only for an integer "error" member. {"error":0} starts the
    // game; {"error":"0"}, a missing member or a payload that is not an object leaves -1 and shows
    // the failure tip.
    int64_t error = -1;
    if (userInfo.IsObject()) {
        auto member = userInfo.FindMember("error");
        if (member != userInfo.MemberEnd() && member->value.IsInt64())
            error = member->value.GetInt64();
    }
    if (error == 0) {
        log(LogLevel::Info, "初始化成功");
        startGame();
        return;
    }
    log(LogLevel::Warning, "渠道初始化失败");
    postTips("SDK初始化失败");
}

void AppDelegate::startGame()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The game's script may call the host as soon as it runs, so the interfaces are registered
    // before either path below can start it.
    m_bridge->setExternalInterfaces();
    // An entry package, when set, replaces the address worked out from the settings and the device
    // idiom.
    m_entryUrl = m_entryPackage ? *m_entryPackage : entryUrlFor(m_settings, m_settings.entryBaseUrl, m_idiom);
    // The network matters only for a remote entry: a package or a local entry starts at once even
    // when offline.
    if (m_entryPackage || m_entryIsLocal || m_native->getNetworkState() != notReachable) {
        m_native->startGame(m_entryUrl);
        return;
    }
    log(LogLevel::Info, "The network is not reachable: the game starts when it is");
    // The callback can outlive the delegate, so it holds a weak handle and not this. Once m_self
    // is gone, lock() yields null and the queued block does nothing.
    std::weak_ptr<AppDelegate*> self = m_self;
    m_native->setNetworkStatusChangeCallback([self](const std::string& state) {
        if (state == notReachable)
            return;
        // Starting the game belongs on the main thread, so the callback only queues the work. The
        // handle is locked inside the block because the delegate may go away between queuing and
        // running.
        DispatchQueue::main().async([self] {
            // The embedding API starts a game once; later changes queue no-ops.
            if (auto delegate = self.lock())
                (*delegate)->m_native->startGame((*delegate)->m_entryUrl);
        });
    });
}

void AppDelegate::showLoadingView()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* view = m_viewController ? m_viewController->view() : nullptr;
    // Removes an earlier loading view first, so a second call replaces it and does not stack
    // another. Without a controller view the new one gets an empty frame and is attached to
    // nothing.
    hideLoadingView();
    m_imageView = std::make_unique<UIImageView>(view ? view->bounds() : CGRect {},
        UIImage::imageNamed(m_settings.loadingImageName, m_environment.bundle), UIViewContentMode::ScaleAspectFill);
    if (view)
        view->addSubview(m_imageView.get());
}

// Does nothing when no loading view is up, so the bridge's callback, showLoadingView and the
// destructor can each call it in any order.
void AppDelegate::hideLoadingView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_imageView)
        m_imageView->removeFromSuperview();
    m_imageView.reset();
}

// Resigning active is only passed on; the runtime keeps running until the app really enters the
// background.
void AppDelegate::applicationWillResignActive(UIApplication* application)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationWillResignActive(application);
}

void AppDelegate::applicationDidEnterBackground(UIApplication* application)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The runtime is paused before the aggregator hears of the change, and resumed before it in
    // applicationWillEnterForeground. Before launch there is no runtime, and only the aggregator
    // is told.
    if (m_native)
        m_native->pause();
    m_environment.aggregator.applicationDidEnterBackground(application);
}

void AppDelegate::applicationWillEnterForeground(UIApplication* application)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_native)
        m_native->resume();
    m_environment.aggregator.applicationWillEnterForeground(application);
}

void AppDelegate::applicationDidBecomeActive(UIApplication* application)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationDidBecomeActive(application);
}

void AppDelegate::applicationWillTerminate(UIApplication* application)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationWillTerminate(application);
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    UIApplication* application, const std::string& deviceToken)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    UIApplication* application, const std::string& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationDidFailToRegisterForRemoteNotificationsWithError(application, error);
}

void AppDelegate::applicationDidReceiveRemoteNotification(UIApplication* application, const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.applicationDidReceiveRemoteNotification(application, userInfo);
}

// Like the other two URL handlers, reports the URL as handled whatever the aggregator makes of it.
bool AppDelegate::applicationHandleOpenURL(UIApplication* application, const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.openURLApplication(url, application);
    return true;
}

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(UIApplication* application, const std::string& url,
    const std::string& sourceApplication, const JsonValue& annotation)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.openURLSourceApplicationApplicationAnnotation(
        url, sourceApplication, application, annotation);
    return true;
}

bool AppDelegate::applicationOpenURLOptions(
    UIApplication* application, const std::string& url, const JsonValue& options)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_environment.aggregator.openURLApplicationOptions(url, application, options);
    return true;
}

// Only shows a tip asking the player to free memory; nothing is released here.
void AppDelegate::applicationDidReceiveMemoryWarning(UIApplication*)
{
    VOREL_ASSERT_MAIN_THREAD();
    postTips("手机内存已满，请及时释放内存,否则游戏会有闪退风险！");
}

// Passes the login text from "strInfo" to the game's onUserInfo. If the member is missing or not a
// string, the game is still called, with an empty string. m_native needs no test, because the
// observer that leads here is added only after the runtime has initialised.
void AppDelegate::onClickLoginCallback(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::string login;
    if (userInfo.IsObject()) {
        auto member = userInfo.FindMember("strInfo");
        if (member != userInfo.MemberEnd() && member->value.IsString())
            login = member->value.GetString();
    }
    m_native->callExternalInterfaceValue("onUserInfo", login);
}

void AppDelegate::onLogoutCallback()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_native->callExternalInterfaceValue("onLogout", "");
}

void AppDelegate::postTips(const char* tips)
{
    JsonDocument info(rapidjson::kObjectType);
    // The text is copied with the document's allocator, so the document owns it. The document is a
    // local whose address goes to post(), so an observer that needs the tip after postTips returns
    // must copy it.
    info.AddMember("tips", JsonValue(tips, info.GetAllocator()), info.GetAllocator());
    m_environment.center.post(HostNotification::alertTips, nullptr, &info);
}

} // namespace vorel
