// The text input's events to the script: calls of "notify" (native fields)
// and "wxnotify" (keyboard bar) on the text-input script object, each with a
// code and a text or a number.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorel {

class CoreObject;

void sendTextInputEvent(CoreObject& textInput, const char* method, int32_t code, std::string_view text);
void sendTextInputEvent(CoreObject& textInput, const char* method, int32_t code, int32_t value);

} // namespace vorel
