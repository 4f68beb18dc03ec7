/*
 * Passes script calls on to UIKit, the network manager, the resource reader, the stores, the font
 * and image code and the display list, and does little work of its own. A method that acts asserts
 * the main thread first, then adapts its arguments and forwards them. The class declares no
 * fields: the network manager is found through currentNativeContext at the time of the call, so it
 * may be there for one call and missing for the next. Script requests meet in submitScriptRequest,
 * whose non-negative result is the id that abortNetworkTask takes later.
 */
#include "rt2/iOS/iOSVorelNativeServices.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/Json.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/TypedArrayView.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/NotBuiltYet.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSource.h"
#include "rt2/iOS/AlertQueue.h"
#include "rt2/iOS/FPSBoardIos.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/displaylist/DisplayListFunctions.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/resources/GameArchive.h"
#include "rt2/resources/NativeRequestListener.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ReadResourceRequest.h"
#include "rt2/resources/ResolvedFile.h"
#include "rt2/resources/ScriptRequest.h"
#include "rt2/resources/Storage.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// Gives a borrowed pointer, null both without a current context and when the context has no
// network manager. Callers test it and look it up again per call instead of keeping it.
Network* currentNetwork()
{
    return currentNativeContext ? currentNativeContext->network.get() : nullptr;
}

// Starts a script's request on the current context's network manager; -1
// when there is no listener or no manager, or when a local file served it.
int32_t submitScriptRequest(NativeRequest& request, ScriptRequestKind kind, bool sync)
{
    Network* network = currentNetwork();
    if (!request.listener || !network)
        return -1;
    // The body goes in by address, so the request must stay alive at least until
    // makeScriptRequestInfo has returned.
    ScriptRequestArguments arguments { request.url, request.method, request.headers, &request.body, request.arrayBuffer,
        request.timeout };
    auto listener = std::make_unique<NativeRequestListener>(request.url, request.listener);
    auto info = makeScriptRequestInfo(arguments, kind);
    // Both branches consume info and listener, so nothing after this point may use them.
    if (sync)
        return network->requestSync(std::move(info), std::move(listener));
    return network->request(std::move(info), std::move(listener));
}

} // namespace

// The level is a fraction: 0.42f becomes 41.999999 in double and rounds to 42. UIKit's -1 for an
// unknown level is not filtered and comes out as -100.
std::string batteryInfoText(float level, bool charging)
{
    JsonDocument info(rapidjson::kObjectType);
    auto& allocator = info.GetAllocator();
    // In double: 0.855f x 100 in float is 85.49999, which would round down.
    info.AddMember("level", std::round(double(level) * 100), allocator);
    info.AddMember("isCharging", charging, allocator);
    return toJsonText(info);
}

void iOSVorelNativeServices::setKeepScreenOn(bool on)
{
    VOREL_ASSERT_MAIN_THREAD();
    // No inversion is needed: keeping the screen on means disabling the idle timer, so both flags
    // have the same sense.
    UIApplication::sharedApplication().setIdleTimerDisabled(on);
}

void iOSVorelNativeServices::getBatteryInfo(CoreObject* listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIDevice& device = UIDevice::currentDevice();
    // Must come before the two reads below: with monitoring off, UIKit reports an unknown state
    // and a level of -1. It is left on afterwards.
    device.setBatteryMonitoringEnabled(true);
    const UIDeviceBatteryState state = device.batteryState();
    // A full battery counts as charging, since UIKit reports Full only while plugged in. Unplugged
    // and unknown states both give false.
    const bool charging = state == UIDeviceBatteryState::Charging || state == UIDeviceBatteryState::Full;
    // The JSON text is a temporary that lives until the end of this statement, so the pointer is
    // valid during the call but must not be kept by the callee.
    callJSWithCString(listener, "onSuccess", batteryInfoText(device.batteryLevel(), charging).c_str());
}

bool iOSVorelNativeServices::setClipboardData(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIPasteboard::generalPasteboard().setString(text);
    // Setting the string yields no result to pass on, so the answer is the constant true.
    return true;
}

std::string iOSVorelNativeServices::getClipboardData()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    // The string itself is not read when the pasteboard says it holds none.
    if (!pasteboard.hasStrings())
        return {};
    // A string that is absent despite the check above becomes empty text, so a caller cannot tell
    // an empty clipboard from an empty string.
    return pasteboard.string().value_or(std::string());
}

// Clamps to the range 0.1 to 1: 0.05 becomes 0.1, 0.5 stays as it is and 3 becomes 1.
void iOSVorelNativeServices::setScreenBrightness(float level)
{
    VOREL_ASSERT_MAIN_THREAD();
    // NaN fails both comparisons and is taken as the lowest level.
    UIScreen::mainScreen().setBrightness(level >= 0.1f ? std::min(level, 1.0f) : 0.1f);
}

// Returns the screen's own value without the setter's clamp, so it can lie below 0.1 when
// something else dimmed the screen.
float iOSVorelNativeServices::getScreenBrightness()
{
    VOREL_ASSERT_MAIN_THREAD();
    return UIScreen::mainScreen().brightness();
}

void iOSVorelNativeServices::alert(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    AlertQueue::shared().enqueue(text);
}

bool iOSVorelNativeServices::loadArchive(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    return loadGameArchive(path);
}

// A shorthand for startNativeRequest that fills in only the address, method and listener; the
// other request fields keep their defaults. The task id is dropped, so the caller has nothing to
// pass to abortNetworkTask.
void iOSVorelNativeServices::loadResource(const std::string& url, ObjectRef<CoreObject> listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    NativeRequest request;
    request.url = url;
    request.method = "get";
    request.listener = std::move(listener);
    startNativeRequest(request);
}

// Differs from httpRequest only in the request kind, which makeScriptRequestInfo receives.
int32_t iOSVorelNativeServices::startNativeRequest(NativeRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    return submitScriptRequest(request, ScriptRequestKind::Resource, false);
}

// The result is dropped: without a listener or a network manager the call simply does nothing, and
// the outcome can reach the script only through the listener.
void iOSVorelNativeServices::loadResourceSync(NativeRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    submitScriptRequest(request, ScriptRequestKind::Resource, true);
}

int32_t iOSVorelNativeServices::httpRequest(NativeRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    return submitScriptRequest(request, ScriptRequestKind::Http, false);
}

void iOSVorelNativeServices::abortNetworkTask(int32_t taskId)
{
    VOREL_ASSERT_MAIN_THREAD();
    Network* network = currentNetwork();
    // Negative values include the -1 that submitScriptRequest returns when no task was started, so
    // a script may pass that result back here without checking it.
    if (taskId >= 0 && network)
        network->abortTask(taskId);
}

// A missing network manager does not stop the read: the reader is called with a null cache
// instead. A binary value of 2 is passed on as 0, like 0 itself.
void iOSVorelNativeServices::readResource(
    const std::string& url, ObjectRef<CoreObject> listener, uint32_t binary, bool async)
{
    VOREL_ASSERT_MAIN_THREAD();
    Network* network = currentNetwork();
    // The binding reads the flag as an unsigned number; only 1 means bytes.
    vorel::readResource(network ? &network->getResourceCache() : nullptr, url, listener, binary == 1 ? 1 : 0, async);
}

std::string iOSVorelNativeServices::getDiskPath(const std::string& gamePath)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The qualifier is needed here and in the other forwarders that share a name with their
    // target: inside the class the plain name finds the member first, and with the same parameters
    // it would call itself without end.
    return vorel::getDiskPath(gamePath);
}

// Uses the context it is given, not currentNativeContext. The cast gives null both for a missing
// parser and for one of another type, and the caller then gets an empty reference.
ObjectRef<HTMLCanvasElement> iOSVorelNativeServices::createCanvasElement(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto* document = dynamic_cast<HtmlDocument*>(context.domParser.get());
    return document ? document->createCanvasElement() : ObjectRef<HTMLCanvasElement>();
}

std::string iOSVorelNativeServices::registerFontFile(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::registerFontFile(path);
}

// Builds a fresh font for each call, so no setting carries over between calls. The path must be
// set before measuring, and fontHeight takes the size last, unlike this method.
double iOSVorelNativeServices::getTextHeight(
    const std::string& font, const std::string& text, float size, bool bold, bool italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    CanvasFont canvasFont;
    canvasFont.setFontPath(font);
    return canvasFont.fontHeight(text, bold, italic, size);
}

std::string iOSVorelNativeServices::toDataUrl(const TypedArrayView& pixels, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The length is in bytes to match the byte pointer, whatever element type the script's array
    // has.
    return makePngDataURLFromBlock(pixels.dataAs<const uint8_t>(), pixels.byteLength(), width, height);
}

void iOSVorelNativeServices::saveToFile(const std::string& dataUrl, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The arguments change places here: the name goes first and the data second. Both are strings,
    // so the compiler would not notice a mix-up.
    saveDataURLToPhotosAlbum(name, dataUrl);
}

std::string iOSVorelNativeServices::localStorageGetItemKeyList()
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::localStorageGetItemKeyList();
}

void iOSVorelNativeServices::localStorageSetItem(const std::string& key, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::localStorageSetItem(key, value);
}

std::optional<std::string> iOSVorelNativeServices::localStorageGetItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Scripts see null for an absent key and for a store that cannot answer
    // (which the store has logged).
    Result<std::string> value = vorel::localStorageGetItem(key);
    if (!value)
        return std::nullopt;
    // The result is a local that is not used again, so its text is moved out instead of copied.
    return std::move(*value);
}

void iOSVorelNativeServices::localStorageRemoveItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::localStorageRemoveItem(key);
}

void iOSVorelNativeServices::localStorageClear()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::localStorageClear();
}

void iOSVorelNativeServices::sessionStorageSetItem(const std::string& key, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::sessionStorageSetItem(key, value);
}

// Kept in step with localStorageGetItem: a failed result becomes an empty optional, which is the
// script's null.
std::optional<std::string> iOSVorelNativeServices::sessionStorageGetItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Scripts see null for an absent key and for a store that cannot answer
    // (which the store has logged).
    Result<std::string> value = vorel::sessionStorageGetItem(key);
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

void iOSVorelNativeServices::sessionStorageRemoveItem(const std::string& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::sessionStorageRemoveItem(key);
}

void iOSVorelNativeServices::sessionStorageClear()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::sessionStorageClear();
}

// The FPS board is told even when there is no context; the display list is set up only with one,
// because its nrInit takes the context by reference.
void iOSVorelNativeServices::nrInit()
{
    VOREL_ASSERT_MAIN_THREAD();
    fpsBoardOnNativeRenderInitialized();
    if (currentNativeContext)
        vorel::nrInit(*currentNativeContext);
}

// One render mode only: nothing to switch.
void iOSVorelNativeServices::nrSetRenderMode(int32_t) { }

void iOSVorelNativeServices::nrResize(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrResize(width, height);
}

// Forwards whether or not a context is current; among the display list calls here, only nrInit
// looks at it.
void iOSVorelNativeServices::nrUpdate(const TypedArrayView& commands)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrUpdate(commands);
}

void iOSVorelNativeServices::nrUpdateCallbackList(float deltaTime)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrUpdateCallbackList(deltaTime);
}

void iOSVorelNativeServices::nrRender()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrRender();
}

// values: scale, x, y, then two unused floats.
void iOSVorelNativeServices::nrRenderDisplayObject(int32_t objectId, bool useOffset, const float (&values)[5])
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only the first three of the five values go on, as separate arguments.
    vorel::nrRenderDisplayObject(objectId, useOffset, values[0], values[1], values[2]);
}

// The argument after y is not used.
void iOSVorelNativeServices::nrRenderDisplayObject2(int32_t objectId, float x, float y, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrRenderDisplayObject2(objectId, x, y);
}

void iOSVorelNativeServices::nrSendTextFieldData(int32_t objectId, const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrSendTextFieldData(objectId, text);
}

// The converted point comes back as text made by the display list and is returned unchanged, as in
// nrGlobalToLocal.
std::string iOSVorelNativeServices::nrLocalToGlobal(int32_t objectId, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrLocalToGlobal(objectId, x, y);
}

std::string iOSVorelNativeServices::nrGlobalToLocal(int32_t objectId, float x, float y)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrGlobalToLocal(objectId, x, y);
}

// The result goes into the caller's array, which is why the view is a mutable reference and
// nothing is returned.
void iOSVorelNativeServices::nrGetPixels(
    int32_t x, int32_t y, int32_t width, int32_t height, MutableTypedArrayView& destination)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrGetPixels(x, y, width, height, destination);
}

void iOSVorelNativeServices::nrActiveBuffer(int32_t bufferId, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrActiveBuffer(bufferId, width, height);
}

void iOSVorelNativeServices::nrSetCustomFont(const std::string& name, const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::nrSetCustomFont(name, path);
}

double iOSVorelNativeServices::nrGetTextFieldWidth(int32_t objectId)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrGetTextFieldWidth(objectId);
}

double iOSVorelNativeServices::nrGetTextFieldHeight(int32_t objectId)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrGetTextFieldHeight(objectId);
}

double iOSVorelNativeServices::nrGetTextWidth(int32_t objectId)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrGetTextWidth(objectId);
}

double iOSVorelNativeServices::nrGetTextHeight(int32_t objectId)
{
    VOREL_ASSERT_MAIN_THREAD();
    return vorel::nrGetTextHeight(objectId);
}

} // namespace vorel
