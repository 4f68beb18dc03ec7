// CMMotionManager: the motion manager over the machine's fed sensors. A stream
// runs from start...Updates to stop...Updates (or the manager's end); each
// reading reaches its handler on the main thread, and a failure reaches the
// handler with no data and keeps the stream registered until it is stopped,
// as the platform does. A stream of an unavailable sensor never starts.
// REQUIRES: main thread only.
#pragma once

#include "platform/coremotion/MotionSensorSource.h"

#include <cstdint>
#include <functional>

namespace vorel {

class CMMotionManager {
public:
    using AccelerometerHandler = std::function<void(const CMAcceleration* data, const MotionError* error)>;
    using GyroHandler = std::function<void(const CMRotationRate* data, const MotionError* error)>;
    using DeviceMotionHandler = std::function<void(const CMAttitude* data, const MotionError* error)>;

    explicit CMMotionManager(MotionSensorSource& source = MotionSensorSource::shared());
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const { return m_source.isAvailable(MotionSensor::Accelerometer); }
    bool isAccelerometerActive() const { return m_accelerometer != 0; }
    void setAccelerometerUpdateInterval(double seconds);
    void startAccelerometerUpdates(AccelerometerHandler handler);
    void stopAccelerometerUpdates();

    bool isGyroAvailable() const { return m_source.isAvailable(MotionSensor::Gyroscope); }
    bool isGyroActive() const { return m_gyro != 0; }
    void setGyroUpdateInterval(double seconds);
    void startGyroUpdates(GyroHandler handler);
    void stopGyroUpdates();

    bool isDeviceMotionAvailable() const { return m_source.isAvailable(MotionSensor::DeviceMotion); }
    bool isDeviceMotionActive() const { return m_deviceMotion != 0; }
    void setDeviceMotionUpdateInterval(double seconds);
    void startDeviceMotionUpdates(DeviceMotionHandler handler);
    void stopDeviceMotionUpdates();

    bool isMagnetometerAvailable() const { return m_source.isAvailable(MotionSensor::Magnetometer); }
    void setMagnetometerUpdateInterval(double seconds);

private:
    // Subscribes `handler` for readings of type T; a running stream is replaced.
    template <typename T, typename Handler> void start(MotionSensor sensor, uint64_t& token, Handler handler);
    void stop(uint64_t& token);

    MotionSensorSource& m_source;
    uint64_t m_accelerometer { 0 };
    uint64_t m_gyro { 0 };
    uint64_t m_deviceMotion { 0 };
};

} // namespace vorel
