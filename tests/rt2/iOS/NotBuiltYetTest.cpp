// Which hooks the real host (iOSRuntimeServices, its vorel_native neighbours
// and UIKitPlayerPlatform) still answers with NotBuiltYet. Each hook is
// called once on the real classes; the ones that reached NotBuiltYet must be
// exactly the list below. When a subsystem lands, its hooks leave the list
// (and the README's "What it does not do yet" with them); a hook that falls
// back to doing nothing joins it and fails here.
#include "RunningContext.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/quartzcore/DisplayLink.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/Log.h"
#include "rt2/core/AsyncTaskSystem.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/ImageCache.h"
#include "rt2/core/ImageSystem.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/core/NetworkStateListener.h"
#include "rt2/core/NotBuiltYet.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/Timers.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/iOS/UIKitPlayerPlatform.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/Network.h"
#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

class NotBuiltYetTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        UIApplication::sharedApplication().reset();
        RunningContextTest::SetUp();
        // The recording services' screen context is a stand-in pointer; the
        // real services' frame hooks must see no screen context instead.
        context->glContext = ScreenGLContextPtr(nullptr, [](GLContext*) {});
        notBuiltYet().forgetReports();
    }
    void TearDown() override
    {
        notBuiltYet().forgetReports();
        RunningContextTest::TearDown();
        UIApplication::sharedApplication().reset();
    }

    // Calls every hook of the platform's runtime services that a test may
    // call without a game: the makers, the process-wide operations and the
    // frame's, and each binding group.
    void callRuntimeServices(iOSRuntimeServices& real)
    {
        NativeContext& c = *context;
        (void)real.createAsyncTaskSystem(c);
        (void)real.createTimers(c);
        (void)real.createImageSystem(c);
        (void)real.createMediaSystem(c);
        (void)real.createTouchSystem(c);
        (void)real.createTextInput(c);
        if (auto document = real.createDomParser(c))
            document->close();
        (void)real.createNetwork(c);
        (void)real.createImageCache(c);
        (void)real.createSplash(c);
        (void)real.createShared2dContext(c);
        (void)real.createSensors();
        (void)real.createNetworkStateListener();
        (void)real.createBuiltinScriptSource();
        JSObjectRef nativeObject = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        for (int32_t group = 0; group <= int32_t(ScriptBindingGroup::DisplayList); ++group)
            real.registerBindings(ScriptBindingGroup(group), ctx(), nativeObject);
        real.initFileSystemRoots();
        real.resetDrawCallCounters();
        real.destroyNativeRender();
        real.clearFontCaches();
        real.dismissAlerts();
        real.fpsBoardSendLog("line", 0);
        real.fpsBoardUpdate(c);
        real.setStatusBarOrientation(3);
        real.resetFileSystemTaskCount();
        real.beginScreenFrame(c, false);
        real.presentMainCanvas(c);
        (void)real.screenFrameState(c);
    }

    // The neighbours' operations that need no game state to be harmless.
    void callNeighbours(iOSRuntimeServices& real)
    {
        (void)real.fileServices().getDiskPath("font.ttf");
        (void)real.canvasServices().registerFontFile("/nowhere/font.ttf");
        (void)real.canvasServices().getTextHeight("text", "sans", 12, false, false);
        (void)real.deviceServices().getScreenBrightness();
        (void)real.storageServices().sessionStorageGetItem("key");
        DisplayListServices& list = real.displayListServices();
        const float values[5] = {};
        const TypedArrayView view;
        MutableTypedArrayView destination(ctx(), eval("new Uint8Array(4)"));
        list.nrInit();
        list.nrSetRenderMode(0);
        list.nrResize(1, 1);
        list.nrUpdate(view);
        list.nrUpdateCallbackList(0);
        list.nrRender();
        list.nrRenderDisplayObject(0, false, values);
        list.nrRenderDisplayObject2(0, 0, 0, false);
        list.nrSendTextFieldData(0, "");
        (void)list.nrLocalToGlobal(0, 0, 0);
        (void)list.nrGlobalToLocal(0, 0, 0);
        list.nrGetPixels(0, 0, 1, 1, destination);
        list.nrActiveBuffer(0, 1, 1);
        list.nrSetCustomFont("font", "font.ttf");
        (void)list.nrGetTextFieldWidth(0);
        (void)list.nrGetTextFieldHeight(0);
        (void)list.nrGetTextWidth(0);
        (void)list.nrGetTextHeight(0);
        real.destroyNativeRender(); // what nrInit made
    }

    void callPlatform(UIKitPlayerPlatform& platform)
    {
        platform.enterNativeContext();
        platform.exitNativeContext();
        platform.createRootView();
        (void)platform.rootView();
        platform.setGLViewContext(nullptr);
        (void)platform.glViewMetrics();
        platform.setGLViewTransparent();
        platform.setGLViewNeedsLayout();
        platform.setNotch(false);
        platform.offsetForKeyBoard(0, false);
        (void)platform.fpsBoardView();
        platform.attachToWindow(nullptr);
        (void)platform.mainScreenSize();
        (void)platform.screenFacts();
        platform.setViewFrame(nullptr, 0, 0, 1, 1);
        (void)platform.createDisplayLink();
        (void)platform.isApplicationActive();
        platform.swapBuffers(*context);
        (void)platform.bundleValue("CFBundleName");
        platform.observeDidEnterBackground([] {});
        platform.stopObservingDidEnterBackground();
        (void)platform.notificationCenter();
        platform.destroyRootView();
    }
};

// Every hook is built: the real host's services and platform reach none of
// the "not built yet" answers.
TEST_F(NotBuiltYetTest, RealHostAnswersEveryHook)
{
    const std::set<std::string, std::less<>> expected = {};
    iOSRuntimeServices real;
    HeadlessDrawable layer { 8, 8 };
    UIKitPlayerPlatform platform { &layer };
    callRuntimeServices(real);
    callNeighbours(real);
    callPlatform(platform);
    EXPECT_EQ(expected, notBuiltYet().reachedHooks());
}

TEST_F(NotBuiltYetTest, LogsEachHookOnceWithItsName)
{
    // The thread's first line ("thread_attached") comes before the capture.
    const std::string prefix = ":" + std::to_string(currentLogThreadId()) + ":WARNING:";
    LogCapture capture;
    DisplayListServices& missing = notBuiltYet();
    missing.nrGetTextWidth(1);
    missing.nrGetTextWidth(2);
    missing.nrRender();
    EXPECT_EQ(prefix + "DisplayListServices::nrGetTextWidth is not built yet: the call does nothing\n" + prefix
            + "DisplayListServices::nrRender is not built yet: the call does nothing\n",
        capture.text());
    EXPECT_EQ(0, missing.nrGetTextWidth(3)) << "the empty answer of its type";
}

// A game's call reaches the same object through vorel_native.
TEST_F(NotBuiltYetTest, GameCallsOfMissingSubsystemsAreReported)
{
    services->useNeighbours(static_cast<DisplayListServices&>(notBuiltYet()));
    EXPECT_EQ("undefined", evalString("vorel_native.nrInit()"));
    EXPECT_EQ(1u, notBuiltYet().reachedHooks().count("DisplayListServices::nrInit"));
}

} // namespace
} // namespace vorel::test
