// MotionSensorSource: the machine's motion sensors as the motion and heading
// managers see them. Every sensor starts unavailable; the host's sensor feeder
// (MotionSensorFeeder, over the machine's real sensors) or tests make sensors
// available and feed readings and failures, which reach every subscriber of
// that sensor at once. It also keeps the update interval last asked of each
// sensor, as hardware would be configured, and tells its demand listener when
// the subscribers or the interval of a sensor change, so that a feeder reads
// the hardware only while someone listens, as often as asked.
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

    // Called after a sensor's subscribers or update interval changed; one
    // listener (null: none). The listener may read the source but must not
    // subscribe or unsubscribe.
    void setDemandListener(std::function<void(MotionSensor)> listener) { m_demandListener = std::move(listener); }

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
    void demandChanged(MotionSensor sensor);
    bool isSubscribed(uint64_t token) const;

    std::array<bool, sensorCount> m_available {};
    std::array<double, sensorCount> m_intervals {};
    std::vector<Subscriber> m_subscribers;
    uint64_t m_nextToken { 1 };
    std::function<void(MotionSensor)> m_demandListener;
};

} // namespace vorel
