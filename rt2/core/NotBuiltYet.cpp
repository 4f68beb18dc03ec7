// The not-built-yet answers: every operation reports its hook and gives the
// empty result of its type (false, 0, the empty text, no value, a null object).
#include "rt2/core/NotBuiltYet.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

// One instance serves all callers of this function, so they share m_reached: a hook reached
// through one of them is not warned about again for another.
NotBuiltYet& NotBuiltYet::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Built on the first call and kept until the process ends; callers get a reference and must
    // not delete it.
    static NotBuiltYet instance;
    return instance;
}

// Warns once per hook by remembering the names in m_reached. The first nrRender logs
// "DisplayListServices::nrRender is not built yet: the call does nothing"; later calls find the
// name and return silently, so an operation called every frame cannot flood the log. Each
// operation needs its own distinct text, since two sharing one would give a single warning.
void NotBuiltYet::report(std::string_view hook)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_reached.contains(hook))
        return;
    // The set's own std::string is used for logging because "%s" needs a terminated text, which a
    // string_view does not promise.
    const std::string& name = *m_reached.emplace(hook).first;
    log(LogLevel::Warning, "%s is not built yet: the call does nothing", name.c_str());
}

// clang-format off
void NotBuiltYet::setKeepScreenOn(bool) { report("DeviceServices::setKeepScreenOn"); }
// The object passed in is left unfilled.
void NotBuiltYet::getBatteryInfo(CoreObject*) { report("DeviceServices::getBatteryInfo"); }
bool NotBuiltYet::setClipboardData(const std::string&) { report("DeviceServices::setClipboardData"); return false; }
// Empty even after setClipboardData, which keeps nothing of its text.
std::string NotBuiltYet::getClipboardData() { report("DeviceServices::getClipboardData"); return {}; }
void NotBuiltYet::setScreenBrightness(float) { report("DeviceServices::setScreenBrightness"); }
float NotBuiltYet::getScreenBrightness() { report("DeviceServices::getScreenBrightness"); return 0; }
void NotBuiltYet::alert(const std::string&) { report("DeviceServices::alert"); }

// The reference taken by value is dropped on return and nothing is called on the object, so a
// caller waiting for an outcome hears none.
void NotBuiltYet::loadResource(const std::string&, ObjectRef<CoreObject>) { report("RequestServices::loadResource"); }
// Gives -1 rather than the 0 of the other numeric answers, as httpRequest does; the request itself
// is not changed.
int32_t NotBuiltYet::startNativeRequest(NativeRequest&) { report("RequestServices::startNativeRequest"); return -1; }
// With no return value and an untouched request, only the log shows that nothing was loaded.
void NotBuiltYet::loadResourceSync(NativeRequest&) { report("RequestServices::loadResourceSync"); }
int32_t NotBuiltYet::httpRequest(NativeRequest&) { report("RequestServices::httpRequest"); return -1; }
void NotBuiltYet::abortNetworkTask(int32_t) { report("RequestServices::abortNetworkTask"); }

std::string NotBuiltYet::localStorageGetItemKeyList() { report("StorageServices::localStorageGetItemKeyList"); return {}; }
void NotBuiltYet::localStorageSetItem(const std::string&, const std::string&) { report("StorageServices::localStorageSetItem"); }
// Stays without a value even after localStorageSetItem for the same key, because the setter stores
// nothing. The session storage pair behaves alike.
std::optional<std::string> NotBuiltYet::localStorageGetItem(const std::string&) { report("StorageServices::localStorageGetItem"); return std::nullopt; }
void NotBuiltYet::localStorageRemoveItem(const std::string&) { report("StorageServices::localStorageRemoveItem"); }
void NotBuiltYet::localStorageClear() { report("StorageServices::localStorageClear"); }
void NotBuiltYet::sessionStorageSetItem(const std::string&, const std::string&) { report("StorageServices::sessionStorageSetItem"); }
std::optional<std::string> NotBuiltYet::sessionStorageGetItem(const std::string&) { report("StorageServices::sessionStorageGetItem"); return std::nullopt; }
void NotBuiltYet::sessionStorageRemoveItem(const std::string&) { report("StorageServices::sessionStorageRemoveItem"); }
void NotBuiltYet::sessionStorageClear() { report("StorageServices::sessionStorageClear"); }

// On this null NativeContext::createCanvas returns before it touches mainCanvas, so an existing
// main canvas keeps its mark.
ObjectRef<HTMLCanvasElement> NotBuiltYet::createCanvasElement(NativeContext&) { report("CanvasServices::createCanvasElement"); return {}; }
std::string NotBuiltYet::registerFontFile(const std::string&) { report("CanvasServices::registerFontFile"); return {}; }
double NotBuiltYet::getTextHeight(const std::string&, const std::string&, float, bool, bool) { report("CanvasServices::getTextHeight"); return 0; }
std::string NotBuiltYet::toDataUrl(const TypedArrayView&, int32_t, int32_t) { report("CanvasServices::toDataUrl"); return {}; }
void NotBuiltYet::saveToFile(const std::string&, const std::string&) { report("CanvasServices::saveToFile"); }

// Sets no flag of the context: NativeContext::nativeRendererReady stays as it was.
void NotBuiltYet::nrInit() { report("DisplayListServices::nrInit"); }
void NotBuiltYet::nrSetRenderMode(int32_t) { report("DisplayListServices::nrSetRenderMode"); }
void NotBuiltYet::nrResize(float, float) { report("DisplayListServices::nrResize"); }
void NotBuiltYet::nrUpdate(const TypedArrayView&) { report("DisplayListServices::nrUpdate"); }
void NotBuiltYet::nrUpdateCallbackList(float) { report("DisplayListServices::nrUpdateCallbackList"); }
void NotBuiltYet::nrRender() { report("DisplayListServices::nrRender"); }
// The array reference accepts exactly five floats; a plain pointer or another length does not
// compile.
void NotBuiltYet::nrRenderDisplayObject(int32_t, bool, const float (&)[5]) { report("DisplayListServices::nrRenderDisplayObject"); }
void NotBuiltYet::nrRenderDisplayObject2(int32_t, float, float, bool) { report("DisplayListServices::nrRenderDisplayObject2"); }
void NotBuiltYet::nrSendTextFieldData(int32_t, const std::string&) { report("DisplayListServices::nrSendTextFieldData"); }
// The empty text holds no coordinates, so a caller must check for it before reading a point out of
// it; nrGlobalToLocal answers the same way.
std::string NotBuiltYet::nrLocalToGlobal(int32_t, float, float) { report("DisplayListServices::nrLocalToGlobal"); return {}; }
std::string NotBuiltYet::nrGlobalToLocal(int32_t, float, float) { report("DisplayListServices::nrGlobalToLocal"); return {}; }
// The output view is not written: the caller's buffer keeps whatever it held before, which need
// not be zeros.
void NotBuiltYet::nrGetPixels(int32_t, int32_t, int32_t, int32_t, MutableTypedArrayView&) { report("DisplayListServices::nrGetPixels"); }
void NotBuiltYet::nrActiveBuffer(int32_t, int32_t, int32_t) { report("DisplayListServices::nrActiveBuffer"); }
void NotBuiltYet::nrSetCustomFont(const std::string&, const std::string&) { report("DisplayListServices::nrSetCustomFont"); }
double NotBuiltYet::nrGetTextFieldWidth(int32_t) { report("DisplayListServices::nrGetTextFieldWidth"); return 0; }
double NotBuiltYet::nrGetTextFieldHeight(int32_t) { report("DisplayListServices::nrGetTextFieldHeight"); return 0; }
double NotBuiltYet::nrGetTextWidth(int32_t) { report("DisplayListServices::nrGetTextWidth"); return 0; }
double NotBuiltYet::nrGetTextHeight(int32_t) { report("DisplayListServices::nrGetTextHeight"); return 0; }

bool NotBuiltYet::loadArchive(const std::string&) { report("FileServices::loadArchive"); return false; }
void NotBuiltYet::readResource(const std::string&, ObjectRef<CoreObject>, uint32_t, bool) { report("FileServices::readResource"); }
// NativeContext::gameLoadFont skips registerFontFile on an empty path, so with this answer its
// result has an empty "name" and an empty "path", and only this hook is reported.
std::string NotBuiltYet::getDiskPath(const std::string&) { report("FileServices::getDiskPath"); return {}; }
// clang-format on

} // namespace vorel
