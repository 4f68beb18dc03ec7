// Touches and sensors as scripts see them: the platform's touch tracker and
// device sensors in a started context, driven by touch batches, fed sensors
// and vorel_native.startSensor / stopSensor from real scripts.
#include "RunningContext.h"

#include "platform/coremotion/MotionSensorSource.h"
#include "platform/foundation/ManualClock.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/media/TouchTracker.h"

namespace vorel::test {
namespace {

// Runs the platform's touch tracker and sensors inside a started context and records what scripts
// receive. Touch batches go in through the context's touch system and sensor values through the
// shared source; onTouch and invokeCallback write them to two script arrays that the tests read.
// SetUp fixes the screen metrics before it creates the touch system, and resets the shared source
// so that no earlier test's subscriptions remain.
class TouchAndSensorScriptTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(320, 480, 2);
        MotionSensorSource::shared().reset();
        iOSRuntimeServices platformServices;
        context->touchSystem = platformServices.createTouchSystem(*context);
        context->touchSystem->init();
        context->sensors = platformServices.createSensors();
        // A call is logged as "type:id@x,y", with several touches of one call separated by spaces,
        // so one entry stands for one call.
        eval("var touches = []; vorel_native.onTouch = function (type, ids, xs, ys) {"
             "  touches.push(type + ':' + ids.map(function (id, i) { return id + '@' + xs[i] + ',' + ys[i]; }).join(' "
             "'));"
             "};"
             "var received = []; vorel_native.invokeCallback = function (text) { received.push(text); };");
    }
    void TearDown() override
    {
        // The sensors are released before the source they listen to is reset, and while the
        // context still exists.
        context->sensors.reset();
        MotionSensorSource::shared().reset();
        ScreenMetrics::reset(nullptr);
        RunningContextTest::TearDown();
    }
    static TouchBatch batch(int64_t id, float x, float y, double time)
    {
        TouchBatch touches;
        touches.add(id, x, y, time);
        return touches;
    }
};

TEST_F(TouchAndSensorScriptTest, TouchesReachOnTouchInGameUnits)
{
    TouchSystem& touches = *context->touchSystem;
    touches.began(batch(0x7f001234, 100, 60, 5));
    touches.moved(batch(0x7f001234, 120, 60, 5.1));
    touches.ended(batch(0x7f001234, 121, 61, 5.2));
    // Positions are divided by the device pixel ratio of 2, so 121 becomes 60.5, and the
    // platform's large touch id becomes 0. Types 0, 2 and 1 are began, moved and ended. This touch
    // travels 21 units over 0.2 seconds and gives no tap.
    EXPECT_EQ("0:0@50,30|2:0@60,30|1:0@60.5,30.5", evalString("touches.join('|')"));
    touches.began(batch(9, 10, 10, 6));
    touches.ended(batch(9, 12, 10, 6.1));
    // Id 0 is free again after the first touch ended. The second lasts 0.1 seconds and moves 2
    // units, so a type 4 call follows its end.
    EXPECT_EQ("0:0@5,5|1:0@6,5|4:0@6,5", evalString("touches.slice(3).join('|')")) << "a quick still touch taps";
}

TEST_F(TouchAndSensorScriptTest, TickFlushesDeferredMoves)
{
    // Every move handler takes 6 ms of the tracker's clock: the second spends the
    // frame's budget, so later moves wait for the tick.
    auto clock = std::make_shared<ManualClock>();
    // Replaces the tracker made in SetUp with one whose clock the test controls. The handler and
    // the tracker share that clock, so the 6 ms added after each dispatch count as time spent in
    // the script.
    context->touchSystem = std::make_unique<TouchTracker>(
        [this, clock](int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys) {
            context->dispatchTouch(type, count, ids, xs, ys);
            clock->advance(0.006);
        },
        [] { return ScreenMetrics::getDevicePixelRatio(); }, clock);
    context->touchSystem->init();
    TouchSystem& touches = *context->touchSystem;
    touches.began(batch(1, 0, 0, 0));
    touches.moved(batch(1, 2, 0, 0.01));
    touches.moved(batch(1, 4, 0, 0.02));
    touches.moved(batch(1, 6, 0, 0.03));
    touches.moved(batch(1, 8, 0, 0.04));
    // The moves to 2 and 4 arrive as 1 and 2 after the division; those to 6 and 8 are held back.
    // The tick then sends only 8, as 4, so the position 3 never reaches the script.
    EXPECT_EQ("0:0@0,0|2:0@1,0|2:0@2,0", evalString("touches.join('|')"));
    context->tick(1 / 60.f);
    EXPECT_EQ("0:0@0,0|2:0@1,0|2:0@2,0|2:0@4,0", evalString("touches.join('|')"))
        << "one merged move with the last position";
}

TEST_F(TouchAndSensorScriptTest, SensorEventsFollowStartAndStopFromScripts)
{
    MotionSensorSource& source = MotionSensorSource::shared();
    source.setAvailable(MotionSensor::Accelerometer, true);
    source.setAvailable(MotionSensor::Gyroscope, true);
    // Sensor 1 is the accelerometer and 4 the gyroscope. Leaving out the speed gives an interval
    // of 0.2 seconds, and speed 1 gives 0.02.
    eval("vorel_native.startSensor(1); vorel_native.startSensor(4, 1);");
    EXPECT_DOUBLE_EQ(0.2, source.updateInterval(MotionSensor::Accelerometer)) << "speed omitted";
    EXPECT_DOUBLE_EQ(0.02, source.updateInterval(MotionSensor::Gyroscope));
    source.feed(CMAcceleration { 0.25, -1, 9.5 });
    source.feed(CMRotationRate { 0, 1, 0 });
    EXPECT_EQ("2", evalString("received.length"));
    // The message is JSON whose value is again JSON text, compared letter by letter here, so
    // spacing, key order and the "-1.0" form all count. Reading a number from it takes two parses,
    // as below.
    EXPECT_EQ(R"({"cmd": "AccelerometerChange","data":{"x":0.25,"y":-1.0,"z":9.5}})",
        evalString("var m = JSON.parse(received[0]); m.functionName == 'RTGlobalEvent' ? m.value : ''"));
    EXPECT_EQ("1", evalString("JSON.parse(JSON.parse(received[1]).value).data.y"));

    // The string '4' is accepted as the number 4, since the gyroscope is silent afterwards.
    eval("vorel_native.stopSensor(1); vorel_native.stopSensor('4');");
    source.feed(CMAcceleration { 1, 1, 1 });
    source.feed(CMRotationRate { 1, 1, 1 });
    EXPECT_EQ("2", evalString("received.length"));
}

TEST_F(TouchAndSensorScriptTest, BadSensorArgumentsChangeNothing)
{
    MotionSensorSource& source = MotionSensorSource::shared();
    // The sensor is made available so that the silence below can only come from the rejected
    // arguments: missing, not a number, or out of range.
    source.setAvailable(MotionSensor::Accelerometer, true);
    eval("vorel_native.startSensor(); vorel_native.startSensor('x', 1); vorel_native.startSensor(1e20, 1);"
         "vorel_native.startSensor({}, 2); vorel_native.stopSensor(); vorel_native.stopSensor(-1);");
    source.feed(CMAcceleration { 1, 1, 1 });
    EXPECT_EQ("0", evalString("received.length"));
    EXPECT_EQ(0u, source.subscriberCount(MotionSensor::Accelerometer));
}

TEST_F(TouchAndSensorScriptTest, WithoutHeadingSupportNoCompassEvents)
{
    MotionSensorSource& source = MotionSensorSource::shared();
    // Only the magnetometer is available, not the heading, so the start succeeds without effect on
    // the script and a fed heading is not passed on.
    source.setAvailable(MotionSensor::Magnetometer, true);
    eval("vorel_native.startSensor(2, 1);");
    source.feed(CLHeading { 90, 91, 2 });
    EXPECT_EQ("0", evalString("received.length"));
}

} // namespace
} // namespace vorel::test
