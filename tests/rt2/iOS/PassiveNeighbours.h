// The vorel_native neighbours for fakes that record only some calls: every
// operation of the six interfaces does nothing and gives the empty result of
// its type. Tests only; the real host never answers with it.
#pragma once

#include "rt2/core/CanvasServices.h"
#include "rt2/core/DeviceServices.h"
#include "rt2/core/DisplayListServices.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/RequestServices.h"
#include "rt2/core/StorageServices.h"

namespace vorel::test {

// Lets one object stand in for the native side in tests that care about only a few of its calls. A
// fake derives from this class and overrides just the operations it records, and the same object
// can be passed wherever any one of the six interfaces is expected. Nothing is stored between
// calls, so they may come in any order and a setter never changes what its getter returns. A test
// that needs a value to be kept must override both sides of the pair.
class PassiveNeighbours : public DeviceServices,
                          public RequestServices,
                          public StorageServices,
                          public CanvasServices,
                          public DisplayListServices,
                          public FileServices {
public:
    void setKeepScreenOn(bool) override { }
    void getBatteryInfo(CoreObject*) override { }
    bool setClipboardData(const std::string&) override { return false; }
    std::string getClipboardData() override { return {}; }
    void setScreenBrightness(float) override { }
    float getScreenBrightness() override { return 0; }
    void alert(const std::string&) override { }

    // The object passed in is neither used nor kept, so code that waits to hear back through it
    // hears nothing.
    void loadResource(const std::string&, ObjectRef<CoreObject>) override { }
    // The caller's request is left as it was filled in. The result is -1, not the 0 that the other
    // numeric operations here return.
    int32_t startNativeRequest(NativeRequest&) override { return -1; }
    void loadResourceSync(NativeRequest&) override { }
    int32_t httpRequest(NativeRequest&) override { return -1; }
    void abortNetworkTask(int32_t) override { }

    std::string localStorageGetItemKeyList() override { return {}; }
    void localStorageSetItem(const std::string&, const std::string&) override { }
    // Gives no value at all, which callers can tell apart from an item stored as empty text, even
    // right after a set with the same key.
    std::optional<std::string> localStorageGetItem(const std::string&) override { return std::nullopt; }
    void localStorageRemoveItem(const std::string&) override { }
    void localStorageClear() override { }
    void sessionStorageSetItem(const std::string&, const std::string&) override { }
    std::optional<std::string> sessionStorageGetItem(const std::string&) override { return std::nullopt; }
    void sessionStorageRemoveItem(const std::string&) override { }
    void sessionStorageClear() override { }

    ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext&) override { return {}; }
    std::string registerFontFile(const std::string&) override { return {}; }
    double getTextHeight(const std::string&, const std::string&, float, bool, bool) override { return 0; }
    std::string toDataUrl(const TypedArrayView&, int32_t, int32_t) override { return {}; }
    void saveToFile(const std::string&, const std::string&) override { }

    void nrInit() override { }
    void nrSetRenderMode(int32_t) override { }
    void nrResize(float, float) override { }
    void nrUpdate(const TypedArrayView&) override { }
    void nrUpdateCallbackList(float) override { }
    void nrRender() override { }
    // The parameter is a reference to an array of exactly 5 floats. An override in a derived fake
    // must repeat that type, as a pointer would be a different signature.
    void nrRenderDisplayObject(int32_t, bool, const float (&)[5]) override { }
    void nrRenderDisplayObject2(int32_t, float, float, bool) override { }
    void nrSendTextFieldData(int32_t, const std::string&) override { }
    std::string nrLocalToGlobal(int32_t, float, float) override { return {}; }
    std::string nrGlobalToLocal(int32_t, float, float) override { return {}; }
    // The output array is not written, so the caller reads back whatever it held before.
    void nrGetPixels(int32_t, int32_t, int32_t, int32_t, MutableTypedArrayView&) override { }
    void nrActiveBuffer(int32_t, int32_t, int32_t) override { }
    void nrSetCustomFont(const std::string&, const std::string&) override { }
    double nrGetTextFieldWidth(int32_t) override { return 0; }
    double nrGetTextFieldHeight(int32_t) override { return 0; }
    double nrGetTextWidth(int32_t) override { return 0; }
    double nrGetTextHeight(int32_t) override { return 0; }

    bool loadArchive(const std::string&) override { return false; }
    void readResource(const std::string&, ObjectRef<CoreObject>, uint32_t, bool) override { }
    std::string getDiskPath(const std::string&) override { return {}; }
};

} // namespace vorel::test
