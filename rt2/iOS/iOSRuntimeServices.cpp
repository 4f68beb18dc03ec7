// The platform's runtime services: the core's, with the platform's HTTP
// transport given to the network manager and the platform's reachability
// behind the player's network state listener.
#include "rt2/iOS/iOSRuntimeServices.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/HtmlPageHost.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/graphics/VorelLogoSplash.h"
#include "rt2/graphics/WebGLBindings.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/AlertQueue.h"
#include "rt2/iOS/FPSBoardIos.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/iOS/InputBoxImp.h"
#include "rt2/iOS/NativeVideoBinding.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/ScreenFrame.h"
#include "rt2/iOS/TextInputBinding.h"
#include "rt2/iOS/WebSocketBinding.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSNetworkStateListener.h"
#include "rt2/media/DeviceSensors.h"
#include "rt2/media/DocumentEnvironment.h"
#include "rt2/media/DomNodeBindings.h"
#include "rt2/media/DomParserBinding.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/NativeAudioBinding.h"
#include "rt2/media/TouchTracker.h"
#include "rt2/render2d/Canvas2DBindings.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/NativeRendererBindings.h"
#include "rt2/resources/FileSystemRoots.h"
#include "rt2/resources/FsTask.h"
#include "rt2/resources/IndexedDB.h"
#include "rt2/resources/IndexedDBBindings.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/Storage.h"

namespace vorel {

namespace {

// What the page document reaches in its runtime context, which outlives it
// (the context closes the document at stop): the character set the resource
// cache recorded for the page, the main canvas and the WebGL contexts, which
// draw through the context's screen GL context, and the 2D contexts, which
// draw through its shared 2D GL context.
class ContextDocumentEnvironment final : public DocumentEnvironment {
public:
    // Keeps only a reference, so each call sees the context's state at that moment, such as a GL
    // context or cache that was set after the document was made.
    explicit ContextDocumentEnvironment(NativeContext& context)
        : m_context(context)
    {
    }
    std::string pageCharset(const std::string& url) override
    {
        // Without a resource cache the answer is an empty string, the same type of answer as a
        // lookup, so callers need no separate path.
        ResourceCache* cache = m_context.getResourceCache();
        return cache ? cache->getCharset(url) : std::string();
    }
    bool registerMainCanvas(HTMLCanvasElement& canvas) override { return m_context.registerMainCanvas(canvas); }
    ObjectRef<CoreObject> createRenderingContext(
        HTMLCanvasElement& canvas, int32_t kind, uint32_t attributeBits) override
    {
        // Both kinds handled below draw through the screen GL context, so without one the request
        // goes to the base class, as does every kind not matched here.
        if (!m_context.glContext)
            return DocumentEnvironment::createRenderingContext(canvas, kind, attributeBits);
        // The main canvas is looked up each time the function is called instead of being captured
        // now, so a canvas registered later is still recognised. The captured reference relies on
        // the runtime context outliving the rendering contexts.
        const RenderingRuntime runtime { m_context.glContext.get(), m_context.runtimeMode,
            [&context = m_context] { return static_cast<const RenderingCanvas*>(context.mainCanvas.get()); } };
        if (kind == RenderingContextBase::WebGL)
            return WebGLRenderingContext::create(runtime, &canvas, attributeBits);
        if (kind == RenderingContextBase::Context2D) {
            // The cast gives null both when there is no shared context and when it is of another
            // type; either way control falls through to the base class call at the end.
            if (auto* shared = dynamic_cast<Shared2dContext*>(m_context.getShared2dContext()))
                return CanvasRenderingContext2D::create(runtime, *shared, &canvas);
        }
        return DocumentEnvironment::createRenderingContext(canvas, kind, attributeBits);
    }
    void resizeRenderingContext(CoreObject& context, int32_t width, int32_t height) override
    {
        // The document passes its contexts as plain CoreObject references, so the type is tested
        // here; an object that is no rendering context is left untouched.
        if (auto* rendering = dynamic_cast<RenderingContextBase*>(&context))
            rendering->resize(uint32_t(width), uint32_t(height));
    }
    std::string renderingContextDataUrl(CoreObject& context) override
    {
        // An object that is no rendering context gives an empty string, not a data URL of an empty
        // image.
        auto* rendering = dynamic_cast<RenderingContextBase*>(&context);
        return rendering ? rendering->toDataURL() : std::string();
    }
    std::string pngDataUrl(const uint8_t* rgba, int32_t width, int32_t height) override
    {
        return makePngDataURL(rgba, width, height, false, 0, 0);
    }

private:
    NativeContext& m_context;
};

} // namespace

// Both makers may be empty and are only stored here. The monitor maker is tested when a network
// listener is created, while the audio device maker is handed on as it is to each media system.
iOSRuntimeServices::iOSRuntimeServices(
    ReachabilityMonitorMaker makeMonitor, AudioMediaSystem::DeviceMaker makeAudioDevice)
    : m_makeReachabilityMonitor(std::move(makeMonitor))
    , m_makeAudioDevice(std::move(makeAudioDevice))
{
    VOREL_ASSERT_MAIN_THREAD();
}

std::unique_ptr<MediaSystem> iOSRuntimeServices::createMediaSystem(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // An interruption that ends in the background waits for the application
    // to become active; a context without the platform counts as active.
    std::function<bool()> isApplicationActive;
    // The function captures the platform and not the context, which is sound because the platform
    // outlives the context. For another kind of context the function stays empty, and the media
    // system receives it that way.
    if (auto* platformContext = dynamic_cast<iOSNativeContext*>(&context)) {
        PlayerPlatform& platform = platformContext->platform();
        isApplicationActive = [&platform] { return platform.isApplicationActive(); };
    }
    return std::make_unique<AudioMediaSystem>(context, m_makeAudioDevice, std::move(isApplicationActive));
}

std::shared_ptr<NetworkStateListener> iOSRuntimeServices::createNetworkStateListener()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The maker runs anew for each listener, so every listener owns a monitor of its own. Without
    // a maker the route monitor is bound to the main run loop, which keeps its work on the thread
    // that this class requires.
    auto monitor = m_makeReachabilityMonitor ? m_makeReachabilityMonitor()
                                             : ReachabilityMonitor::createRouteMonitor(RunLoop::main());
    return std::make_shared<iOSNetworkStateListener>(std::move(monitor));
}

NetworkEnvironment iOSRuntimeServices::networkEnvironment(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The base fills the whole environment first and only the transport is replaced afterwards; in
    // the opposite order the base's result would overwrite the platform's transport.
    NetworkEnvironment environment = RuntimeServices::networkEnvironment(context);
    environment.makeTransport = HttpRequest_oc_impl::factory();
    return environment;
}

ScreenGLContextPtr iOSRuntimeServices::createScreenGLContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The core only knows GLContext by name; the deleter carries its destructor.
    return ScreenGLContextPtr(iOSGLContext::create().release(), [](GLContext* context) { delete context; });
}

std::unique_ptr<BuiltinScriptSource> iOSRuntimeServices::createBuiltinScriptSource()
{
    VOREL_ASSERT_MAIN_THREAD();
    return BuiltinScriptSource::createBundled();
}

std::unique_ptr<TouchSystem> iOSRuntimeServices::createTouchSystem(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The tracker reaches the context through a captured reference, so it must not deliver touches
    // once the context is gone. The pixel ratio is passed as a function and not as a number, so a
    // changed ratio is picked up at the next call.
    return std::make_unique<TouchTracker>([&context](int32_t type, int32_t count, const int64_t* ids, const float* xs,
                                              const float* ys) { context.dispatchTouch(type, count, ids, xs, ys); },
        [] { return ScreenMetrics::getDevicePixelRatio(); }, std::shared_ptr<const Clock>(Clock::createSteady()));
}

std::unique_ptr<Sensors> iOSRuntimeServices::createSensors()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The callback holds no context: readings leave through a static call. The character pointer
    // given to it belongs to dataJson and is valid only as long as that string is.
    return std::make_unique<DeviceSensors>([](std::string_view eventName, const std::string& dataJson) {
        ExternalInterface::sendGlobalEvent(eventName, dataJson.c_str());
    });
}

ObjectRef<CoreObject> iOSRuntimeServices::createShared2dContext(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The shared context is created from the screen GL context, so without one the result is an
    // empty reference, which callers have to test before use.
    if (!context.glContext)
        return {};
    return Shared2dContext::create(GLContext::create(context.glContext.get(), GLContext::Alpha | GLContext::Stencil));
}

ObjectRef<DomParser> iOSRuntimeServices::createDomParser(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The page host and the document environment both refer to the same context, so the document
    // must be closed before that context is destroyed.
    return HtmlDocument::create(
        std::make_unique<HtmlPageHost>(context), std::make_shared<ContextDocumentEnvironment>(context));
}

ObjectRef<TextInput> iOSRuntimeServices::createTextInput(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return InputBoxImp::create(context);
}

void iOSRuntimeServices::fpsBoardSendLog(std::string_view text, int32_t type)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The namespace qualifier is essential: inside this method the plain name means the method
    // itself, and the call would recurse without end. The same holds for the other methods here
    // that forward to a free function of their own name.
    vorel::fpsBoardSendLog(text, type);
}

void iOSRuntimeServices::fpsBoardUpdate(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::fpsBoardUpdate(context);
}

// Each call registers one group on the given native object. Groups without a case of their own go
// to the base class, so a new group needs a case here only if its bindings belong to the platform
// layer.
void iOSRuntimeServices::registerBindings(ScriptBindingGroup group, JSContextRef ctx, JSObjectRef vorelNative)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (group) {
    case ScriptBindingGroup::DomParser:
        registerDomParserBinding(ctx, vorelNative);
        break;
    case ScriptBindingGroup::DomNodes:
        registerDomNodeBindings(ctx, vorelNative);
        break;
    case ScriptBindingGroup::WebGL:
        registerWebGLBindings(ctx, vorelNative);
        break;
    case ScriptBindingGroup::ImageAndCanvas2D:
        registerCanvas2DBindings(ctx, vorelNative);
        break;
    case ScriptBindingGroup::IndexedDB:
        registerIndexedDB(ctx, vorelNative);
        break;
    case ScriptBindingGroup::FsAndWebSocket:
        registerFsAndWebSocket(ctx, vorelNative);
        break;
    case ScriptBindingGroup::TextInput:
        registerTextInputBinding(ctx, vorelNative);
        break;
    // One group covers two sets of bindings: audio and video are registered together, so a script
    // never sees one without the other after this call.
    case ScriptBindingGroup::Media:
        registerNativeAudioBinding(ctx, vorelNative);
        registerNativeVideoBinding(ctx, vorelNative);
        break;
    case ScriptBindingGroup::DisplayList:
        registerNativeRendererBindings(ctx, vorelNative);
        break;
    default:
        RuntimeServices::registerBindings(group, ctx, vorelNative);
        break;
    }
}

void iOSRuntimeServices::beginScreenFrame(NativeContext& context, bool clearScreen)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Before the screen GL context exists there is nothing to clear or bind, so the frame start is
    // skipped without an error.
    if (context.glContext)
        vorel::beginScreenFrame(*context.glContext, clearScreen);
}

void iOSRuntimeServices::presentMainCanvas(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::presentMainCanvas(context);
}

ScreenFrameState iOSRuntimeServices::screenFrameState(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Passes a pointer that may be null, unlike beginScreenFrame, which returns early; a state has
    // to be returned in either case.
    return vorel::screenFrameState(context.glContext.get());
}

void iOSRuntimeServices::destroyNativeRender()
{
    VOREL_ASSERT_MAIN_THREAD();
    nrDestroy();
}

void iOSRuntimeServices::resetDrawCallCounters()
{
    VOREL_ASSERT_MAIN_THREAD();
    GLStateCache::resetDrawCallCounters();
}

// Filtering before the cast lets only known enumerators through. The value 2, portrait upside down
// in UIKit's numbering, is dropped like any other number and the current orientation stays.
void iOSRuntimeServices::setStatusBarOrientation(int32_t orientation)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The game's numbers are the interface orientations' own values.
    if (orientation == 1 || orientation == 3 || orientation == 4)
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientation(orientation));
}

void iOSRuntimeServices::dismissAlerts()
{
    VOREL_ASSERT_MAIN_THREAD();
    AlertQueue::shared().clear();
}

void iOSRuntimeServices::clearFontCaches()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::clearFontCaches();
}

void iOSRuntimeServices::initStorage(const std::string& gameUrl)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The context takes its runtime mode from the same option, keeping only 1 and 2.
    const int mode = RuntimeOptions::getInt("runtime.mode", 0);
    // Must agree with the mode of the context, so unsupported values fall back to 0: an option of
    // 2 is passed as 2, an option of 5 as 0, and a missing option as 0 through the default above.
    vorel::initStorage(gameUrl, mode == 1 || mode == 2 ? mode : 0);
}

void iOSRuntimeServices::resetStorage()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::resetStorage();
}

void iOSRuntimeServices::closeAllIndexedDB()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A static call that takes no context, so it is not limited to the databases of one particular
    // context.
    IndexedDB::closeAll();
}

void iOSRuntimeServices::initFileSystemRoots()
{
    VOREL_ASSERT_MAIN_THREAD();
    vorel::initFileSystemRoots();
}

void iOSRuntimeServices::resetFileSystemTaskCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    FsTask::resetTasksInFlight();
}

// The context parameter is unused, so the image system can be created before a GL context exists;
// createImageCache works the same way.
std::unique_ptr<ImageSystem> iOSRuntimeServices::createImageSystem(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return createImageSystemRegistry();
}

std::unique_ptr<ImageCache> iOSRuntimeServices::createImageCache(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return createImageCacheManager();
}

std::unique_ptr<VorelSplash> iOSRuntimeServices::createSplash(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The splash gets a plain pointer without a share in its ownership, so it must be finished
    // with before the context releases its screen GL context.
    return std::make_unique<VorelLogoSplash>(context.glContext.get());
}

} // namespace vorel
