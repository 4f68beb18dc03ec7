// The vorel_native object through real scripts: its table, the functions that
// need no other subsystem, and the hand-over to the neighbours' operations.
#include "PassiveNeighbours.h"
#include "RunningContext.h"

#include "rt2/base/Log.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/VorelNative.h"
#include "rt2/iOS/iOSDeviceFacts.h"
#include "tests/support/LogCapture.h"

namespace vorel::test {
namespace {

// The class is built once, on the first call, and shared by the fake canvas and the fake context,
// since neither needs script members of its own. JavaScriptCore calls the finalizer when a script
// object of the class is collected.
JSClassRef fakeClass()
{
    static JSClassRef instance = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "FakeCanvasObject";
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return instance;
}

class FakeRenderingContext final : public CoreObject {
public:
    FakeRenderingContext() = default;
    void createScriptObject(JSContextRef ctx) override { bindNewScriptObject(ctx, fakeClass(), this); }
};

// A canvas without graphics. Its size is fixed at 300 by 150 and the setters ignore their values;
// what it adds is a record of the last getContext arguments, so a test can see what the script's
// call was turned into.
class FakeCanvas final : public HTMLCanvasElement {
public:
    ObjectRef<CoreObject> getContext(int32_t kind, uint32_t attributeBits) override
    {
        // Recorded before the kind is checked, so a refused request overwrites the values too:
        // after getContext(first, 0, 0) lastKind is 0, not 1.
        lastKind = kind;
        lastAttributes = attributeBits;
        if (kind != 1)
            return {};
        // Made on the first accepted request and then kept, which is why a second request yields
        // the same object and the script's === holds. Adopt takes over the reference that new
        // starts with.
        if (!m_context)
            m_context = ObjectRef<CoreObject>(Adopt, new FakeRenderingContext);
        return m_context;
    }
    void onAddToDocument() override { setInDocument(true); }
    void createScriptObject(JSContextRef ctx) override { bindNewScriptObject(ctx, fakeClass(), this); }
    uint32_t width() const override { return 300; }
    uint32_t height() const override { return 150; }
    void setWidth(uint32_t) override { }
    void setHeight(uint32_t) override { }
    void contextDestroyed(RenderingContextBase&) override { }

    // No kind has been asked for while this is -1; the value differs from the 0 and 1 that the
    // tests pass.
    int32_t lastKind { -1 };
    uint32_t lastAttributes { 0 };

private:
    ObjectRef<CoreObject> m_context;
};

// The neighbours, recording what reaches them.
class FakeNeighbours final : public PassiveNeighbours {
public:
    ObjectRef<HTMLCanvasElement> createCanvasElement(NativeContext&) override
    {
        ObjectRef<HTMLCanvasElement> canvas(Adopt, new FakeCanvas);
        // The cast is sound because the object was made as a FakeCanvas one line above. The list
        // holds bare pointers, so an entry must not be used once the context and the script have
        // let go of its canvas.
        canvases.push_back(static_cast<FakeCanvas*>(canvas.get()));
        return canvas;
    }
    std::optional<std::string> localStorageGetItem(const std::string& key) override
    {
        calls.push_back("get " + key);
        if (key == "present")
            return "stored";
        return std::nullopt;
    }
    int32_t startNativeRequest(NativeRequest& request) override
    {
        // The whole request is flattened into one line, so a single string comparison checks each
        // field and its place. A POST of 'body' to 'u' with arrayBuffer true, a listener and 2500
        // reads: request u POST {"k":1} body 1 listener 2500.
        calls.push_back("request " + request.url + " " + request.method + " " + request.headers + " "
            + request.body.toString() + " " + std::to_string(request.arrayBuffer) + " "
            + (request.listener ? "listener" : "none") + " " + std::to_string(request.timeout));
        // An arbitrary task number; the script has to get exactly this back as the result of its
        // request.
        return 17;
    }
    void loadResource(const std::string& url, ObjectRef<CoreObject> listener) override
    {
        calls.push_back("load " + url + (listener ? " listener" : " none"));
    }
    // An empty path means the file was not found. Together with registerFontFile, which fails for
    // /disk/bad.ttf, this gives gameLoadFont three outcomes: found and registered, found but not
    // registered, and not found.
    std::string getDiskPath(const std::string& path) override { return path == "missing.ttf" ? "" : "/disk/" + path; }
    std::string registerFontFile(const std::string& path) override { return path == "/disk/bad.ttf" ? "" : "Family"; }
    // The parameter is a reference to an array of exactly five floats, so a caller with another
    // count does not compile. Values are cut to whole numbers to keep the recorded text short:
    // 2.0f is written as 2.
    void nrRenderDisplayObject(int32_t id, bool flag, const float (&values)[5]) override
    {
        std::string call = "render " + std::to_string(id) + " " + std::to_string(flag);
        for (float value : values)
            call += " " + std::to_string(int(value));
        calls.push_back(call);
    }

    std::vector<FakeCanvas*> canvases; // kept alive by the context or the script
    std::vector<std::string> calls;
};

// Fixture that puts the recording neighbours behind a running context, so what a script asks of
// vorel_native can be read back from neighbours.calls and services->events.
class VorelNativeTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        // The services come from the base SetUp, so the neighbours can be put in only after it.
        // They are a member of the fixture and so outlive TearDown.
        services->useNeighbours(neighbours);
    }
    void TearDown() override
    {
        RunningContextTest::TearDown();
        // The log level is shared by the whole process, and some tests lower it through
        // loglevel('debug') or setLogLevel(0). Putting it back to Warning keeps that from reaching
        // the tests that run later.
        setLogLevel(int32_t(LogLevel::Warning));
    }

    // Returns the recorded events and leaves the list empty, so the next call sees just what
    // happened in between.
    std::vector<std::string> takeEvents() { return std::exchange(services->events, {}); }

    FakeNeighbours neighbours;
};

TEST_F(VorelNativeTest, TableHasItsFunctionsInOrder)
{
    static const char* const names[] = { "getUserAgent", "getPlatform", "getSystemInfo", "getVersion", "loglevel",
        "reload", "alert", "enableConsole", "loadArchive", "setKeepScreenOn", "getBatteryInfo", "setClipboardData",
        "getClipboardData", "onNetworkStatusChange", "getNetworkType", "setScreenBrightness", "getScreenBrightness",
        "startSensor", "stopSensor", "vibrate", "btoa_atob", "require", "requireSource", "gc", "uncaughtPromise",
        "getWindowInnerWidth", "getWindowInnerHeight", "setCanvasStyleLeft", "setCanvasStyleTop", "setCanvasStyleWidth",
        "setCanvasStyleHeight", "getCanvasStyleTop", "getCanvasStyleLeft", "getCanvasStyleWidth",
        "getCanvasStyleHeight", "setCanvasStyleTransform", "getDevicePixelRatio", "createCanvas", "getContext",
        "nrSetCanvasScaleFactor", "getOption", "setFrameRate", "loadResource", "loadResourceSync", "httpRequest",
        "abortNetworkTask", "readResource", "addTimer", "removeTimer", "performanceNow", "log", "sendInfoToPlugin",
        "localStorageGetItemKeyList", "localStorageSetItem", "localStorageGetItem", "localStorageRemoveItem",
        "localStorageClear", "sessionStorageSetItem", "sessionStorageGetItem", "sessionStorageRemoveItem",
        "sessionStorageClear", "capability", "sendFpsLog", "nrInit", "nrSetRenderMode", "nrResize", "nrUpdate",
        "nrUpdateCallbackList", "nrRender", "nrRenderDisplayObject", "nrRenderDisplayObject2", "nrSendTextFieldData",
        "nrLocalToGlobal", "nrGlobalToLocal", "nrGetPixels", "nrActiveBuffer", "nrSetCustomFont", "nrGetTextFieldWidth",
        "nrGetTextFieldHeight", "nrGetTextWidth", "nrGetTextHeight", "toDataUrl", "saveToFile", "gameLoadFont",
        "getTextHeight" };
    // Ties this list to the table's own count: a function added to or removed from the table stops
    // the build until the names here are brought in line.
    static_assert(std::size(names) == vorelNativeFunctionCount);
    std::string expected;
    for (const char* name : names)
        expected += std::string(expected.empty() ? "" : ",") + name;
    // Object.keys gives string keys in the order they were added, so the joined text checks order
    // as well as names. The filter drops properties that are not functions.
    EXPECT_EQ(expected,
        evalString("Object.keys(vorel_native).filter(function (k) { return typeof vorel_native[k] == 'function'; })"
                   ".join()"));
}

TEST_F(VorelNativeTest, FunctionsThatNeedNoOtherSubsystem)
{
    // One option with a value and one that is set but empty, so the rows can tell an empty option,
    // read as '', from an absent one, read as null.
    RuntimeOptions::set("present", "yes");
    RuntimeOptions::set("empty", "");
    // The rows run in order in one script context and build on each other: addTimer with a number
    // instead of a function answers 0 and uses up no id, so the next two timers get 1 and 2, and
    // removeTimer(1) cancels the first. For btoa, U+00E9 is the single byte E9 and encodes to
    // 6Q==, while U+20AC does not fit a byte and gives an empty string. Leaving out the second
    // argument decodes.
    struct {
        const char* script;
        const char* result;
    } cases[] = {
        { "vorel_native.getVersion()", "1.1.2" },
        { "vorel_native.loglevel('debug')", "undefined" },
        { "vorel_native.btoa_atob('\\u00e9', true)", "6Q==" },
        { "vorel_native.btoa_atob('6Q==', false) === '\\u00e9'", "true" },
        { "vorel_native.btoa_atob('\\u20ac', true)", "" },
        { "vorel_native.btoa_atob('YWJj')", "abc" },
        { "vorel_native.getOption('present')", "yes" },
        { "vorel_native.getOption('empty') === ''", "true" },
        { "vorel_native.getOption('absent') === null", "true" },
        { "vorel_native.capability('Promise')", "true" },
        { "vorel_native.capability('promise')", "false" },
        { "vorel_native.getNetworkType() === ''", "true" },
        { "Object.keys(JSON.parse(vorel_native.getSystemInfo())).join()",
            "brand,model,platform,system,orientation,language,physicalScreen,idfv" },
        { "JSON.parse(vorel_native.getSystemInfo()).language", "zh" },
        { "vorel_native.getPlatform()", "PC" },
        { "vorel_native.getUserAgent().indexOf('Mozilla/5.0 (PC; CPU OS ')", "0" },
        { "var t0 = vorel_native.performanceNow(); typeof t0 == 'number' && t0 >= 0 && "
          "vorel_native.performanceNow() >= t0",
            "true" },
        { "var fired = []; vorel_native.addTimer(5, 100, true)", "0" },
        { "vorel_native.addTimer(function () { fired.push('a'); }, 100, true)", "1" },
        { "vorel_native.addTimer(function () { fired.push('b'); })", "2" },
        { "vorel_native.removeTimer(1)", "undefined" },
        { "vorel_native.requireSource('6 * 7', 'six.js')", "42" },
        { "vorel_native.loadResource('a', {}, 3)", "undefined" },
        { "vorel_native.loadResource('a', 'GET', '{}', 'body', false)", "undefined" },
        { "vorel_native.localStorageGetItem('present')", "stored" },
        { "vorel_native.localStorageGetItem('absent') === null", "true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Results are compared as text, so rows about null or '' do the comparison in the script,
        // where the two can be told from their look-alikes.
        EXPECT_EQ(c.result, evalString(c.script));
    }
    // The timers exist by now but have not been ticked; this one step of 200 ms decides which of
    // them push into fired.
    context->timers->tick(0.2f);
    EXPECT_EQ("b", evalString("fired.join()")) << "the removed timer never fires; the one-shot of 0 ms does";
    EXPECT_EQ((std::vector<std::string> { "get present", "get absent" }), neighbours.calls)
        << "loadResource with 3 or 5 arguments does nothing";
    EXPECT_TRUE(services->jsErrors.empty());
}

// The delay reaches the timer list signed, as given: a negative delay fires
// on the first tick (a game's setTimeout(loop, 16 - elapsed) once it runs
// late), a huge one is clamped and does not fire at once.
TEST_F(VorelNativeTest, TimerDelaysAreSignedAsGiven)
{
    // Each delay is pasted into the script as source text, so '-5' with its quotes is a string
    // that has to be converted. The large values catch a wrap to 32 bits: 4294967295 would become
    // -1 and 3e9 would become -1294967296, and both would then fire at once.
    struct {
        const char* delay;
        bool firesOnFirstTick;
        bool huge; // does not fire in 5,000 seconds either
    } cases[] = {
        { "-1", true, false },
        { "-16.5", true, false },
        { "-1e12", true, false },
        { "NaN", true, false },
        { "'-5'", true, false },
        { "0", true, false },
        { "17", false, false },
        { "4294967295", false, true },
        { "3e9", false, true },
        { "1e15", false, true },
        { "Infinity", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        eval("var fired = 0; vorel_native.addTimer(function () { fired++; }, " + std::string(c.delay) + ", false)");
        context->timers->tick(0.0f); // makes the timer active
        // One frame at 60 Hz is about 16.7 ms, so a 17 ms delay is just too long to fire in it.
        context->timers->tick(1.0f / 60.0f);
        EXPECT_EQ(c.firesOnFirstTick ? "1" : "0", evalString("fired"));
        if (c.huge) {
            // Five steps of 1000 seconds. The smallest huge delay, 3e9 ms, is 3,000,000 seconds,
            // so 5,000 seconds come nowhere near it.
            for (int i = 0; i < 5; ++i)
                context->timers->tick(1000.0f);
            EXPECT_EQ("0", evalString("fired")) << "a huge delay is not taken for a short one";
        }
        // fired is a global that each row resets, and the huge timers are still pending here; left
        // in the list, one that fired later would count towards another row.
        context->timers->clear();
    }
}

TEST_F(VorelNativeTest, LogWritesTheScriptLevels)
{
    // The lowest level, so that the DEBUG row is not filtered out before it can be captured.
    // TearDown raises the level again.
    setLogLevel(0);
    // Levels 0 to 3 map to four names; a null in written marks a level outside that range, for
    // which the line must be dropped and not written under some other name.
    struct {
        int level;
        const char* written;
    } cases[] = {
        { 0, ":JS:DEBUG:line" },
        { 1, ":JS:INFO:line" },
        { 2, ":JS:WARNING:line" },
        { 3, ":JS:ERROR:line" },
        { 4, nullptr },
        { 7, nullptr },
        { -1, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A new capture for each row, so a line written for an earlier level cannot satisfy this
        // one.
        LogCapture capture;
        eval("vorel_native.log(" + std::to_string(c.level) + ", 'line')");
        const std::string written = capture.take();
        if (c.written)
            EXPECT_NE(std::string::npos, written.find(c.written)) << written;
        else
            EXPECT_EQ(std::string::npos, written.find("line")) << written;
    }
}

TEST_F(VorelNativeTest, ReloadWithoutUrlKeepsTheEntry)
{
    // The test reads the request flag and the Entry option right after each call, so no page has
    // to be served at this address.
    RuntimeOptions::set("Entry", "http://127.0.0.1:1/index.html");
    eval("vorel_native.reload()");
    EXPECT_TRUE(context->reloadRequested);
    EXPECT_EQ("http://127.0.0.1:1/index.html", RuntimeOptions::get("Entry"));
    eval("vorel_native.reload('http://127.0.0.1:1/next.html')");
    EXPECT_EQ("http://127.0.0.1:1/next.html", RuntimeOptions::get("Entry"));
}

TEST_F(VorelNativeTest, CreateCanvasMovesTheMainMarkAndGetContextAsksTheCanvas)
{
    // Two canvases are created as main one after the other, so the second has to take the mark
    // from the first; the third is created with false and must leave it where it is.
    eval("var first = vorel_native.createCanvas(true); var second = vorel_native.createCanvas(true);"
         "var plain = vorel_native.createCanvas(false);");
    ASSERT_EQ(3u, neighbours.canvases.size());
    FakeCanvas* first = neighbours.canvases[0];
    FakeCanvas* second = neighbours.canvases[1];
    EXPECT_FALSE(first->isMainCanvas());
    EXPECT_TRUE(second->isMainCanvas());
    EXPECT_TRUE(second->isInDocument());
    EXPECT_EQ(second, context->mainCanvas.get());
    EXPECT_FALSE(neighbours.canvases[2]->isMainCanvas());

    // The attribute bits 7 have to reach the canvas unchanged, and both calls have to return the
    // same script object. The recorded values are checked before the refused request below, which
    // overwrites them.
    EXPECT_EQ("true",
        evalString("var gl = vorel_native.getContext(first, 1, 7); gl !== null && "
                   "vorel_native.getContext(first, 1, 7) === gl"));
    EXPECT_EQ(1, first->lastKind);
    EXPECT_EQ(7u, first->lastAttributes);
    // Kind 0 gets an empty reference from the fake canvas, which the script sees as null. The next
    // line passes a plain object that has no canvas behind it and expects null as well.
    EXPECT_EQ("null", evalString("String(vorel_native.getContext(first, 0, 0))"));
    EXPECT_EQ("null", evalString("String(vorel_native.getContext({}, 1, 7))"));
}

TEST_F(VorelNativeTest, RegisterMainCanvasKeepsTheFirst)
{
    ObjectRef<HTMLCanvasElement> a(Adopt, new FakeCanvas);
    ObjectRef<HTMLCanvasElement> b(Adopt, new FakeCanvas);
    // With this flag set, registerMainCanvas still answers true but records nothing. Once it is
    // cleared, the first canvas is accepted and marked, and the second is refused with false and
    // stays unmarked.
    context->nativeRendererReady = true;
    EXPECT_TRUE(context->registerMainCanvas(*a)) << "there was no main canvas";
    EXPECT_EQ(nullptr, context->mainCanvas.get()) << "none becomes main once the native renderer is set up";
    context->nativeRendererReady = false;
    EXPECT_TRUE(context->registerMainCanvas(*a));
    EXPECT_FALSE(context->registerMainCanvas(*b));
    EXPECT_EQ(a.get(), context->mainCanvas.get());
    EXPECT_TRUE(a->isMainCanvas());
    EXPECT_FALSE(b->isMainCanvas());
}

TEST_F(VorelNativeTest, NeighboursReceiveTheTableConversions)
{
    // Drops what was recorded before this point, so the comparison below sees the events of this
    // script alone.
    takeEvents();
    // A missing second sensor argument arrives as 0. The number of arguments picks the route of
    // loadResource: two go to the plain load with a listener, seven to a native request. For
    // nrRenderDisplayObject the flag is the script's third argument but the neighbour's second, so
    // 9, 2, true, 3, 4, 5, 6 arrives as id 9, flag 1 and the values 2 3 4 5 6.
    eval("vorel_native.startSensor(1, 2); vorel_native.startSensor(4); vorel_native.stopSensor(1);"
         "vorel_native.loadResource('a.png', {});"
         "vorel_native.loadResource('u', 'POST', '{\"k\":1}', 'body', true, {}, 2500) === 17;"
         "vorel_native.nrRenderDisplayObject(9, 2, true, 3, 4, 5, 6);");
    EXPECT_EQ((std::vector<std::string> { "start sensor 1 2", "start sensor 4 0", "stop sensor 1" }), takeEvents());
    EXPECT_EQ((std::vector<std::string> {
                  "load a.png listener", R"(request u POST {"k":1} body 1 listener 2500)", "render 9 1 2 3 4 5 6" }),
        neighbours.calls);
    // The neighbour's return value passes through to the script, and it does so with a null
    // listener too.
    EXPECT_EQ("17", evalString("vorel_native.loadResource('u', 'GET', '', '', false, null, 0)"));
}

TEST_F(VorelNativeTest, GameLoadFontAnswersNameAndPath)
{
    // The name comes from registering the file and the path from looking it up. A file that is
    // found but does not register keeps its path and has an empty name; one that is not found has
    // both empty.
    EXPECT_EQ(R"({"name":"Family","path":"/disk/a.ttf"})", evalString("vorel_native.gameLoadFont('a.ttf')"));
    EXPECT_EQ(R"({"name":"","path":"/disk/bad.ttf"})", evalString("vorel_native.gameLoadFont('bad.ttf')"));
    EXPECT_EQ(R"({"name":"","path":""})", evalString("vorel_native.gameLoadFont('missing.ttf')"));
}

TEST(iOSDeviceFacts, VendorIdentifierIsAStableUuidPerVendor)
{
    // The identifier is computed from its two inputs: equal inputs give equal text, and changing
    // either one changes it.
    const std::string a = vendorIdentifier("machine", "com.vendor");
    EXPECT_EQ(a, vendorIdentifier("machine", "com.vendor"));
    EXPECT_NE(a, vendorIdentifier("machine", "com.other"));
    EXPECT_NE(a, vendorIdentifier("another", "com.vendor"));
    // A version 4, variant 1 UUID in upper-case hexadecimal.
    ASSERT_EQ(36u, a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        // The groups of a UUID have 8, 4, 4, 4 and 12 digits, which puts the hyphens at indices 8,
        // 13, 18 and 23 of 36 characters.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ('-', a[i]);
        else
            EXPECT_NE(std::string::npos, std::string("0123456789ABCDEF").find(a[i]));
    }
    // Index 14 opens the third group and holds the version digit. Index 19 opens the fourth, whose
    // top two bits are 10 for this variant, leaving 8, 9, A or B.
    EXPECT_EQ('4', a[14]);
    EXPECT_NE(std::string::npos, std::string("89AB").find(a[19]));
    EXPECT_EQ(std::string::npos, a.find("machine"));
}

} // namespace
} // namespace vorel::test
