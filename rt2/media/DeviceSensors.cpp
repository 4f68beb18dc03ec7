// Sensor streams of the motion manager and the compass, turned into global events.
#include "rt2/media/DeviceSensors.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <numbers>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

// Turns requests by sensor kind into Core Motion or compass streams, and their readings into
// global events. start() sets the interval and goes on to a start helper, which installs a
// handler; handlers pass each good reading to sendReading(), which writes the JSON and calls the
// sender. m_flags joins the methods: the stop helpers look at the Started bits, while restart()
// looks at the Wanted bits, which outlive stopAll(). That is how a pause can end the streams
// without losing what the game asked for.
enum SensorFlag : uint16_t {
    AccelerometerStarted = 0x1,
    AccelerometerWanted = 0x2,
    CompassStarted = 0x8,
    CompassWanted = 0x10,
    DeviceMotionStarted = 0x40,
    DeviceMotionWanted = 0x80,
    GyroscopeStarted = 0x200,
    GyroscopeWanted = 0x400,
};

// Seconds between readings: speed 1 gives 0.02 (50 a second), speed 2 gives 0.06 (about 16), and
// any other value, negative ones included, gives 0.2 (5 a second).
double updateInterval(int32_t speed)
{
    switch (speed) {
    case 1:
        return 0.02;
    case 2:
        return 0.06;
    default:
        return 0.2;
    }
}

double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// The text belongs to `error`, so the pointer must be used while the error lives. A null error
// means that the handler was called with neither data nor error.
const char* describe(const MotionError* error)
{
    return error ? error->localizedDescription.c_str() : "no data";
}

} // namespace

DeviceSensors::DeviceSensors(GlobalEventSender sendEvent, MotionSensorSource& source)
    : m_motionManager(source)
    , m_receiver(source)
    , m_sendEvent(std::move(sendEvent))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// Stopping in the body matters: the handlers hold a bare `this`, and m_sendEvent, declared last,
// is the first member destroyed once the body ends.
DeviceSensors::~DeviceSensors()
{
    stopAll();
    m_flags &= ~(AccelerometerWanted | CompassWanted | DeviceMotionWanted | GyroscopeWanted);
}

// A sensor that the device lacks is skipped before its flags are touched, so restart() will not
// try it later. For example, start(Accelerometer, 1) with the hardware present sets the interval
// to 0.02 and leaves 0x3 (started and wanted) in m_flags.
void DeviceSensors::start(int32_t kind, int32_t speed)
{
    VOREL_ASSERT_MAIN_THREAD();
    const double interval = updateInterval(speed);
    switch (kind) {
    case Accelerometer:
        if (m_motionManager.isAccelerometerAvailable()) {
            m_motionManager.setAccelerometerUpdateInterval(interval);
            startAccelerometer();
        }
        break;
    case Compass:
        // The motion manager's magnetometer decides whether there is a compass, though the
        // readings come through m_receiver.
        if (m_motionManager.isMagnetometerAvailable()) {
            m_motionManager.setMagnetometerUpdateInterval(interval);
            startCompass();
        }
        break;
    case DeviceMotion:
        if (m_motionManager.isDeviceMotionAvailable()) {
            m_motionManager.setDeviceMotionUpdateInterval(interval);
            startDeviceMotion();
        }
        break;
    case Gyroscope:
        if (m_motionManager.isGyroAvailable()) {
            m_motionManager.setGyroUpdateInterval(interval);
            startGyroscope();
        }
        break;
    default:
        break;
    }
}

// Unlike stopAll(), this drops the wish as well, so a later restart() leaves the sensor off: flags
// 0x3 become 0x1 for the accelerometer.
void DeviceSensors::stop(int32_t kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (kind) {
    case Accelerometer:
        stopAccelerometer();
        m_flags &= ~AccelerometerWanted;
        break;
    case Compass:
        stopCompass();
        m_flags &= ~CompassWanted;
        break;
    case DeviceMotion:
        stopDeviceMotion();
        m_flags &= ~DeviceMotionWanted;
        break;
    case Gyroscope:
        stopGyroscope();
        m_flags &= ~GyroscopeWanted;
        break;
    default:
        break;
    }
}

void DeviceSensors::stopAll()
{
    VOREL_ASSERT_MAIN_THREAD();
    stopAccelerometer();
    stopCompass();
    stopDeviceMotion();
    stopGyroscope();
}

// Calls the start helpers rather than start(), since no speed is known here; the intervals were
// set on the motion manager by the earlier start().
void DeviceSensors::restart()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_flags & AccelerometerWanted)
        startAccelerometer();
    if (m_flags & CompassWanted)
        startCompass();
    if (m_flags & DeviceMotionWanted)
        startDeviceMotion();
    if (m_flags & GyroscopeWanted)
        startGyroscope();
}

void DeviceSensors::startAccelerometer()
{
    // Recorded before the early return, so the wish stands even when the sensor is already
    // running.
    m_flags |= AccelerometerStarted | AccelerometerWanted;
    if (!m_motionManager.isAccelerometerAvailable() || m_motionManager.isAccelerometerActive())
        return;
    m_motionManager.startAccelerometerUpdates([this](const CMAcceleration* data, const MotionError* error) {
        if (data && !error) {
            sendReading("AccelerometerChange", { { "x", data->x }, { "y", data->y }, { "z", data->z } });
            return;
        }
        // One failure ends the stream. Clearing the Wanted bit keeps the next restart() from
        // trying the failed sensor again.
        m_motionManager.stopAccelerometerUpdates();
        m_flags &= ~AccelerometerWanted;
        log(LogLevel::Error, "VorelNative, startAccelerometer %s", describe(error));
    });
}

void DeviceSensors::startDeviceMotion()
{
    m_flags |= DeviceMotionStarted | DeviceMotionWanted;
    if (!m_motionManager.isDeviceMotionAvailable() || m_motionManager.isDeviceMotionActive())
        return;
    m_motionManager.startDeviceMotionUpdates([this](const CMAttitude* data, const MotionError* error) {
        if (data && !error) {
            // The attitude comes in radians and is converted here: a yaw of pi / 2 is sent as
            // alpha 90.
            sendReading("DeviceMotionChange",
                { { "alpha", degrees(data->yaw) }, { "beta", degrees(data->pitch) },
                    { "gamma", degrees(data->roll) } });
            return;
        }
        m_motionManager.stopDeviceMotionUpdates();
        m_flags &= ~DeviceMotionWanted;
        log(LogLevel::Error, "VorelNative, startDeviceMotion %s", describe(error));
    });
}

void DeviceSensors::startGyroscope()
{
    m_flags |= GyroscopeStarted | GyroscopeWanted;
    if (!m_motionManager.isGyroAvailable() || m_motionManager.isGyroActive())
        return;
    m_motionManager.startGyroUpdates([this](const CMRotationRate* data, const MotionError* error) {
        if (data && !error) {
            // Rates are passed on as they come, without the conversion to degrees that the
            // attitude gets.
            sendReading("GyroscopeChange", { { "x", data->x }, { "y", data->y }, { "z", data->z } });
            return;
        }
        m_motionManager.stopGyroUpdates();
        m_flags &= ~GyroscopeWanted;
        log(LogLevel::Error, "VorelNative, startGyroscope %s", describe(error));
    });
}

void DeviceSensors::startCompass()
{
    m_flags |= CompassStarted | CompassWanted;
    // This handler has no error argument, so unlike the other streams it never clears its own
    // Wanted bit; stop() and the destructor do.
    m_receiver.startCompress([this](double direction, double accuracy) {
        sendReading("CompassChange", { { "direction", direction }, { "accuracy", accuracy } });
    });
}

void DeviceSensors::stopAccelerometer()
{
    // The Started bit stays set after a stop, so it only tells that a start was once asked for;
    // isAccelerometerActive() tells whether there is a stream to end now.
    if ((m_flags & AccelerometerStarted) && m_motionManager.isAccelerometerAvailable()
        && m_motionManager.isAccelerometerActive())
        m_motionManager.stopAccelerometerUpdates();
}

void DeviceSensors::stopDeviceMotion()
{
    if ((m_flags & DeviceMotionStarted) && m_motionManager.isDeviceMotionAvailable()
        && m_motionManager.isDeviceMotionActive())
        m_motionManager.stopDeviceMotionUpdates();
}

void DeviceSensors::stopGyroscope()
{
    if ((m_flags & GyroscopeStarted) && m_motionManager.isGyroAvailable() && m_motionManager.isGyroActive())
        m_motionManager.stopGyroUpdates();
}

void DeviceSensors::stopCompass()
{
    if (m_flags & CompassStarted)
        m_receiver.stopCompress();
}

// Fields are written in the order given, as in {"x":0.5,"y":0.0,"z":-1.0}. Values have to be
// finite, because rapidjson's default writer writes no number for NaN or infinity.
void DeviceSensors::sendReading(
    std::string_view eventName, std::initializer_list<std::pair<const char*, double>> fields)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : fields) {
        writer.Key(key);
        writer.Double(value);
    }
    writer.EndObject();
    // Calling an empty std::function would throw, so without a sender the reading is dropped.
    if (m_sendEvent)
        m_sendEvent(eventName, std::string(buffer.GetString(), buffer.GetSize()));
}

} // namespace vorel
