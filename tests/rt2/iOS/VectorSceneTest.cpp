// The vector renderer in a started runtime: the scene table is drawn through
// the shared 2D context of a running iOSNativeContext, handed to the screen's
// drawing buffer, presented through the context's main-canvas path, and the
// presented frame is read back.
#include "RecordingRuntime.h"

#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"
#include "tests/rt2/render2d/VectorCanvasTarget.h"
#include "tests/rt2/render2d/VectorSceneReplay.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace {

// The runtime is given no built-in scripts, since createBuiltinScriptSource returns null. The test
// drives the graphics side directly and evaluates no script.
class SceneServices final : public iOSRuntimeServices {
public:
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override { return nullptr; }
};

} // namespace

TEST(VectorScene, DrawnOnTheSharedContextAndPresented)
{
    std::optional<JsonDocument> scene = loadVectorScene();
    // Size, steps and probes are read below without further checks, so a missing or broken table
    // has to stop the test here.
    ASSERT_TRUE(scene && scene->IsObject()) << "vector-scene.json does not parse";
    const int width = (*scene)["width"].GetInt();
    const int height = (*scene)["height"].GetInt();

    RuntimeOptions::clear();
    RuntimeOptions::set("runtime.mode", "0");
    EventList platformEvents;
    RecordingPlatform platform { platformEvents };
    auto services = std::make_shared<SceneServices>();
    auto context = std::make_unique<iOSNativeContext>(services, platform);
    context->init();
    ASSERT_TRUE(context->glContext) << "no OpenGL ES 2 context: is Mesa installed?";
    auto& screen = static_cast<iOSGLContext&>(*context->glContext);
    HeadlessDrawable drawable { width, height };
    ASSERT_TRUE(screen.attachDrawableStorage(drawable));
    ScreenMetrics::setViewSize(float(width), float(height), 1);
    // The owner is a local that the screen refers to by address from setOwner on, and its viewport
    // and scissor cover the whole drawable.
    TestOwner owner;
    owner.viewport = owner.scissor = { 0, 0, width, height };
    screen.setOwner(&owner);

    {
        // The inner block bounds the lifetime of shared and target: both are destroyed at its
        // closing brace, target first, while the screen, its owner and the context still exist.
        ObjectRef<Shared2dContext> shared
            = Shared2dContext::create(GLContext::create(&screen, GLContext::Alpha | GLContext::Stencil));
        ASSERT_TRUE(shared);
        VectorCanvasTarget target(*shared, width, height);
        ASSERT_TRUE(target.renderer);
        target.clear(0, 0, 0, 0);
        target.frame([&](VectorRenderer& r) { replayVectorScene((*scene)["steps"], r); });

        // A 2D canvas's first row is its top: the drawing buffer flips it.
        screen.drawingBuffer(target.texture(), width, height, true);
        // Presenting takes two steps: presentMainCanvas works on the buffer handed over above, and
        // swapBuffers must follow before the drawable's last frame is read.
        context->presentMainCanvas();
        screen.swapBuffers();

        const PresentedFrame& frame = drawable.lastPresentedFrame();
        ASSERT_EQ(frame.width, width);
        for (const JsonValue& probe : (*scene)["probes"].GetArray()) {
            const int x = probe[0].GetInt();
            const int y = probe[1].GetInt();
            SCOPED_TRACE(testing::Message() << "probe " << x << "," << y);
            // Four bytes per pixel, row after row: in a frame 100 wide, probe 3,2 starts at byte
            // (2 * 100 + 3) * 4 = 812.
            const size_t at = (size_t(y) * size_t(frame.width) + size_t(x)) * 4;
            // A probe is x, y and then four channel values, so channel c stands at index 2 + c; a
            // difference of up to 3 is accepted.
            for (unsigned c = 0; c < 4; c++)
                EXPECT_NEAR(frame.pixels[at + c], probe[2 + c].GetInt(), 3) << "channel " << c;
        }
        screen.makeCurrent();
    }
    // The owner is detached before the context goes, so the screen holds no pointer to the local
    // when it is torn down. The explicit reset also ends the context before drawable and platform
    // leave scope.
    screen.setOwner(nullptr);
    context.reset();
    RuntimeOptions::clear();
}
