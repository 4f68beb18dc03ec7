// SDL's subsystems are counted: each device holds the sensor and controller
// subsystems (through one shared guard) for as long as it lives, so that the
// window's own use of SDL is never shut down under it.
#include "platform/coremotion/SdlMotionSensors.h"

#include "rt2/base/Log.h"

#include <SDL.h>
#include <cmath>
#include <string>

namespace vorel {

namespace {

// One mask serves both the init in findSdlMotionSensors and the quit in the guard; the two must
// name the same subsystems or SDL's counts drift apart.
constexpr Uint32 subsystems = SDL_INIT_SENSOR | SDL_INIT_GAMECONTROLLER;

// Only the quitting half of the pair: whoever makes one must already have started the subsystems
// successfully. Copying is deleted because a second destructor would give back a count that was
// taken once.
struct SdlSubsystems {
    SdlSubsystems() = default;
    ~SdlSubsystems() { SDL_QuitSubSystem(subsystems); }
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;
};

// Sensor types other than these two give no value, and findSdlMotionSensors passes over them.
std::optional<MotionSensor> kindOf(SDL_SensorType type)
{
    if (type == SDL_SENSOR_ACCEL)
        return MotionSensor::Accelerometer;
    if (type == SDL_SENSOR_GYRO)
        return MotionSensor::Gyroscope;
    return std::nullopt;
}

// SDL's values in the platform's units; none when one is not a finite number.
std::optional<MotionVector> toPlatform(MotionSensor kind, const float (&data)[3])
{
    // A NaN or infinity drops this reading only: the caller's m_gone stays false, so the next read
    // may succeed.
    for (float value : data) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    // The sign flips along with the unit: lying flat and still, SDL's z of about +9.8 m/s² becomes
    // about -1 g. Rotation rates are already in rad/s and pass unchanged.
    const double factor = kind == MotionSensor::Accelerometer ? -1 / standardGravity : 1;
    return MotionVector { data[0] * factor, data[1] * factor, data[2] * factor };
}

const char* kindName(MotionSensor kind)
{
    return kind == MotionSensor::Accelerometer ? "accelerometer" : "gyroscope";
}

class SdlSensor final : public MotionSensorDevice {
public:
    SdlSensor(std::shared_ptr<SdlSubsystems> subsystems, SDL_Sensor* sensor, MotionSensor kind)
        : m_subsystems(std::move(subsystems))
        , m_sensor(sensor)
        , m_kind(kind)
    {
    }
    // The destructor body runs before the members are released, so the sensor closes while
    // m_subsystems still keeps SDL's subsystems running.
    ~SdlSensor() override { SDL_SensorClose(m_sensor); }

    MotionSensor kind() const override { return m_kind; }
    std::string description() const override
    {
        const char* name = SDL_SensorGetName(m_sensor);
        return std::string("SDL sensor ") + (name ? name : "unnamed") + " (" + kindName(m_kind) + ")";
    }
    bool isGone() const override { return m_gone; }
    std::optional<MotionVector> read() override
    {
        // Refreshes SDL's sensor state first, so the reading does not depend on someone else
        // pumping SDL's events.
        SDL_SensorUpdate();
        float data[3] = {};
        if (SDL_SensorGetData(m_sensor, data, 3) != 0) {
            // Nothing resets this: after one failed read the device reports itself gone for the
            // rest of its life.
            m_gone = true;
            return std::nullopt;
        }
        return toPlatform(m_kind, data);
    }

private:
    std::shared_ptr<SdlSubsystems> m_subsystems;
    SDL_Sensor* m_sensor;
    MotionSensor m_kind;
    bool m_gone { false };
};

// The accelerometer and gyroscope of one controller are two of these sharing one handle. No guard
// member is needed, as the handle's deleter holds the guard.
class SdlControllerSensor final : public MotionSensorDevice {
public:
    SdlControllerSensor(std::shared_ptr<SDL_GameController> controller, SDL_SensorType type, MotionSensor kind)
        : m_controller(std::move(controller))
        , m_type(type)
        , m_kind(kind)
    {
    }

    MotionSensor kind() const override { return m_kind; }
    std::string description() const override
    {
        const char* name = SDL_GameControllerName(m_controller.get());
        return std::string("game controller ") + (name ? name : "unnamed") + " (" + kindName(m_kind) + ")";
    }
    bool isGone() const override { return m_gone; }
    std::optional<MotionVector> read() override
    {
        SDL_GameControllerUpdate();
        float data[3] = {};
        // The handle stays valid after the controller is unplugged, so attachment is asked for
        // explicitly before the data.
        if (!SDL_GameControllerGetAttached(m_controller.get())
            || SDL_GameControllerGetSensorData(m_controller.get(), m_type, data, 3) != 0) {
            m_gone = true;
            return std::nullopt;
        }
        return toPlatform(m_kind, data);
    }

private:
    std::shared_ptr<SDL_GameController> m_controller;
    SDL_SensorType m_type;
    MotionSensor m_kind;
    bool m_gone { false };
};

} // namespace

std::vector<std::unique_ptr<MotionSensorDevice>> findSdlMotionSensors()
{
    std::vector<std::unique_ptr<MotionSensorDevice>> found;
    if (SDL_InitSubSystem(subsystems) != 0) {
        log(LogLevel::Info, "Motion sensors: SDL's sensors and game controllers cannot be used: %s", SDL_GetError());
        return found;
    }
    // Made only once the init has succeeded, so a failed start is not matched by a quit. When no
    // device takes a copy, this last reference shuts the subsystems down on return.
    auto guard = std::make_shared<SdlSubsystems>();
    for (int index = 0; index < SDL_NumSensors(); ++index) {
        const auto kind = kindOf(SDL_SensorGetDeviceType(index));
        if (!kind)
            continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(index))
            found.push_back(std::make_unique<SdlSensor>(guard, sensor, *kind));
    }
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index))
            continue;
        SDL_GameController* opened = SDL_GameControllerOpen(index);
        if (!opened)
            continue;
        // The controller closes when its last sensor goes, before the subsystems.
        std::shared_ptr<SDL_GameController> controller(
            opened, [guard](SDL_GameController* controller) { SDL_GameControllerClose(controller); });
        // Controller sensors deliver nothing until enabled, and one that cannot be enabled is left
        // out. A controller that adds no device closes at the end of this pass. Both listed types
        // are known to kindOf, so its result always holds a value here.
        for (SDL_SensorType type : { SDL_SENSOR_ACCEL, SDL_SENSOR_GYRO }) {
            if (SDL_GameControllerHasSensor(controller.get(), type)
                && SDL_GameControllerSetSensorEnabled(controller.get(), type, SDL_TRUE) == 0)
                found.push_back(std::make_unique<SdlControllerSensor>(controller, type, *kindOf(type)));
        }
    }
    return found;
}

} // namespace vorel
