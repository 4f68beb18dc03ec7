// The runtime context's life: construction, the fixed creation order of init,
// the fixed release order of stop, and the few operations other parts reach the
// runtime through (state reports, reload requests, events to scripts).
//
// The release order of stop is not the reverse of creation: the script side
// goes first, so that no script can reach a member that is already gone, and
// the worker pool goes after the members whose completions it may still hold.
#include "rt2/core/NativeContext.h"

#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/AsyncTaskSystem.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/CanvasServices.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/EntryPageListener.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/ImageCache.h"
#include "rt2/core/ImageSystem.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/core/PluginLoader.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/Timers.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResourceCache.h"
#include "rt2/scripts/BuiltinScriptOrder.h"

namespace vorel {

NativeContext* currentNativeContext = nullptr;

NativeContext::NativeContext(std::shared_ptr<RuntimeServices> services)
    : glContext(nullptr, [](GLContext*) {})
    , m_services(std::move(services))
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(m_services && "a NativeContext needs its RuntimeServices");
    currentNativeContext = this;
}

NativeContext::~NativeContext()
{
    if (currentNativeContext == this)
        currentNativeContext = nullptr;
    mainCanvas.reset();
    // Without a stop the script side is still here: it goes first, as in stop().
    splash.reset();
    if (scriptEngine) {
        scriptEngine->destroy();
        scriptEngine.reset();
    }
    timers.reset();
    // The display list's renderer draws on the screen context released below
    // (stop() has torn it down already when it ran).
    if (nativeRendererReady)
        m_services->destroyNativeRender();
    imageCache.reset();
    nativeObject.assign(nullptr);
    network.reset();
    domParser.reset();
    textInput.reset();
    touchSystem.reset();
    mediaSystem.reset();
    imageSystem.reset();
    asyncTaskSystem.reset();
    // The shared 2D GL context is a child of the screen context: it goes first.
    shared2dContext.reset();
    // Last: the WebGL contexts and objects that scripts and the document held
    // borrow the screen context until they go.
    glContext.reset();
}

void NativeContext::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    ScreenMetrics::reset(this);

    const int mode = RuntimeOptions::getInt("runtime.mode", 0);
    if (mode == 1 || mode == 2) {
        runtimeMode = mode;
        setState(RuntimeState::Starting);
        m_services->initFileSystemRoots();
    }

    asyncTaskSystem = m_services->createAsyncTaskSystem(*this);
    timers = m_services->createTimers(*this);
    imageSystem = m_services->createImageSystem(*this);
    mediaSystem = m_services->createMediaSystem(*this);
    touchSystem = m_services->createTouchSystem(*this);
    domParser = m_services->createDomParser(*this);
    network = m_services->createNetwork(*this);

    asyncTaskSystem->init();
    timers->init();
    imageSystem->init();
    mediaSystem->init();
    touchSystem->init();
    if (textInput)
        textInput->create();
    network->applyPreloadPath();

    imageCache = m_services->createImageCache(*this);
    started = true;
    m_services->resetDrawCallCounters();
    if (scriptEngine)
        scriptEngine->init();
    performance.start();
    splash = m_services->createSplash(*this);
}

void NativeContext::adjustViewFrame(int32_t, int32_t) { }

void NativeContext::setState(RuntimeState newState, std::string_view errorJson)
{
    VOREL_ASSERT_MAIN_THREAD();
    state = newState;
    switch (newState) {
    case RuntimeState::Running:
        ExternalInterface::reportState("running");
        break;
    case RuntimeState::Starting:
        ExternalInterface::reportState("starting");
        break;
    case RuntimeState::Error:
        ExternalInterface::reportError(errorJson);
        break;
    case RuntimeState::Idle:
    case RuntimeState::Stopped:
        break;
    }
}

void NativeContext::releaseScriptSide()
{
    VOREL_ASSERT_MAIN_THREAD();
    splash.reset();
    if (scriptEngine) {
        scriptEngine->destroy();
        scriptEngine.reset();
    }
    timers.reset();
}

void NativeContext::stop(bool clearOptions)
{
    VOREL_ASSERT_MAIN_THREAD();
    state = RuntimeState::Stopped;
    started = false;
    releaseScriptSide();
    if (network) {
        network->shutdown();
        network.reset();
    }
    if (domParser) {
        domParser->close();
        domParser.reset();
    }
    touchSystem.reset();
    if (mediaSystem) {
        mediaSystem->destroy();
        mediaSystem.reset();
    }
    textInput.reset();
    asyncTaskSystem.reset();
    // A script may call nrInit without the option: its renderer must not
    // outlive the GL context it draws on.
    if (nativeRender || nativeRendererReady) {
        m_services->destroyNativeRender();
        nativeRendererReady = false;
    }
    imageCache.reset();
    m_services->clearFontCaches();
    shared2dContext.reset();
    closeLogFile();
    m_services->dismissAlerts();
    m_services->closeAllIndexedDB();
    m_services->resetStorage();
    imageSystem.reset();
    if (clearOptions)
        RuntimeOptions::clear();
}

void NativeContext::requestReload(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    reloadRequested = true;
    if (!url.empty())
        RuntimeOptions::set("Entry", url);
}

bool NativeContext::postJSEvent(const char* name, double number)
{
    VOREL_ASSERT_MAIN_THREAD();
    return callJSWithNumber(nativeObject.get(), name, number);
}

void NativeContext::dispatchTouch(int32_t type, int32_t count, const int64_t* ids, const float* xs, const float* ys)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (scriptEngine)
        scriptEngine->onTouch(type, count, ids, xs, ys);
}

void NativeContext::enableConsole(bool on)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (scriptEngine)
        scriptEngine->enableConsole(on);
}

CoreObject* NativeContext::getShared2dContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!shared2dContext)
        shared2dContext = m_services->createShared2dContext(*this);
    return shared2dContext.get();
}

ResourceCache* NativeContext::getResourceCache()
{
    VOREL_ASSERT_MAIN_THREAD();
    return network ? &network->getResourceCache() : nullptr;
}

void NativeContext::readPaths(const std::string& libraryPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    FileUtils& files = FileUtils::getInstance();
    files.unmountAllPackages();
    files.reset();
    files.setPackageKey(RuntimeOptions::get("encKey", ""));

    const int mode = RuntimeOptions::getInt("runtime.mode", 0);
    std::string base = RuntimeOptions::has("cachePath") ? RuntimeOptions::get("cachePath") : libraryPath;
    if (base.empty() || base.back() != '/')
        base += '/';
    if (!mode)
        base += "games";

    files.createDirectory(base);
    files.setWorkDirectory(base);
    if (!mode)
        return;
    m_services->bootGamePackage();
    if (mode == 2)
        RuntimeOptions::set("Entry", "http://local/index.html");
}

void NativeContext::launch()
{
    VOREL_ASSERT_MAIN_THREAD();
    openLogFile({ debugMode, FileUtils::getInstance().getWorkDirectory(), getDocumentsPath() });
    m_services->resetFileSystemTaskCount();
    if (runtimeMode == 1)
        m_services->initStorage("");
    else
        downloadEntryPage(*this);
    log(LogLevel::Always, "VorelRuntimeVersion:%s(%s%s) %s", std::string(runtimeVersion).c_str(),
        std::string(runtimeBuildVersion).c_str(), "", "arm64");

    std::unique_ptr<BuiltinScriptSource> builtins = m_services->createBuiltinScriptSource();
    if (builtins && !builtins->inflate())
        builtins.reset();
    if (builtins && scriptEngine) {
        for (BuiltinScriptId id : builtinScriptsForMode(runtimeMode)) {
            const BuiltinScript script = builtins->script(id);
            if (!script.text.empty())
                scriptEngine->loadScript(script.text, script.sourceName, 0);
        }
    }
    const bool webPage = runtimeMode != 1;
    if (runtimeMode != 0) {
        if (scriptEngine)
            loadPlugin(*scriptEngine);
        if (runtimeMode == 1)
            callJSMethod(nativeObject.get(), "launch");
    }
    if (webPage && domParser)
        domParser->setReady();
    tickFps.reset();
    presentFps.reset();
}

bool NativeContext::tick(float dt)
{
    VOREL_ASSERT_MAIN_THREAD();
    ++frameCount;
    if (touchSystem)
        touchSystem->flush();
    m_services->fpsBoardUpdate(*this);
    if (scriptEngine)
        scriptEngine->tickPendingReject(true);
    // A script run above (a touch handler) asked for a reload: it runs at the
    // next display-link call, so nothing more of this frame.
    if (started && reloadRequested)
        return true;
    if (asyncTaskSystem)
        asyncTaskSystem->update();
    // The engine's deferred work (settled WebAssembly compiles, finalization
    // callbacks) runs as completions do, before onTick, so that a frame can
    // draw with what it settled.
    if (scriptEngine)
        scriptEngine->runDeferredWork();
    // A completion or deferred work may have paused or stopped the runtime.
    if (!started)
        return true;
    onTick();
    if (mediaSystem)
        mediaSystem->update(dt);
    if (timers)
        timers->tick(dt);
    presentMainCanvas();
    if (splash)
        splash->draw(dt);

    const ScreenFrameState screen = m_services->screenFrameState(*this);
    if (state == RuntimeState::Starting && screen.drawingBufferInUse) {
        setState(RuntimeState::Running);
        if (splash)
            splash->showRunningStep();
    }
    // A running game that drew nothing on the screen this tick keeps its
    // previous frame on screen, as a browser does, whether or not it still
    // asks for frames: presenting would show the cleared buffer.
    if (screen.hasOwner && state == RuntimeState::Running)
        return screen.drawingBufferInUse;
    return true;
}

void NativeContext::onTick()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (nativeObject)
        postJSEvent("onTick", performance.elapsedMilliseconds());
}

void NativeContext::presentMainCanvas()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_services->presentMainCanvas(*this);
}

void NativeContext::startGameWithUrl(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (ResourceCache* cache = getResourceCache())
        cache->setBaseUrl(url);
    m_services->initStorage(url);
}

void NativeContext::reportLoadError(PageLoadFailure failure, std::string_view errorJson)
{
    VOREL_ASSERT_MAIN_THREAD();
    loadFailure = std::move(failure);
    setState(RuntimeState::Error, errorJson);
}

bool NativeContext::registerMainCanvas(HTMLCanvasElement& canvas)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (mainCanvas)
        return false;
    if (!nativeRendererReady) {
        mainCanvas = ObjectRef<HTMLCanvasElement>(&canvas);
        canvas.setMainCanvas(true);
    }
    return true;
}

ObjectRef<HTMLCanvasElement> NativeContext::createCanvas(bool main)
{
    VOREL_ASSERT_MAIN_THREAD();
    ObjectRef<HTMLCanvasElement> canvas = m_services->canvasServices().createCanvasElement(*this);
    if (!canvas || !main)
        return canvas;
    if (mainCanvas)
        mainCanvas->setMainCanvas(false);
    mainCanvas = canvas;
    canvas->setMainCanvas(true);
    canvas->setInDocument(true);
    return canvas;
}

std::string NativeContext::gameLoadFont(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string diskPath = m_services->fileServices().getDiskPath(path);
    const std::string family
        = diskPath.empty() ? std::string() : m_services->canvasServices().registerFontFile(diskPath);
    JsonDocument result(rapidjson::kObjectType);
    auto& allocator = result.GetAllocator();
    result.AddMember("name", JsonValue(family.data(), rapidjson::SizeType(family.size()), allocator), allocator);
    result.AddMember("path", JsonValue(diskPath.data(), rapidjson::SizeType(diskPath.size()), allocator), allocator);
    return toJsonText(result);
}

} // namespace vorel
