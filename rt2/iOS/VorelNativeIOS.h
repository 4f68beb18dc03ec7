// VorelNativeIOS: the object through which a host application embeds the
// runtime. It makes the player, hands out the game view, attaches the runtime
// to the host's view controller, turns the configuration and the host's
// options into runtime options, starts the game once, and forwards pause,
// resume, the external-interface calls, the network state and destroy.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/Json.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/iOS/VorelNativeConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class UIView;
class UIViewController;
class VorelNativePlayer_ios;

class VorelNativeIOS {
public:
    // The configuration with its defaults and the player singleton.
    VorelNativeIOS();

    // The root view that shows the game (null without views).
    UIView* createEAGLView();
    // Attaches to a window and hands `viewController` to the player. Always true.
    bool initWithViewController(UIViewController* viewController);
    UIViewController* getRootViewController() const { return m_viewController; }
    static std::string getRuntimeVersion();

    // A runtime option for startGame; only text values are taken there.
    void setOptionForKey(const JsonValue& value, std::string_view key);
    // The view keys: "jsConsole.view" and "view.childView". A view under any
    // other key is refused with a logged error.
    void setOptionForKey(UIView* view, std::string_view key);
    // Starts the game at `url`, once; a second call is ignored.
    void startGame(const std::string& url);
    void pause();
    void resume();
    void setExternalInterfaceCallback(const std::string& name, ExternalInterfaceHandler handler);
    // Dropped before the game started.
    void callExternalInterfaceValue(const std::string& name, const std::string& value);
    void setFPSBoardEnable(bool enabled);
    std::string getNetworkState() const;
    // At every reachability change `callback` gets getNetworkState() read then.
    void setNetworkStatusChangeCallback(std::function<void(const std::string&)> callback);
    void destroy();

    VorelNativeConfig& config() { return m_config; }
    bool gameStarted() const { return m_gameStarted; }
    const std::shared_ptr<VorelNativePlayer_ios>& player() const { return m_player; }

private:
    UIViewController* m_viewController { nullptr }; // the host's
    bool m_gameStarted { false };
    std::optional<JsonDocument> m_options;
    std::shared_ptr<VorelNativePlayer_ios> m_player;
    VorelNativeConfig m_config;
};

} // namespace vorel
