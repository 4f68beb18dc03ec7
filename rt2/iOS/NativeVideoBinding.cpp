/*
 * Puts NativeVideo into the script world through the JavaScriptCore C API. Each callback finds the
 * native object behind the script object it was called on, converts the script's arguments or
 * value, and forwards the call; without a native object it does nothing and answers undefined, or
 * true from a setter. Two tables tie these callbacks to their script names and feed the class that
 * nativeVideoClass() builds on first use. Registration installs a constructor on the target, and
 * that constructor creates the video and binds it to a new script object of this class.
 */
#include "rt2/iOS/NativeVideoBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/NativeVideo.h"
#include "rt2/iOS/iOSNativeContext.h"

namespace vorel {

namespace {

// JavaScriptCore passes the called function object first and `this` second. Only `this` gets a
// name, because the native object hangs on it. argc and argv are marked maybe_unused since load,
// play and pause take no arguments.
#define VIDEO_FUNCTION(name)                                                                                           \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, [[maybe_unused]] size_t argc,                     \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)
#define VIDEO_GETTER(name) JSValueRef name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)
// A setter's result tells JavaScriptCore whether the write was handled. The setters here return
// true even without a video, because false would pass the write on to other places where the
// property could be set.
#define VIDEO_SETTER(name) bool name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)

VIDEO_FUNCTION(load)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->load();
    return JSValueMakeUndefined(ctx);
}

VIDEO_FUNCTION(play)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->play();
    return JSValueMakeUndefined(ctx);
}

VIDEO_FUNCTION(pause)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->pause();
    return JSValueMakeUndefined(ctx);
}

VIDEO_FUNCTION(addEventListener)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self)) {
        Arguments args(ctx, argc, argv);
        // Argument 0 is the event name and argument 1 the listener, the same order that
        // removeEventListener reads.
        video->addEventListener(args.string(0), args.function(1).get());
    }
    return JSValueMakeUndefined(ctx);
}

VIDEO_FUNCTION(removeEventListener)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self)) {
        Arguments args(ctx, argc, argv);
        video->removeEventListener(args.string(0), args.function(1).get());
    }
    return JSValueMakeUndefined(ctx);
}

VIDEO_GETTER(getWidth)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    // Undefined rather than 0, so that a script can tell a missing native object from a video of
    // width 0.
    return video ? JSValueMakeNumber(ctx, video->width()) : JSValueMakeUndefined(ctx);
}

VIDEO_SETTER(setWidth)
{
    // Sizes go through a 32-bit integer, so a fraction in the script's number does not reach the
    // video; volume and time keep theirs.
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->setWidth(jsValueToInt32(ctx, value));
    return true;
}

VIDEO_GETTER(getHeight)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    return video ? JSValueMakeNumber(ctx, video->height()) : JSValueMakeUndefined(ctx);
}

VIDEO_SETTER(setHeight)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->setHeight(jsValueToInt32(ctx, value));
    return true;
}

VIDEO_GETTER(getVolume)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    return video ? JSValueMakeNumber(ctx, video->volume()) : JSValueMakeUndefined(ctx);
}

VIDEO_SETTER(setVolume)
{
    // The script's double is narrowed to float: 0.1 arrives as roughly 0.100000001, so a script
    // should not expect to read back exactly what it wrote.
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->setVolume(float(jsValueToDouble(ctx, value)));
    return true;
}

VIDEO_GETTER(getCurrentTime)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    return video ? JSValueMakeNumber(ctx, video->currentTime()) : JSValueMakeUndefined(ctx);
}

VIDEO_SETTER(setCurrentTime)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->setCurrentTime(float(jsValueToDouble(ctx, value)));
    return true;
}

VIDEO_GETTER(getDuration)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    return video ? JSValueMakeNumber(ctx, video->duration()) : JSValueMakeUndefined(ctx);
}

VIDEO_GETTER(getSrc)
{
    NativeVideo* video = nativeOf<NativeVideo>(self);
    return video ? makeJSStringValueFromStdString(ctx, video->src()) : JSValueMakeUndefined(ctx);
}

VIDEO_SETTER(setSrc)
{
    if (NativeVideo* video = nativeOf<NativeVideo>(self))
        video->setSrc(jsValueToStdString(ctx, value));
    return true;
}

#undef VIDEO_FUNCTION
#undef VIDEO_GETTER
#undef VIDEO_SETTER

// For a value without a setter: ReadOnly makes JavaScriptCore turn writes away itself, so the null
// setter in the table is not needed.
constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// The entry with a null name ends the table; JavaScriptCore reads up to it, so new functions go
// above it. With no attributes set, a script may replace or delete these functions.
const JSStaticFunction videoFunctions[] = {
    { "load", load, kJSPropertyAttributeNone },
    { "play", play, kJSPropertyAttributeNone },
    { "pause", pause, kJSPropertyAttributeNone },
    { "addEventListener", addEventListener, kJSPropertyAttributeNone },
    { "removeEventListener", removeEventListener, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// Ends with a null name as well. Unlike the functions, these values cannot be deleted by a script.
const JSStaticValue videoValues[] = {
    { "width", getWidth, setWidth, kJSPropertyAttributeDontDelete },
    { "height", getHeight, setHeight, kJSPropertyAttributeDontDelete },
    { "volume", getVolume, setVolume, kJSPropertyAttributeDontDelete },
    { "currentTime", getCurrentTime, setCurrentTime, kJSPropertyAttributeDontDelete },
    { "duration", getDuration, nullptr, readOnly },
    { "src", getSrc, setSrc, kJSPropertyAttributeDontDelete },
    { nullptr, nullptr, nullptr, 0 },
};

// Runs for `new NativeVideo()`; arguments given by the script are ignored.
JSObjectRef constructNativeVideo(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    ScriptEngine* engine = ScriptEngine::fromContext(ctx);
    // The player exists only on an iOSNativeContext. With no engine, or a context of another type,
    // the video is still created, but with a null player.
    auto* context = engine ? dynamic_cast<iOSNativeContext*>(&engine->context()) : nullptr;
    // The script object's binding reference keeps the video; ours goes here.
    ObjectRef<NativeVideo> video = NativeVideo::create(context ? context->player : nullptr);
    bindNewScriptObject(ctx, nativeVideoClass(), video.get());
    // Read only after the binding above, which gives the video its script object.
    return video->scriptObject();
}

} // namespace

JSClassRef nativeVideoClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The initialiser runs once, so later calls return the same class. The reference from
    // JSClassCreate is held for the life of the process.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeVideo";
        definition.staticFunctions = videoFunctions;
        definition.staticValues = videoValues;
        // JavaScriptCore calls this when it collects a script object of the class.
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerNativeVideoBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, nativeVideoClass(), "NativeVideo", constructNativeVideo);
}

} // namespace vorel
