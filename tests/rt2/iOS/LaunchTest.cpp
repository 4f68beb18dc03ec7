// The launch of a game in each runtime mode, with a small bundle of test
// scripts that define the functions the runtime calls. A web-page game fetches
// its entry page from a loopback HTTP server; a stand-in document (a few lines
// that find the page's script tags) drives the page host in document order. A
// mini-game boots from a zip package with "game.json" and a plugin.
#include "RecordingRuntime.h"

#include "../resources/ZipBuilder.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/GameBoot.h"
#include "rt2/core/HtmlPageHost.h"
#include "rt2/core/PageLoadListener.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/iOS/VorelNativeIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/RequestInfo.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>

namespace vorel::test {
namespace {

// The contract functions of the built-in scripts, each script noting itself in `order`.
class TestScripts final : public BuiltinScriptSource {
public:
    // The test scripts are literals, so there is nothing to unpack.
    bool inflate() override { return true; }
    // The XML parser script creates `order` and the window shim pushes to it unchecked, so in web
    // mode the parser script has to run first. The mini-game shim makes the array itself when none
    // exists, because no parser script runs in that mode. Both shims replace launch() with a
    // recorder: one notes the URL, the other the number of arguments.
    BuiltinScript script(BuiltinScriptId id) const override
    {
        switch (id) {
        case BuiltinScriptId::XmlParser:
            return { "vorel://native/EXMLParser.js", "var order = ['xml'];" };
        case BuiltinScriptId::WindowShim:
            return { "vorel://native/WebGame.js",
                "order.push('web');"
                "vorel_native.launch = function (url) { order.push('launch ' + url); };"
                "vorel_native.onHtmlLoaded = function () { order.push('htmlLoaded'); };"
                "vorel_native.onTick = function () { return false; };" };
        case BuiltinScriptId::MiniGameShim:
            return { "vorel://native/WAGame.js",
                "var order = order || []; order.push('wa');"
                "vorel_native.launch = function () { order.push('launch/' + arguments.length); };" };
        }
        return {};
    }
};

// A stand-in for the page document: the page's script tags, in order, each
// loaded and run before the next one starts, then the document is finished.
class ScriptedDocument final : public DomParser {
public:
    explicit ScriptedDocument(std::unique_ptr<DomParserHost> host)
        : m_host(std::move(host))
    {
    }
    // Collects all script tags first, then starts running them. A tag with src="a.js" gives an
    // item with that src and usually empty text; an inline one gives an empty src and its text.
    // The page URL is kept as the source name of the inline scripts.
    void parseFile(const std::string& url, const std::string& localPath) override
    {
        m_pageUrl = url;
        std::ifstream file(localPath);
        std::stringstream page;
        page << file.rdbuf();
        const std::string text = page.str();
        // [\s\S] also matches line breaks, which a dot would not, and the lazy repeat stops at the
        // first closing tag so that two scripts are not taken as one.
        static const std::regex tag(R"re(<script(?: src="([^"]*)")?>([\s\S]*?)</script>)re");
        for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it)
            m_items.push_back({ (*it)[1].str(), (*it)[2].str() });
        resume();
    }
    void setReady() override
    {
        m_ready = true;
        if (!m_waitingUrl.empty())
            m_host->runScript(std::exchange(m_waitingUrl, {}));
    }
    void close() override { }

    // Runs a loaded script and moves on to the next item. Before setReady() it only keeps the URL
    // and returns, so no page script runs too early.
    void scriptLoaded(const std::string& url)
    {
        if (!m_ready) {
            m_waitingUrl = url;
            return;
        }
        m_host->runScript(url);
        resume();
    }
    // Runs inline scripts straight away until it meets one with a src, asks the host to load that
    // and returns; the completion calls back in here to go on. For a page with a.js, an inline
    // script and b.js, the first call only requests a.js, the second runs the inline text and
    // requests b.js, and the third finishes the document.
    void resume()
    {
        while (m_next < m_items.size()) {
            // The index moves on before the item is handled, so a load that completes within
            // loadScript() continues with the next item instead of repeating this one.
            const Item& item = m_items[m_next++];
            if (!item.src.empty()) {
                m_host->loadScript(item.src, std::make_unique<Completion>(*this));
                // Going on here would run later scripts before this one has loaded.
                return;
            }
            m_host->runInlineScript(item.text, m_pageUrl, 1);
        }
        m_host->documentFinished();
    }

private:
    struct Item {
        std::string src;
        std::string text;
    };
    // Ties one script load to the document. A failure or a time-out skips the script and resumes,
    // so a broken script does not hold up the rest of the page.
    class Completion final : public ScriptLoadCompletion {
    public:
        explicit Completion(ScriptedDocument& document)
            : m_document(document)
        {
        }
        void onLoaded(const RequestInfo& request) override { m_document.scriptLoaded(request.url); }
        void onFailed(const std::string&) override { m_document.resume(); }
        void onTimeout(const std::string&) override { m_document.resume(); }

    private:
        // A plain reference: the document has to outlive each load it has started.
        ScriptedDocument& m_document;
    };

    std::unique_ptr<DomParserHost> m_host;
    std::vector<Item> m_items;
    // Index of the next item to run; it only grows, so each tag is handled once.
    size_t m_next { 0 };
    std::string m_pageUrl;
    // The script that loaded before setReady(), or empty for none. One slot is enough because one
    // script loads at a time.
    std::string m_waitingUrl;
    bool m_ready { false };
};

// The platform's services over the real HTTP transport, with the test scripts
// and the stand-in document, recording what reaches the host's "@onState" and
// "@onError" handlers (as the external interface announces it).
class LaunchServices final : public iOSRuntimeServices {
public:
    // Watches the notifications of the external interface and records two kinds of call in a
    // single list, so tests can check their order as well. A state is taken from the "state"
    // member of the JSON value; an error keeps its whole JSON behind the prefix "error ".
    LaunchServices()
    {
        NotificationCenter::defaultCenter().addObserver(
            this, ExternalInterface::notificationName, nullptr, [this](const Notification& notification) {
                const JsonValue& info = notification.userInfo;
                // Other operations are announced under the same notification name and are passed
                // over.
                if (std::string_view(info["op"].GetString()) != "callnative")
                    return;
                const std::string_view name = info["name"].GetString();
                if (name == "@onState")
                    states.push_back(parseJson(info["value"].GetString()).value()["state"].GetString());
                else if (name == "@onError")
                    states.push_back("error " + std::string(info["value"].GetString()));
            });
        // These handlers do nothing themselves; the observer above does the recording.
        ExternalInterface::addHandler("@onState", [](const std::string&) {});
        ExternalInterface::addHandler("@onError", [](const std::string&) {});
    }
    ~LaunchServices() override
    {
        // The observer holds `this`, so it goes first. Then the handlers are cleared and the main
        // loop is drained, so that work still queued does not run into the next test.
        NotificationCenter::defaultCenter().removeObserver(this);
        ExternalInterface::reset();
        RunLoop::main().runUntilIdle();
    }

    std::vector<std::string> states; // "starting", "running", "error <json>"
    // The orientation numbers passed to setStatusBarOrientation(), as text and in the order of the
    // calls.
    std::vector<std::string> orientations;
    // Read when the script source is created, so a test sets it before startGame().
    bool bundledScripts { false }; // the packed scripts instead of the test ones

    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override
    {
        if (bundledScripts)
            return BuiltinScriptSource::createBundled();
        return std::make_unique<TestScripts>();
    }
    ObjectRef<DomParser> createDomParser(NativeContext& context) override
    {
        // The page host is the real one, bound to this context; only the parsing of the page is
        // replaced. The new object's first reference passes to the returned ObjectRef.
        return ObjectRef<DomParser>(Adopt, new ScriptedDocument(std::make_unique<HtmlPageHost>(context)));
    }
    void setStatusBarOrientation(int32_t orientation) override { orientations.push_back(std::to_string(orientation)); }
};

// Holds one embedding whose frames and time move only when a test says so: a manual clock supplies
// the time and the recorded display link is stepped by hand. The services record what the host is
// told, and the network is real but local. A test sets options, calls startGame(), steps frames
// until a state appears, then reads the script's `order`.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Options and mounted packages belong to the process, so what another test left is cleared
        // before this one starts.
        RuntimeOptions::clear();
        FileUtils::getInstance().unmountAllPackages();
        auto paths = ApplicationPaths(m_dir.path() / "bundle", m_dir.path() / "data");
        ASSERT_TRUE(paths.createDataFolders());
        setDocumentsPath(paths.documents().string());
        services = std::make_shared<LaunchServices>();
        platform = std::make_shared<RecordingPlatform>(m_platformEvents);
        // Installed before the embedding is made, so that whatever it creates finds the test's
        // services, platform, paths and clock.
        VorelNativePlayer_ios::setEnvironment({ services, platform, paths, m_clock });
        embedding = std::make_unique<VorelNativeIOS>();
    }
    void TearDown() override
    {
        // The embedding goes first, while the environment it runs in is still set. Emptying the
        // environment then drops its shares of the services and the platform, leaving the
        // fixture's own.
        embedding->destroy();
        VorelNativePlayer_ios::setEnvironment({});
        FileUtils::getInstance().unmountAllPackages();
        RuntimeOptions::clear();
    }

    // Neither pointer is checked, so this is for use after startGame(). The result belongs to the
    // current embedding and must not be kept when a test replaces it.
    iOSNativeContext& context() { return *embedding->player()->getContext(); }
    // Reads the array kept by the test scripts. Tests that run the packed scripts have no such
    // array and look at other globals instead.
    std::string order()
    {
        ScriptEngine& engine = *context().scriptEngine;
        return jsValueToStdString(engine.globalContext(), engine.evaluate("order.join(', ')", "test.js").jsValue());
    }
    // Frames until `done` holds; the network answers on its own thread, so
    // this waits (10 s at most) rather than counting frames.
    bool runFramesUntil(const std::function<bool()>& done)
    {
        // The limit is in real time, since the manual clock moves only with the frames below and
        // could not notice a stalled network.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before each frame, so one that already holds returns at once
        // with no frame run.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            // The clock moves before the step, so each frame sees a later time than the one
            // before.
            m_clock->advance(1.0 / 60);
            platform->displayLink->step(m_clock->now());
            // Gives the network thread a chance to run. Each pass adds about 16.7 ms of manual
            // time for a sleep of at least 1 ms, so manual time can run well ahead of real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Declared first and so destroyed last, after everything that works with files in it.
    TempDir m_dir;
    EventList m_platformEvents;
    std::shared_ptr<ManualClock> m_clock { std::make_shared<ManualClock>(0) };
    std::shared_ptr<LaunchServices> services;
    std::shared_ptr<RecordingPlatform> platform;
    std::unique_ptr<VorelNativeIOS> embedding;
};

TEST_F(LaunchTest, WebPageGameRunsThePageScriptsInOrderAndStarts)
{
    TestHttpServer server;
    // missing.js has no route, so the server answers 404 for it. The inline script notes typeof a,
    // which is "number" only if a.js has run before it.
    server.route("/game/index.html",
        TestResponse::withBody("<html><script src=\"a.js\"></script>"
                               "<script>order.push('inline ' + (typeof a))</script>"
                               "<script src=\"missing.js\"></script>"
                               "<script src=\"lib/b.js\"></script></html>"));
    server.route("/game/a.js", TestResponse::withBody("var a = 1; order.push('a');"));
    server.route("/game/lib/b.js", TestResponse::withBody("order.push('b');"));
    const std::string entry = server.url("/game/index.html");

    embedding->startGame(entry);
    EXPECT_EQ("xml, web", order()) << "the built-in scripts run at launch, before the page arrives";
    ASSERT_TRUE(runFramesUntil([&] { return !services->states.empty() && services->states.back() == "starting"; }));

    // Both src values are resolved against the page's URL, lib/b.js included, and b still runs
    // after the failed script. htmlLoaded comes last, when the document has finished.
    EXPECT_EQ("xml, web, launch " + entry + ", a, inline number, b, htmlLoaded", order());
    // The failure of missing.js is the first entry and "starting" the second; scripts that load
    // report nothing.
    ASSERT_EQ(2u, services->states.size());
    EXPECT_NE(std::string::npos, services->states[0].find(server.url("/game/missing.js")))
        << "a page script that cannot be loaded is reported to the host: " << services->states[0];
    EXPECT_NE(std::string::npos, services->states[0].find("\"code\":\"404\""));
    EXPECT_EQ(RuntimeState::Starting, context().state) << "a page script failure leaves the state alone";
}

// Before: a page script was taken as UTF-8 whatever its character set, so a
// script served as UTF-16 ran as raw bytes cut at the first NUL; and script
// text crossed as a C string, so a NUL inside a UTF-8 script cut it too.
TEST_F(LaunchTest, PageScriptsRunWhateverTheirEncodingAndNuls)
{
    TestHttpServer server;
    server.route("/game/index.html",
        TestResponse::withBody("<html><script src=\"wide.js\"></script><script src=\"nul.js\"></script></html>"));
    std::string wide;
    // Writes each unit with its low byte first: 'o' becomes 6F 00, so the second byte of the body
    // is already a NUL. There is no byte order mark, which leaves the character set in the header
    // as the only sign of the encoding.
    for (char16_t unit : std::u16string(u"order.push('utf16 \u00e9');")) {
        wide += char(unit & 0xFF);
        wide += char(unit >> 8);
    }
    server.route("/game/wide.js",
        TestResponse { 200, { { "Content-Type", "application/javascript; charset=utf-16le" } }, wide });
    // The length 34 is given because the text holds a real NUL, at which a plain C string would
    // end. The script then measures a string of a, NUL and b, hence "nul 3".
    server.route("/game/nul.js", TestResponse::withBody(std::string("order.push('nul ' + 'a\0b'.length);", 34)));
    embedding->startGame(server.url("/game/index.html"));
    ASSERT_TRUE(runFramesUntil([&] { return !services->states.empty() && services->states.back() == "starting"; }));
    EXPECT_EQ("xml, web, launch " + server.url("/game/index.html") + ", utf16 \u00e9, nul 3, htmlLoaded", order());
}

TEST_F(LaunchTest, MissingEntryPageReportsTheLoadErrorAndRunsNothing)
{
    TestHttpServer server;
    // The script is available but must never be asked for; the single request counted at the end
    // is the one for the entry page.
    server.route("/game/a.js", TestResponse::withBody("order.push('a');"));
    const std::string entry = server.url("/game/index.html");

    embedding->startGame(entry);
    ASSERT_TRUE(runFramesUntil([&] { return !services->states.empty(); }));
    ASSERT_EQ(1u, services->states.size());
    EXPECT_EQ(RuntimeState::Error, context().state);
    // Skips the six characters of "error ", which the recording services put before the JSON.
    std::optional<JsonDocument> error = parseJson(services->states[0].substr(6));
    ASSERT_TRUE(error && error->IsObject()) << services->states[0];
    EXPECT_EQ(entry, std::string((*error)["url"].GetString()));
    EXPECT_STREQ("load", (*error)["error"].GetString());
    EXPECT_STREQ("404", (*error)["code"].GetString());
    for (int i = 0; i < 5; ++i)
        runFramesUntil([] { return true; });
    EXPECT_EQ("xml, web", order()) << "no launch, no page scripts";
    EXPECT_EQ(1u, server.requests().size()) << "nothing retries";
}

// The context keeps why the entry page did not load, for the host to tell
// its user: the error status, no answer at all, an answer that broke off, or
// the request's time-out ("loadingTimeout"). One game per embedding: each
// case starts a new one.
TEST_F(LaunchTest, AnEntryPageThatDidNotLoadKeepsItsCause)
{
    TestHttpServer server;
    server.route("/game/gone.html", TestResponse::withBody("gone", 410));
    TestResponse broken = TestResponse::withBody(std::string(4096, 'x'));
    broken.fault = TestResponse::Fault::DropAfter;
    // The body has 4096 bytes and breaks off after 100, so the status 200 has arrived by the time
    // the transfer fails.
    broken.faultOffset = 100;
    server.route("/game/broken.html", broken);
    // Same body and offset as the dropped one; only the fault differs, so the connection stays
    // open without sending more.
    TestResponse stalled = broken;
    stalled.fault = TestResponse::Fault::StallAfter;
    server.route("/game/stalled.html", stalled);
    // Provides an address that refuses connections. With no response there is no status either, so
    // 0 is expected.
    const RefusingPort refusing;
    using Cause = PageLoadFailure::Cause;
    struct {
        std::string url;
        uint64_t timeoutSeconds; // 0: the default
        Cause cause;
        int32_t status;
        const char* description;
    } cases[] = {
        { server.url("/game/gone.html"), 0, Cause::HttpStatus, 410, "HTTP status 410" },
        { refusing.url("/index.html"), 0, Cause::NoConnection, 0, "the connection failed (no answer from the server)" },
        { server.url("/game/broken.html"), 0, Cause::BrokenTransfer, 200, "the transfer failed after HTTP status 200" },
        { server.url("/game/stalled.html"), 1, Cause::TimedOut, 200, "the request timed out" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        embedding->destroy();
        embedding = std::make_unique<VorelNativeIOS>();
        // Set on the new embedding before startGame(), so that the entry request is made with it.
        // One second lets the stalled case end well within the 10 s wait.
        embedding->config().loadingTimeout = c.timeoutSeconds;
        embedding->startGame(c.url);
        // Idle is the state before the entry page is settled, so leaving it in either direction
        // ends the wait and the next check tells which way it went.
        ASSERT_TRUE(runFramesUntil([&] { return context().state != RuntimeState::Idle; }));
        EXPECT_EQ(RuntimeState::Error, context().state);
        ASSERT_TRUE(context().loadFailure);
        const PageLoadFailure& failure = *context().loadFailure;
        EXPECT_EQ(c.url, failure.url);
        EXPECT_EQ(c.cause, failure.cause);
        EXPECT_EQ(c.status, failure.status);
        EXPECT_EQ(c.description, describePageLoadCause(failure));
    }
}

TEST_F(LaunchTest, MiniGamePackageBootsFromGameJsonAndLaunchesWithoutDownloading)
{
    const auto package = m_dir.path() / "game.zip";
    writeZip(package,
        {
            { "game.json", R"({"deviceOrientation":"landscapeLeft","subpackagesurl":"https://cdn/sub"})" },
            { "game.js", "order.push('game');" },
        });
    const auto plugin = m_dir.path() / "plugin.zip";
    writeZip(plugin, { { "plugin.js", "order.push('plugin');" } });

    embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
    embedding->setOptionForKey(JsonValue("{{JSON_SUBPACK_URL}}/{{GAME_ID}}/{{GAME_ID}}"), "wx.packHost");
    embedding->setOptionForKey(JsonValue("7"), "wx.gameId");
    // A value made from a pointer and a length refers to the characters without copying them, so
    // `plugin` has to stay alive while the value is in use.
    embedding->setOptionForKey(JsonValue(plugin.c_str(), rapidjson::SizeType(plugin.string().size())), "wx.pluginPath");
    embedding->startGame(package.string());

    // No frame has run yet, so this boot is complete when startGame() returns. "game" is absent
    // because launch() here only records its call and does not load game.js.
    EXPECT_EQ("wa, plugin, launch/0", order()) << "mini-game shim, plugin, then launch() without arguments";
    EXPECT_EQ(std::vector<std::string> { "4" }, services->orientations);
    EXPECT_EQ("https://cdn/sub/7/7", RuntimeOptions::get("wx.packHost"));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist("game.js")) << "the package is mounted for the game";
    EXPECT_FALSE(FileUtils::getInstance().isFileExist("plugin.js")) << "the plugin package is not";
    EXPECT_EQ(std::vector<std::string> { "starting" }, services->states);
    runFramesUntil([] { return true; });
    EXPECT_EQ(std::vector<std::string> { "starting" }, services->states) << "no entry page was requested";
}

TEST_F(LaunchTest, MiniGameWritesItsOwnFilesThroughFs)
{
    const auto package = m_dir.path() / "game.zip";
    writeZip(package, { { "game.json", "{}" } });
    embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
    embedding->startGame(package.string());

    // The same write is tried twice. The first fails with 6 because the save folder does not
    // exist; once mkdir has made it, the second succeeds. The answers are in `order` as soon as
    // evaluate() returns, with no frames in between.
    context().scriptEngine->evaluate(
        "var done = { onSuccess: function () { order.push('saved'); },"
        " onError: function (code) { order.push('error ' + code); } };"
        " vorel_native.fs.writeFileString('user://user/save/slot.txt', 'level 3', done, false);"
        " vorel_native.fs.mkdir('user://user/save', false, done, false);"
        " vorel_native.fs.writeFileString('user://user/save/slot.txt', 'level 3', done, false);",
        "game.js");
    EXPECT_EQ("wa, launch/0, error 6, saved, saved", order());
    const std::string work = FileUtils::getInstance().getWorkDirectory();
    for (const char* root : { "user", "cache", "tmp", "package", "subpacks" }) {
        SCOPED_TRACE(root);
        EXPECT_TRUE(std::filesystem::is_directory(work + root)) << "the context start made the root";
    }
    EXPECT_EQ("level 3", readFile(work + "user/save/slot.txt"));
}

TEST_F(LaunchTest, PackedScriptsOfTheModeRunBeforeTheGame)
{
    const auto package = m_dir.path() / "game.zip";
    writeZip(package, { { "game.json", "{}" }, { "game.js", "" } });
    services->bundledScripts = true;
    embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
    embedding->startGame(package.string());

    ScriptEngine& engine = *context().scriptEngine;
    auto typeOf = [&](const char* name) {
        // typeof gives "undefined" for a name that was never declared, where reading the name
        // itself would throw.
        const std::string probe = std::string("typeof ") + name;
        return jsValueToStdString(engine.globalContext(), engine.evaluate(probe, "test.js").jsValue());
    };
    EXPECT_EQ("object", typeOf("wx")) << "the mini-game shim ran";
    EXPECT_EQ("function", typeOf("setTimeout")) << "and installed the shared services in mode 1";
    EXPECT_EQ("undefined", typeOf("vorel_native")) << "the launch hid the runtime object from the game";
    JSContextRef ctx = engine.globalContext();
    // With the global name gone, the runtime object is reached through the context, which still
    // holds it; onTick must be there for the frames to call.
    JSValueRef onTick = getJSPropertyByName(ctx, context().nativeObject->scriptObject(), "onTick");
    EXPECT_TRUE(JSValueIsObject(ctx, onTick) && JSObjectIsFunction(ctx, JSValueToObject(ctx, onTick, nullptr)));
    EXPECT_EQ("undefined", typeOf("DOMParser")) << "no XML parser in mode 1";
}

TEST_F(LaunchTest, MiniGameRequiresItsModulesAndExitsThroughTheHost)
{
    const auto package = m_dir.path() / "game.zip";
    // game.js requires lib/util.js, which in turn requires './name' without an extension and
    // relative to its own folder. Together they give "42 util": twice(21) and the text exported by
    // lib/name.js.
    writeZip(package,
        {
            { "game.json", "{}" },
            { "game.js",
                "var util = require('lib/util.js'); GameGlobal.result = util.twice(21) + ' ' + util.name;"
                "wx.exitMiniProgram({ complete: function (r) { GameGlobal.exited = r.errMsg; } });" },
            { "lib/util.js", "exports.twice = function (n) { return 2 * n; }; exports.name = require('./name').text;" },
            { "lib/name.js", "exports.text = 'util';" },
        });
    int exits = 0;
    ExternalInterface::addHandler("exitRuntime", [&exits](const std::string&) { ++exits; });
    services->bundledScripts = true;
    embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
    embedding->startGame(package.string());

    ScriptEngine& engine = *context().scriptEngine;
    auto text = [&](const char* source) {
        return jsValueToStdString(engine.globalContext(), engine.evaluate(source, "test.js").jsValue());
    };
    EXPECT_EQ("42 util", text("GameGlobal.result"));
    ASSERT_TRUE(runFramesUntil([&] {
        // The main loop is drained before each look at the counter, so a call posted there is seen
        // in the same pass.
        RunLoop::main().runUntilIdle();
        return exits > 0;
    }));
    EXPECT_EQ("exitMiniProgram:ok", text("GameGlobal.exited")) << "success comes first, then the host hears";
    EXPECT_EQ(1, exits);
}

TEST_F(LaunchTest, MiniGameLoadsASubpackageFromTheServer)
{
    TestHttpServer server;
    // writeZip() also returns the archive's bytes, which the server hands out as they are. The
    // entries carry the sub-package's root "stage/" in their names, so they appear under that
    // folder once mounted.
    const std::string subpackage = writeZip(m_dir.path() / "stage-source.zip",
        {
            { "stage/game.js", "GameGlobal.stage = require('./part').v;" },
            { "stage/part.js", "exports.v = 'loaded';" },
        });
    server.route("/packs/stage.zip", TestResponse::withBody(subpackage));
    const auto package = m_dir.path() / "game.zip";
    writeZip(package,
        {
            { "game.json", R"({"subpackages":[{"name":"stage","root":"stage"}]})" },
            { "game.js",
                "GameGlobal.progress = 0;"
                "wx.loadSubpackage({ name: 'stage',"
                "  success: function (r) { GameGlobal.done = r.errMsg; },"
                "  fail: function (r) { GameGlobal.done = r.errMsg; } })"
                ".onProgressUpdate(function (p) { GameGlobal.progress = p.progress; });" },
        });
    services->bundledScripts = true;
    embedding->setOptionForKey(JsonValue("1"), "runtime.mode");
    // Kept in a named string because the option value below only points to its characters. The
    // address asked for is this prefix, the sub-package's name and ".zip".
    const std::string host = server.url("/packs/");
    embedding->setOptionForKey(JsonValue(host.c_str(), rapidjson::SizeType(host.size())), "wx.packHost");
    embedding->startGame(package.string());

    ScriptEngine& engine = *context().scriptEngine;
    auto text = [&](const char* source) {
        return jsValueToStdString(engine.globalContext(), engine.evaluate(source, "test.js").jsValue());
    };
    // Both success and failure set `done`, so a failed load ends the wait at once and shows its
    // message in the next check.
    ASSERT_TRUE(runFramesUntil([&] { return text("typeof GameGlobal.done") != "undefined"; }));
    EXPECT_EQ("loadSubpackage:ok", text("GameGlobal.done"));
    EXPECT_EQ("loaded", text("GameGlobal.stage")) << "the sub-package was mounted and its game.js ran";
    EXPECT_EQ("100", text("String(GameGlobal.progress)"));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist("stage/part.js"));
}

// Calls the boot step directly, without starting a game, and looks at its two results: the
// orientation set and the pack host with its placeholders filled in. The placeholders are
// independent: without subpackagesurl the first stays as written while the game id is still put
// in. Both "landscape" and "landscapeRight" give 3, and a defaultOrientation of "1" stops the
// change where "0" does not.
TEST_F(LaunchTest, GamePackageBootReadsGameJsonAsOptionsAllow)
{
    struct {
        const char* name;
        const char* gameJson; // null: no game.json in the package
        const char* defaultOrientation; // null: option absent
        bool withGameId;
        std::vector<std::string> orientations;
        const char* packHost;
    } cases[] = {
        { "landscape", R"({"deviceOrientation":"landscape"})", nullptr, true, { "3" }, "{{JSON_SUBPACK_URL}}|7|7" },
        { "portrait, sub-packages", R"({"deviceOrientation":"portrait","subpackagesurl":"u"})", "0", true, { "1" },
            "u|7|7" },
        { "landscapeRight", R"({"deviceOrientation":"landscapeRight"})", nullptr, false, { "3" },
            "{{JSON_SUBPACK_URL}}|{{GAME_ID}}|{{GAME_ID}}" },
        { "unknown name changes nothing", R"({"deviceOrientation":"sideways"})", nullptr, true, {},
            "{{JSON_SUBPACK_URL}}|7|7" },
        { "defaultOrientation 1 keeps the orientation", R"({"deviceOrientation":"portrait"})", "1", true, {},
            "{{JSON_SUBPACK_URL}}|7|7" },
        { "a member of another type is not read", R"({"deviceOrientation":3,"subpackagesurl":["u"]})", nullptr, true,
            {}, "{{JSON_SUBPACK_URL}}|7|7" },
        { "invalid game.json: every lookup null", R"({"deviceOrientation":"portrait",)", nullptr, true, {},
            "{{JSON_SUBPACK_URL}}|7|7" },
        { "no game.json", nullptr, nullptr, true, {}, "{{JSON_SUBPACK_URL}}|7|7" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A package left mounted from the row before could supply its game.json to the row that
        // has none, and options left over would fill in placeholders that should stay.
        FileUtils::getInstance().unmountAllPackages();
        RuntimeOptions::clear();
        // Each row writes an archive of its own name, so none is opened under a path used before.
        const auto package = m_dir.path() / ("boot" + std::to_string(n++) + ".zip");
        // This entry keeps the package valid and not empty in the row without a game.json.
        std::vector<ZipEntrySpec> entries = { { "main.js", "" } };
        if (c.gameJson)
            entries.push_back({ "game.json", c.gameJson });
        writeZip(package, entries);
        RuntimeOptions::set("Entry", package.string());
        RuntimeOptions::set("wx.packHost", "{{JSON_SUBPACK_URL}}|{{GAME_ID}}|{{GAME_ID}}");
        if (c.withGameId)
            RuntimeOptions::set("wx.gameId", "7");
        if (c.defaultOrientation)
            RuntimeOptions::set("defaultOrientation", c.defaultOrientation);
        services->orientations.clear();
        bootGamePackage(*services);
        EXPECT_EQ(c.orientations, services->orientations);
        EXPECT_EQ(c.packHost, RuntimeOptions::get("wx.packHost"));
    }

    SCOPED_TRACE("package that cannot be mounted");
    FileUtils::getInstance().unmountAllPackages();
    RuntimeOptions::clear();
    // No file is written at this path, so mounting fails. A game id is set all the same, which
    // makes the untouched placeholder show that the boot stopped early.
    RuntimeOptions::set("Entry", (m_dir.path() / "absent.zip").string());
    RuntimeOptions::set("wx.packHost", "{{GAME_ID}}");
    RuntimeOptions::set("wx.gameId", "7");
    services->orientations.clear();
    bootGamePackage(*services);
    EXPECT_EQ("{{GAME_ID}}", RuntimeOptions::get("wx.packHost")) << "the boot stops before game.json";
    EXPECT_TRUE(services->orientations.empty());
}

TEST(PageLoadListener, AbortLetsTheParseGoOn)
{
    // Writes into a list outside itself, because the listener takes ownership of the completion
    // and the test could not look inside it afterwards.
    struct Completion final : ScriptLoadCompletion {
        std::vector<std::string>& calls;
        explicit Completion(std::vector<std::string>& c)
            : calls(c)
        {
        }
        void onLoaded(const RequestInfo&) override { calls.push_back("loaded"); }
        void onFailed(const std::string&) override { calls.push_back("failed"); }
        void onTimeout(const std::string&) override { calls.push_back("timeout"); }
    };
    std::vector<std::string> calls;
    PageLoadListener listener(std::make_unique<Completion>(calls));
    // An abort is reported as a failed load, which is what lets a waiting document go on; the
    // second abort must add nothing.
    listener.onAbort();
    listener.onAbort();
    EXPECT_EQ(std::vector<std::string> { "failed" }, calls) << "exactly one completion call";
}

// The search continues behind each replacement, so {{A}} replaced by {{A}}{{A}} counts once and
// ends instead of matching its own output. An empty pattern matches nothing and leaves the text
// alone, and an empty replacement removes all three letters of "aaa".
TEST(ReplaceAll, ReplacesEveryOccurrenceOnce)
{
    struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
        size_t count;
    } cases[] = {
        { "{{GAME_ID}}/x/{{GAME_ID}}", "{{GAME_ID}}", "7", "7/x/7", 2 },
        { "none here", "{{GAME_ID}}", "7", "none here", 0 },
        { "{{A}}", "{{A}}", "{{A}}{{A}}", "{{A}}{{A}}", 1 },
        { "aaa", "a", "", "", 3 },
        { "abc", "", "x", "abc", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // replaceAll() changes `text` in place and returns the number of replacements, so the
        // count is checked first and the changed text after it.
        EXPECT_EQ(c.count, replaceAll(text, c.pattern, c.replacement));
        EXPECT_EQ(c.expected, text);
    }
}

} // namespace
} // namespace vorel::test
