// ExternalInterface: the named-message channel between the game's scripts and
// the host application. Every message is a function name and a value, both
// UTF-8 texts.
//
// Script to host: vorel_native.sendInfoToPlugin hands receiveFromScript the
// JSON text {"functionName": name, "value": text}; the host handler registered
// under the name runs with the value on the main dispatch queue, after the
// script call (and the tick around it) has returned.
// Host to script: callScript queues the message on the main-thread task list;
// at the next drain the live context's vorel_native.invokeCallback receives the
// same JSON shape. Global events ("RTGlobalEvent") reach the script at once.
// The runtime's own reports go to host handlers whose names begin with "@".
//
// Every operation is announced on the default notification centre as
// "VorelExCall2017N2" with {"op", "name", "value"}.
//
// The handler registry is process-wide: it outlives a player and is emptied
// by reset() when the player is destroyed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vorel {

class NativeContext;

// A host handler: takes the message value.
using ExternalInterfaceHandler = std::function<void(const std::string& value)>;

class ExternalInterface {
public:
    ExternalInterface() = delete;

    // The notification that announces every operation.
    static constexpr const char* notificationName = "VorelExCall2017N2";

    // Registers `handler` under `name`, replacing an earlier one. A name with a
    // vertical bar, or an empty handler, is refused with a logged warning.
    // REQUIRES: main thread.
    static void addHandler(const std::string& name, ExternalInterfaceHandler handler);
    // A message from a script: {"functionName": text, "value": text}. Text that
    // is not such an object, or an empty name, is logged and dropped.
    // REQUIRES: main thread.
    static void receiveFromScript(std::string_view jsonText);
    // Queues the handler of `name` with `value` on the main dispatch queue;
    // without a handler the message is logged and dropped.
    // REQUIRES: main thread.
    static void callNative(std::string_view name, std::string_view value);
    // A message from the host to the game, delivered at the next drain of the
    // main-thread task list to the context live then. Any thread.
    static void callScript(const std::string& name, const std::string& value);
    // Calls vorel_native.invokeCallback of `context` with the message JSON; a
    // null context, or one without its vorel_native object, is logged and the
    // message dropped. REQUIRES: main thread.
    static void deliverToScript(std::string_view name, std::string_view value, NativeContext* context);
    // "RTGlobalEvent" with {"cmd": eventName[, "data": dataJson]}, delivered at
    // once to the live context. `dataJson` is JSON text or null; `eventName` is
    // written without escaping (the runtime's own names only).
    // REQUIRES: main thread.
    static void sendGlobalEvent(std::string_view eventName, const char* dataJson);

    // The runtime's reports to the host: "@onState" {"state": name}, "@onError"
    // {"error": "load", "url", "code"} from {"url", "code"}, "@onJSError" text.
    // REQUIRES: main thread.
    static void reportState(std::string_view stateName);
    static void reportError(std::string_view errorJson);
    static void reportJSError(std::string_view text);

    // Forgets every handler (the player's destroy). REQUIRES: main thread.
    static void reset();
    // Posts "VorelExCall2017N2" on the calling thread.
    static void postNotification(std::string_view op, std::string_view name, std::string_view value);

    // The global-event text of one event (exposed for its tests).
    static std::string globalEventText(std::string_view eventName, const char* dataJson);
};

} // namespace vorel
