// iOSVorelNativeServices: the device functions of vorel_native on the
// platform (keep-screen-on through the idle timer, battery through the device,
// the general pasteboard, the main screen's brightness), its alerts through
// the alert queue, the game's requests through the current context's network
// manager, resource reads through its resource cache, package mounts,
// canvases made by the context's page document, fonts and text heights
// through the 2D text system, images encoded as data URLs
// or saved to the photo album, and the game's localStorage and sessionStorage.
// Fonts (registerFontFile, getTextHeight) and disk paths of game paths
// (getDiskPath) are not built yet: they answer through NotBuiltYet.
// REQUIRES: main thread only, inside a script call.
#pragma once

#include "rt2/core/CanvasServices.h"
#include "rt2/core/DeviceServices.h"
#include "rt2/core/DisplayListServices.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/RequestServices.h"
#include "rt2/core/StorageServices.h"

namespace vorel {

class iOSVorelNativeServices : public DeviceServices,
                               public RequestServices,
                               public StorageServices,
                               public CanvasServices,
                               public DisplayListServices,
                               public FileServices {
public:
    void setKeepScreenOn(bool on) override;
    void getBatteryInfo(CoreObject* listener) override;
    bool setClipboardData(const std::string& text) override;
    std::string getClipboardData() override;
    void setScreenBrightness(float level) override;
    float getScreenBrightness() override;
    void alert(const std::string& text) override;
    bool loadArchive(const std::string& path) override;
    void loadResource(const std::string& url, ObjectRef<CoreObject> listener) override;
    // -1 without a listener or a network manager, and for requests served
    // from a local file; else the task id.
    int32_t startNativeRequest(NativeRequest& request) override;
    void loadResourceSync(NativeRequest& request) override;
    int32_t httpRequest(NativeRequest& request) override;
    // Negative ids are ignored.
    void abortNetworkTask(int32_t taskId) override;
    void readResource(const std::string& url, ObjectRef<CoreObject> listener, uint32_t binary, bool async) override;
    // vorel::getDiskPath (rt2/resources/ResolvedFile.h).
    std::string getDiskPath(const std::string& gamePath) override;
    ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext& context) override;
    // Fonts through the 2D text system (rt2/render2d/FontFace.h): the
    // registered file's PostScript name; the height (ascent + descent) of
    // the font file or family at `size`.
    std::string registerFontFile(const std::string& path) override;
    double getTextHeight(const std::string& font, const std::string& text, float size, bool bold, bool italic) override;
    std::string toDataUrl(const TypedArrayView& pixels, int32_t width, int32_t height) override;
    void saveToFile(const std::string& dataUrl, const std::string& name) override;
    // The game's localStorage and sessionStorage (rt2/resources/Storage.h).
    std::string localStorageGetItemKeyList() override;
    void localStorageSetItem(const std::string& key, const std::string& value) override;
    std::optional<std::string> localStorageGetItem(const std::string& key) override;
    void localStorageRemoveItem(const std::string& key) override;
    void localStorageClear() override;
    void sessionStorageSetItem(const std::string& key, const std::string& value) override;
    std::optional<std::string> sessionStorageGetItem(const std::string& key) override;
    void sessionStorageRemoveItem(const std::string& key) override;
    void sessionStorageClear() override;
    // The display list (rt2/render2d/displaylist/NativeRenderFunctions.h and
    // DisplayListFunctions.h).
    void nrInit() override;
    void nrSetRenderMode(int32_t mode) override;
    void nrResize(float width, float height) override;
    void nrUpdate(const TypedArrayView& commands) override;
    void nrUpdateCallbackList(float deltaTime) override;
    void nrRender() override;
    void nrRenderDisplayObject(int32_t objectId, bool flag, const float (&values)[5]) override;
    void nrRenderDisplayObject2(int32_t objectId, float x, float y, bool flag) override;
    void nrSendTextFieldData(int32_t objectId, const std::string& text) override;
    std::string nrLocalToGlobal(int32_t objectId, float x, float y) override;
    std::string nrGlobalToLocal(int32_t objectId, float x, float y) override;
    void nrGetPixels(int32_t x, int32_t y, int32_t width, int32_t height, MutableTypedArrayView& destination) override;
    void nrActiveBuffer(int32_t bufferId, int32_t width, int32_t height) override;
    void nrSetCustomFont(const std::string& name, const std::string& path) override;
    double nrGetTextFieldWidth(int32_t objectId) override;
    double nrGetTextFieldHeight(int32_t objectId) override;
    double nrGetTextWidth(int32_t objectId) override;
    double nrGetTextHeight(int32_t objectId) override;
};

// The battery information as compact JSON: {"level": level x 100 rounded half
// away from zero, as a floating-point number, "isCharging": charging or full}.
std::string batteryInfoText(float level, bool charging);

} // namespace vorel
