// The host's answers to the mini-game shim's host objects. This host serves
// none of them: a one-shot call (a type ending in "@", or a "custom." call)
// is answered at once with "fail", so the game's fail and complete callbacks
// run; long-lived objects (buttons, ads, the update manager) get no answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// Whether a host object of `type` is a one-shot call that ends with its answer.
bool isOneShotHostObject(std::string_view type);

// The "RTObjMsg" value that answers the "RTObjCreate" value `createValue`:
// {"obj": id, "cmd": "fail", "data": {"errMsg": type + " not supported"}} for a
// one-shot type; nothing for other types or for a value that is not such a
// creation (logged).
std::optional<std::string> unservedHostObjectAnswer(std::string_view createValue);

} // namespace vorel
