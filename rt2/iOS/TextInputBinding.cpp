/*
 * Gives scripts the methods of the native TextInput through one JavaScriptCore class. Each
 * callback looks up the TextInput behind `this`, reads its arguments by position and forwards
 * them, and returns undefined whether or not there was an object to call. The class is built on
 * first use, and registration installs it under a constructor that refuses to construct, so
 * scripts cannot make instances with `new`.
 */
#include "rt2/iOS/TextInputBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/core/TextInput.h"

namespace vorel {

namespace {

#define TEXT_INPUT_FUNCTION(name)                                                                                      \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, [[maybe_unused]] size_t argc,                     \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)

TEXT_INPUT_FUNCTION(show)
{
    if (TextInput* input = nativeOf<TextInput>(self)) {
        Arguments args(ctx, argc, argv);
        // The two integers come first and the text last; the order is part of the script
        // interface.
        input->show(args.int32(0), args.int32(1), args.string(2));
    }
    return JSValueMakeUndefined(ctx);
}

TEXT_INPUT_FUNCTION(hide)
{
    if (TextInput* input = nativeOf<TextInput>(self))
        input->hide();
    return JSValueMakeUndefined(ctx);
}

TEXT_INPUT_FUNCTION(setBound)
{
    // The temporary Arguments lives until the end of the statement, so it outlasts the
    // updateBound() call.
    if (TextInput* input = nativeOf<TextInput>(self))
        input->updateBound(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

TEXT_INPUT_FUNCTION(setText)
{
    if (TextInput* input = nativeOf<TextInput>(self)) {
        Arguments args(ctx, argc, argv);
        input->setText(args.string(0), args.int32(1));
    }
    return JSValueMakeUndefined(ctx);
}

#undef TEXT_INPUT_FUNCTION

// The null entry ends the table for JavaScriptCore, so new methods belong above it.
const JSStaticFunction textInputFunctions[] = {
    { "show", show, kJSPropertyAttributeNone },
    { "hide", hide, kJSPropertyAttributeNone },
    { "setBound", setBound, kJSPropertyAttributeNone },
    { "setText", setText, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

} // namespace

JSClassRef textInputClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Built once and then shared by later calls, so registration and other users of the class get
    // the same JSClassRef.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "TextInput";
        definition.staticFunctions = textInputFunctions;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerTextInputBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, textInputClass(), "TextInput", throwNotConstructor);
}

} // namespace vorel
