// The real player on the UI framework stand-in, with the platform's runtime
// services and a started context (without launching a game), for tests of
// what scripts do to the views: native text input and the video player. The
// platform's run loop reads a clock the test moves, and the keyboard offsets
// the player is given are recorded.
#pragma once

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/FileOperations.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vorel::test {

class ManualLoopPlatform final : public UIKitPlayerPlatform {
public:
    struct KeyboardOffset {
        float offset;
        bool visible;
    };

    RunLoop& runLoop() override { return m_runLoop; }
    void offsetForKeyBoard(float offset, bool keyboardVisible) override
    {
        keyboardOffsets.push_back({ offset, keyboardVisible });
        UIKitPlayerPlatform::offsetForKeyBoard(offset, keyboardVisible);
    }

    ManualClock clock { 1000 };
    std::vector<KeyboardOffset> keyboardOffsets;

private:
    RunLoop m_runLoop { clock };
};

class PlayerViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", runtimeMode);
        UIScreen::mainScreen().reset();
        UIApplication::sharedApplication().reset();
        UIKeyboard::setOnScreenFrame(std::nullopt);
        paths.emplace(dir.path() / "bundle", dir.path() / "data");
        ASSERT_TRUE(paths->createDataFolders());
        platform = std::make_shared<ManualLoopPlatform>();
        VorelNativePlayer_ios::setEnvironment({ makeServices(), platform, *paths, nullptr });
        player = VorelNativePlayer_ios::getInstance();
        player->enterEAGLContext();
        beforeInit();
        player->getContext()->init();
        player->exitEAGLContext();
        const PlayerPlatform::ViewMetrics view = platform->glViewMetrics();
        ScreenMetrics::setViewSize(view.width, view.height, view.contentScale);
    }
    // The platform services the player starts with (a test may give the audio engine its own device).
    virtual std::shared_ptr<iOSRuntimeServices> makeServices() { return std::make_shared<iOSRuntimeServices>(); }
    void TearDown() override
    {
        player->destroy();
        player.reset();
        VorelNativePlayer_ios::setEnvironment({});
        UIKeyboard::setOnScreenFrame(std::nullopt);
        RuntimeOptions::clear();
    }

    // What a fixture does with the context before it starts, as the player does.
    virtual void beforeInit() { }

    iOSNativeContext& context() { return *player->getContext(); }
    JSGlobalContextRef ctx() { return context().scriptEngine->globalContext(); }
    JSValueRef eval(const std::string& source)
    {
        ScriptValue result = context().scriptEngine->evaluate(source, "test.js");
        return result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx());
    }
    std::string evalString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }
    double evalNumber(const std::string& source) { return JSValueToNumber(ctx(), eval(source), nullptr); }
    UIView& rootView() { return *platform->rootView(); }

    // "1" runs scripts without a page; "0" is a web page game.
    const char* runtimeMode = "1";
    TempDir dir;
    std::optional<ApplicationPaths> paths;
    std::shared_ptr<ManualLoopPlatform> platform;
    std::shared_ptr<VorelNativePlayer_ios> player;
};

} // namespace vorel::test
