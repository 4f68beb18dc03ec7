#include "rt2/iOS/iOSVorelNativeServices.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/core/BindingCalls.h"
#include "rt2/core/Json.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/TypedArrayView.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSource.h"
#include "rt2/iOS/AlertQueue.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/resources/Storage.h"

#include <algorithm>
#include <cmath>

namespace vorel {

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
    UIApplication::sharedApplication().setIdleTimerDisabled(on);
}

void iOSVorelNativeServices::getBatteryInfo(CoreObject* listener)
{
    UIDevice& device = UIDevice::currentDevice();
    device.setBatteryMonitoringEnabled(true);
    const UIDeviceBatteryState state = device.batteryState();
    const bool charging = state == UIDeviceBatteryState::Charging || state == UIDeviceBatteryState::Full;
    callJSWithCString(listener, "onSuccess", batteryInfoText(device.batteryLevel(), charging).c_str());
}

bool iOSVorelNativeServices::setClipboardData(const std::string& text)
{
    UIPasteboard::generalPasteboard().setString(text);
    return true;
}

std::string iOSVorelNativeServices::getClipboardData()
{
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    // The string itself is not read when the pasteboard says it holds none.
    if (!pasteboard.hasStrings())
        return {};
    return pasteboard.string().value_or(std::string());
}

void iOSVorelNativeServices::setScreenBrightness(float level)
{
    // NaN fails both comparisons and is taken as the lowest level.
    UIScreen::mainScreen().setBrightness(level >= 0.1f ? std::min(level, 1.0f) : 0.1f);
}

float iOSVorelNativeServices::getScreenBrightness()
{
    return UIScreen::mainScreen().brightness();
}

void iOSVorelNativeServices::alert(const std::string& text)
{
    AlertQueue::shared().enqueue(text);
}

ObjectRef<HTMLCanvasElement> iOSVorelNativeServices::createCanvasElement(NativeContext& context)
{
    auto* document = dynamic_cast<HtmlDocument*>(context.domParser.get());
    return document ? document->createCanvasElement() : ObjectRef<HTMLCanvasElement>();
}

std::string iOSVorelNativeServices::toDataUrl(const TypedArrayView& pixels, int32_t width, int32_t height)
{
    return makePngDataURLFromBlock(pixels.dataAs<const uint8_t>(), pixels.byteLength(), width, height);
}

void iOSVorelNativeServices::saveToFile(const std::string& dataUrl, const std::string& name)
{
    saveDataURLToPhotosAlbum(name, dataUrl);
}

std::string iOSVorelNativeServices::localStorageGetItemKeyList()
{
    return vorel::localStorageGetItemKeyList();
}

void iOSVorelNativeServices::localStorageSetItem(const std::string& key, const std::string& value)
{
    vorel::localStorageSetItem(key, value);
}

std::optional<std::string> iOSVorelNativeServices::localStorageGetItem(const std::string& key)
{
    bool notFound = false;
    std::string value = vorel::localStorageGetItem(key, notFound);
    if (notFound)
        return std::nullopt;
    return value;
}

void iOSVorelNativeServices::localStorageRemoveItem(const std::string& key)
{
    vorel::localStorageRemoveItem(key);
}

void iOSVorelNativeServices::localStorageClear()
{
    vorel::localStorageClear();
}

void iOSVorelNativeServices::sessionStorageSetItem(const std::string& key, const std::string& value)
{
    vorel::sessionStorageSetItem(key, value);
}

std::optional<std::string> iOSVorelNativeServices::sessionStorageGetItem(const std::string& key)
{
    bool notFound = false;
    std::string value = vorel::sessionStorageGetItem(key, notFound);
    if (notFound)
        return std::nullopt;
    return value;
}

void iOSVorelNativeServices::sessionStorageRemoveItem(const std::string& key)
{
    vorel::sessionStorageRemoveItem(key);
}

void iOSVorelNativeServices::sessionStorageClear()
{
    vorel::sessionStorageClear();
}

} // namespace vorel
