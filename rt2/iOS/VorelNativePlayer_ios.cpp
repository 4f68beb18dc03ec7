// The player: the singleton that owns the runtime context and carries the
// runtime's life (start, nested pause and resume, stop, destroy, reload) and the
// host's small hooks. Everything that touches the context runs inside the
// runtime's EAGL context scope.
#include "rt2/iOS/VorelNativePlayer_ios.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/PhotoAlbum.h"
#include "platform/uikit/UIApplication.h"
#include "rt2/base/FrameMemoryPolicy.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/MemoryUsageInfo.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/ImageCache.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/core/NetworkStateListener.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/iOS/FPSBoardIos.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelRenderTicker.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/Network.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace vorel {

namespace {

// Owned here until destroy() clears it; the next getInstance() then makes a new player.
std::shared_ptr<VorelNativePlayer_ios> s_instance;
// Copied into each new player, so a change reaches only players made later. cleanGameCache is
// static and reads its folders from here, not from a player.
VorelNativePlayer_ios::Environment s_environment;

// True when `folder` lies strictly inside `data` and is none of the standard
// folders (Documents, Library, tmp), which hold more than a game's cache.
// Both are resolved through existing symbolic links first.
bool isRemovableCacheFolder(const std::filesystem::path& folder, const ApplicationPaths& paths)
{
    std::error_code error;
    // weakly_canonical accepts a path whose last parts do not exist yet, so a cache folder that
    // was never made does not count as an error.
    const auto resolvedFolder = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const auto data = std::filesystem::weakly_canonical(paths.data(), error);
    if (error)
        return false;
    // With data at /data/app, the folder /data/app/Library/games gives "Library/games" and passes,
    // /data/app itself gives "." and /data/other gives "../other", which are both refused. The
    // comparison is by whole path component, so a folder whose name merely begins with two dots is
    // not taken for a step upwards.
    const auto relative = resolvedFolder.lexically_relative(data);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return false;
    for (const auto& standard : { paths.documents(), paths.library(), paths.temporary() }) {
        const auto resolvedStandard = std::filesystem::weakly_canonical(standard, error);
        if (!error && resolvedStandard == resolvedFolder)
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<VorelNativePlayer_ios> VorelNativePlayer_ios::getInstance()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The constructor is private to this route, hence plain new instead of make_shared. The
    // environment is passed by value, so a player made after destroy() gets the same one again.
    if (!s_instance)
        s_instance = std::shared_ptr<VorelNativePlayer_ios>(new VorelNativePlayer_ios(s_environment));
    return s_instance;
}

void VorelNativePlayer_ios::setEnvironment(Environment environment)
{
    VOREL_ASSERT_MAIN_THREAD();
    s_environment = std::move(environment);
}

// Before: the folder Library + "/games" was removed, whatever the option
// "cachePath" said, so a game whose cache had been moved kept it, and nothing
// checked what was removed. Now the folder is the work directory that start
// chooses (the option "cachePath", else Library, plus "games" in runtime mode
// 0), and it is removed only when it lies inside the application's data folder
// and is not one of its standard folders. Pinned by
// PlayerGameCache.RemovesTheFolderTheCacheIsIn and PlayerGameCache.RefusesFoldersOutsideTheDataFolder.
void VorelNativePlayer_ios::cleanGameCache()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!s_environment.paths) {
        log(LogLevel::Error, "cleanGameCache: the application's folders are not known; nothing removed");
        return;
    }
    const ApplicationPaths& paths = *s_environment.paths;
    const bool moved = RuntimeOptions::has("cachePath");
    std::string folder = moved ? RuntimeOptions::get("cachePath") : paths.library().string();
    // An option that is set but empty ends here: back() below needs at least one character, and an
    // empty path would otherwise turn into "/games" at the root of the file system.
    if (folder.empty()) {
        log(LogLevel::Error, "cleanGameCache: the cache path is empty; nothing removed");
        return;
    }
    if (folder.back() != '/')
        folder += '/';
    // In mode 0 a cache path of /data/app/Library/store gives /data/app/Library/store/games. In
    // other modes the path is taken as it is; without "cachePath" that is Library itself, which
    // the check below refuses.
    if (!RuntimeOptions::getInt("runtime.mode", 0))
        folder += "games";
    if (!isRemovableCacheFolder(folder, paths)) {
        log(LogLevel::Error, "cleanGameCache: %s is not a cache folder inside %s; nothing removed", folder.c_str(),
            paths.data().c_str());
        return;
    }
    // With an error code, remove_all does not throw on file system errors, and a folder that does
    // not exist is no error.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string VorelNativePlayer_ios::getRuntimeVersion(int kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (kind == 1)
        return std::string(runtimeBuildVersion);
    return std::string(runtimeVersion);
}

// Services and platform that the environment leaves null are replaced by the iOS ones. Paths and
// frame clock may stay null: the code then goes without folders, and frameTime() uses the time of
// day.
VorelNativePlayer_ios::VorelNativePlayer_ios(Environment environment)
    : m_services(environment.services ? std::move(environment.services) : std::make_shared<iOSRuntimeServices>())
    , m_platform(environment.platform ? std::move(environment.platform) : std::make_shared<PlayerPlatform>())
    , m_paths(std::move(environment.paths))
    , m_frameClock(std::move(environment.frameClock))
{
    VOREL_ASSERT_MAIN_THREAD();
    keepFreedMemoryForFrames();
    if (m_paths)
        PhotoAlbum::shared().setFolder(m_paths->data() / "Pictures");
    // The context is made before the root view, because the GL view is handed a plain pointer to
    // it. Wherever m_context is replaced or reset, the view has to be detached first, as stop()
    // does.
    enterEAGLContext();
    makeContext();
    exitEAGLContext();
    m_platform->createRootView();
    m_platform->setGLViewContext(m_context.get());
    m_networkStateListener = m_services->createNetworkStateListener();
    if (m_networkStateListener)
        m_networkStateListener->start();
    // The handler captures `this` without owning it, so the destructor has to take it away again.
    setJSConsoleViewHandler([this](std::string_view text) { addJSConsoleLog(text); });
}

VorelNativePlayer_ios::~VorelNativePlayer_ios()
{
    setJSConsoleViewHandler(nullptr);
    m_platform->notificationCenter().removeObserver(this, UIApplication::didReceiveMemoryWarningNotification);
}

// Used by the constructor and by reload(), both inside the EAGL scope. The context gets a plain
// pointer back to this player, which owns it.
void VorelNativePlayer_ios::makeContext()
{
    m_context = std::make_unique<iOSNativeContext>(m_services, *m_platform);
    m_context->player = this;
}

// Runs at the first start and again in every reload(), so each step has to bear repeating. It
// expects the runtime options to be set already and leaves the loop to the caller.
void VorelNativePlayer_ios::start()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->observeDidEnterBackground([this] { onDidEnterBackground(); });
    m_memoryUsageInfo = std::make_unique<MemoryUsageInfo>();
    // Removing first keeps one registration after a reload; otherwise each reload would add
    // another observer for the same warning.
    m_platform->notificationCenter().removeObserver(this, UIApplication::didReceiveMemoryWarningNotification);
    m_platform->notificationCenter().addObserver(
        this, UIApplication::didReceiveMemoryWarningNotification, nullptr, [this](const Notification&) {
            if (m_memoryUsageInfo)
                m_memoryUsageInfo->handleMemoryWarning();
        });
    // The first frame after a start begins on a cleared buffer, whatever the previous run left in
    // the flag.
    m_clearScreenBuffer = true;
    static constexpr std::pair<const char*, const char*> bundleOptions[] = {
        { "CFBundleName", "app.name" },
        { "CFBundleIdentifier", "app.id" },
        { "CFBundleShortVersionString", "app.verName" },
        { "CFBundleVersion", "app.verCode" },
    };
    // These come after the host's options, so a value found in the bundle replaces one the host
    // gave under the same name; a key the bundle lacks leaves the option alone.
    for (const auto& [bundleKey, option] : bundleOptions) {
        if (auto value = m_platform->bundleValue(bundleKey))
            RuntimeOptions::set(option, *value);
    }

    enterEAGLContext();
    // After destroy() there is no context. The scope is left before returning so that enter and
    // exit stay paired.
    if (!m_context) {
        exitEAGLContext();
        return;
    }
    m_context->readPaths(m_paths ? m_paths->library().string() : std::string());
    m_platform->setGLViewContext(m_context.get());
    m_context->init();

    // The view size is published before launch(), so that what the launch runs can already read
    // it.
    const PlayerPlatform::ViewMetrics view = m_platform->glViewMetrics();
    ScreenMetrics::setViewSize(view.width, view.height, view.contentScale);

    m_context->launch();
    // The button needs both the option and a console view, so the host has to hand over its view
    // before the start.
    if (RuntimeOptions::getBool("jsConsole", false) && m_jsConsoleView)
        m_platform->createJSConsoleButton(m_jsConsoleView);
    if (RuntimeOptions::getInt("transparent", 0) == 1)
        m_platform->setGLViewTransparent();
    exitEAGLContext();
}

// Pauses nest, and only the outermost pair acts. Two pauses take the depth from 0 to 2 and the
// first does the work; the first resume() brings it to 1 and returns, the second reaches 0 and
// wakes the runtime.
void VorelNativePlayer_ios::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_context)
        return;
    if (m_context->pauseDepth++ > 0)
        return;
    enterEAGLContext();
    // From here update() returns early, so no ticks run until resume() sets the flag again.
    m_context->started = false;
    if (m_context->network)
        m_context->network->pause();
    if (m_context->mediaSystem)
        m_context->mediaSystem->pause();
    // The script hears of the pause after the network and the media system are already paused;
    // resume() likewise wakes both before it calls onResume.
    callJSMethod(m_context->nativeObject.get(), "onPause");
    if (m_context->splash)
        m_context->splash->pause();
    if (m_context->sensors)
        m_context->sensors->stopAll();
    exitEAGLContext();
}

void VorelNativePlayer_ios::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A resume without a pause before it is ignored, so the depth does not go below 0.
    if (!m_context || m_context->pauseDepth < 1)
        return;
    if (--m_context->pauseDepth > 0)
        return;
    enterEAGLContext();
    m_context->started = true;
    if (m_context->network)
        m_context->network->resume();
    if (m_context->mediaSystem)
        m_context->mediaSystem->resume();
    callJSMethod(m_context->nativeObject.get(), "onResume");
    if (m_context->splash)
        m_context->splash->resume();
    // The interval of tickFps is the time step handed to tick(). The counters are reset so that
    // the length of the pause is not taken for one long frame.
    m_context->tickFps.reset();
    m_context->presentFps.reset();
    if (m_context->sensors)
        m_context->sensors->restart();
    exitEAGLContext();
}

// The view lets go of the context before the context stops. The context itself stays allocated,
// since destroy() and reload() still swap its buffers before they reset it. destroy() passes true
// and reload() false, because startGame, which supplies the options, does not run again for a
// reload.
void VorelNativePlayer_ios::stop(bool clearOptions)
{
    VOREL_ASSERT_MAIN_THREAD();
    enterEAGLContext();
    m_platform->setGLViewContext(nullptr);
    if (m_context)
        m_context->stop(clearOptions);
    exitEAGLContext();
}

// Takes things down in dependency order: script handlers and observers first, then the context is
// stopped, the loop halted, the buffers swapped and the root view removed, all while the context
// still exists. A second call finds no context and skips that block.
void VorelNativePlayer_ios::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Clearing the singleton below may drop the last owner of this player.
    std::shared_ptr<VorelNativePlayer_ios> keepAlive = s_instance;
    enterEAGLContext();
    ExternalInterface::reset();
    m_platform->stopObservingDidEnterBackground();
    m_platform->notificationCenter().removeObserver(this, UIApplication::didReceiveMemoryWarningNotification);
    if (m_context) {
        stop(true);
        stopMainLoop();
        m_platform->swapBuffers(*m_context);
        m_platform->destroyRootView();
        m_context.reset();
    }
    m_networkStateListener.reset();
    FPSBoardIos::destroy();
    // stopMainLoop() above only halts the ticker; here it is also freed, and it is halted first in
    // case there was no context and the block above did not run.
    if (m_renderTicker) {
        m_renderTicker->stopMainLoop();
        m_renderTicker.reset();
    }
    // A player that is no longer the singleton must not clear its successor.
    if (s_instance.get() == this)
        s_instance.reset();
    exitEAGLContext();
}

// Replaces the context but keeps the player, the root view, the ticker and the network listener.
// The new context is attached to the view in start(), and the outer scope keeps the EAGL context
// entered across the whole exchange.
void VorelNativePlayer_ios::reload()
{
    VOREL_ASSERT_MAIN_THREAD();
    enterEAGLContext();
    stop(false);
    stopMainLoop();
    if (m_context) {
        m_platform->swapBuffers(*m_context);
        m_context.reset();
    }
    makeContext();
    m_platform->setGLViewNeedsLayout();
    start();
    startMainLoop();
    exitEAGLContext();
}

// One frame: prepare the buffer, tick the runtime, present if the tick asks for it, then clean up.
// The clean-up also runs after a tick that presented nothing.
void VorelNativePlayer_ios::update()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_context)
        return;
    enterEAGLContext();
    if (!m_context->started) {
        // Paused or stopped: no touches, timers or worker completions.
        exitEAGLContext();
        return;
    }
    // The buffer is cleared only for the first tick after a present. If one tick returns false and
    // the next true, the second draws over what the first left, and the tick after the present
    // starts cleared again.
    m_services->beginScreenFrame(*m_context, m_clearScreenBuffer);
    m_clearScreenBuffer = false;

    m_context->tickFps.tickAt(frameTime());
    m_context->lastFrameInterval = timevalSeconds(m_context->tickFps.lastInterval());
    // The time step is the measured interval between ticks, in seconds, not the nominal one of the
    // ticker.
    const bool present = m_context->tick(float(m_context->lastFrameInterval));
    if (present) {
        m_clearScreenBuffer = true;
        m_context->presentFps.tickAt(frameTime());
        m_platform->swapBuffers(*m_context);
        releaseHandedOverObjects();
    }
    // Between frames no script and no GL call runs: what the collector took
    // during the frame (canvas contexts) is torn down here, then the nodes
    // the page dropped.
    releaseCollectedObjects();
    if (m_context->domParser)
        m_context->domParser->releaseDroppedNodes();

    if (m_memoryUsageInfo) {
        // The state is passed on every frame, low or not, so the image cache also learns when the
        // shortage is over.
        const bool low = m_memoryUsageInfo->lowMemory();
        if (low)
            log(LogLevel::Warning, "getMemoryWarning");
        if (m_context->imageCache)
            m_context->imageCache->setLowMemory(low);
    }
    exitEAGLContext();
}

TimeOfDay VorelNativePlayer_ios::frameTime() const
{
    if (!m_frameClock)
        return currentTimeOfDay();
    // The clock counts seconds. 12.3456789 rounds to 12345679 microseconds and splits into 12
    // seconds and 345679 microseconds; rounding the whole number first keeps the second part below
    // 1000000.
    const int64_t microseconds = std::llround(m_frameClock->now() * 1e6);
    return { microseconds / 1000000, int32_t(microseconds % 1000000) };
}

void VorelNativePlayer_ios::addOptions(const JsonValue& options)
{
    VOREL_ASSERT_MAIN_THREAD();
    RuntimeOptions::setAll(options);
}

// Handlers are kept in ExternalInterface, not in the player, so they can be set before the start
// and last through a reload; destroy() drops them.
void VorelNativePlayer_ios::setRuntimeInterface(const std::string& name, ExternalInterfaceHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    ExternalInterface::addHandler(name, std::move(handler));
}

void VorelNativePlayer_ios::callVorelInterface(const std::string& name, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    ExternalInterface::callScript(name, value);
}

void VorelNativePlayer_ios::addJSConsoleLog(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_jsConsoleView)
        return;
    JsonDocument userInfo(rapidjson::kObjectType);
    auto& allocator = userInfo.GetAllocator();
    userInfo.AddMember("op", "addLog", allocator);
    // The text is copied with its length, as a string_view need not end in a null character. The
    // document lives only until this method returns, so an observer that needs the text later has
    // to copy it.
    userInfo.AddMember("value", JsonValue(text.data(), rapidjson::SizeType(text.size()), allocator), allocator);
    m_platform->notificationCenter().post("VorelJSConsoleEvent", m_jsConsoleView, &userInfo);
}

void VorelNativePlayer_ios::addChildView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->addChildView(view);
}

void VorelNativePlayer_ios::setFPSBoardEnable(bool enabled)
{
    VOREL_ASSERT_MAIN_THREAD();
    FPSBoardIos::initWithEnabled(enabled, m_platform->fpsBoardView());
}

void VorelNativePlayer_ios::offsetForKeyBoard(float offset, bool keyboardVisible)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->offsetForKeyBoard(offset, keyboardVisible);
}

// The view already exists since the constructor; this only sets the cut-out choice and hands it
// out.
UIView* VorelNativePlayer_ios::createNativeView(bool useCutout)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->setNotch(useCutout);
    return m_platform->rootView();
}

void VorelNativePlayer_ios::setLogLevel(int32_t level)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::setLogLevel(level);
}

// An empty string means there is no listener, as after destroy(); "Error" stands for a status
// outside the three known ones.
std::string VorelNativePlayer_ios::getNetworkStatus() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_networkStateListener)
        return {};
    switch (m_networkStateListener->getNetworkStatus()) {
    case NetworkStateListener::ReachableViaWiFi:
        return "ReachableViaWiFi";
    case NetworkStateListener::ReachableViaWWAN:
        return "ReachableViaWWAN";
    case NetworkStateListener::NotReachable:
        return "NotReachable";
    default:
        return "Error";
    }
}

void VorelNativePlayer_ios::setNetworkStatusChangeCallback(std::function<void(int32_t)> callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Without a listener the callback is dropped, not kept for later.
    if (m_networkStateListener)
        m_networkStateListener->setNetworkStatusCallback(std::move(callback));
}

// The ticker is made on first use, so an animation interval set before the start lands on the same
// ticker that startMainLoop() then runs.
VorelRenderTicker& VorelNativePlayer_ios::getDirectorCaller()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_renderTicker)
        m_renderTicker = std::make_unique<VorelRenderTicker>(*m_platform);
    return *m_renderTicker;
}

void VorelNativePlayer_ios::startMainLoop()
{
    VOREL_ASSERT_MAIN_THREAD();
    getDirectorCaller().startMainLoop(*this);
}

void VorelNativePlayer_ios::stopMainLoop()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_renderTicker)
        m_renderTicker->stopMainLoop();
}

void VorelNativePlayer_ios::setAnimationInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    getDirectorCaller().setAnimationInterval(seconds);
}

void VorelNativePlayer_ios::setFrameRate(double fps)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Written as a negation so that NaN is refused along with rates below 1. A rate of 60 gives an
    // interval of about 0.0167 seconds.
    if (!(fps >= 1))
        return;
    setAnimationInterval(1.0f / float(fps));
}

// Scopes nest: destroy() and reload() call stop() inside their own. Each enter needs its exit on
// every way out, early returns included.
void VorelNativePlayer_ios::enterEAGLContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->enterNativeContext();
}

void VorelNativePlayer_ios::exitEAGLContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_platform->exitNativeContext();
}

// Registered by start(). Touches still down are cancelled, so the game does not go on treating
// them as held while the application is in the background.
void VorelNativePlayer_ios::onDidEnterBackground()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_context || !m_context->touchSystem)
        return;
    enterEAGLContext();
    m_context->touchSystem->cancelAll();
    exitEAGLContext();
}

} // namespace vorel
