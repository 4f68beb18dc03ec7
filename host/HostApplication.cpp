// The host plays UIApplicationMain: it makes the delegate, launches it, makes
// it active and runs the main run loop, then tells it the application ends.
// Frames are counted on a display link of the screen's refreshes, which fires
// after the runtime's own link in each of them: downloads, channel results and
// game messages arrive in real time, so a run of N frames shows what N frames
// on a device would. The count starts at the game's first frame on the screen,
// so that however long the loading took, the run ends on the game's Nth frame.
// The runtime's GL view takes its storage from the host's drawable (the
// window's, or the offscreen one) and presents the runtime's screen frames to
// it; the screenshot is the frame the drawable last received. The window's
// events are served on the same display link, before each frame is counted.
#include "host/HostApplication.h"

#include "host/AppDelegate.h"
#include "host/ApplicationEventRelay.h"
#include "host/BundledGameServer.h"
#include "host/HostMessageBridge.h"
#include "host/HostSettings.h"
#include "host/HostWindow.h"
#include "host/LocalGame.h"
#include "host/PlatformSdkHost.h"
#include "host/ViewsOverlay.h"
#include "host/WindowCompositor.h"
#include "host/WindowViewEvents.h"
#include "platform/alipay/AlipayClient.h"
#include "platform/channel/ChannelAggregator.h"
#include "platform/channel/ScriptedChannel.h"
#include "platform/coremotion/MotionSensorFeeder.h"
#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"
#include "platform/uikit/MemoryPressureMonitor.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"

#include <chrono>
#include <cstdlib>
#include <png.h>

namespace vorel {

namespace {

constexpr const char* applicationName = "vorel";
constexpr const char* settingsFileName = "settings.json";
constexpr const char* channelFileName = "channel.json";
constexpr const char* bundledGameFolder = "game";

bool isDisplayPresent()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

// A minimal RGBA writer for screenshots; the image codecs will bring the real
// encoder. Rows run top-down.
bool writePng(const std::string& path, const PresentedFrame& frame, FILE* messages)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, frame.pixels.data(), png_int_32(frame.width) * 4, nullptr)) {
        std::fprintf(messages, "Cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

std::optional<ChannelOutcomes> loadChannelOutcomes(
    const std::string& flag, const ApplicationPaths& paths, std::string& error)
{
    if (!flag.empty())
        return ChannelOutcomes::fromFile(flag, error);
    const auto bundled = paths.bundle() / channelFileName;
    std::error_code ignored;
    if (std::filesystem::exists(bundled, ignored))
        return ChannelOutcomes::fromFile(bundled, error);
    return ChannelOutcomes();
}

// An --entry URL ending in "/" is a base URL; any other names the page itself,
// which then stands for both the phone and the tablet page.
void applyEntryFlag(const std::string& entry, HostSettings& settings)
{
    const size_t slash = entry.rfind('/');
    settings.entryBaseUrl = entry.substr(0, slash + 1);
    if (slash + 1 < entry.size())
        settings.phoneEntryPage = settings.tabletEntryPage = entry.substr(slash + 1);
}

// The runtime's context, whose state (Idle until the page has loaded or
// failed to, Running once it showed the game's first frame) is read at once,
// where the runtime's report of it reaches the host's bridge a turn of the
// run loop later. Null before the game starts.
const iOSNativeContext* runtimeContextOf(const AppDelegate& delegate)
{
    const VorelNativeIOS* native = delegate.native();
    const VorelNativePlayer_ios* player = native ? native->player().get() : nullptr;
    return player ? player->getContext() : nullptr;
}

// A page that did not load, headless: the line the run ends with.
struct FailedLoad {
    std::string url;
    std::string cause;
};

} // namespace

const PresentedFrame& HostApplication::presentedFrameNow() const
{
    return m_window ? m_window->lastPresentedFrame() : m_drawable.lastPresentedFrame();
}

int HostApplication::run(FILE* messages, FILE* errors)
{
    std::fprintf(messages, "vorel runtime %.*s (build %.*s)\n", int(runtimeVersion.size()), runtimeVersion.data(),
        int(runtimeBuildVersion.size()), runtimeBuildVersion.data());

    auto paths = ApplicationPaths::resolve(applicationName, m_options.bundleFolder, m_options.dataFolder);
    if (!paths) {
        std::fprintf(messages, "Cannot prepare the data folder\n");
        return 1;
    }
    std::string error;
    auto settings = HostSettings::load(paths->bundle() / settingsFileName, m_options.settings, error);
    if (!settings) {
        std::fprintf(messages, "%s\n", error.c_str());
        return 1;
    }
    // A local game is checked before anything is written, so that a wrong
    // path leaves no trace.
    std::optional<LocalGame> localGame;
    const std::string& entry = m_options.entryUrl;
    if (!entry.empty() && LocalGame::isLocalPath(entry)) {
        const HostSettings& chosen = *settings;
        localGame = LocalGame::find(entry, entryUrlFor(chosen, "", chosen.deviceIdiom), error);
        if (!localGame) {
            std::fprintf(messages, "%s\n", error.c_str());
            return 2;
        }
    } else if (!entry.empty()) {
        applyEntryFlag(entry, *settings);
    }
    auto outcomes = loadChannelOutcomes(m_options.channelConfiguration, *paths, error);
    if (!outcomes || !paths->createDataFolders()) {
        std::fprintf(messages, "%s\n", outcomes ? "Cannot prepare the data folder" : error.c_str());
        return 1;
    }
    std::unique_ptr<BundledGameServer> gameServer;
    std::optional<std::filesystem::path> package;
    if (localGame && localGame->kind() == LocalGame::Kind::Package) {
        package = localGame->packageFile(paths->temporary(), error);
        if (!package) {
            std::fprintf(messages, "%s\n", error.c_str());
            return 1;
        }
        std::fprintf(messages, "Playing the mini-game package %s\n", localGame->root().c_str());
    } else if (localGame || settings->entryBaseUrl.empty()) {
        const auto root = localGame ? localGame->root() : paths->bundle() / bundledGameFolder;
        gameServer = BundledGameServer::start(root);
        if (!gameServer) {
            std::fprintf(messages, "Cannot serve %s\n", root.c_str());
            return 1;
        }
        settings->entryBaseUrl = gameServer->baseUrl();
    }
    const bool sized = m_options.screenWidth > 0 && m_options.screenHeight > 0;
    std::unique_ptr<HostWindow> window;
    if (!m_options.headless && isDisplayPresent()) {
        const int width = sized ? m_options.screenWidth : windowWidth;
        const int height = sized ? m_options.screenHeight : windowHeight;
        window = HostWindow::open(applicationName, width, height);
        m_window = window.get();
        if (window)
            std::fprintf(messages, "Showing the game in a %dx%d window\n", width, height);
        else
            std::fprintf(
                messages, "A display is present, but no window opens on it (see the log): rendering headless\n");
    }
    // Alerts, the clipboard and the screen are the window's while there is one.
    UIAlertPresenter& alerts = window ? window->alertPresenter() : m_alerts;
    UIAlertPresenters::setDefault(&alerts);
    UIPasteboard::setGeneral(window ? &window->pasteboard() : nullptr);

    if (sized)
        m_drawable.setSize(m_options.screenWidth, m_options.screenHeight);
    // The runtime's GL view presents to the drawable, a screen of its size.
    const CGSize screenSize
        = window ? window->size() : CGSize { float(m_drawable.width()), float(m_drawable.height()) };
    UIScreen::mainScreen().setBounds({ 0, 0, screenSize.width, screenSize.height });
    UIScreen::mainScreen().setNativeScale(1);
    // The screen's shape is its orientation; a game may turn it later.
    UIApplication::sharedApplication().setStatusBarOrientation(screenSize.width < screenSize.height
            ? UIInterfaceOrientation::Portrait
            : UIInterfaceOrientation::LandscapeRight);
    // The device kind the host plays: it chooses the entry page and the
    // system the user agent names.
    UIDevice::currentDevice().setUserInterfaceIdiom(settings->deviceIdiom);
    auto platform = std::make_shared<UIKitPlayerPlatform>(window ? &window->drawable() : &m_drawable);
    platform->setBundleInfo({
        { "CFBundleName", settings->appName },
        { "CFBundleIdentifier", settings->appId },
        { "CFBundleShortVersionString", settings->appVersionName },
        { "CFBundleVersion", settings->appVersionCode },
    });
    if (m_options.unthrottled)
        platform->setRefreshRate(UIKitPlayerPlatform::unthrottledRefreshRate);
    if (window)
        window->setOverlay(viewsOverlay(platform));
    // The application's other windows (the SDK's screens, alerts) go over the
    // game's frames on the GPU, in the window and headless alike.
    WindowCompositor compositor([&platform] { return &platform->window(); });
    EAGLDrawable& screen = window ? window->drawable() : m_drawable;
    screen.setCompositor(&compositor);
    VorelNativePlayer_ios::Environment environment;
    environment.services = std::make_shared<iOSRuntimeServices>();
    environment.platform = platform;
    environment.paths = *paths;
    VorelNativePlayer_ios::setEnvironment(std::move(environment));
    NotificationCenter& center = platform->notificationCenter();
    // A game that asks for the other orientation ("deviceOrientation" of its
    // "game.json") turns the screen: the window, or the headless screen,
    // swaps its sides, and the views follow.
    center.addObserver(this, UIApplication::didChangeStatusBarFrameNotification, nullptr,
        [this, &window, &platform](const Notification&) {
            const CGRect bounds = UIScreen::mainScreen().bounds();
            const UIInterfaceOrientation orientation = UIApplication::sharedApplication().statusBarOrientation();
            const bool portrait = orientation == UIInterfaceOrientation::Portrait
                || orientation == UIInterfaceOrientation::PortraitUpsideDown;
            if (bounds.width == bounds.height || portrait == (bounds.width < bounds.height))
                return;
            const CGSize turned { bounds.height, bounds.width };
            if (window)
                window->setSize(turned);
            else
                m_drawable.setSize(int(turned.width), int(turned.height));
            applyScreenBounds({ 0, 0, turned.width, turned.height }, *platform);
        });
    // With a platform to talk to (and no stand-in asked for on the command
    // line), the platform SDK's plug-in is the channel; its windows go over
    // the game's.
    std::unique_ptr<PlatformSdkHost> platformSdk;
    if (!settings->platformBaseUrl.empty() && m_options.channelConfiguration.empty()) {
        platformSdk
            = std::make_unique<PlatformSdkHost>(*paths, settings->platformBaseUrl, settings->platformRequestDeadline);
        std::fprintf(messages, "Signing in at %s\n", settings->platformBaseUrl.c_str());
    }
    ChannelAggregator aggregator(center,
        platformSdk ? platformSdk->makeChannel(center)
                    : std::make_unique<ScriptedChannel>(center, DispatchQueue::main(), std::move(*outcomes)));
    // The machine's motion sensors feed the game's tilt and compass from the start.
    auto motionSensors
        = MotionSensorFeeder::forMachine(MotionSensorSource::shared(), RunLoop::main(), m_options.iioDevicesFolder);
    KeyValueList runtimeOptions = m_options.runtimeOptions;
    // A package runs in mode 1 unless the user asks for another mode.
    if (package)
        runtimeOptions.insert(runtimeOptions.begin(), { "runtime.mode", "1" });
    auto delegate = std::make_unique<AppDelegate>(
        AppDelegate::Environment { center, aggregator, alerts, UIPasteboard::generalPasteboard(), paths->bundle() },
        *settings, std::move(runtimeOptions), settings->deviceIdiom);
    if (package)
        delegate->setEntryPackage(package->string());
    if (gameServer)
        delegate->setEntryIsLocal();
    const JsonValue noLaunchOptions;
    // Launching, the application is inactive; once launched it becomes
    // active, and from then on its moves reach the delegate.
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Inactive);
    delegate->applicationDidFinishLaunchingWithOptions(nullptr, noLaunchOptions);
    auto relay = std::make_unique<ApplicationEventRelay>(center, *delegate, DispatchQueue::main());
    // The Alipay app answers by handing the application a URL.
    AlipayClient::defaultService().setQueueAndURLPath(
        DispatchQueue::main(), [&relay](const std::string& url) { relay->openURL(url); });
    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Active);
    // The system's memory pressure is the application's memory warning: the
    // runtime's memory watcher and texture manager answer it, and the
    // delegate shows its alert.
    auto memoryPaths = MemoryPressureMonitor::systemPaths();
    if (!m_options.memoryEventsPath.empty())
        memoryPaths = { {}, m_options.memoryEventsPath, {} };
    auto memoryMonitor = std::make_unique<MemoryPressureMonitor>(
        RunLoop::main(), [] { UIApplication::sharedApplication().receiveMemoryWarning(); }, memoryPaths);

    // After the runtime's frame of each refresh, so that the count sees the
    // frame that showed the game first.
    auto displayLink = platform->createAfterFramesLink();
    // A window stays until it is closed; headless, a run without a frame count
    // lasts long enough for the game to load and draw.
    const int64_t frames = m_options.frames ? *m_options.frames : window ? 0 : defaultHeadlessFrames;
    // Counted from the page's load (or, in a window, its failure) until the
    // game shows its first frame, then again from that frame: however long
    // the loading took, the run ends on the game's Nth frame, and a game that
    // shows none within `frames` of its load ends the run there. A page still
    // loading after the load limit ends it too. Headless, where nobody sees
    // what the runtime shows of a failure, a page that did not load ends the
    // run as a failure.
    int64_t framesDrawn = 0;
    enum class Stage { Loading, Loaded, Shown } stage = Stage::Loading;
    std::optional<FailedLoad> failedLoad;
    const auto loadingStarted = std::chrono::steady_clock::now();
    const std::chrono::seconds loadLimit(m_options.loadLimitSeconds);
    // The page the run waits for: the one the game was started with, else
    // the one it will be started with.
    const auto awaitedPage = [&] {
        if (!delegate->entryUrl().empty())
            return delegate->entryUrl();
        return package ? package->string() : entryUrlFor(*settings, settings->entryBaseUrl, settings->deviceIdiom);
    };
    uint64_t compositesAtLastTick = compositor.compositeCount();
    displayLink->start([&](double) {
        if (window && !window->serveEvents(*platform)) {
            RunLoop::main().stop();
            return;
        }
        if (window)
            window->showWaitingFrame();
        // Until the game's first frame, the window shows the loading view
        // on its own, as the phone's compositor would. When the application's
        // windows changed while the game presented nothing for a whole tick
        // (it stalls, or has not drawn yet), they are shown over its last frame.
        if (window && delegate->loadingView())
            window->presentViewsAlone();
        else if (compositor.compositeCount() == compositesAtLastTick && compositor.hasChanges())
            screen.presentAgain();
        compositesAtLastTick = compositor.compositeCount();
        const iOSNativeContext* context = runtimeContextOf(*delegate);
        const RuntimeState state = context ? context->state : RuntimeState::Idle;
        if (!window && state == RuntimeState::Error) {
            const PageLoadFailure failure = context->loadFailure.value_or(PageLoadFailure {});
            failedLoad = FailedLoad { failure.url.empty() ? awaitedPage() : failure.url,
                context->loadFailure ? describePageLoadCause(failure) : "the runtime reported an error (see the log)" };
            RunLoop::main().stop();
            return;
        }
        if (stage == Stage::Loading && state != RuntimeState::Idle) {
            stage = Stage::Loaded;
            framesDrawn = 0;
        }
        if (stage != Stage::Shown && state == RuntimeState::Running) {
            stage = Stage::Shown;
            framesDrawn = 0;
        }
        ++framesDrawn;
        if (stage == Stage::Loading) {
            if (frames && std::chrono::steady_clock::now() - loadingStarted >= loadLimit) {
                const long long seconds = loadLimit.count();
                if (window)
                    std::fprintf(messages, "The page did not load within %lld s\n", seconds);
                else if (delegate->entryUrl().empty())
                    failedLoad = FailedLoad { awaitedPage(),
                        "the game had not asked for it after " + std::to_string(seconds) + " s (see the log)" };
                else
                    failedLoad = FailedLoad { awaitedPage(), "still loading after " + std::to_string(seconds) + " s" };
                RunLoop::main().stop();
            }
            return;
        }
        if (framesDrawn == frames)
            RunLoop::main().stop();
    });
    RunLoop::main().run();
    displayLink->stop();
    m_entryUrl = delegate->entryUrl();
    if (HostMessageBridge* bridge = delegate->bridge())
        m_runtimeState = bridge->runtimeState();

    UIApplication::sharedApplication().setApplicationState(UIApplicationState::Inactive);
    delegate->applicationWillTerminate(nullptr);
    memoryMonitor = nullptr;
    AlipayClient::defaultService().setQueueAndURLPath(DispatchQueue::main(), nullptr);
    relay = nullptr;
    delegate = nullptr;
    motionSensors = nullptr;
    center.removeObserver(this);
    // Blocks still queued find their owners gone and do nothing.
    RunLoop::main().runUntilIdle();
    VorelNativePlayer_ios::setEnvironment({});
    screen.setCompositor(nullptr);
    UIAlertPresenters::setDefault(nullptr);
    UIPasteboard::setGeneral(nullptr);
    m_lastFrame = window ? window->lastPresentedFrame() : m_drawable.lastPresentedFrame();
    m_window = nullptr;
    if (window && window->isClosed())
        std::fprintf(messages, "The window was closed\n");

    for (const auto& alert : m_alerts.shownAlerts())
        std::fprintf(messages, "Alert: %s: %s\n", alert->title().c_str(), alert->message().c_str());
    if (!m_entryUrl.empty())
        std::fprintf(messages, "Game: %s\n", m_entryUrl.c_str());
    if (!m_runtimeState.empty())
        std::fprintf(messages, "State: %s\n", m_runtimeState.c_str());
    // No screenshot: no page was shown. The line comes last where both streams
    // meet.
    if (failedLoad) {
        std::fflush(messages);
        std::fprintf(errors, "The page %s did not load: %s\n", failedLoad->url.c_str(), failedLoad->cause.c_str());
        return 1;
    }
    if (!m_options.screenshotPath.empty()) {
        const PresentedFrame& frame = m_lastFrame;
        if (frame.pixels.empty()) {
            std::fprintf(messages, "No frame was presented\n");
            return 1;
        }
        if (!writePng(m_options.screenshotPath, frame, messages))
            return 1;
        std::fprintf(messages, "Wrote %s (%dx%d, frame %lld)\n", m_options.screenshotPath.c_str(), frame.width,
            frame.height, static_cast<long long>(framesDrawn));
    }
    return 0;
}

} // namespace vorel
