// DeviceServices: the device functions of vorel_native that reach the
// platform: keep-screen-on, battery, clipboard, brightness and the alert queue.
// RuntimeServices::deviceServices() hands it out.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <string>

namespace vorel {

class DeviceServices {
public:
    DeviceServices() = default;
    virtual ~DeviceServices() = default;
    DeviceServices(const DeviceServices&) = delete;
    DeviceServices& operator=(const DeviceServices&) = delete;

    virtual void setKeepScreenOn(bool on) = 0;
    // Calls the listener's "onSuccess" with {"level", "isCharging"} before
    // returning; `listener` is borrowed for the call.
    virtual void getBatteryInfo(CoreObject* listener) = 0;
    // Whether the text reached the clipboard.
    virtual bool setClipboardData(const std::string& text) = 0;
    // The clipboard's text; empty when it holds none.
    virtual std::string getClipboardData() = 0;
    virtual void setScreenBrightness(float level) = 0;
    virtual float getScreenBrightness() = 0;
    // Shows the text once the alerts before it are dismissed.
    virtual void alert(const std::string& text) = 0;
};

} // namespace vorel
