// The motion manager: one subscription of the fed sensors per running stream.
#include "platform/coremotion/CMMotionManager.h"

#include "rt2/base/MainThread.h"

namespace vorel {

CMMotionManager::CMMotionManager(MotionSensorSource& source)
    : m_source(source)
{
    VOREL_ASSERT_MAIN_THREAD();
}

// Ends the streams still running, because the source outlives the manager and would otherwise keep
// calling their handlers. A stream that never started holds token 0, which the source ignores.
CMMotionManager::~CMMotionManager()
{
    stop(m_accelerometer);
    stop(m_gyro);
    stop(m_deviceMotion);
}

template <typename T, typename Handler>
void CMMotionManager::start(MotionSensor sensor, uint64_t& token, Handler handler)
{
    // Checked before the old stream is stopped, so a refused start leaves a running stream as it
    // was. An empty std::function also counts as no handler.
    if (!m_source.isAvailable(sensor) || !handler)
        return;
    // The old token has to be given up before it is overwritten, or its subscription could no
    // longer be removed.
    stop(token);
    token = m_source.subscribe(
        sensor, [handler = std::move(handler)](const MotionReading* reading, const MotionError* error) {
            // A failure arrives with a null reading, and get_if also gives null when the reading
            // holds another type, so the handler must check data before using it.
            const T* data = reading ? std::get_if<T>(reading) : nullptr;
            handler(data, error);
        });
}

void CMMotionManager::stop(uint64_t& token)
{
    m_source.unsubscribe(token);
    // Zero is what the active checks read as stopped, and it makes a second stop harmless.
    token = 0;
}

void CMMotionManager::setAccelerometerUpdateInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The interval is kept by the source, not by this manager: it may be set before or during a
    // stream, and managers sharing a source overwrite each other's value.
    m_source.setUpdateInterval(MotionSensor::Accelerometer, seconds);
}

void CMMotionManager::startAccelerometerUpdates(AccelerometerHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    start<CMAcceleration>(MotionSensor::Accelerometer, m_accelerometer, std::move(handler));
}

void CMMotionManager::stopAccelerometerUpdates()
{
    VOREL_ASSERT_MAIN_THREAD();
    stop(m_accelerometer);
}

void CMMotionManager::setGyroUpdateInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_source.setUpdateInterval(MotionSensor::Gyroscope, seconds);
}

void CMMotionManager::startGyroUpdates(GyroHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    start<CMRotationRate>(MotionSensor::Gyroscope, m_gyro, std::move(handler));
}

void CMMotionManager::stopGyroUpdates()
{
    VOREL_ASSERT_MAIN_THREAD();
    stop(m_gyro);
}

void CMMotionManager::setDeviceMotionUpdateInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_source.setUpdateInterval(MotionSensor::DeviceMotion, seconds);
}

void CMMotionManager::startDeviceMotionUpdates(DeviceMotionHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    start<CMAttitude>(MotionSensor::DeviceMotion, m_deviceMotion, std::move(handler));
}

void CMMotionManager::stopDeviceMotionUpdates()
{
    VOREL_ASSERT_MAIN_THREAD();
    stop(m_deviceMotion);
}

void CMMotionManager::setMagnetometerUpdateInterval(double seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    // This class has no magnetometer stream, but the feeder reads the magnetometer for the heading
    // at this interval.
    m_source.setUpdateInterval(MotionSensor::Magnetometer, seconds);
}

} // namespace vorel
