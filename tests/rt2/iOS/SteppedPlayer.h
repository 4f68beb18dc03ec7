// The real player as the host runs it (the platform's services, the UIKit
// views, a headless screen or a window's drawable) with a display link and a frame clock stepped by
// the caller, so that frames come as fast as the caller asks for them. The
// calling thread is the main thread.
#pragma once

#include "platform/eagl/HeadlessDrawable.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/ManualDisplayLink.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/FileOperations.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <thread>

namespace vorel::test {

struct SteppedPlayerSettings {
    bool glBatch { false }; // the window shim's GL command batch
    bool showFPS { false }; // the FPS board
    EAGLDrawable* screen { nullptr }; // presented to instead of the headless screen
};

class SteppedPlayer {
public:
    // Starts the web page at `url` (runtime mode 0) on a `width` x `height` screen.
    SteppedPlayer(const std::string& url, int width, int height, SteppedPlayerSettings settings = {})
        : m_screen(width, height)
    {
        RuntimeOptions::clear();
        auto paths = ApplicationPaths(m_dir.path() / "bundle", m_dir.path() / "data");
        (void)paths.createDataFolders();
        setDocumentsPath(paths.documents().string());
        m_platform = std::make_shared<Platform>(settings.screen ? settings.screen : &m_screen);
        VorelNativePlayer_ios::setEnvironment({ std::make_shared<iOSRuntimeServices>(), m_platform, paths, m_clock });
        m_embedding = std::make_unique<VorelNativeIOS>();
        m_embedding->setOptionForKey(JsonValue("0"), "runtime.mode");
        m_embedding->config().enableGLBatch = settings.glBatch;
        m_embedding->config().showFPS = settings.showFPS;
        m_embedding->startGame(url);
    }
    ~SteppedPlayer()
    {
        m_embedding->destroy();
        VorelNativePlayer_ios::setEnvironment({});
        RuntimeOptions::clear();
    }
    SteppedPlayer(const SteppedPlayer&) = delete;
    SteppedPlayer& operator=(const SteppedPlayer&) = delete;

    // One screen refresh of 1/60 s, then what it queued on the main run loop.
    void frame()
    {
        m_clock->advance(1.0 / 60);
        if (m_platform->displayLink)
            m_platform->displayLink->step(m_clock->now());
        RunLoop::main().runUntilIdle();
    }
    // Frames until the game has drawn its first frame; false after `limit`
    // (the page comes from a server on another thread, so this waits).
    bool frameUntilRunning(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (context().state != RuntimeState::Running) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    iOSNativeContext& context() { return *m_embedding->player()->getContext(); }
    // A script expression's value as a number, in the page's global scope.
    double evalNumber(const std::string& source)
    {
        ScriptEngine& engine = *context().scriptEngine;
        return JSValueToNumber(engine.globalContext(), engine.evaluate(source, "test.js").jsValue(), nullptr);
    }
    // A script's value as text, run in the runtime's GL context, as the player
    // runs every script (a script may draw).
    std::string evalString(const std::string& source)
    {
        ScriptEngine& engine = *context().scriptEngine;
        m_platform->enterNativeContext();
        const std::string result
            = jsValueToStdString(engine.globalContext(), engine.evaluate(source, "test.js").jsValue());
        m_platform->exitNativeContext();
        return result;
    }
    HeadlessDrawable& screen() { return m_screen; }
    std::shared_ptr<UIKitPlayerPlatform> platform() const { return m_platform; }

private:
    class Platform final : public UIKitPlayerPlatform {
    public:
        using UIKitPlayerPlatform::UIKitPlayerPlatform;
        std::unique_ptr<DisplayLink> createDisplayLink() override
        {
            auto link = std::make_unique<ManualDisplayLink>();
            displayLink = link.get();
            return link;
        }
        ManualDisplayLink* displayLink { nullptr };
    };

    TempDir m_dir;
    HeadlessDrawable m_screen;
    std::shared_ptr<ManualClock> m_clock { std::make_shared<ManualClock>(0) };
    std::shared_ptr<Platform> m_platform;
    std::unique_ptr<VorelNativeIOS> m_embedding;
};

} // namespace vorel::test
