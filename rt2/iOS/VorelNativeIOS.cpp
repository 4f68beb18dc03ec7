// The embedding API: configuration and host options become runtime options at
// startGame, which runs once; everything else is forwarded to the player.
#include "rt2/iOS/VorelNativeIOS.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"

namespace vorel {

namespace {

// Sets an option the start owns. An option the host set to something else is
// replaced, and the log names the configuration field that decides it, so that
// a host option that seems to do nothing says where it is set instead.
void setText(JsonDocument& options, const char* key, std::string_view value, const char* configField)
{
    // The value, and a new key as well, are copied into the document's allocator, so the document
    // keeps no pointer into the caller's text, such as the temporary that std::to_string makes.
    auto& allocator = options.GetAllocator();
    JsonValue text(value.data(), rapidjson::SizeType(value.size()), allocator);
    auto member = options.FindMember(key);
    if (member == options.MemberEnd()) {
        options.AddMember(JsonValue(key, allocator), text, allocator);
        return;
    }
    const JsonValue& given = member->value;
    // A string equal to the configuration's value passes without a warning. A value of another
    // type counts as different even when it reads the same: a host that set fps.logTime to the
    // number 30 gets the warning, and the option becomes the string "30".
    if (!given.IsString() || std::string_view(given.GetString(), given.GetStringLength()) != value) {
        const std::string shown = given.IsString() ? given.GetString() : toJsonText(given);
        log(LogLevel::Warning, "VorelNativeIOS: option %s=%s is replaced by %.*s from the configuration's %s", key,
            shown.c_str(), int(value.size()), value.data(), configField);
    }
    // RapidJSON assignment moves: the member takes the value and `text` is null afterwards.
    member->value = text;
}

} // namespace

// Objects made while the singleton lives share one player, but each has its own options,
// configuration and started flag.
VorelNativeIOS::VorelNativeIOS()
    : m_player(VorelNativePlayer_ios::getInstance())
{
    VOREL_ASSERT_MAIN_THREAD();
}

// useCutout is read at this call, so the host has to set it in config() before asking for the
// view.
UIView* VorelNativeIOS::createEAGLView()
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_player ? m_player->createNativeView(m_config.useCutout) : nullptr;
}

bool VorelNativeIOS::initWithViewController(UIViewController* viewController)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_player)
        m_player->platform().attachToWindow(viewController);
    m_viewController = viewController;
    if (m_player)
        m_player->initWithViewController(viewController);
    return true;
}

std::string VorelNativeIOS::getRuntimeVersion()
{
    VOREL_ASSERT_MAIN_THREAD();
    return VorelNativePlayer_ios::getRuntimeVersion(0);
}

// Options collect here until startGame copies them; one set after that no longer reaches the
// runtime. A key set twice keeps the last value.
void VorelNativeIOS::setOptionForKey(const JsonValue& value, std::string_view key)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_options)
        m_options.emplace(rapidjson::kObjectType);
    auto& allocator = m_options->GetAllocator();
    JsonValue copy(value, allocator);
    // A string_view need not end in a null character, which FindMember and the JsonValue
    // constructor below rely on.
    std::string name(key);
    auto member = m_options->FindMember(name.c_str());
    if (member != m_options->MemberEnd())
        member->value = copy;
    else
        m_options->AddMember(JsonValue(name.c_str(), allocator), copy, allocator);
}

void VorelNativeIOS::setOptionForKey(UIView* view, std::string_view key)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    if (key == "jsConsole.view")
        m_player->setJSConsoleView(view);
    else if (key == "view.childView")
        m_player->addChildView(view);
    else
        log(LogLevel::Error, "VorelNativeIOS: option %.*s takes text, not a view; ignored", int(key.size()),
            key.data());
}

// The order of calls matters here. The options go to the player first, because cleanGameCache
// reads "cachePath" and "runtime.mode" from them, and the cache is removed before start() gives
// the context its paths and launches it. The main loop starts last, when there is a launched
// context to update.
void VorelNativeIOS::startGame(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_gameStarted || !m_player)
        return;
    JsonDocument options(rapidjson::kObjectType);
    // The start's own values are written into a copy, so m_options keeps what the host gave.
    if (m_options)
        options.CopyFrom(*m_options, options.GetAllocator());
    setText(options, "Entry", url, "entry URL");
    setText(options, "fps.logTime", std::to_string(m_config.fpsLogTime), "fpsLogTime");
    setText(options, "nativeRender", m_config.disableNativeRender ? "NO" : "YES", "disableNativeRender");
    setText(options, "nativeGLBatch", m_config.enableGLBatch ? "YES" : "NO", "enableGLBatch");
    // The configuration counts seconds and the option milliseconds: 5 becomes "5000", and the
    // default 0 stays "0".
    setText(options, "loadingTimeout", std::to_string(m_config.loadingTimeout * 1000), "loadingTimeout");
    setText(options, "preloadPath", m_config.preloadPath, "preloadPath");
    setText(options, "transparent", m_config.transparentGameView ? "1" : "0", "transparentGameView");
    m_player->addOptions(options);
    if (m_config.clearCache)
        VorelNativePlayer_ios::cleanGameCache();
    m_player->start();
    m_player->setFPSBoardEnable(m_config.showFPS);
    m_player->startMainLoop();
    // Nothing sets this back, not even destroy(), so one object starts at most one game.
    m_gameStarted = true;
}

void VorelNativeIOS::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_gameStarted && m_player)
        m_player->pause();
}

void VorelNativeIOS::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_gameStarted && m_player)
        m_player->resume();
}

void VorelNativeIOS::setExternalInterfaceCallback(const std::string& name, ExternalInterfaceHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_player)
        m_player->setRuntimeInterface(name, std::move(handler));
}

void VorelNativeIOS::callExternalInterfaceValue(const std::string& name, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_gameStarted && m_player)
        m_player->callVorelInterface(name, value);
}

void VorelNativeIOS::setFPSBoardEnable(bool enabled)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_player)
        m_player->setFPSBoardEnable(enabled);
}

std::string VorelNativeIOS::getNetworkState() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_player ? m_player->getNetworkStatus() : std::string();
}

void VorelNativeIOS::setNetworkStatusChangeCallback(std::function<void(const std::string&)> callback)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    // The listener's own status is not passed on: the state is read anew, as
    // getNetworkState() gives it at that moment.
    std::weak_ptr<VorelNativePlayer_ios> player = m_player;
    // The lambda holds the player weakly because the player owns the listener that is given this
    // callback; a shared pointer here could keep the player alive through its own listener.
    m_player->setNetworkStatusChangeCallback([player, callback = std::move(callback)](int32_t) {
        if (auto strong = player.lock())
            callback(strong->getNetworkStatus());
    });
}

// The player clears the singleton itself; this object then drops its own share. Afterwards the
// other methods find a null player and do nothing or return null or an empty string.
void VorelNativeIOS::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_player)
        m_player->destroy();
    m_player.reset();
}

} // namespace vorel
