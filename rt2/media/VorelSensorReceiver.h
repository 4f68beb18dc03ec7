// VorelSensorReceiver: the compass's heading updates for the sensors. It is the
// location manager's delegate and hands each heading to the compass callback
// as (true heading when above 0, else magnetic heading; accuracy), in degrees.
// REQUIRES: main thread only.
#pragma once

#include "platform/coremotion/CLLocationManager.h"

#include <functional>

namespace vorel {

class VorelSensorReceiver final : public CLLocationManagerDelegate {
public:
    using CompassCallback = std::function<void(double direction, double accuracy)>;

    explicit VorelSensorReceiver(MotionSensorSource& source = MotionSensorSource::shared());
    ~VorelSensorReceiver() override;

    // False without heading support; else keeps `callback` and starts heading
    // updates (1 degree filter) unless they run.
    bool startCompress(CompassCallback callback);
    void stopCompress();
    bool isCompressActive() const { return m_compressActive; }

    void locationManagerDidUpdateHeading(CLLocationManager& manager, const CLHeading& heading) override;

private:
    CLLocationManager m_manager;
    CompassCallback m_compassReceiver;
    bool m_headingAvailable { false };
    bool m_compressActive { false };
};

} // namespace vorel
