// Recording fakes of the runtime context's members, of the runtime services and
// of the player's platform: every creation, call and deletion is appended to one
// event list, so that tests can check the orders in which the runtime makes,
// drives and releases its parts.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"
#include "rt2/base/Json.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/AsyncTaskSystem.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/CanvasServices.h"
#include "rt2/core/DeviceServices.h"
#include "rt2/core/DisplayListServices.h"
#include "rt2/core/DomParser.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/ImageCache.h"
#include "rt2/core/ImageSystem.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/RequestServices.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/StorageServices.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/Timers.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/iOS/FPSBoardView.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResourceCache.h"

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace vorel::test {

using EventList = std::vector<std::string>;

// Records and then delegates, so worker tasks really run. Like the other fakes it keeps a
// reference to the event list, which must outlive it because the destructor still writes there.
// The "delete" entry comes before the base class is torn down.
class RecordingAsyncTaskSystem final : public AsyncTaskSystem {
public:
    RecordingAsyncTaskSystem(NativeContext& context, EventList& events, AsyncTaskPool::MicrosecondClock budgetClock)
        : AsyncTaskSystem(context, std::move(budgetClock))
        , m_events(events)
    {
    }
    ~RecordingAsyncTaskSystem() override { m_events.push_back("delete asyncTaskSystem"); }
    bool init() override
    {
        // The event goes in first, so whatever the base records while starting would follow it in
        // the list.
        m_events.push_back("init asyncTaskSystem");
        return AsyncTaskSystem::init();
    }

private:
    EventList& m_events;
};

// Real timers with a record in front: the script's timers still fire when the runtime ticks.
class RecordingTimers final : public Timers {
public:
    explicit RecordingTimers(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingTimers() override { m_events.push_back("delete timers"); }
    bool init() override
    {
        m_events.push_back("init timers");
        return Timers::init();
    }
    void tick(float dt) override
    {
        // Recorded before the base runs, so events caused by timer callbacks stand after "tick
        // timers" in the list.
        m_events.push_back("tick timers");
        Timers::tick(dt);
    }

private:
    EventList& m_events;
    int32_t m_lastId { 0 };
};

// Nothing is loaded here. init() reports success so that a start that depends on it can go on.
class RecordingImageSystem final : public ImageSystem {
public:
    explicit RecordingImageSystem(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingImageSystem() override { m_events.push_back("delete imageSystem"); }
    bool init() override
    {
        m_events.push_back("init imageSystem");
        return true;
    }

private:
    EventList& m_events;
};

// A pure recorder with no playback behind it. "destroy" and "delete" are separate events, which
// lets a test check that the system is shut down before it is released.
class RecordingMediaSystem final : public MediaSystem {
public:
    explicit RecordingMediaSystem(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingMediaSystem() override { m_events.push_back("delete mediaSystem"); }
    void init() override { m_events.push_back("init mediaSystem"); }
    void pause() override { m_events.push_back("pause mediaSystem"); }
    void resume() override { m_events.push_back("resume mediaSystem"); }
    // The elapsed time is left out of the event, so expected lists do not depend on frame timing.
    void update(float) override { m_events.push_back("update mediaSystem"); }
    void destroy() override { m_events.push_back("destroy mediaSystem"); }

private:
    EventList& m_events;
};

// The four touch phases share record(), which writes the touches of one batch into a single event,
// whereas flush and cancelAll carry no touches.
class RecordingTouchSystem final : public TouchSystem {
public:
    explicit RecordingTouchSystem(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingTouchSystem() override { m_events.push_back("delete touchSystem"); }
    void init() override { m_events.push_back("init touchSystem"); }
    void flush() override { m_events.push_back("flush touchSystem"); }
    void cancelAll() override { m_events.push_back("cancelAll touchSystem"); }
    void began(const TouchBatch& batch) override { record("began", batch); }
    void moved(const TouchBatch& batch) override { record("moved", batch); }
    void ended(const TouchBatch& batch) override { record("ended", batch); }
    void cancelled(const TouchBatch& batch) override { record("cancelled", batch); }

private:
    // "began touchSystem 7:20,40 8:1.5,2"
    void record(const char* kind, const TouchBatch& batch)
    {
        // A stream prints 20 as "20" and 1.5 as "1.5", where std::to_string would pad
        // floating-point values with zeros. A batch without touches gives just the kind and the
        // name, such as "ended touchSystem".
        std::ostringstream text;
        text << kind << " touchSystem";
        for (size_t i = 0; i < batch.count(); ++i)
            text << ' ' << batch.id(i) << ':' << batch.x(i) << ',' << batch.y(i);
        m_events.push_back(text.str());
    }

    EventList& m_events;
};

// Only creation and deletion leave a trace. Showing, hiding and text changes are accepted
// silently, so they add nothing to the orders under test.
class RecordingTextInput final : public TextInput {
public:
    explicit RecordingTextInput(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingTextInput() override { m_events.push_back("delete textInput"); }
    // Logged as "init" so that the text input lines up with the parts whose start-up method is
    // called init.
    void create() override { m_events.push_back("init textInput"); }
    void show(int32_t, int32_t, const std::string&) override { }
    void hide() override { }
    void updateBound(const std::string&) override { }
    void setText(const std::string&, int32_t) override { }
    // Constant, even after show(), so code that asks the mode sees no active input.
    Mode mode() const override { return Mode::None; }

private:
    EventList& m_events;
};

// Parsing does nothing and produces no document. What can be observed is the shutdown: "close
// domParser" for the call and "delete domParser" for the release.
class RecordingDomParser final : public DomParser {
public:
    explicit RecordingDomParser(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingDomParser() override { m_events.push_back("delete domParser"); }
    void parseFile(const std::string&, const std::string&) override { }
    void setReady() override { }
    void close() override { m_events.push_back("close domParser"); }

private:
    EventList& m_events;
};

// The network manager is the real one; its cache tells when it starts
// (preload path), shuts down (reset) and goes.
class RecordingResourceCache final : public ResourceCache {
public:
    explicit RecordingResourceCache(EventList& events)
        : ResourceCache(0, "/nonexistent/")
        , m_events(events)
    {
    }
    // The cache belongs to the environment that createNetwork() moves into the network, so its end
    // is used as the sign that the network is going.
    ~RecordingResourceCache() override { m_events.push_back("delete network"); }
    void setPreloadPath(const std::string& path) override
    {
        // There is no guard here, so a second preload path would show up as a second "init
        // network".
        m_events.push_back("init network");
        ResourceCache::setPreloadPath(path);
    }
    void reset() override
    {
        // Reset may be called again during the teardown, but only the first call is logged. The
        // base is reset each time, and the flag is not cleared, so one cache yields at most one
        // "shutdown network".
        if (!m_shutDown)
            m_events.push_back("shutdown network");
        m_shutDown = true;
        ResourceCache::reset();
    }

private:
    EventList& m_events;
    bool m_shutDown { false };
};

class RecordingImageCache final : public ImageCache {
public:
    explicit RecordingImageCache(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingImageCache() override { m_events.push_back("delete imageCache"); }
    // Ignored without an event, so memory warnings do not appear in the list.
    void setLowMemory(bool) override { }

private:
    EventList& m_events;
};

// Draws nothing. The draw event leaves out the elapsed time, as the media system's update does.
class RecordingSplash final : public VorelSplash {
public:
    explicit RecordingSplash(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingSplash() override { m_events.push_back("delete splash"); }
    void pause() override { m_events.push_back("pause splash"); }
    void resume() override { m_events.push_back("resume splash"); }
    void draw(float) override { m_events.push_back("draw splash"); }
    void showRunningStep() override { m_events.push_back("running splash"); }

private:
    EventList& m_events;
};

class RecordingSensors final : public Sensors {
public:
    explicit RecordingSensors(EventList& events)
        : m_events(events)
    {
    }
    ~RecordingSensors() override { m_events.push_back("delete sensors"); }
    void start(int32_t kind, int32_t speed) override
    {
        // The kind comes first and the speed second: start(1, 3) gives "start sensor 1 3". stop()
        // names just the kind.
        m_events.push_back("start sensor " + std::to_string(kind) + " " + std::to_string(speed));
    }
    void stop(int32_t kind) override { m_events.push_back("stop sensor " + std::to_string(kind)); }
    void stopAll() override { m_events.push_back("stopAll sensors"); }
    void restart() override { m_events.push_back("restart sensors"); }

private:
    EventList& m_events;
};

// The runtime's reports to the host are observed as the host sees them: the
// services register handlers for the "@" messages and record what the external
// interface announces ("VorelExCall2017N2"), synchronously and in order with
// the other events.
class RecordingServices final : public RuntimeServices {
public:
    RecordingServices()
    {
        // The observer captures this object, so it must be removed before the members go, which
        // the destructor does first.
        NotificationCenter::defaultCenter().addObserver(
            this, ExternalInterface::notificationName, nullptr, [this](const Notification& notification) {
                // The three fields are read as strings before record() looks at the operation, so
                // a notification has to carry name and value even where record() ignores them.
                record(notification.userInfo["op"].GetString(), notification.userInfo["name"].GetString(),
                    notification.userInfo["value"].GetString());
            });
        // These handlers are empty because the recording happens in the observer above. They
        // merely make the "@" names known to the external interface.
        for (const char* name : { "@onState", "@onError", "@onJSError", "@enableConsole" })
            ExternalInterface::addHandler(name, [](const std::string&) {});
    }
    ~RecordingServices() override
    {
        // This must come before the reset below, which would otherwise be recorded as a
        // "resetExternalInterface" that the runtime did not cause.
        NotificationCenter::defaultCenter().removeObserver(this);
        ExternalInterface::reset();
        // The handlers queued for the host run now, not in a later test.
        RunLoop::main().runUntilIdle();
    }

    // The fakes made by the create methods hold references to this list, so these services must
    // outlive the runtime and everything it made.
    EventList events;
    std::vector<std::string> states; // reportState names, reportError texts as "error <json>"
    std::vector<std::string> jsErrors;
    std::vector<std::string> boardLog; // FPS board lines with an error type
    std::vector<std::string> nativeMessages; // "name=value"
    // One entry for each "launch" event, in the same order, holding the "Entry" option as it stood
    // at that moment.
    std::vector<std::string> entriesAtLaunch;
    // What the vorel_native neighbours' accessors hand out; null: the base's.
    DeviceServices* device { nullptr };
    // This pointer and its neighbours do not own their targets. A test keeps the object alive for
    // as long as the runtime may ask for it.
    RequestServices* requests { nullptr };
    StorageServices* storage { nullptr };
    CanvasServices* canvas { nullptr };
    DisplayListServices* displayList { nullptr };
    FileServices* files { nullptr };
    // A plain value that a test may change between frames, since screenFrameState() reads it anew
    // on each call.
    ScreenFrameState screen; // what screenFrameState() answers
    AsyncTaskPool::MicrosecondClock budgetClock; // of the worker completions; empty: steady

    // Like the other create methods, it logs the request before building the part, so "create"
    // precedes its "init". The clock is copied at this point: a test has to set budgetClock before
    // the runtime is created, and a later change has no effect on this task system.
    std::unique_ptr<AsyncTaskSystem> createAsyncTaskSystem(NativeContext& context) override
    {
        events.push_back("create asyncTaskSystem");
        return std::make_unique<RecordingAsyncTaskSystem>(context, events, budgetClock);
    }
    std::unique_ptr<Timers> createTimers(NativeContext&) override
    {
        events.push_back("create timers");
        return std::make_unique<RecordingTimers>(events);
    }
    std::unique_ptr<ImageSystem> createImageSystem(NativeContext&) override
    {
        events.push_back("create imageSystem");
        return std::make_unique<RecordingImageSystem>(events);
    }
    std::unique_ptr<MediaSystem> createMediaSystem(NativeContext&) override
    {
        events.push_back("create mediaSystem");
        return std::make_unique<RecordingMediaSystem>(events);
    }
    std::unique_ptr<TouchSystem> createTouchSystem(NativeContext&) override
    {
        events.push_back("create touchSystem");
        return std::make_unique<RecordingTouchSystem>(events);
    }
    // The text input and the DOM parser are held through ObjectRef and not through a unique
    // pointer, so the "delete" event marks the end of the last reference, which may come after the
    // runtime has let go of its own.
    ObjectRef<TextInput> createTextInput(NativeContext&) override
    {
        events.push_back("create textInput");
        return ObjectRef<TextInput>(Adopt, new RecordingTextInput(events));
    }
    ObjectRef<DomParser> createDomParser(NativeContext&) override
    {
        events.push_back("create domParser");
        return ObjectRef<DomParser>(Adopt, new RecordingDomParser(events));
    }
    std::unique_ptr<Network> createNetwork(NativeContext& context) override
    {
        events.push_back("create network");
        // Takes the regular environment and replaces just its cache, so the rest of the network
        // code runs unchanged. The cache has to be in place before the environment is moved away.
        NetworkEnvironment environment = networkEnvironment(context);
        environment.cache = std::make_unique<RecordingResourceCache>(events);
        return std::make_unique<Network>(std::move(environment));
    }
    std::unique_ptr<ImageCache> createImageCache(NativeContext&) override
    {
        events.push_back("create imageCache");
        return std::make_unique<RecordingImageCache>(events);
    }
    std::unique_ptr<VorelSplash> createSplash(NativeContext&) override
    {
        events.push_back("create splash");
        return std::make_unique<RecordingSplash>(events);
    }
    std::unique_ptr<Sensors> createSensors() override
    {
        events.push_back("create sensors");
        return std::make_unique<RecordingSensors>(events);
    }
    ScreenGLContextPtr createScreenGLContext() override
    {
        events.push_back("create glContext");
        // A stand-in object: only its deletion is observed.
        static int screen;
        // The deleter captures nothing, so it finds the list through this static pointer. The
        // pointer follows the services that made a context last: with two of them alive, both
        // deletions would land in the later one's list. The pointer handed out leads to an int and
        // must not be used as a context.
        s_events = &events;
        return ScreenGLContextPtr(
            reinterpret_cast<GLContext*>(&screen), [](GLContext*) { s_events->push_back("delete glContext"); });
    }

    // The launch asks for the built-in scripts once, before it runs any.
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override
    {
        // The request for the built-in scripts serves as the "launch" mark, so it separates the
        // preparations from the script work in the list.
        events.push_back("launch");
        // Copied now because the option is global and may be changed before the test looks at it.
        entriesAtLaunch.push_back(RuntimeOptions::get("Entry"));
        // Null hands the runtime no source of built-in scripts.
        return nullptr;
    }
    void bootGamePackage() override { events.push_back("bootGamePackage"); }
    void registerBindings(ScriptBindingGroup group, JSContextRef, JSObjectRef) override
    {
        // The group appears as its number, so reordering the enumeration changes the expected
        // events. Nothing is bound to the script context.
        events.push_back("bindings " + std::to_string(int(group)));
    }
    void initFileSystemRoots() override { events.push_back("initFileSystemRoots"); }
    void resetDrawCallCounters() override { events.push_back("resetDrawCallCounters"); }
    void destroyNativeRender() override { events.push_back("destroyNativeRender"); }
    void clearFontCaches() override { events.push_back("clearFontCaches"); }
    void dismissAlerts() override { events.push_back("dismissAlerts"); }
    void closeAllIndexedDB() override { events.push_back("closeAllIndexedDB"); }
    void resetStorage() override { events.push_back("resetStorage"); }
    // Hands out `neighbours` for each neighbour interface it implements.
    template <class Neighbours> void useNeighbours(Neighbours& neighbours)
    {
        // Each interface is tested on its own and not in an else chain, so one object implementing
        // two of them fills two pointers, and the others keep what an earlier call set. The test
        // must be made at compile time, as the assignment would not compile for a class without
        // that base.
        if constexpr (std::is_base_of_v<DeviceServices, Neighbours>)
            device = &neighbours;
        if constexpr (std::is_base_of_v<RequestServices, Neighbours>)
            requests = &neighbours;
        if constexpr (std::is_base_of_v<StorageServices, Neighbours>)
            storage = &neighbours;
        if constexpr (std::is_base_of_v<CanvasServices, Neighbours>)
            canvas = &neighbours;
        if constexpr (std::is_base_of_v<DisplayListServices, Neighbours>)
            displayList = &neighbours;
        if constexpr (std::is_base_of_v<FileServices, Neighbours>)
            files = &neighbours;
    }
    // Without a neighbour from the test the base class answers, so a test replaces no more than it
    // needs. The five accessors below follow the same rule.
    DeviceServices& deviceServices() override { return device ? *device : RuntimeServices::deviceServices(); }
    RequestServices& requestServices() override { return requests ? *requests : RuntimeServices::requestServices(); }
    StorageServices& storageServices() override { return storage ? *storage : RuntimeServices::storageServices(); }
    CanvasServices& canvasServices() override { return canvas ? *canvas : RuntimeServices::canvasServices(); }
    DisplayListServices& displayListServices() override
    {
        return displayList ? *displayList : RuntimeServices::displayListServices();
    }
    FileServices& fileServices() override { return files ? *files : RuntimeServices::fileServices(); }
    void fpsBoardUpdate(NativeContext&) override { events.push_back("fpsBoardUpdate"); }
    void beginScreenFrame(NativeContext&, bool clearScreen) override
    {
        // The flag is part of the event text, so a test that expects "beginScreenFrame" fails if
        // the frame was cleared.
        events.push_back(clearScreen ? "beginScreenFrame clear" : "beginScreenFrame");
    }
    void presentMainCanvas(NativeContext&) override { events.push_back("presentMainCanvas"); }
    ScreenFrameState screenFrameState(NativeContext&) override { return screen; }
    void initStorage(const std::string& url) override { events.push_back("initStorage " + url); }
    void setStatusBarOrientation(int32_t orientation) override
    {
        events.push_back("orientation " + std::to_string(orientation));
    }
    void fpsBoardSendLog(std::string_view text, int32_t type) override
    {
        // Other line types are dropped without a trace. The text is copied, since the view is not
        // guaranteed to outlive the call.
        if (type == 2)
            boardLog.emplace_back(text);
    }

private:
    // Sorts an announcement into the lists. Just resets, states and errors enter the common order
    // in `events`; script errors and other messages go to lists of their own, where their position
    // relative to the other events is lost.
    void record(const std::string& op, const std::string& name, const std::string& value)
    {
        if (op == "reset") {
            events.push_back("resetExternalInterface");
            return;
        }
        // Operations other than "reset" and "callnative" are ignored.
        if (op != "callnative")
            return;
        if (name == "@onState") {
            // The value must be JSON with a string under "state". For example {"state":"running"}
            // adds "state running" to the events and "running" to the states.
            const std::string state = parseJson(value).value()["state"].GetString();
            events.push_back("state " + state);
            states.push_back(state);
        } else if (name == "@onError") {
            // The event leaves out the error's text, which keeps expected orders short. The full
            // JSON goes to `states`, in sequence with the state names.
            events.push_back("state error");
            states.push_back("error " + value);
        } else if (name == "@onJSError") {
            jsErrors.push_back(value);
        } else {
            // Everything not handled above ends here, including "@enableConsole", which has a
            // handler but no list of its own.
            nativeMessages.push_back(name + "=" + value);
        }
    }

    // Shared by all instances and set by createScreenGLContext(), for its deleter.
    static inline EventList* s_events = nullptr;
};

// A display link that the test steps by hand, one refresh per step().
class RecordingDisplayLink final : public DisplayLink {
public:
    // `latest` refers to the platform's own pointer and not to a copy, so the destructor can clear
    // it there. The platform must therefore outlive the links it made.
    RecordingDisplayLink(EventList& events, RecordingDisplayLink*& latest)
        : m_events(events)
        , m_latest(latest)
    {
    }
    ~RecordingDisplayLink() override
    {
        // A replacement may be created before the old link is destroyed. In that case the pointer
        // already names the new link, and the old one must leave it alone.
        if (m_latest == this)
            m_latest = nullptr;
    }
    // Runs the refresh inside the call with a time chosen by the test, so no real display timing
    // is involved.
    void step(double timestamp) { refresh(timestamp); }

private:
    // The events come from the hooks of the base class, so they show when the link itself starts
    // or stops and not when someone asks for it.
    void didStart() override { m_events.push_back("startMainLoop"); }
    void didStop() override { m_events.push_back("stopMainLoop"); }

    EventList& m_events;
    RecordingDisplayLink*& m_latest;
};

// Answers the player's questions with fixed values or with fields that tests set, and logs the
// calls whose order matters.
class RecordingPlatform final : public PlayerPlatform {
public:
    explicit RecordingPlatform(EventList& events)
        : m_events(events)
    {
    }
    void createRootView() override { m_events.push_back("createRootView"); }
    ViewMetrics glViewMetrics() const override { return { 320, 480, 2 }; }
    // A display link stepped by hand; `displayLink` is the latest one made
    // (null once the ticker dropped it).
    std::unique_ptr<DisplayLink> createDisplayLink() override
    {
        // The link receives a reference to `displayLink` before that pointer is set to it.
        // Ownership goes to the caller, so the pointer is just for stepping and turns null when
        // the latest link is destroyed.
        auto link = std::make_unique<RecordingDisplayLink>(m_events, displayLink);
        displayLink = link.get();
        return link;
    }
    bool isApplicationActive() const override { return applicationActive; }
    void swapBuffers(NativeContext&) override { m_events.push_back("swapBuffers"); }
    void destroyRootView() override { m_events.push_back("destroyRootView"); }
    std::shared_ptr<FPSBoardView> fpsBoardView() override { return boardView; }
    Size mainScreenSize() const override { return screen; }
    // Keeps the last frame as x, y, width, height without logging it. The controller is ignored,
    // so frames of different views would overwrite one another.
    void setViewFrame(UIViewController*, float x, float y, float w, float h) override
    {
        frame[0] = x;
        frame[1] = y;
        frame[2] = w;
        frame[3] = h;
    }

    Size screen;
    float frame[4] {};
    RecordingDisplayLink* displayLink { nullptr };
    std::shared_ptr<FPSBoardView> boardView; // the game view the FPS board goes on; null: none
    // Active by default. A test that wants a start in the background clears it before the player
    // asks.
    bool applicationActive { true };

private:
    EventList& m_events;
};

} // namespace vorel::test
