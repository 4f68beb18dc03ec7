/*
 * Exposes the native sound object to JavaScriptCore as a script class. A script call or property
 * access lands in a small callback that recovers the NativeAudio behind the script object,
 * converts the value and forwards to one method. Without a native object, calls and assignments do
 * nothing and reads other than `buffered` give undefined. Two static tables map script names to
 * these callbacks, and the class built from them serves both the constructor and the objects it
 * makes.
 */
#include "rt2/media/NativeAudioBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/media/NativeAudio.h"

#include <cmath>

namespace vorel {

namespace {

// JavaScriptCore fixes this signature. The last parameter, through which a callback could throw a
// script exception, is unnamed, so bodies written with the macro cannot raise one through it.
#define AUDIO_FUNCTION(name)                                                                                           \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, [[maybe_unused]] size_t argc,                     \
        [[maybe_unused]] const JSValueRef argv[], JSValueRef*)
#define AUDIO_GETTER(name) JSValueRef name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)
#define AUDIO_SETTER(name) bool name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)

// A number argument with NaN read as 0.
float numberOrZero(JSContextRef ctx, JSValueRef value)
{
    const double number = jsValueToDouble(ctx, value);
    return std::isnan(number) ? 0.0f : float(number);
}

AUDIO_FUNCTION(load)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->load(Arguments(ctx, argc, argv).string(0));
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(play)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->play();
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(pause)
{
    // Whether anything was playing is dropped here: the script gets undefined and learns of a real
    // pause from its "onPause" method.
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->pause();
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(stop)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->stop();
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(destroy)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->destroy();
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(onLoadError)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->onLoadError();
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(setCallbackObject)
{
    // The temporary from coreObject(0) lasts until the end of this statement, so the raw pointer
    // is passed on before its holder goes.
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->setCallbackObject(Arguments(ctx, argc, argv).coreObject(0).get());
    return JSValueMakeUndefined(ctx);
}

AUDIO_FUNCTION(onSetTimeCallback)
{
    // Counts rather than sets: true, true, false leaves the count at 1, so a script must pair each
    // true with one false.
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->onSetTimeCallback(Arguments(ctx, argc, argv).boolean(0));
    return JSValueMakeUndefined(ctx);
}

AUDIO_GETTER(getDuration)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    return audio ? JSValueMakeNumber(ctx, audio->duration()) : JSValueMakeUndefined(ctx);
}

AUDIO_GETTER(getCurrentTime)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    return audio ? JSValueMakeNumber(ctx, audio->currentTime()) : JSValueMakeUndefined(ctx);
}

AUDIO_SETTER(setCurrentTime)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->setCurrentTime(numberOrZero(ctx, value));
    // True tells JavaScriptCore the assignment was handled, even when there was no native object;
    // false would let it look for another place to store the value.
    return true;
}

AUDIO_GETTER(getVolume)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    return audio ? JSValueMakeNumber(ctx, audio->volume()) : JSValueMakeUndefined(ctx);
}

AUDIO_SETTER(setVolume)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->setVolume(numberOrZero(ctx, value));
    return true;
}

AUDIO_GETTER(getAutoplay)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    return audio ? JSValueMakeBoolean(ctx, audio->autoplay()) : JSValueMakeUndefined(ctx);
}

AUDIO_SETTER(setAutoplay)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->setAutoplay(jsValueToBool(ctx, value));
    return true;
}

AUDIO_GETTER(getLoop)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    return audio ? JSValueMakeBoolean(ctx, audio->loop()) : JSValueMakeUndefined(ctx);
}

AUDIO_SETTER(setLoop)
{
    if (NativeAudio* audio = nativeOf<NativeAudio>(self))
        audio->setLoop(jsValueToBool(ctx, value));
    return true;
}

AUDIO_GETTER(getPaused)
{
    NativeAudio* audio = nativeOf<NativeAudio>(self);
    // A new object reads as paused, since this is simply "not playing" and holds before loading
    // too.
    return audio ? JSValueMakeBoolean(ctx, audio->paused()) : JSValueMakeUndefined(ctx);
}

JSValueRef getBuffered(JSContextRef ctx, JSObjectRef, JSStringRef, JSValueRef*)
{
    // A constant that does not consult the native object, so it is 0 even where the other getters
    // give undefined.
    return JSValueMakeNumber(ctx, 0);
}

#undef AUDIO_FUNCTION
#undef AUDIO_GETTER
#undef AUDIO_SETTER

constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// The entry with a null name ends the table, so new functions go above it. Without attributes,
// scripts may replace or delete these methods.
const JSStaticFunction audioFunctions[] = {
    { "load", load, kJSPropertyAttributeNone },
    { "play", play, kJSPropertyAttributeNone },
    { "pause", pause, kJSPropertyAttributeNone },
    { "stop", stop, kJSPropertyAttributeNone },
    { "destroy", destroy, kJSPropertyAttributeNone },
    { "onLoadError", onLoadError, kJSPropertyAttributeNone },
    { "setCallbackObject", setCallbackObject, kJSPropertyAttributeNone },
    { "onSetTimeCallback", onSetTimeCallback, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

// A null setter goes with readOnly here. The writable properties still carry DontDelete, so a
// script cannot delete them and lose the link to the native setter.
const JSStaticValue audioValues[] = {
    { "duration", getDuration, nullptr, readOnly },
    { "currentTime", getCurrentTime, setCurrentTime, kJSPropertyAttributeDontDelete },
    { "volume", getVolume, setVolume, kJSPropertyAttributeDontDelete },
    { "autoplay", getAutoplay, setAutoplay, kJSPropertyAttributeDontDelete },
    { "loop", getLoop, setLoop, kJSPropertyAttributeDontDelete },
    { "paused", getPaused, nullptr, readOnly },
    { "buffered", getBuffered, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};

JSObjectRef constructNativeAudio(JSContextRef ctx, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
{
    // The script object's binding reference keeps the sound object; ours goes here.
    ObjectRef<NativeAudio> audio = NativeAudio::create();
    bindNewScriptObject(ctx, nativeAudioClass(), audio.get());
    return audio->scriptObject();
}

} // namespace

JSClassRef nativeAudioClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Made once, on the first call, and kept for the process: a second JSClassCreate would yield a
    // different class from the one earlier objects have.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "NativeAudio";
        definition.staticFunctions = audioFunctions;
        definition.staticValues = audioValues;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerNativeAudioBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    installJSConstructor(ctx, target, nativeAudioClass(), "NativeAudio", constructNativeAudio);
}

} // namespace vorel
