// iOSNativeContext: the platform's runtime context. On top of the base context
// it creates the screen GL context and the platform-only members: the script
// engine, the text input, the sensors and the serial queue "com.vorel.jsthread".
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/NativeContext.h"

#include <memory>
#include <string>

namespace vorel {

class DispatchQueue;
class PlayerPlatform;
class Sensors;
class VorelNativePlayer_ios;

class iOSNativeContext final : public NativeContext {
public:
    // Creates the screen GL context. REQUIRES: the player's GL context scope is
    // entered. `platform` is borrowed and outlives the context.
    iOSNativeContext(std::shared_ptr<RuntimeServices> services, PlayerPlatform& platform);
    ~iOSNativeContext() override;

    // The development check, the script engine, the serial queue, the text
    // input, the base init and the sensors, in this order.
    void init() override;
    // Letter-boxes the host view to a square-ratio frame on the main screen.
    void adjustViewFrame(int32_t innerWidth, int32_t innerHeight) override;

    // This machine's facts; the vendor is the option "app.id" without its last part.
    DeviceFacts deviceFacts() const override;
    ScreenFacts screenFacts() const override;
    void startSensor(int32_t kind, int32_t speed) override;
    void stopSensor(int32_t kind) override;
    void setFrameRate(int32_t framesPerSecond) override;

    // The platform the context was made with.
    PlayerPlatform& platform() const { return m_platform; }

    // The owning player (set by the player right after construction).
    VorelNativePlayer_ios* player { nullptr };
    std::unique_ptr<DispatchQueue> jsQueue;
    // A PEM file of authorities that WebSocket clients trust besides the
    // system's (tests trust their own this way); empty: the system's only.
    std::string webSocketTrustedCAFile;
    std::unique_ptr<Sensors> sensors;

private:
    PlayerPlatform& m_platform;
};

} // namespace vorel
