// Events pass the text with its length, so a text holding a NUL arrives whole.
#include "rt2/iOS/TextInputEvents.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"

namespace vorel {

void sendTextInputEvent(CoreObject& textInput, const char* method, int32_t code, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    ScriptValue arguments[2];
    arguments[0].setNumber(code);
    arguments[1].setBorrowedString(text);
    callJSMethod(ScriptValueType::Undefined, &textInput, method, 2, arguments);
}

void sendTextInputEvent(CoreObject& textInput, const char* method, int32_t code, int32_t value)
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSWithInts(&textInput, method, code, value);
}

} // namespace vorel
