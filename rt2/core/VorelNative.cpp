// The object and its table: the four parts of the table are installed in row
// order, so that scripts enumerating vorel_native see the functions in the
// order the runtime has always listed them.
#include "rt2/core/VorelNative.h"

#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RuntimeServices.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/VorelNativeFunctions.h"

namespace vorel {

ScriptEngine* callingEngine(JSContextRef ctx)
{
    return ScriptEngine::fromContext(ctx);
}

NativeContext* callingContext(JSContextRef ctx)
{
    ScriptEngine* engine = callingEngine(ctx);
    return engine ? &engine->context() : nullptr;
}

RuntimeServices* callingServices(JSContextRef ctx)
{
    NativeContext* context = callingContext(ctx);
    return context ? &context->services() : nullptr;
}

JSValueRef makeScriptString(JSContextRef ctx, std::string_view text)
{
    return makeJSStringValueFromStdString(ctx, text);
}

JSObjectRef installVorelNative(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::span<const JSFunctionEntry> parts[] = {
        vorelNativeDeviceFunctions(),
        vorelNativeScreenFunctions(),
        vorelNativeDataFunctions(),
        vorelNativeRenderFunctions(),
    };
    JSObjectRef object = makePlainJSObject(ctx);
    size_t installed = 0;
    for (const auto& part : parts) {
        installJSFunctions(ctx, object, part.data(), part.size());
        installed += part.size();
    }
    VOREL_ASSERT(installed == vorelNativeFunctionCount && "a vorel_native table part lost or gained a row");
    if (!setJSPropertyByName(ctx, JSContextGetGlobalObject(ctx), "vorel_native", object)) {
        log(LogLevel::Error, "vorel_native could not be installed");
        return nullptr;
    }
    return object;
}

} // namespace vorel
