// MotionSensorSource: the machine's motion sensors as the motion and heading
// managers see them. A desktop has none, so every sensor starts unavailable;
// tests, or the host from the window's input, make sensors available and feed
// readings and failures, which reach every subscriber of that sensor at once.
// It also keeps the update interval last asked of each sensor, as hardware
// would be configured.
// REQUIRES: main thread only (it is fed where the managers' handlers run).
#pragma once

#include "platform/coremotion/MotionTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorel {

class MotionSensorSource {
public:
    // A reading, or (reading null) the failure that ends the subscriber's stream.
    using Listener = std::function<void(const MotionReading* reading, const MotionError* error)>;

    MotionSensorSource() = default;
    MotionSensorSource(const MotionSensorSource&) = delete;
    MotionSensorSource& operator=(const MotionSensorSource&) = delete;

    // The process's sensors, made on first use and kept for the life of the process.
    static MotionSensorSource& shared();

    bool isAvailable(MotionSensor sensor) const;
    void setAvailable(MotionSensor sensor, bool available);

    // Returns a token for unsubscribe (never 0).
    uint64_t subscribe(MotionSensor sensor, Listener listener);
    // Unknown tokens and 0 are ignored; safe from inside a listener.
    void unsubscribe(uint64_t token);
    size_t subscriberCount(MotionSensor sensor) const;

    double updateInterval(MotionSensor sensor) const;
    void setUpdateInterval(MotionSensor sensor, double seconds);

    // Deliver to the subscribers of the reading's sensor: accelerations to the
    // accelerometer, rotation rates to the gyroscope, attitudes to device
    // motion, headings to the heading.
    void feed(const MotionReading& reading);
    void fail(MotionSensor sensor, const MotionError& error);

    // Forgets availability, subscribers and intervals (between tests).
    void reset();

private:
    static constexpr size_t sensorCount = 5;
    struct Subscriber {
        uint64_t token;
        MotionSensor sensor;
        Listener listener;
    };
    void deliver(MotionSensor sensor, const MotionReading* reading, const MotionError* error);
    bool isSubscribed(uint64_t token) const;

    std::array<bool, sensorCount> m_available {};
    std::array<double, sensorCount> m_intervals {};
    std::vector<Subscriber> m_subscribers;
    uint64_t m_nextToken { 1 };
};

} // namespace vorel
