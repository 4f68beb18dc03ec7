// The player's life through the embedding API: start, nested pause and resume,
// stop, reload with a new entry URL and destroy, observed through the recording
// fakes of the context's members and the states the context reports.
#include "RecordingRuntime.h"

#include "platform/uikit/UIApplication.h"
#include "rt2/base/MemoryUsageInfo.h"
#include "rt2/bindings/ScriptValueConversion.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/FPSBoardIos.h"
#include "rt2/iOS/FPSBoardView.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Compares the events recorded by the fakes with fixed sequences, so a step of start or stop that
// is added, lost or moved fails a test. The platform fake is built on the events list of the
// services fake, which puts the steps of both in one order, while reported states and launch
// entries have lists of their own. The environment has to be set before a test makes its embedding
// object, and events are taken between phases so that each comparison covers one phase. The game
// cache tests look at files on disk instead.
const std::vector<std::string> creationOrder = {
    "create textInput",
    "create asyncTaskSystem",
    "create timers",
    "create imageSystem",
    "create mediaSystem",
    "create touchSystem",
    "create domParser",
    "create network",
    "init asyncTaskSystem",
    "init timers",
    "init imageSystem",
    "init mediaSystem",
    "init touchSystem",
    "init textInput",
    "init network",
    "create imageCache",
    "resetDrawCallCounters",
    "bindings 0",
    "bindings 1",
    "bindings 2",
    "bindings 3",
    "bindings 4",
    "bindings 5",
    "bindings 6",
    "bindings 7",
    "bindings 8",
    "create splash",
    "create sensors",
    "launch",
};

// This is not creationOrder reversed: the image system goes last, after the image cache. The
// sensors are missing on purpose of the comparison, since a stopped context still has them and
// only reload and destroy delete them, so those tests add that step themselves.
const std::vector<std::string> stopOrder = {
    "delete splash",
    "delete timers",
    "shutdown network",
    "delete network",
    "close domParser",
    "delete domParser",
    "delete touchSystem",
    "destroy mediaSystem",
    "delete mediaSystem",
    "delete textInput",
    "delete asyncTaskSystem",
    "destroyNativeRender",
    "delete imageCache",
    "clearFontCaches",
    "dismissAlerts",
    "closeAllIndexedDB",
    "resetStorage",
    "delete imageSystem",
};

// Joins the parts in the order given. For example, one extra event before the 18 of stopOrder
// gives a list of 19, which can be compared with the recorded events in one check.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Holds the fakes, the folders and at most one embedding object per test. The embedding is
// declared last and so is destroyed first, while the fakes and the temporary folder still exist.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options are shared by the whole process, so values left by an earlier test would
        // otherwise reach this player.
        RuntimeOptions::clear();
        auto paths = ApplicationPaths(m_dir.path() / "bundle", m_dir.path() / "data");
        ASSERT_TRUE(paths.createDataFolders());
        setDocumentsPath(paths.documents().string());
        m_paths = paths;
        services = std::make_shared<RecordingServices>();
        platform = std::make_shared<RecordingPlatform>(services->events);
        // Installed before any test creates its embedding, so that the player is built on the
        // fakes and on folders inside the temporary directory.
        VorelNativePlayer_ios::setEnvironment({ services, platform, paths, nullptr });
    }
    void TearDown() override
    {
        // There may be none: some tests never create an embedding, and others destroy and reset it
        // themselves.
        if (embedding)
            embedding->destroy();
        // Comes after destroy, which still runs its release steps on the fakes.
        VorelNativePlayer_ios::setEnvironment({});
        RuntimeOptions::clear();
        // Start points this shared object at a work directory inside the test's temporary folder,
        // so that path must not outlive the test.
        FileUtils::getInstance().reset();
        setDocumentsPath({});
    }

    // Looks the context up on every call, so after a reload it gives the current one. It must not
    // be called after destroy, when the embedding's player is null.
    iOSNativeContext& context() { return *embedding->player()->getContext(); }
    // Valid only until stop, which leaves the context's engine null.
    ScriptEngine& engine() { return *context().scriptEngine; }
    // Returns the value of the last expression in the source as a number, so a test can read a
    // script counter by naming it.
    double evalNumber(const char* source)
    {
        ScriptValue result = engine().evaluate(source, "test.js");
        return jsValueToDouble(engine().globalContext(), result.jsValue());
    }
    // Events recorded since the last call.
    std::vector<std::string> takeEvents()
    {
        std::vector<std::string> taken;
        // The swap leaves the same vector in the services, now empty, and later events are added
        // to it.
        taken.swap(services->events);
        return taken;
    }

    // Creates the embedding API and starts the game at `url`.
    void startGame(const std::string& url)
    {
        embedding = std::make_unique<VorelNativeIOS>();
        embedding->startGame(url);
        // A failed ASSERT returns from this helper, so the script below never runs on a null
        // context. It does not end the calling test.
        ASSERT_NE(nullptr, embedding->player()->getContext());
        // Counts how often scripts are told of a pause or resume. The closing 0 makes the result a
        // number, where it would otherwise be the last function assigned.
        evalNumber("var pauses = 0, resumes = 0;"
                   "vorel_native.onPause = function () { pauses++; };"
                   "vorel_native.onResume = function () { resumes++; }; 0");
    }

    TempDir m_dir;
    std::optional<ApplicationPaths> m_paths;
    std::shared_ptr<RecordingServices> services;
    std::shared_ptr<RecordingPlatform> platform;
    std::unique_ptr<VorelNativeIOS> embedding;
};

TEST_F(PlayerTest, StartCreatesTheMembersInTheirOrder)
{
    startGame("http://127.0.0.1:1/index.html");
    // That is 2 events before the members, the 29 of creationOrder and 1 after them. The script
    // that startGame runs afterwards records none.
    EXPECT_EQ(concat({ { "create glContext", "createRootView" }, creationOrder, { "startMainLoop" } }), takeEvents());
    EXPECT_TRUE(context().started);
    EXPECT_EQ(RuntimeState::Idle, context().state);
    EXPECT_TRUE(services->states.empty()) << "mode 0 reports nothing before the page is loaded";
    EXPECT_EQ(std::vector<std::string> { "http://127.0.0.1:1/index.html" }, services->entriesAtLaunch);
    // With no mode set the work directory is the "games" folder in the library. With mode 2, in
    // the next test, it is the library itself.
    EXPECT_EQ(m_paths->library().string() + "/games/", FileUtils::getInstance().getWorkDirectory());
    EXPECT_EQ(&context(), currentNativeContext);
}

TEST_F(PlayerTest, MiniGameModeReportsStartingFromInit)
{
    embedding = std::make_unique<VorelNativeIOS>();
    // The mode has to be set before startGame. The startGame helper of the fixture would replace
    // this embedding with a new one, so it is not used here.
    embedding->setOptionForKey(JsonValue("2"), "runtime.mode");
    embedding->startGame("package.zip");
    std::vector<std::string> events = takeEvents();
    auto starting = std::find(events.begin(), events.end(), "state starting");
    auto firstMember = std::find(events.begin(), events.end(), "create asyncTaskSystem");
    ASSERT_NE(events.end(), starting);
    EXPECT_LT(starting, firstMember) << "state 2 is reported before any member is made";
    EXPECT_EQ(std::vector<std::string> { "starting" }, services->states);
    // In this mode the package name given to startGame is not the entry: the game launches from a
    // fixed local URL.
    EXPECT_EQ(std::vector<std::string> { "http://local/index.html" }, services->entriesAtLaunch);
    EXPECT_EQ(m_paths->library().string() + "/", FileUtils::getInstance().getWorkDirectory());
}

TEST_F(PlayerTest, StateChangesAreReported)
{
    startGame("http://127.0.0.1:1/index.html");
    services->states.clear();
    context().setState(RuntimeState::Starting);
    context().setState(RuntimeState::Running);
    context().setState(RuntimeState::Error, R"({"url":"http://127.0.0.1:1/index.html","code":404})");
    context().setState(RuntimeState::Idle);
    // Four changes give three reports, because going back to Idle is silent. The error report
    // gains an "error" field, and the numeric code 404 comes out as the text "404".
    EXPECT_EQ((std::vector<std::string> { "starting", "running",
                  R"(error {"error":"load","url":"http://127.0.0.1:1/index.html","code":"404"})" }),
        services->states);
}

TEST_F(PlayerTest, PauseAndResumeNest)
{
    startGame("http://127.0.0.1:1/index.html");
    takeEvents();

    // Two pauses take the depth from 0 to 2, but only the step from 0 to 1 pauses the members and
    // calls the script's onPause.
    embedding->pause();
    embedding->pause();
    EXPECT_EQ((std::vector<std::string> { "pause mediaSystem", "pause splash", "stopAll sensors" }), takeEvents());
    EXPECT_FALSE(context().started);
    EXPECT_EQ(2, context().pauseDepth);
    EXPECT_EQ(1, evalNumber("pauses"));

    embedding->resume();
    EXPECT_TRUE(takeEvents().empty()) << "the inner resume does nothing";
    EXPECT_FALSE(context().started);
    EXPECT_EQ(0, evalNumber("resumes"));

    // Takes the depth from 1 to 0, the only step at which members are resumed and onResume is
    // called.
    embedding->resume();
    EXPECT_EQ((std::vector<std::string> { "resume mediaSystem", "resume splash", "restart sensors" }), takeEvents());
    EXPECT_TRUE(context().started);
    EXPECT_EQ(1, evalNumber("resumes"));

    // The depth stays at 0 and does not go to -1, so a later pause would still be the one that
    // takes effect.
    embedding->resume();
    EXPECT_TRUE(takeEvents().empty()) << "a resume without a pause does nothing";
    EXPECT_EQ(0, context().pauseDepth);
    EXPECT_EQ(1, evalNumber("resumes"));
}

TEST_F(PlayerTest, StopReleasesTheMembersInTheirOrder)
{
    startGame("http://127.0.0.1:1/index.html");
    RuntimeOptions::set("kept", "yes");
    takeEvents();

    // Stop releases the members but keeps the context object, which is why its state can still be
    // read below. Scripts can no longer be evaluated.
    embedding->player()->stop(false);
    EXPECT_EQ(stopOrder, takeEvents());
    EXPECT_EQ(RuntimeState::Stopped, context().state);
    EXPECT_FALSE(context().started);
    EXPECT_EQ(nullptr, context().scriptEngine);
    EXPECT_TRUE(services->states.empty()) << "stopped is not reported";
    EXPECT_EQ("yes", RuntimeOptions::get("kept"));

    // Of the 18 steps 5 are repeated. The others belong to members that the first stop has already
    // deleted.
    embedding->player()->stop(false);
    EXPECT_EQ((std::vector<std::string> {
                  "destroyNativeRender", "clearFontCaches", "dismissAlerts", "closeAllIndexedDB", "resetStorage" }),
        takeEvents())
        << "a second stop releases only what is still there";
}

TEST_F(PlayerTest, ReloadStartsANewContextWithTheNewEntry)
{
    startGame("http://127.0.0.1:1/index.html");
    RuntimeOptions::set("kept", "yes");
    iOSNativeContext* first = &context();
    takeEvents();

    // Only marks the context and stores the new entry. The work is done by reload, which the test
    // calls itself.
    first->requestReload("http://127.0.0.1:1/second.html");
    EXPECT_TRUE(first->reloadRequested);
    embedding->player()->reload();

    // The whole stop list runs before anything is created again. The GL context is replaced, but
    // the root view is neither destroyed nor created, unlike in a full destroy and start.
    EXPECT_EQ(
        concat({ stopOrder, { "stopMainLoop", "swapBuffers", "delete sensors", "delete glContext", "create glContext" },
            creationOrder, { "startMainLoop" } }),
        takeEvents());
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:1/index.html", "http://127.0.0.1:1/second.html" }),
        services->entriesAtLaunch);
    // Options outlive a reload, whereas destroy clears them.
    EXPECT_EQ("yes", RuntimeOptions::get("kept"));
    EXPECT_FALSE(context().reloadRequested);
    EXPECT_EQ(&context(), currentNativeContext);
}

TEST_F(PlayerTest, ReloadWithoutUrlKeepsTheEntry)
{
    startGame("http://127.0.0.1:1/index.html");
    context().requestReload("");
    embedding->player()->reload();
    EXPECT_EQ((std::vector<std::string> { "http://127.0.0.1:1/index.html", "http://127.0.0.1:1/index.html" }),
        services->entriesAtLaunch);
}

TEST_F(PlayerTest, DestroyReleasesEverythingAndClearsTheOptions)
{
    startGame("http://127.0.0.1:1/index.html");
    // A weak pointer, because a shared one would keep the player alive and the check for its
    // release below could not succeed.
    std::weak_ptr<VorelNativePlayer_ios> player = embedding->player();
    takeEvents();

    embedding->destroy();
    EXPECT_EQ(concat({ { "resetExternalInterface" }, stopOrder,
                  { "stopMainLoop", "swapBuffers", "destroyRootView", "delete sensors", "delete glContext" } }),
        takeEvents());
    EXPECT_EQ(nullptr, currentNativeContext);
    EXPECT_FALSE(RuntimeOptions::has("Entry"));
    EXPECT_TRUE(player.expired()) << "the singleton is cleared";
    EXPECT_EQ(nullptr, embedding->player());

    // Asking for the instance creates a player, with a context even before start. TearDown only
    // knows the embedding, so this player is destroyed here.
    auto next = VorelNativePlayer_ios::getInstance();
    EXPECT_NE(nullptr, next->getContext()) << "a new player after destroy";
    next->destroy();
    embedding.reset();
}

TEST_F(PlayerTest, PauseResumeAndHostCallsAreIgnoredBeforeStart)
{
    embedding = std::make_unique<VorelNativeIOS>();
    takeEvents();
    embedding->pause();
    embedding->resume();
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(0, embedding->player()->getContext()->pauseDepth);
}

TEST_F(PlayerTest, StartGameTurnsTheConfigurationIntoOptions)
{
    embedding = std::make_unique<VorelNativeIOS>();
    embedding->config().loadingTimeout = 5;
    embedding->config().disableNativeRender = true;
    embedding->config().enableGLBatch = true;
    embedding->config().transparentGameView = true;
    embedding->config().preloadPath = "/preload";
    // The entry set by the host gives way to the URL passed to startGame, as the first row of the
    // table shows.
    embedding->setOptionForKey(JsonValue("http://127.0.0.1:1/host.html"), "Entry");
    embedding->setOptionForKey(JsonValue("text"), "host.text");
    embedding->setOptionForKey(JsonValue(5), "host.number");
    embedding->setOptionForKey(JsonValue(true), "host.flag");

    embedding->startGame("http://127.0.0.1:1/index.html");
    embedding->startGame("http://127.0.0.1:1/other.html");

    // Options hold text, and flags are not all written alike: disableNativeRender becomes "NO"
    // under nativeRender, enableGLBatch becomes "YES", and transparentGameView becomes "1". The
    // loading timeout is multiplied by 1000, so 5 is stored as "5000".
    struct {
        const char* key;
        const char* value;
    } expected[] = {
        { "Entry", "http://127.0.0.1:1/index.html" },
        { "fps.logTime", "30" },
        { "nativeRender", "NO" },
        { "nativeGLBatch", "YES" },
        { "loadingTimeout", "5000" },
        { "preloadPath", "/preload" },
        { "transparent", "1" },
        { "host.text", "text" },
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(row.key);
        // The fallback text makes a missing key show up as such in the failure message.
        EXPECT_EQ(row.value, RuntimeOptions::get(row.key, "<absent>"));
    }
    EXPECT_FALSE(RuntimeOptions::has("host.number")) << "values that are not text are refused";
    EXPECT_FALSE(RuntimeOptions::has("host.flag"));
    EXPECT_EQ(std::vector<std::string> { "http://127.0.0.1:1/index.html" }, services->entriesAtLaunch)
        << "a second startGame is ignored";
}

TEST_F(PlayerTest, RuntimeVersions)
{
    EXPECT_EQ("1.1.2", VorelNativeIOS::getRuntimeVersion());
    EXPECT_EQ("1.1.2", VorelNativePlayer_ios::getRuntimeVersion(0));
    EXPECT_EQ("24082931", VorelNativePlayer_ios::getRuntimeVersion(1));
}

TEST_F(PlayerTest, NetworkStatusIsEmptyWithoutAListener)
{
    embedding = std::make_unique<VorelNativeIOS>();
    EXPECT_EQ("", embedding->getNetworkState());
}

TEST_F(PlayerTest, BackgroundCancelsTouches)
{
    startGame("http://127.0.0.1:1/index.html");
    takeEvents();
    // Entering the background is not a pause in itself: the media system, splash and sensors
    // record nothing.
    embedding->player()->onDidEnterBackground();
    EXPECT_EQ(std::vector<std::string> { "cancelAll touchSystem" }, takeEvents());
}

// The application's memory warning reaches the player's memory state, which
// the frame loop hands to the image cache.
TEST_F(PlayerTest, ApplicationMemoryWarningLowersMemory)
{
    startGame("http://127.0.0.1:1/index.html");
    MemoryUsageInfo* memory = embedding->player()->memoryUsageInfo();
    ASSERT_NE(nullptr, memory);
    EXPECT_FALSE(memory->lowMemory());
    UIApplication::sharedApplication().receiveMemoryWarning();
    EXPECT_TRUE(memory->lowMemory());
}

TEST_F(PlayerTest, AdjustViewFrameLetterBoxesTheHostView)
{
    startGame("http://127.0.0.1:1/index.html");
    // The short side of the screen is kept whole and the long side becomes short * short / long,
    // centred. For 320x480 the height is 320 * 320 / 480 = 213.33 and the top edge is (480 -
    // 213.33) / 2 = 133.33. A square screen gets no borders.
    struct {
        float width, height;
        float frame[4];
    } cases[] = {
        { 320, 480, { 0, (480 - 320.f * 320 / 480) / 2, 320, 320.f * 320 / 480 } },
        { 480, 320, { (480 - 320.f * 320 / 480) / 2, 0, 320.f * 320 / 480, 320 } },
        { 400, 400, { 0, 0, 400, 400 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        platform->screen = { c.width, c.height };
        context().adjustViewFrame(0, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.frame[i], platform->frame[i]);
    }
}

// The game cache is where start puts the work directory: the option
// "cachePath" moves it, and only folders inside the data folder are removed.

TEST_F(PlayerTest, FPSBoardFollowsTheConfigurationAndLeavesWithThePlayer)
{
    struct Row {
        bool showFPS;
        bool hasView;
        bool board;
    };
    // The board needs both the setting and a view to sit on; with either one missing it is not
    // created.
    const Row rows[] = { { true, true, true }, { false, true, false }, { true, false, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "showFPS " << row.showFPS << ", view " << row.hasView);
        // Created in every row, even when the platform does not get it, so the subview count can
        // show that nothing was added. The test's own reference keeps it alive after the player is
        // destroyed.
        const auto view = std::make_shared<FPSBoardView>(CGSize { 320, 480 }, CGSize { 320, 480 });
        platform->boardView = row.hasView ? view : nullptr;
        embedding = std::make_unique<VorelNativeIOS>();
        embedding->config().showFPS = row.showFPS;
        embedding->startGame("http://127.0.0.1/index.html");
        ASSERT_EQ(row.board, FPSBoardIos::current() != nullptr);
        EXPECT_EQ(row.board ? 3u : 0u, view->subviews().size());

        embedding->destroy();
        // Without this, TearDown would call destroy again on the embedding of the last row.
        embedding.reset();
        EXPECT_EQ(nullptr, FPSBoardIos::current());
        EXPECT_EQ(row.board ? 1u : 0u, view->subviews().size()) << "only the log's label stays";
    }
}

// Adds nothing to the fixture and only gives these tests a suite name of their own. Cleaning is a
// static call, so two of them run without creating a player.
class PlayerGameCache : public PlayerTest { };

TEST_F(PlayerGameCache, RemovesTheFolderTheCacheIsIn)
{
    const auto data = m_paths->data();
    // Mode 0 removes the "games" folder below the cache path, while mode 1 removes the cache path
    // itself. So "custom" in mode 0 removes custom/games, and "custom/" in mode 1 removes custom,
    // with the trailing slash making no difference.
    struct {
        const char* cachePath; // null: not set
        const char* mode;
        std::filesystem::path removed;
    } cases[] = {
        { nullptr, "0", m_paths->library() / "games" },
        { "custom", "0", data / "custom" / "games" },
        { "custom/", "1", data / "custom" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cachePath ? c.cachePath : "(unset)");
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", c.mode);
        if (c.cachePath)
            RuntimeOptions::set("cachePath", (data / c.cachePath).string());
        writeFile(c.removed / "cached.bin", "x");
        // Lies next to the folder removed in the first row, so it shows that cleaning does not
        // reach the library around it.
        writeFile(m_paths->library() / "keep.txt", "keep");
        VorelNativePlayer_ios::cleanGameCache();
        EXPECT_FALSE(std::filesystem::exists(c.removed));
        EXPECT_TRUE(std::filesystem::exists(m_paths->library() / "keep.txt"));
    }
}

TEST_F(PlayerGameCache, RefusesFoldersOutsideTheDataFolder)
{
    TempDir outside;
    const auto data = m_paths->data();
    // Being inside the data folder is judged on the resolved path: data/x/../.. is the parent of
    // data, and removing it would take data along. The data folder itself and its Library folder
    // are refused as well.
    struct {
        std::string cachePath;
        const char* mode;
        std::filesystem::path kept;
    } cases[] = {
        { "", "1", data / "Library" / "games" },
        { "", "0", data / "Library" / "games" },
        { outside.path().string(), "0", outside.path() / "games" },
        { outside.path().string(), "1", outside.path() },
        { (data / "Library").string(), "1", data / "Library" },
        { (data / "x" / ".." / "..").string(), "1", data },
        { data.string(), "1", data },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cachePath + " mode " + c.mode);
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", c.mode);
        RuntimeOptions::set("cachePath", c.cachePath);
        writeFile(c.kept / "cached.bin", "x");
        VorelNativePlayer_ios::cleanGameCache();
        // Checks the file and not just its folder, so emptying the folder would also fail the
        // test.
        EXPECT_TRUE(std::filesystem::exists(c.kept / "cached.bin"));
    }
}

TEST_F(PlayerGameCache, ClearCacheConfigurationRemovesItBeforeStart)
{
    writeFile(m_paths->library() / "games" / "old.bin", "x");
    embedding = std::make_unique<VorelNativeIOS>();
    embedding->config().clearCache = true;
    // Start first removes the cache and then creates the work directory, so the folder exists
    // afterwards but the old file does not.
    embedding->startGame("http://127.0.0.1:1/index.html");
    EXPECT_FALSE(std::filesystem::exists(m_paths->library() / "games" / "old.bin"));
    EXPECT_TRUE(std::filesystem::is_directory(m_paths->library() / "games")) << "start makes the work directory again";
}

} // namespace
} // namespace vorel::test
