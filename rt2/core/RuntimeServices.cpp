// The makers and neighbour operations the runtime core starts with. A hook of
// a subsystem that is not part of the core reports itself to NotBuiltYet; its
// members are small idle classes, so that a context runs its whole life
// (init, pause, resume, stop) before those subsystems exist. Each is replaced
// by its subsystem's own maker when that arrives.
#include "rt2/core/RuntimeServices.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/AsyncTaskSystem.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/GameBoot.h"
#include "rt2/core/ImageCache.h"
#include "rt2/core/ImageSystem.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/NetworkStateListener.h"
#include "rt2/core/NotBuiltYet.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/Timers.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/resources/Network.h"

namespace vorel {

namespace {

// Reports nothing itself: the warning comes from createImageSystem, once, when the object is made.
// The other idle classes follow the same rule, so calls repeated on every tick or pause stay
// silent.
class IdleImageSystem final : public ImageSystem {
public:
    // Gives true because there is nothing to set up that could fail; a caller that checks the
    // result sees a successful start.
    bool init() override { return true; }
};

// Holds no state, so its calls may come in any order and any number of times, including update()
// after destroy().
class IdleMediaSystem final : public MediaSystem {
public:
    void init() override { }
    void pause() override { }
    void resume() override { }
    void update(float) override { }
    void destroy() override { }
};

// Drops each batch and remembers no touch, so flush() and cancelAll() have nothing left to deliver
// or cancel.
class IdleTouchSystem final : public TouchSystem {
public:
    void init() override { }
    void flush() override { }
    void cancelAll() override { }
    void began(const TouchBatch&) override { }
    void moved(const TouchBatch&) override { }
    void ended(const TouchBatch&) override { }
    void cancelled(const TouchBatch&) override { }
};

class IdleTextInput final : public TextInput {
public:
    void create() override { }
    void show(int32_t, int32_t, const std::string&) override { }
    void hide() override { }
    void updateBound(const std::string&) override { }
    void setText(const std::string&, int32_t) override { }
    // Stays None even after show(), because show() opens no input and records nothing.
    Mode mode() const override { return Mode::None; }
};

// parseFile() drops both of its arguments and calls nothing back, so no document comes out of it
// and no completion can be expected from it.
class IdleDomParser final : public DomParser {
public:
    void parseFile(const std::string&, const std::string&) override { }
    void setReady() override { }
    void close() override { }
};

class IdleImageCache final : public ImageCache {
public:
    void setLowMemory(bool) override { }
};

class IdleSplash final : public VorelSplash {
public:
    void pause() override { }
    void resume() override { }
    void draw(float) override { }
    // The idle splash draws nothing, so it must not claim the next frame either.
    bool drawsOverNextFrame() const override { return false; }
    void showRunningStep() override { }
};

// start() does not record which sensor was asked for, so restart() has nothing to bring back.
class IdleSensors final : public Sensors {
public:
    void start(int32_t, int32_t) override { }
    void stop(int32_t) override { }
    void stopAll() override { }
    void restart() override { }
};

} // namespace

// A real member, not an idle one, so it makes no report and its name does not appear among
// NotBuiltYet's reached hooks.
std::unique_ptr<AsyncTaskSystem> RuntimeServices::createAsyncTaskSystem(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<AsyncTaskSystem>(context);
}

std::unique_ptr<Timers> RuntimeServices::createTimers(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<Timers>();
}

std::unique_ptr<ImageSystem> RuntimeServices::createImageSystem(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The report belongs to this base body. An override that calls the base version would
    // therefore still log the hook as not built and receive the idle object.
    notBuiltYet().report("RuntimeServices::createImageSystem");
    return std::make_unique<IdleImageSystem>();
}

std::unique_ptr<MediaSystem> RuntimeServices::createMediaSystem(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createMediaSystem");
    return std::make_unique<IdleMediaSystem>();
}

std::unique_ptr<TouchSystem> RuntimeServices::createTouchSystem(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createTouchSystem");
    return std::make_unique<IdleTouchSystem>();
}

ObjectRef<TextInput> RuntimeServices::createTextInput(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createTextInput");
    return ObjectRef<TextInput>(Adopt, new IdleTextInput);
}

ObjectRef<DomParser> RuntimeServices::createDomParser(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createDomParser");
    return ObjectRef<DomParser>(Adopt, new IdleDomParser);
}

// networkEnvironment() is virtual, so a subclass that only needs to add to the environment can
// override that hook and keep this maker as it is.
std::unique_ptr<Network> RuntimeServices::createNetwork(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<Network>(networkEnvironment(context));
}

NetworkEnvironment RuntimeServices::networkEnvironment(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    NetworkEnvironment environment;
    // Read while the network manager is being made, so the context must have its runtime mode
    // before createNetwork() runs.
    environment.runtimeMode = context.runtimeMode;
    // The lambda keeps a plain pointer to these services, which is valid only because they outlive
    // every context and its network manager. The call goes through the virtual hook, so an
    // override of fpsBoardSendLog receives the lines. It must be made on the main thread, which
    // the base hook asserts.
    environment.sendBoardLog = [this](const std::string& message, int32_t type) { fpsBoardSendLog(message, type); };
    return environment;
}

std::unique_ptr<ImageCache> RuntimeServices::createImageCache(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createImageCache");
    return std::make_unique<IdleImageCache>();
}

ObjectRef<CoreObject> RuntimeServices::createShared2dContext(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createShared2dContext");
    return {};
}

std::unique_ptr<VorelSplash> RuntimeServices::createSplash(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createSplash");
    return std::make_unique<IdleSplash>();
}

std::unique_ptr<Sensors> RuntimeServices::createSensors()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createSensors");
    return std::make_unique<IdleSensors>();
}

ScreenGLContextPtr RuntimeServices::createScreenGLContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createScreenGLContext");
    // A unique_ptr with a function pointer as its deleter cannot be made without one, so an empty
    // deleter goes with the null pointer. It never runs, since unique_ptr skips the deleter for
    // null.
    return ScreenGLContextPtr(nullptr, [](GLContext*) {});
}

std::shared_ptr<NetworkStateListener> RuntimeServices::createNetworkStateListener()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createNetworkStateListener");
    return nullptr;
}

std::unique_ptr<BuiltinScriptSource> RuntimeServices::createBuiltinScriptSource()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::createBuiltinScriptSource");
    return nullptr;
}

void RuntimeServices::bootGamePackage()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The qualified name is needed: inside the class, plain bootGamePackage would find this
    // member, which takes no argument, and not the free function. Passing *this lets the boot
    // reach the overridden hooks.
    vorel::bootGamePackage(*this);
}

void RuntimeServices::registerBindings(ScriptBindingGroup group, JSContextRef, JSObjectRef)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Indexed by the value of ScriptBindingGroup, so the names must stand in the order of the
    // enum. Each group has a name of its own and so gets its own first warning: WebGL has the
    // value 7 and picks the eighth entry.
    static constexpr const char* hooks[] = {
        "RuntimeServices::registerBindings(DomParser)",
        "RuntimeServices::registerBindings(DomNodes)",
        "RuntimeServices::registerBindings(ImageAndCanvas2D)",
        "RuntimeServices::registerBindings(TextInput)",
        "RuntimeServices::registerBindings(FsAndWebSocket)",
        "RuntimeServices::registerBindings(Media)",
        "RuntimeServices::registerBindings(IndexedDB)",
        "RuntimeServices::registerBindings(WebGL)",
        "RuntimeServices::registerBindings(DisplayList)",
    };
    // DisplayList has the value 8, so nine names are required. This checks the count only, not the
    // order, and relies on DisplayList staying the last group.
    static_assert(std::size(hooks) == size_t(ScriptBindingGroup::DisplayList) + 1);
    notBuiltYet().report(hooks[size_t(group)]);
}

void RuntimeServices::initFileSystemRoots()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::initFileSystemRoots");
}

void RuntimeServices::resetDrawCallCounters()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::resetDrawCallCounters");
}

void RuntimeServices::destroyNativeRender()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::destroyNativeRender");
}

void RuntimeServices::clearFontCaches()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::clearFontCaches");
}

void RuntimeServices::dismissAlerts()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::dismissAlerts");
}

void RuntimeServices::closeAllIndexedDB()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::closeAllIndexedDB");
}

void RuntimeServices::resetStorage()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::resetStorage");
}

// The text and its type are dropped, not passed on to the ordinary log; only the name of the hook
// is reported.
void RuntimeServices::fpsBoardSendLog(std::string_view, int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::fpsBoardSendLog");
}

void RuntimeServices::fpsBoardUpdate(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::fpsBoardUpdate");
}

void RuntimeServices::setStatusBarOrientation(int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::setStatusBarOrientation");
}

// Opens no store: with the base class, storageServices() answers through NotBuiltYet before and
// after this call alike.
void RuntimeServices::initStorage(const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::initStorage");
}

void RuntimeServices::resetFileSystemTaskCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::resetFileSystemTaskCount");
}

// Reached again for each frame, but only the first call logs, until forgetReports() clears the
// record.
void RuntimeServices::beginScreenFrame(NativeContext&, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::beginScreenFrame");
}

void RuntimeServices::presentMainCanvas(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::presentMainCanvas");
}

ScreenFrameState RuntimeServices::screenFrameState(NativeContext&)
{
    VOREL_ASSERT_MAIN_THREAD();
    notBuiltYet().report("RuntimeServices::screenFrameState");
    // Both flags start as false: no rendering context owns the screen and nothing was handed to
    // its drawing buffer this frame.
    return {};
}

// Handing out the interface reports nothing; the warning comes when one of its functions is
// called, under that function's own name. The five getters below work the same way. All six give
// the one shared NotBuiltYet object, seen through a different base class, and it lives as long as
// the process, so the references outlast these services.
DeviceServices& RuntimeServices::deviceServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

RequestServices& RuntimeServices::requestServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

StorageServices& RuntimeServices::storageServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

CanvasServices& RuntimeServices::canvasServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

DisplayListServices& RuntimeServices::displayListServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

FileServices& RuntimeServices::fileServices()
{
    VOREL_ASSERT_MAIN_THREAD();
    return notBuiltYet();
}

} // namespace vorel
