// The message channel between the game and the host: the process-wide handler
// registry, messages both ways, global events, the runtime's reports and the
// notification that announces each operation.
//
// Handlers are held shared, so a handler replaced or removed while a call to
// it waits on the main dispatch queue still runs that call. A host-to-script
// message finds its context when it is delivered, never when it is posted:
// the host may post from any thread, and a reload may replace the context in
// between.
#include "rt2/core/ExternalInterface.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/base/StringBuffer.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/NativeContext.h"

#include <map>
#include <memory>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

using HandlerRegistry = std::map<std::string, std::shared_ptr<const ExternalInterfaceHandler>, std::less<>>;

HandlerRegistry& handlerRegistry()
{
    static HandlerRegistry registry;
    return registry;
}

bool inDebugMode(const NativeContext* context)
{
    return context && context->debugMode;
}

void writeString(JsonWriter& writer, std::string_view text)
{
    writer.String(text.data(), rapidjson::SizeType(text.size()));
}

// {"functionName": name, "value": value}, compact and escaped.
std::string messageJson(std::string_view name, std::string_view value)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("functionName");
    writeString(writer, name);
    writer.Key("value");
    writeString(writer, value);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The integer of an error's "code": a number, truncated and clamped; 0 for
// anything else.
int64_t errorCode(const JsonValue& code)
{
    if (code.IsInt64())
        return code.GetInt64();
    if (code.IsNumber())
        return clampToInteger<int64_t>(code.GetDouble());
    return 0;
}

} // namespace

void ExternalInterface::addHandler(const std::string& name, ExternalInterfaceHandler handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name.find('|') != std::string::npos) {
        log(LogLevel::Warning, "Warning: function name (%s) have illegal character", name.c_str());
        return;
    }
    // Before: an empty handler was stored and crashed the main queue when the
    // game called it. Now it is refused here, before anything is announced.
    // Pinned by ExternalInterfaceTest.RefusedHandlersAreNotRegistered.
    if (!handler) {
        log(LogLevel::Warning, "Warning: the handler for %s is empty", name.c_str());
        return;
    }
    postNotification("add", name, "");
    HandlerRegistry& registry = handlerRegistry();
    if (registry.count(name))
        log(LogLevel::Warning, "Warning: %s already exists.", name.c_str());
    registry[name] = std::make_shared<const ExternalInterfaceHandler>(std::move(handler));
}

// Before: the text was read as an object of two strings without a check, so a
// script sending anything else crashed the runtime. Now such a message is
// logged and dropped like one with an empty name. Pinned by
// ExternalInterfaceTest.MalformedScriptMessagesAreLoggedAndDropped.
void ExternalInterface::receiveFromScript(std::string_view jsonText)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::optional<JsonDocument> message = parseJson(jsonText);
    const char* problem = nullptr;
    if (!message || !message->IsObject())
        problem = "is not a JSON object";
    else if (!message->HasMember("functionName") || !(*message)["functionName"].IsString())
        problem = "has no text \"functionName\"";
    else if (!message->HasMember("value") || !(*message)["value"].IsString())
        problem = "has no text \"value\"";
    if (problem) {
        static constexpr int shownBytes = 256;
        log(LogLevel::Error, "ExternalInterface: the message %s: %.*s%s", problem,
            int(std::min<size_t>(jsonText.size(), shownBytes)), jsonText.data(),
            jsonText.size() > shownBytes ? "..." : "");
        return;
    }
    const JsonValue& nameValue = (*message)["functionName"];
    const JsonValue& valueValue = (*message)["value"];
    const std::string_view name(nameValue.GetString(), nameValue.GetStringLength());
    const std::string_view value(valueValue.GetString(), valueValue.GetStringLength());
    if (inDebugMode(currentNativeContext))
        log(LogLevel::Info, "External: ToNative -> %.*s(%.*s)", int(name.size()), name.data(), int(value.size()),
            value.data());
    if (name.empty()) {
        log(LogLevel::Error, "ExternalInterface: length of functionName is 0.");
        return;
    }
    callNative(name, value);
}

void ExternalInterface::callNative(std::string_view name, std::string_view value)
{
    VOREL_ASSERT_MAIN_THREAD();
    const HandlerRegistry& registry = handlerRegistry();
    auto entry = registry.find(name);
    if (entry == registry.end()) {
        log(LogLevel::Warning, "%.*s is not found.", int(name.size()), name.data());
        return;
    }
    postNotification("callnative", name, value);
    DispatchQueue::main().async([handler = entry->second, value = std::string(value)] { (*handler)(value); });
}

// Before: the caller's context was captured with the message, so a message
// posted just before a reload reached a deleted context. Now the context is
// the one live at delivery. Pinned by
// ExternalInterfaceTest.HostMessageFindsTheContextLiveAtDelivery.
void ExternalInterface::callScript(const std::string& name, const std::string& value)
{
    postNotification("calljs", name, value);
    AsyncTaskPool::postToMainThread([name, value] { deliverToScript(name, value, currentNativeContext); });
}

void ExternalInterface::deliverToScript(std::string_view name, std::string_view value, NativeContext* context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (inDebugMode(context))
        log(LogLevel::Info, "External: ToJS -> %.*s(%.*s)", int(name.size()), name.data(), int(value.size()),
            value.data());
    const std::string json = messageJson(name, value);
    if (!context || !context->nativeObject) {
        log(LogLevel::Warning, "ExternalInterface is unregistered");
        return;
    }
    callJSWithString(context->nativeObject.get(), "invokeCallback", json);
}

std::string ExternalInterface::globalEventText(std::string_view eventName, const char* dataJson)
{
    StringBuffer text;
    text.append("{\"cmd\": \"");
    text.append(eventName);
    text.append("\"");
    if (dataJson) {
        text.append(",\"data\":");
        text.append(dataJson);
    }
    text.append("}");
    return std::string(text.view());
}

void ExternalInterface::sendGlobalEvent(std::string_view eventName, const char* dataJson)
{
    VOREL_ASSERT_MAIN_THREAD();
    deliverToScript("RTGlobalEvent", globalEventText(eventName, dataJson), currentNativeContext);
}

void ExternalInterface::reportState(std::string_view stateName)
{
    VOREL_ASSERT_MAIN_THREAD();
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("state");
    writeString(writer, stateName);
    writer.EndObject();
    callNative("@onState", std::string_view(buffer.GetString(), buffer.GetSize()));
}

void ExternalInterface::reportError(std::string_view errorJson)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::optional<JsonDocument> error = parseJson(errorJson);
    const bool isObject = error && error->IsObject();
    const JsonValue null;
    const JsonValue& url = isObject && error->HasMember("url") ? (*error)["url"] : null;
    const int64_t code = isObject && error->HasMember("code") ? errorCode((*error)["code"]) : 0;

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.String("load");
    writer.Key("url");
    url.Accept(writer);
    writer.Key("code");
    writeString(writer, std::to_string(code));
    writer.EndObject();
    callNative("@onError", std::string_view(buffer.GetString(), buffer.GetSize()));
}

void ExternalInterface::reportJSError(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    callNative("@onJSError", text);
}

void ExternalInterface::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    postNotification("reset", "", "");
    handlerRegistry().clear();
}

void ExternalInterface::postNotification(std::string_view op, std::string_view name, std::string_view value)
{
    JsonDocument userInfo(rapidjson::kObjectType);
    auto& allocator = userInfo.GetAllocator();
    auto text = [&](std::string_view s) { return JsonValue(s.data(), rapidjson::SizeType(s.size()), allocator); };
    userInfo.AddMember("op", text(op), allocator);
    userInfo.AddMember("name", text(name), allocator);
    userInfo.AddMember("value", text(value), allocator);
    NotificationCenter::defaultCenter().post(notificationName, nullptr, &userInfo);
}

} // namespace vorel
