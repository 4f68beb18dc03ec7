// CLLocationManager: heading updates from the machine's fed compass. A heading
// reaches the delegate only when it differs from the last one delivered by at
// least the heading filter (degrees); the first one after a start always does.
// REQUIRES: main thread only.
#pragma once

#include "platform/coremotion/MotionSensorSource.h"

#include <cstdint>
#include <optional>

namespace vorel {

class CLLocationManager;

class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateHeading(CLLocationManager& manager, const CLHeading& heading) = 0;
};

class CLLocationManager {
public:
    explicit CLLocationManager(MotionSensorSource& source = MotionSensorSource::shared());
    ~CLLocationManager();
    CLLocationManager(const CLLocationManager&) = delete;
    CLLocationManager& operator=(const CLLocationManager&) = delete;

    bool headingAvailable() const { return m_source.isAvailable(MotionSensor::Heading); }
    // Borrowed; it outlives the manager or is replaced by null first.
    void setDelegate(CLLocationManagerDelegate* delegate) { m_delegate = delegate; }
    double headingFilter() const { return m_headingFilter; }
    void setHeadingFilter(double degrees) { m_headingFilter = degrees; }
    // Does nothing without heading support or while already updating.
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool isUpdatingHeading() const { return m_subscription != 0; }

private:
    void receive(const CLHeading& heading);

    MotionSensorSource& m_source;
    CLLocationManagerDelegate* m_delegate { nullptr };
    double m_headingFilter { 1 };
    uint64_t m_subscription { 0 };
    std::optional<double> m_lastDelivered;
};

} // namespace vorel
