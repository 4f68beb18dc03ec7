// The motion sensors SDL reaches: its own sensors (SDL_SensorOpen:
// accelerometers and gyroscopes where the platform's SDL backend exposes them)
// and the accelerometers and gyroscopes of the game controllers attached when
// they are looked for (SDL_GameControllerSetSensorEnabled). SDL gives m/s²
// pointing away from the ground and rad/s on the platform's own axes (x
// right, y top, z towards the user); accelerations are turned into g towards
// the ground. A controller that is unplugged is gone.
#pragma once

#include "platform/coremotion/MotionSensorDevice.h"

#include <memory>
#include <vector>

namespace vorel {

// Starts SDL's sensor and game-controller subsystems (kept while a returned
// device lives) and opens every motion sensor found; none when SDL cannot start them.
std::vector<std::unique_ptr<MotionSensorDevice>> findSdlMotionSensors();

} // namespace vorel
