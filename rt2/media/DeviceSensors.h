// DeviceSensors: the sensors of the platform context: accelerometer (1),
// compass (2), device attitude (3) and gyroscope (4). Each reading goes to the
// game as a global event with a small JSON object ("AccelerometerChange" {x,y,z}
// in g, "CompassChange" {direction, accuracy} in degrees, "DeviceMotionChange"
// {alpha, beta, gamma}: yaw, pitch and roll in degrees, "GyroscopeChange"
// {x,y,z} in radians per second). A sensor that fails stops, is logged and is
// no longer wanted; pause stops every sensor and resume restarts the wanted ones.
// REQUIRES: main thread only.
#pragma once

#include "platform/coremotion/CMMotionManager.h"
#include "rt2/core/Sensors.h"
#include "rt2/media/VorelSensorReceiver.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vorel {

class DeviceSensors final : public Sensors {
public:
    // Sends a global event with its data JSON text (ExternalInterface::sendGlobalEvent).
    using GlobalEventSender = std::function<void(std::string_view eventName, const std::string& dataJson)>;

    explicit DeviceSensors(GlobalEventSender sendEvent, MotionSensorSource& source = MotionSensorSource::shared());
    // Stops every sensor and forgets the wishes.
    ~DeviceSensors() override;

    void start(int32_t kind, int32_t speed) override;
    void stop(int32_t kind) override;
    // Player pause: stops every sensor, keeping the wishes.
    void stopAll() override;
    // Player resume: restarts the wanted sensors at their last intervals.
    void restart() override;

    // Started and wanted bits, a pair per sensor.
    uint16_t flags() const { return m_flags; }

private:
    void startAccelerometer();
    void startDeviceMotion();
    void startGyroscope();
    void startCompass();
    void stopAccelerometer();
    void stopDeviceMotion();
    void stopGyroscope();
    void stopCompass();
    void sendReading(std::string_view eventName, std::initializer_list<std::pair<const char*, double>> fields);

    CMMotionManager m_motionManager;
    VorelSensorReceiver m_receiver;
    uint16_t m_flags { 0 };
    GlobalEventSender m_sendEvent;
};

} // namespace vorel
