// The particle system on the CPU with a seeded rand(): emission by interval,
// the accumulator at the maximum, finite and endless emissions and their
// "oncomplete" on the script handle, stop with and without clear, bounds
// keys, the bounded counts and emission loop, particle matrices and quads.
#include "rt2/bindings/BindingCalls.h"
#include "rt2/render2d/displaylist/BitmapDataTable.h"
#include "rt2/render2d/displaylist/DisplayListCommands.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/ParticleDrawing.h"
#include "rt2/render2d/displaylist/ParticleSystemNode.h"
#include "rt2/render2d/displaylist/UpdateCallbackList.h"
#include "tests/rt2/bindings/ScriptTestContext.h"
#include "tests/support/LogCapture.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vorel::test {
namespace {

// The script handle of a node: a JS object whose "oncomplete" counts its calls.
class ScriptHandle final : public CoreObject, public DisplayNodeHandle {
public:
    void forgetNode() override { }
};

// Pairs of (key, value) as the script sends them.
std::vector<float> config(std::initializer_list<std::pair<int, float>> pairs)
{
    std::vector<float> values;
    for (const auto& [key, value] : pairs) {
        values.push_back(float(key));
        values.push_back(value);
    }
    return values;
}

// Lifespan 1000 ms and at most 50 particles: one every 20 ms.
std::vector<float> steadyEmitter(float duration = -1)
{
    return config({ { 10, 1000 }, { 3, 50 }, { 2, duration }, { 14, 10 }, { 16, 10 }, { 26, 1 }, { 28, 1 } });
}

struct Quad {
    DisplayMatrix transform;
    float alpha;
    DisplayRect source;
    DisplayRect destination;
};

class RecordingSink final : public ParticleQuadSink {
public:
    void drawParticleQuad(
        const DisplayMatrix& transform, float alpha, const DisplayRect& source, const DisplayRect& destination) override
    {
        quads.push_back({ transform, alpha, source, destination });
    }
    std::vector<Quad> quads;
};

class ParticleSystemTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        std::srand(7);
    }
    void TearDown() override
    {
        system.reset();
        handle = nullptr;
        ScriptTest::TearDown();
        EXPECT_EQ(0u, UpdateCallbackList::shared().size());
    }

    // Gives `node` a script handle whose oncomplete counts into `name`.completions.
    void attachHandle(ParticleSystemNode& node, const char* name)
    {
        handleRef = ObjectRef<ScriptHandle>(Adopt, new ScriptHandle);
        handle = handleRef.get();
        JSObjectRef object = evalObject(std::string("var ") + name + " = { completions: 0, oncomplete: function () {"
            + name + ".completions++; if (this.then) this.then(); } }; " + name);
        handle->bindScriptObject(ctx(), object);
        node.setHandle(handle);
    }
    int completions(const char* name)
    {
        return int(JSValueToNumber(ctx(), eval(std::string(name) + ".completions"), nullptr));
    }

    std::unique_ptr<ParticleSystemNode> system = std::make_unique<ParticleSystemNode>();
    ScriptHandle* handle = nullptr;
    ObjectRef<ScriptHandle> handleRef;
};

TEST_F(ParticleSystemTest, EmitsOneParticlePerIntervalAndReusesThePool)
{
    system->setConfig(steadyEmitter());
    EXPECT_EQ(50, system->maxParticles());
    EXPECT_FLOAT_EQ(20, system->emitInterval());
    system->start();
    EXPECT_TRUE(system->isRunning());
    EXPECT_TRUE(UpdateCallbackList::shared().contains(*system));

    for (int frame = 1; frame <= 3; ++frame) {
        UpdateCallbackList::shared().run(20);
        EXPECT_EQ(frame, system->liveCount());
    }
    // 100 ms at an interval of 20 ms: five more while there is room.
    system->update(100);
    EXPECT_EQ(8, system->liveCount());
    EXPECT_FLOAT_EQ(0, system->emitTime());

    // The first particles die after a second and go to the pool, from which
    // the next emissions take them.
    system->update(1000);
    system->update(1);
    ASSERT_GT(system->pooledCount(), 0u);
    const size_t pooled = system->pooledCount();
    system->update(20);
    EXPECT_EQ(pooled - 1, system->pooledCount());
}

TEST_F(ParticleSystemTest, AtTheMaximumTheAccumulatorStillDrops)
{
    system->setConfig(steadyEmitter());
    system->start();
    for (int frame = 0; frame < 50; ++frame)
        system->update(20);
    ASSERT_EQ(50, system->liveCount());
    ASSERT_FLOAT_EQ(0, system->emitTime());
    // No room: nothing is emitted, and the 100 ms are still taken off (the
    // oldest particle dies in the same update).
    system->update(100);
    EXPECT_FLOAT_EQ(0, system->emitTime());
    EXPECT_EQ(49, system->liveCount());
    EXPECT_EQ(1u, system->pooledCount());
}

TEST_F(ParticleSystemTest, AFiniteEmissionCompletesOnTheFirstUpdateWithNoParticleLeft)
{
    attachHandle(*system, "emitter");
    system->setConfig(steadyEmitter(500));
    EXPECT_TRUE(system->isFiniteDuration());
    system->start();
    for (int frame = 0; frame < 5; ++frame)
        UpdateCallbackList::shared().run(100);
    EXPECT_EQ(25, system->liveCount());
    EXPECT_FLOAT_EQ(0, system->duration());
    // Emission has stopped; the particles live out their second.
    UpdateCallbackList::shared().run(100);
    EXPECT_EQ(25, system->liveCount());
    int frames = 0;
    while (system->liveCount() > 0 && frames < 100) {
        EXPECT_EQ(0, completions("emitter"));
        UpdateCallbackList::shared().run(100);
        ++frames;
    }
    EXPECT_EQ(0, system->liveCount());
    EXPECT_EQ(1, completions("emitter"));
    EXPECT_FALSE(system->isRunning());
    EXPECT_FALSE(UpdateCallbackList::shared().contains(*system));
    UpdateCallbackList::shared().run(100);
    EXPECT_EQ(1, completions("emitter"));
}

TEST_F(ParticleSystemTest, AnEndlessEmissionNeverCompletes)
{
    attachHandle(*system, "endless");
    system->setConfig(steadyEmitter(-1));
    EXPECT_FALSE(system->isFiniteDuration());
    system->start();
    for (int frame = 0; frame < 200; ++frame)
        UpdateCallbackList::shared().run(100);
    EXPECT_EQ(0, completions("endless"));
    EXPECT_TRUE(system->isRunning());
    EXPECT_GT(system->liveCount(), 0);
}

TEST_F(ParticleSystemTest, ASystemDeletedInOncompleteIsNotTouchedAgain)
{
    // Two finite systems in the list; the first one's "oncomplete" deletes both.
    auto second = std::make_unique<ParticleSystemNode>();
    attachHandle(*system, "first");
    static std::unique_ptr<ParticleSystemNode>* s_first;
    static std::unique_ptr<ParticleSystemNode>* s_second;
    s_first = &system;
    s_second = &second;
    JSObjectRef deleteBoth = JSObjectMakeFunctionWithCallback(ctx(), nullptr,
        [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) -> JSValueRef {
            s_first->reset();
            s_second->reset();
            return JSValueMakeUndefined(ctx);
        });
    setGlobal("deleteBoth", deleteBoth);
    eval("first.then = deleteBoth;");
    for (ParticleSystemNode* node : { system.get(), second.get() }) {
        node->setConfig(config({ { 10, 100 }, { 3, 1 }, { 2, 10 } }));
        node->start();
    }
    ASSERT_EQ(2u, UpdateCallbackList::shared().size());
    for (int frame = 0; frame < 10 && system; ++frame)
        UpdateCallbackList::shared().run(60);
    EXPECT_EQ(1, completions("first"));
    EXPECT_FALSE(system);
    EXPECT_FALSE(second);
    EXPECT_EQ(0u, UpdateCallbackList::shared().size());
}

TEST_F(ParticleSystemTest, StopWithoutClearFreezesWithClearRemoves)
{
    system->setConfig(steadyEmitter());
    system->setConfig(config({ { 8, 100 }, { 31, 10 }, { 32, 20 }, { 33, 300 }, { 34, 200 } }));
    EXPECT_EQ((DisplayRect { 10, 20, 300, 200 }), system->maskRect());
    system->start();
    for (int frame = 0; frame < 5; ++frame)
        UpdateCallbackList::shared().run(20);
    ASSERT_EQ(5, system->liveCount());

    system->stop(false);
    EXPECT_FALSE(system->isRunning());
    std::vector<std::pair<float, float>> before;
    for (const auto& particle : system->particles())
        before.emplace_back(particle->x, particle->y);
    UpdateCallbackList::shared().run(100);
    system->update(100);
    ASSERT_EQ(5, system->liveCount());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(before[k].first, system->particles()[k]->x);
        EXPECT_EQ(before[k].second, system->particles()[k]->y);
    }
    EXPECT_EQ((DisplayRect { 10, 20, 300, 200 }), system->maskRect());

    system->stop(true);
    EXPECT_EQ(0, system->liveCount());
    EXPECT_TRUE(system->particles().empty());
    EXPECT_EQ(0u, system->pooledCount());
    EXPECT_EQ(DisplayRect {}, system->maskRect());
}

TEST_F(ParticleSystemTest, BoundsKeysWithAZeroSizeChangeNothing)
{
    struct Case {
        float width, height;
        DisplayRect expected;
    } cases[] = {
        { 0, 50, {} },
        { 50, 0, {} },
        { -5, 50, {} },
        { 40, 50, { 1, 2, 40, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ParticleSystemNode node;
        node.setConfig(config({ { 31, 1 }, { 32, 2 }, { 33, c.width }, { 34, c.height } }));
        EXPECT_EQ(c.expected, node.emitterBounds());
        EXPECT_EQ(c.expected, node.maskRect());
    }
    // Set bounds stay when later bounds keys have a zero width.
    system->setConfig(config({ { 31, 1 }, { 32, 2 }, { 33, 40 }, { 34, 50 } }));
    system->setConfig(config({ { 33, 0 } }));
    EXPECT_EQ((DisplayRect { 1, 2, 40, 50 }), system->emitterBounds());
    EXPECT_EQ((DisplayRect { 1, 2, 40, 50 }), system->maskRect());
}

TEST_F(ParticleSystemTest, CountsFromScriptAreBounded)
{
    LogCapture log;
    struct Case {
        float maximum, burst;
        int32_t maxParticles, live;
        bool logged;
    } cases[] = {
        { NAN, 0, 0, 0, false },
        { INFINITY, 5, 0, 0, false },
        { 30, NAN, 30, 0, false },
        { 30, 12.7f, 30, 12, false },
        { 30, 100, 30, 30, false },
        { 1e9f, 0, ParticleSystemBase::particleLimit, 0, true },
        { 1e9f, 1e9f, ParticleSystemBase::particleLimit, ParticleSystemBase::particleLimit, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " / " << c.burst);
        log.take();
        ParticleSystemNode node;
        node.setConfig(config({ { 10, 1000 }, { 3, c.maximum }, { 35, c.burst } }));
        EXPECT_EQ(c.maxParticles, node.maxParticles());
        EXPECT_EQ(c.live, node.liveCount());
        EXPECT_EQ(c.logged, log.text().find("cut to 16382") != std::string::npos) << log.text();
    }
    // A maximum that counts as 0 leaves no positive interval: start does nothing.
    system->setConfig(config({ { 10, 1000 }, { 3, NAN } }));
    system->start();
    EXPECT_FALSE(system->isRunning());
}

TEST_F(ParticleSystemTest, EmissionEndsForAnyInterval)
{
    // An interval too small to change the accumulator: one emission, then the loop ends.
    system->setConfig(config({ { 10, 1e-30f }, { 3, 1000 } }));
    system->start();
    ASSERT_TRUE(system->isRunning());
    system->update(16);
    EXPECT_EQ(1, system->liveCount());

    // A huge step with little room: the room is filled, the rest drained at once.
    ParticleSystemNode node;
    node.setConfig(config({ { 10, 1 }, { 3, 4 } }));
    node.start();
    node.update(1e6f);
    EXPECT_EQ(4, node.liveCount());
    EXPECT_LE(node.emitTime(), 0);
    node.stop(true);
}

class ParticleDrawingTest : public ParticleSystemTest {
protected:
    // A 10 x 6 image at (2, 3) of its bitmap data, one particle of size 10
    // (scale 1) at (100, 50) turned by `rotation`, with alpha 0.5.
    void emitOne(float rotation)
    {
        system->setBitmapData(bitmaps.create(nullptr));
        system->setRegion({ 2, 3, 10, 6, 0.5f, 0.25f, 10, 6, 64, 64, 0 });
        system->setConfig(config({ { 0, 100 }, { 1, 50 }, { 10, 1000 }, { 3, 10 }, { 14, 10 }, { 16, 10 },
            { 18, rotation }, { 20, rotation }, { 26, 0.5f }, { 28, 0.5f } }));
        system->emitParticle();
    }

    BitmapDataTable bitmaps;
};

TEST_F(ParticleDrawingTest, QuadsAreCentredOnTheParticlesAndTurnedByWholeRotations)
{
    struct Case {
        float rotation;
        float a, b, c, d;
    } cases[] = {
        { 0, 1, 0, 0, 1 },
        { 720, 1, 0, 0, 1 },
        { 720.5f, 1, 0, 0, 1 }, // the whole degrees are a multiple of 360
        { 90, 0, 1, -1, 0 },
        { -90, 0, -1, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        system = std::make_unique<ParticleSystemNode>();
        emitOne(c.rotation);
        RecordingSink sink;
        drawParticles(*system, 7, 9, sink);
        ASSERT_EQ(1u, sink.quads.size());
        const Quad& quad = sink.quads[0];
        EXPECT_NEAR(c.a, quad.transform.a, 1e-6);
        EXPECT_NEAR(c.b, quad.transform.b, 1e-6);
        EXPECT_NEAR(c.c, quad.transform.c, 1e-6);
        EXPECT_NEAR(c.d, quad.transform.d, 1e-6);
        // The image's centre (5, 3) lands on the particle, moved by the offset.
        float x, y;
        quad.transform.apply(5, 3, x, y);
        EXPECT_NEAR(107, x, 1e-4);
        EXPECT_NEAR(59, y, 1e-4);
        EXPECT_FLOAT_EQ(0.5f, quad.alpha);
        EXPECT_EQ((DisplayRect { 2, 3, 10, 6 }), quad.source);
        EXPECT_EQ((DisplayRect { 0.5f, 0.25f, 10, 6 }), quad.destination);
        // The matrix kept in the particle has no offset.
        EXPECT_FLOAT_EQ(quad.transform.tx - 7, system->particles()[0]->matrix.tx);
    }
}

TEST_F(ParticleDrawingTest, BoundsComeFromTheEmitterBoundsOrTheParticles)
{
    emitOne(0);
    RecordingSink sink;
    DisplayRect rect;
    // The particle's box (95, 47) to (105, 53), one pixel more on each side.
    system->measureContentBounds(rect);
    EXPECT_EQ((DisplayRect { 94, 46, 12, 8 }), rect);
    // Without particles the last box is used once.
    system->stop(true);
    system->measureContentBounds(rect);
    EXPECT_EQ((DisplayRect { 94, 46, 12, 8 }), rect);
    system->measureContentBounds(rect);
    EXPECT_EQ(DisplayRect {}, rect);
    // Emitter bounds win; without bitmap data nothing is drawn.
    system->setConfig(config({ { 31, 0 }, { 32, 0 }, { 33, 30 }, { 34, 40 } }));
    system->emitParticle();
    system->measureContentBounds(rect);
    EXPECT_EQ((DisplayRect { 0, 0, 30, 40 }), rect);
    system->setBitmapData({});
    drawParticles(*system, 0, 0, sink);
    EXPECT_TRUE(sink.quads.empty());
}

// A command batch as the script's writer sends it: header, then commands.
class Batch {
public:
    Batch& word(int32_t value)
    {
        m_words.push_back(uint32_t(value));
        return *this;
    }
    Batch& number(float value)
    {
        m_words.push_back(std::bit_cast<uint32_t>(value));
        return *this;
    }
    Batch& command(int32_t id, uint32_t target)
    {
        ++m_count;
        return word(id).word(int32_t(target));
    }
    std::vector<uint32_t> words() const
    {
        std::vector<uint32_t> all { m_count, uint32_t(m_words.size() + 2) };
        all.insert(all.end(), m_words.begin(), m_words.end());
        return all;
    }

private:
    std::vector<uint32_t> m_words;
    uint32_t m_count { 0 };
};

TEST_F(ParticleDrawingTest, TheCommandBufferConfiguresStartsAndStopsASystem)
{
    DisplayListHolder holder;
    BitmapDataRefPtr bitmap = holder.bitmapDataTable().create(nullptr);
    const uint32_t node = system->id();
    const std::vector<float> values = steadyEmitter();
    Batch start;
    start.command(167, node);
    for (float value : { 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, 0.0f, 8.0f, 8.0f, 8.0f, 8.0f })
        start.number(value);
    start.word(0);
    start.command(170, node).word(int32_t(bitmap.record()->id()));
    start.command(904, node).word(int32_t(values.size()));
    for (float value : values)
        start.number(value);
    executeDisplayListCommands(holder, start.words());
    EXPECT_TRUE(system->isRunning());
    EXPECT_EQ(8, system->region().bitmapWidth);

    for (int frame = 0; frame < 4; ++frame)
        UpdateCallbackList::shared().run(20);
    RecordingSink sink;
    drawParticles(*system, 0, 0, sink);
    EXPECT_EQ(4u, sink.quads.size());

    Batch stop;
    stop.command(903, node).word(1);
    executeDisplayListCommands(holder, stop.words());
    EXPECT_FALSE(system->isRunning());
    EXPECT_EQ(0, system->liveCount());
}

TEST(UpdateCallbackListTest, EntriesRemovedDuringARunAreNotCalled)
{
    struct Counter final : UpdateCallback {
        void update(float elapsed) override
        {
            total += elapsed;
            if (onUpdate)
                onUpdate();
        }
        float total = 0;
        std::function<void()> onUpdate;
    } first, second, third;
    UpdateCallbackList& list = UpdateCallbackList::shared();
    list.add(first);
    list.add(second);
    first.onUpdate = [&] {
        list.remove(second);
        list.add(third);
    };
    list.run(5);
    EXPECT_EQ(5, first.total);
    EXPECT_EQ(0, second.total);
    EXPECT_EQ(0, third.total); // added during the run: from the next run on
    list.run(5);
    EXPECT_EQ(5, third.total);
    list.remove(first);
    list.remove(third);
    EXPECT_EQ(0u, list.size());
}

} // namespace
} // namespace vorel::test
