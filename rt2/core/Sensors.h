// Sensors: the device sensor manager of the platform context. The sensors come
// with their own support; until then the context holds a manager that does nothing.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>

namespace vorel {

class Sensors {
public:
    enum Kind : int32_t { Accelerometer = 1, Compass = 2, DeviceMotion = 3, Gyroscope = 4 };

    // Stops every sensor and forgets the requests.
    virtual ~Sensors() = default;
    // `speed` 1: every 0.02 s, 2: every 0.06 s, anything else: every 0.2 s.
    virtual void start(int32_t kind, int32_t speed) = 0;
    virtual void stop(int32_t kind) = 0;
    // Stops every running sensor and keeps the requests (pause).
    virtual void stopAll() = 0;
    // Restarts every requested sensor (resume).
    virtual void restart() = 0;
};

} // namespace vorel
