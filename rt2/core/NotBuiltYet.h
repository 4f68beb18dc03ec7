// NotBuiltYet: the one answer of every hook whose subsystem is not built yet.
// Each call logs a warning naming the hook the first time it is reached (so a
// game's call that does nothing is visible once, not silently lost) and gives
// the empty result of its type. The real host hands this object out, or
// forwards to report(), exactly for the hooks it does not answer yet; the
// test NotBuiltYet.RealHostStillAnswersTheseHooks lists them.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/CanvasServices.h"
#include "rt2/core/DeviceServices.h"
#include "rt2/core/DisplayListServices.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/RequestServices.h"
#include "rt2/core/StorageServices.h"

#include <set>
#include <string>
#include <string_view>

namespace vorel {

class NotBuiltYet final : public DeviceServices,
                          public RequestServices,
                          public StorageServices,
                          public CanvasServices,
                          public DisplayListServices,
                          public FileServices {
public:
    // The one shared object; it lives as long as the process.
    static NotBuiltYet& shared();

    // Records that `hook` ("Interface::function") was reached; logs it the
    // first time.
    void report(std::string_view hook);
    // The hooks reached since the last forgetReports(), in name order.
    const std::set<std::string, std::less<>>& reachedHooks() const { return m_reached; }
    // Forgets what was reached, so that the next call of each hook logs again.
    void forgetReports() { m_reached.clear(); }

    void setKeepScreenOn(bool on) override;
    void getBatteryInfo(CoreObject* listener) override;
    bool setClipboardData(const std::string& text) override;
    std::string getClipboardData() override;
    void setScreenBrightness(float level) override;
    float getScreenBrightness() override;
    void alert(const std::string& text) override;

    void loadResource(const std::string& url, ObjectRef<CoreObject> listener) override;
    int32_t startNativeRequest(NativeRequest& request) override;
    void loadResourceSync(NativeRequest& request) override;
    int32_t httpRequest(NativeRequest& request) override;
    void abortNetworkTask(int32_t taskId) override;

    std::string localStorageGetItemKeyList() override;
    void localStorageSetItem(const std::string& key, const std::string& value) override;
    std::optional<std::string> localStorageGetItem(const std::string& key) override;
    void localStorageRemoveItem(const std::string& key) override;
    void localStorageClear() override;
    void sessionStorageSetItem(const std::string& key, const std::string& value) override;
    std::optional<std::string> sessionStorageGetItem(const std::string& key) override;
    void sessionStorageRemoveItem(const std::string& key) override;
    void sessionStorageClear() override;

    ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext& context) override;
    std::string registerFontFile(const std::string& diskPath) override;
    double getTextHeight(const std::string& font, const std::string& text, float size, bool bold, bool italic) override;
    std::string toDataUrl(const TypedArrayView& pixels, int32_t width, int32_t height) override;
    void saveToFile(const std::string& dataUrl, const std::string& name) override;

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

    bool loadArchive(const std::string& path) override;
    void readResource(const std::string& url, ObjectRef<CoreObject> listener, uint32_t binary, bool async) override;
    std::string getDiskPath(const std::string& gamePath) override;

private:
    NotBuiltYet() = default;

    std::set<std::string, std::less<>> m_reached;
};

// Shorthand for NotBuiltYet::shared().
inline NotBuiltYet& notBuiltYet()
{
    return NotBuiltYet::shared();
}

} // namespace vorel
