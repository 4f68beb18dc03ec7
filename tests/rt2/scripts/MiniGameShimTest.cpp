// The mini-game shim against a scripted host: host objects and their answers,
// global events, the launch, the module loader, sub-packages, ads, buttons and
// the small services of wx. The runtime's functions the shim calls are script
// stand-ins set up before the shim runs; files live in a script table.
#include "ShimTest.h"

#include "rt2/base/Json.h"
#include "rt2/scripts/packer/ModuleBundle.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace vorel;

namespace {

// The runtime functions of a mini-game context, in script: package files in
// `files`, mounts in `packages`, asynchronous reads run by runAsyncReads(),
// downloads waiting in `downloads`; `calls` records the calls.
const char* const fakeRuntimeScript = R"(
vorel_native.nativeConsole = false;
var native = vorel_native;
var realEval = eval;
var calls = [];
var files = {};
var packages = {};
var downloads = [];
var asyncReads = [];
var options = { "app.verName": "1.4.0", "wx.launchOptions": '{"scene":1001}', "wx.packHost": "http://127.0.0.1/sub/" };
native.getOption = function (key) { return options.hasOwnProperty(key) ? options[key] : null; };
native.getSystemInfo = function () {
    return JSON.stringify({ brand: "vorel", model: "pc", language: "zh_CN", system: "Linux 6", platform: "linux" });
};
native.getDevicePixelRatio = function () { return 2; };
native.getWindowInnerWidth = function () { return 800; };
native.getWindowInnerHeight = function () { return 400; };
native.createCanvas = function (isMain) { calls.push("createCanvas " + isMain); return { offscreen: !isMain }; };
native.require = function () {};
native.requireSource = function (text, name) { calls.push("source " + name); return (0, realEval)(text); };
native.gc = function () { calls.push("gc"); };
native.enableConsole = function (on) { calls.push("enableConsole " + on); };
native.loadArchive = function (path) {
    calls.push("mount " + path);
    var pack = packages[path];
    if (!pack)
        return false;
    for (var name in pack)
        files[name] = pack[name];
    return true;
};
native.fs = {
    readFile: function (path, callback, encoding, async) {
        calls.push("read " + path + (async ? " async" : ""));
        var answer = function () {
            if (files.hasOwnProperty(path))
                callback.onSuccess(files[path]);
            else
                callback.onError('{"code":1}');
        };
        if (async)
            asyncReads.push(answer);
        else
            answer();
    },
    downloadSubpack: function (url, callback) { downloads.push({ url: url, callback: callback }); },
    toDiskPath: function (path) { return path.indexOf("http") === 0 ? "" : "/disk/" + path; },
    downloadFile: function (url, path, header, callback) { downloads.push({ url: url, callback: callback }); return 1; }
};
function runAsyncReads() {
    var list = asyncReads;
    asyncReads = [];
    list.forEach(function (read) { read(); });
}
)";

// Starts the shim over the scripted runtime and covers both directions of the host bridge:
// hostSays() feeds an answer in, sent() and lastSent() read what went out. startMiniGame() has to
// run before a test's scripts do, because `native`, `calls`, `files` and `downloads` exist only
// once the fake script has been evaluated.
class MiniGameShim : public test::ShimTest {
protected:
    // Mode 1 with the fake runtime functions; `setup` runs after them.
    void startMiniGame(const std::string& setup = {}, int32_t mode = 1)
    {
        // `setup` is appended to the fake script and so runs before the shim is evaluated. It can
        // fill `files` and `packages`, and it sees `native` under its short name.
        startRuntime(mode, std::string(fakeRuntimeScript) + setup);
        evaluate(BuiltinScriptId::MiniGameShim);
    }
    // The messages sent to the host as "functionName value".
    std::vector<std::string> sent() const
    {
        std::vector<std::string> messages;
        for (const std::string& text : m_runtime->sentToHost()) {
            // A message that is not a JSON object stays in the list as a "not JSON" entry instead
            // of being skipped, so counts and positions still match what the host received.
            std::optional<JsonDocument> message = parseJson(text);
            if (!message || !message->IsObject()) {
                messages.push_back("not JSON: " + text);
                continue;
            }
            // Both members must be strings. The value is usually JSON text of its own and is
            // copied unparsed, so expectations also fix the order of its members. An empty value
            // leaves a trailing space, as in "exitRuntime ".
            messages.push_back(
                std::string((*message)["functionName"].GetString()) + " " + (*message)["value"].GetString());
        }
        return messages;
    }
    std::string lastSent() const
    {
        const std::vector<std::string> messages = sent();
        // With nothing sent the answer is an empty string, so a failing comparison prints normally
        // instead of calling back() on an empty vector.
        return messages.empty() ? std::string() : messages.back();
    }
    void hostSays(int32_t object, const std::string& cmd, const std::string& data = "{}")
    {
        // `data` is pasted in as raw JSON and `cmd` is quoted without escaping, so callers must
        // pass text that fits. hostSays(1, "load") delivers {"obj":1,"cmd":"load","data":{}}.
        m_runtime->answer(
            "RTObjMsg", "{\"obj\":" + std::to_string(object) + ",\"cmd\":\"" + cmd + "\",\"data\":" + data + "}");
    }
    // Frames enough for the shim's promise queue and zero-delay timers.
    void settle()
    {
        // Several frames rather than one, so that work queued by a callback in one frame still
        // gets a later frame within the same settle().
        for (int i = 0; i < 4; ++i)
            m_runtime->tick();
    }
    std::string logged() const
    {
        std::string text;
        for (const auto& line : m_runtime->logLines())
            text += line.text + "\n";
        return text;
    }
};

} // namespace

// Follows a one-shot call through its whole life: creating the host object, the host's answer, the
// callbacks, then the destroy message. Such calls have a type ending in "@".
TEST_F(MiniGameShim, ShowToastAnsweredSuccessCompletesOnceAndDestroysItsHostObject)
{
    startMiniGame();
    eval("var got = [];"
         "wx.showToast({ title: 'saved', duration: 1500,"
         "  success: function (r) { got.push('success ' + r.errMsg); },"
         "  fail: function (r) { got.push('fail ' + r.errMsg); },"
         "  complete: function (r) { got.push('complete ' + r.errMsg); } });");
    // Fatal on a mismatch, because the next check indexes sent()[0].
    ASSERT_EQ(1u, sent().size());
    EXPECT_EQ(R"(RTObjCreate {"type":"ShowToast@","obj":1,"data":{"title":"saved","duration":1500}})", sent()[0])
        << "the callbacks are dropped by the JSON text";

    hostSays(1, "success", R"({"errMsg":"showToast:ok"})");
    EXPECT_EQ("success showToast:ok,complete showToast:ok", evalString("got.join()"));
    EXPECT_EQ(R"(RTObjDestroy {"obj":1})", lastSent());

    // Repeats the same answer for an id that is already destroyed. `got` must keep its two entries
    // and the sent count must stay at create plus destroy.
    hostSays(1, "success", R"({"errMsg":"showToast:ok"})");
    EXPECT_EQ("success showToast:ok,complete showToast:ok", evalString("got.join()"))
        << "a destroyed object hears nothing";
    EXPECT_EQ(2u, sent().size()) << "destroyed once";

    // Object 1 is gone, yet the next object gets id 2, so a late answer to the toast cannot land
    // on the login. Entry got[2] is the first one after the toast's two.
    eval("wx.login({ fail: function (r) { got.push('login ' + r.errMsg); } });");
    EXPECT_EQ(R"(RTObjCreate {"type":"Login@","obj":2,"data":{}})", lastSent()) << "ids count on";
    hostSays(2, "fail", R"({"errMsg":"Login@ not supported"})");
    EXPECT_EQ("login Login@ not supported", evalString("got[2]"));
}

// The "custom." prefix is added on both paths: 'rank' leaves as type custom.rank, and a handler
// registered for 'pause' hears the host's custom.pause.
TEST_F(MiniGameShim, CustomPromiseAndCustomEventsUseTheirPrefix)
{
    startMiniGame();
    eval("var got = [];"
         "wx.customPromise('rank', { level: 3 }).then(function (r) { got.push('resolved ' + r.place); },"
         "  function (r) { got.push('rejected'); });"
         "wx.onCustomEvent('pause', function (data) { got.push('event ' + data.why); });");
    EXPECT_EQ(R"(RTObjCreate {"type":"custom.rank","obj":1,"data":{"level":3}})", lastSent());
    hostSays(1, "success", R"({"place":2})");
    // The then() callback needs frames to run, while the global event is emitted inside answer().
    // Settling first is what puts "resolved 2" ahead of "event call".
    settle();
    m_runtime->answer("RTGlobalEvent", R"({"cmd":"custom.pause","data":{"why":"call"}})");
    EXPECT_EQ("resolved 2,event call", evalString("got.join()"));
}

TEST_F(MiniGameShim, GlobalEventWithAnIdAnswersEachHandlersResult)
{
    startMiniGame();
    eval("var seen = [];"
         "wx.onShareAppMessage(function () { return { title: 'come play' }; });"
         "wx.onCustomEvent('ask', function (data) { seen.push(data.n); return data.n + 1; });"
         "wx.onCustomEvent('ask', function () { throw new Error('broken handler'); });"
         "wx.onCustomEvent('ask', function () { return 'third'; });");
    // Results are collected in the order of registration. The first handler gets n = 4 and returns
    // 5, the second throws and leaves null, and the third still runs and adds "third".
    m_runtime->answer("RTGlobalEvent", R"({"cmd":"custom.ask","data":{"n":4},"id":9})");
    EXPECT_EQ(R"(RTGlobalCallback {"cmd":"custom.ask","id":9,"ret":[5,null,"third"]})", lastSent())
        << "the throwing handler answers undefined (null in JSON)";

    m_runtime->answer("RTGlobalEvent", R"({"cmd":"custom.ask","data":{"n":7}})");
    EXPECT_EQ("4,7", evalString("seen.join()")) << "without an id the event is only emitted";

    // This event has neither the custom prefix nor an id. The handler's return value becomes the
    // data of a new ShareAppMessage@ object, which is number 1 because this test has created no
    // other.
    m_runtime->answer("RTGlobalEvent", R"({"cmd":"shareAppMessage"})");
    EXPECT_EQ(R"(RTObjCreate {"type":"ShareAppMessage@","obj":1,"data":{"title":"come play"}})", lastSent());
}

TEST_F(MiniGameShim, MalformedHostMessagesAreLoggedAndDropped)
{
    startMiniGame();
    // Each value fails at a different stage: text that does not parse, JSON that is no object, and
    // a well-formed message for id 77, which was never created.
    for (const char* value : { "not json", "42", "{\"obj\":77,\"cmd\":\"success\"}" }) {
        SCOPED_TRACE(value);
        m_runtime->answer("RTObjMsg", value);
    }
    m_runtime->answer("SomethingElse", "{}");
    // The streamed front() is evaluated only when the check fails, so it is never called on an
    // empty container.
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
    EXPECT_NE(std::string::npos, logged().find("RTObjMsg without an object: not json"));
    EXPECT_NE(std::string::npos, logged().find("RTObjMsg: no host object 77"));
    EXPECT_NE(std::string::npos, logged().find("invokeCallback: unknown message SomethingElse"));
}

TEST_F(MiniGameShim, LaunchHidesTheRuntimeLocksWxAndStartsGameJs)
{
    // game.js records what it can see while it runs. The "function,undefined" checked below
    // therefore proves that the runtime's name is already gone when the game's first line
    // executes, not merely after launch.
    startMiniGame("files['game.js'] = 'GameGlobal.started = typeof wx.login + \",\" + typeof vorel_native;';");
    // These hold before launch: evaluating the shim is enough to set GameGlobal, remove
    // native.require and native.requireSource, and turn eval into null. The script's own `native`
    // variable still refers to the runtime object, which is how the tests can call launch() and
    // the entry points later.
    EXPECT_EQ("true,true,null",
        evalString("[GameGlobal === this, typeof native.require === 'undefined' && "
                   "typeof native.requireSource === 'undefined', String(eval)].join()"));
    // The handler has to be registered before launch(), since the show event is emitted during
    // that call. `original` keeps the function for the identity check after the attempted
    // overwrite.
    eval("var shown = []; wx.onShow(function (options) { shown.push(options.scene); });"
         "var original = wx.showToast; native.launch();");
    EXPECT_EQ("function,undefined", evalString("started"));
    EXPECT_EQ("undefined", evalString("typeof vorel_native")) << "mode 1 deletes the runtime's global name";
    // The scene comes from the fake "wx.launchOptions" option, whose text is {"scene":1001}.
    EXPECT_EQ("1001", evalString("shown.join()")) << "launch ends with onResume, which emits show";
    // sharedCanvas is offscreen because the fake createCanvas marks each canvas not requested as
    // main that way. customPromise, usable on wx before launch, is no longer a member afterwards.
    EXPECT_EQ("true,false", evalString("[sharedCanvas.offscreen, 'customPromise' in wx].join()"));
    EXPECT_EQ("source game:///game.js",
        evalString("calls.filter(function (c) { return c.indexOf('source') === 0; })"
                   ".join('|')"));

    // Assigning to a member of the locked wx does not throw. The old function stays in place and a
    // log line names the member.
    eval("wx.showToast = function () {};");
    EXPECT_EQ("true", evalString("wx.showToast === original"));
    EXPECT_NE(std::string::npos, logged().find("try to set readonly showToast"));
    EXPECT_EQ("user://user", evalString("wx.env.USER_DATA_PATH"));
    // Had the assignment taken effect, typeof would give "number".
    eval("wx.env = 1;");
    EXPECT_EQ("object", evalString("typeof wx.env"));
}

TEST_F(MiniGameShim, EvalAndFunctionAreReplaced)
{
    startMiniGame();
    // Of the two bodies tried, 'return this' still yields a function returning the global object,
    // while Function('a', 'return a') gives undefined. The constructor of an ordinary function is
    // the replacement as well, so both ways of reaching Function agree.
    EXPECT_EQ("object,undefined,true",
        evalString("[typeof Function('return this')(), typeof Function('a', 'return a'),"
                   " (function () {}).constructor === Function].join()"));
}

TEST_F(MiniGameShim, ModulesResolveRelativeToTheRequiringModule)
{
    // The files cover each form of path: "dir/b" gets its .js suffix, the bare "a" inside dir/b.js
    // means dir/a.js, "../top" climbs to top.js, and "/dir/c" starts at the package root. dir/a.js
    // requires dir/b.js back, which closes a cycle.
    startMiniGame("files['game.js'] = 'GameGlobal.b = require(\"dir/b\");';"
                  "files['dir/b.js'] = 'exports.early = 1; var a = require(\"a\"); exports.a = a; exports.sawA = "
                  "a.name;';"
                  "files['dir/a.js'] = 'var b = require(\"./b.js\"); exports.name = \"a\"; exports.bEarly = b.early; "
                  "exports.bA = b.a; exports.up = require(\"../top\").v; exports.root = require(\"/dir/c\").v;';"
                  "files['top.js'] = 'module.exports = { v: \"top\" };';"
                  "files['dir/c.js'] = 'exports.v = \"c\";';");
    eval("native.launch();");
    // b sets `early` and then loads a, so a reads b.early as 1. b.a is assigned only after that
    // require returns, which is why bA is undefined inside a although b.a exists in the end.
    EXPECT_EQ("a,1,undefined,top,c", evalString("[b.sawA, b.a.bEarly, typeof b.a.bA, b.a.up, b.a.root].join()"))
        << "a cycle sees the partial exports of the module that is loading";
    // The order is depth first, and a's require of "./b.js" adds no read because b is already
    // loading. None of the entries ends in " async": modules are read synchronously.
    EXPECT_EQ("read game.js|read dir/b.js|read dir/a.js|read top.js|read dir/c.js",
        evalString("calls.filter(function (c) { return c.indexOf('read') === 0; }).join('|')"))
        << "each module is read once";
}

TEST_F(MiniGameShim, FailedModulesThrowEachTimeTheyAreRequired)
{
    // game.js requires four names in turn and stores either the exports or the error text.
    // Requiring bad.js twice is deliberate: had its partial exports been cached, the second
    // outcome would be {"half":1}. x.js is added only after its first require has failed.
    startMiniGame(R"(
files['bad.js'] = 'exports.half = 1; throw new Error("bad module");';
files['broken.js'] = 'exports.x = ;';
files['game.js'] = 'GameGlobal.outcomes = ["x", "bad", "bad", "broken"].map(function (name) {' +
    ' try { return JSON.stringify(require(name)); } catch (e) { return e.name + ": " + e.message; } });' +
    ' files["x.js"] = "exports.ok = true;"; GameGlobal.second = require("x").ok;';
)");
    eval("native.launch();");
    // Keeps name and message for ordinary errors but only the name for a SyntaxError, whose
    // message is worded by the script engine.
    EXPECT_EQ("Error: module \"x.js\" is not defined|Error: bad module|Error: bad module|SyntaxError",
        evalString("outcomes.map(function (o) { return o.split(':').slice(0, o.indexOf('Syntax') === 0 ? 1 : 2)"
                   ".join(':'); }).join('|')"))
        << "a module that threw is not cached with its partial exports";
    EXPECT_EQ("true", evalString("second")) << "a module missing at first loads once it exists";
}

TEST_F(MiniGameShim, LoadSubpackage)
{
    // The two entries differ in their root: 'stage' names a directory, whose game.js is the entry,
    // and 'one' names a script. The archive's key must equal the path later passed to onSuccess,
    // since the fake loadArchive looks it up there and copies its files into `files`.
    const char* gameJson = "files['game.json'] = JSON.stringify({ subpackages: ["
                           "{ name: 'stage', root: 'stage' }, { name: 'one', root: 'one/entry.js' }] });"
                           "packages['/subpacks/stage.zip'] = { 'stage/game.js': 'GameGlobal.stage = "
                           "require(\"./part\").v;', 'stage/part.js': 'exports.v = \"loaded\";' };";
    startMiniGame(gameJson);
    // A missing name is thrown at the caller straight away and does not go through the fail
    // callback.
    EXPECT_EQ("param.name is un defined",
        evalString("(function () { try { wx.loadSubpackage({}); } catch (e) { return e.message; } })()"));

    eval("var got = [];"
         "function record(tag) { return function (r) { got.push(tag + ' ' + r.errMsg); }; }"
         "wx.loadSubpackage({ name: 'nope', fail: record('fail'), complete: record('complete') });");
    EXPECT_EQ("", evalString("got.join()")) << "game.json is read asynchronously";
    // Answers the queued game.json read. The failure callbacks run within this call, so no
    // settle() is needed, unlike for success further down.
    eval("runAsyncReads();");
    EXPECT_EQ("fail loadSubpackage:fail subpackage(nope) not found,complete loadSubpackage:fail subpackage(nope) not "
              "found",
        evalString("got.join()"));

    // The progress handler goes on the returned task before runAsyncReads(), because the download
    // starts only once game.json has been read.
    eval("got = []; var progress = [];"
         "var task = wx.loadSubpackage({ name: 'stage', success: record('success'), fail: record('fail') });"
         "task.onProgressUpdate(function (p) { progress.push(p.progress + '% of ' + p.totalBytesExpectedToWrite); });"
         "runAsyncReads();");
    // The address is the "wx.packHost" option followed by stage.zip. It is the first download of
    // the test, since the unknown name 'nope' failed before reaching one.
    EXPECT_EQ("http://127.0.0.1/sub/stage.zip", evalString("downloads[0].url"));
    eval("downloads[0].callback.onProgress(25, 100); downloads[0].callback.onSuccess('/subpacks/stage.zip');");
    EXPECT_EQ("loaded", evalString("stage")) << "mounted, then the root's game.js required";
    EXPECT_EQ("25% of 100", evalString("progress.join()"));
    EXPECT_EQ("", evalString("got.join()")) << "success is deferred";
    settle();
    EXPECT_EQ("success loadSubpackage:ok", evalString("got.join()"));

    // `downloads` is never emptied, so this second download sits at index 1.
    eval("got = []; wx.loadSubpackage({ name: 'one', fail: record('fail') }); runAsyncReads();"
         "downloads[1].callback.onError('{}');");
    EXPECT_EQ("fail loadSubpackage:fail download subpackage failed", evalString("got.join()"));

    // 'stage' has already loaded, yet the call fails once game.json is deleted: the file is read
    // again for each call rather than remembered.
    eval("got = []; delete files['game.json']; wx.loadSubpackage({ name: 'stage', fail: record('fail') });"
         "runAsyncReads();");
    EXPECT_EQ("fail loadSubpackage:fail game.json not found", evalString("got.join()"));
}

TEST_F(MiniGameShim, RewardedVideoAdPromises)
{
    startMiniGame();
    // watch() records how a promise ends, as "name ok" or the name with errMsg. The callbacks look
    // up the global `log` when they run, so they write to the fresh array the loop assigns before
    // each step.
    eval("var ad = wx.createRewardedVideoAd({ adUnitId: 'unit-1' }); var log = [];"
         "ad.onClose(function (r) { log.push('close ' + r.isEnded); });"
         "function watch(name, p) { p.then(function () { log.push(name + ' ok'); },"
         "  function (e) { log.push(name + ' ' + e.errMsg); }); }");
    EXPECT_EQ(R"(RTObjCreate {"type":"RewardedVideoAd","obj":1,"data":{"adUnitId":"unit-1"}})", lastSent());
    EXPECT_EQ("true", evalString("wx.createRewardedVideoAd({ adUnitId: 'other' }) === ad")) << "one shared instance";

    // The steps share one ad and depend on their order. Creation already starts loading, so show()
    // is rejected at first and load() only waits for the host's event. Once loaded, show()
    // succeeds and load() is rejected until the close event, which sends a load by itself and
    // leaves the ad not ready. An _error then rejects the waiting load() with the host's errMsg.
    struct Step {
        const char* script; // run first, when set
        const char* hostCmd; // then the host's event, when set
        const char* log; // the log after both
        const char* sent; // the last message sent
    } steps[] = {
        { "watch('show', ad.show());", nullptr, "show no advertisement data available, please invoke load()",
            R"(RTObjCreate {"type":"RewardedVideoAd","obj":1,"data":{"adUnitId":"unit-1"}})" },
        { "watch('load', ad.load());", "load", "load ok",
            R"(RTObjCreate {"type":"RewardedVideoAd","obj":1,"data":{"adUnitId":"unit-1"}})" },
        { "log.push(ad.isReady()); watch('show', ad.show());", nullptr, "true,show ok",
            R"(RTObjMsg {"obj":1,"cmd":"show","data":{}})" },
        { "watch('load', ad.load());", nullptr, "load can't invoke load() while video-ad is showed",
            R"(RTObjMsg {"obj":1,"cmd":"show","data":{}})" },
        { nullptr, "close", "close true", R"(RTObjMsg {"obj":1,"cmd":"load","data":{}})" },
        { "log.push(ad.isReady()); watch('show', ad.show());", nullptr,
            "false,show no advertisement data available, please invoke load()",
            R"(RTObjMsg {"obj":1,"cmd":"load","data":{}})" },
        { "watch('load', ad.load());", "_error", "load 1004", R"(RTObjMsg {"obj":1,"cmd":"load","data":{}})" },
    };
    for (const Step& step : steps) {
        // A step without a script is named by its host event, so at least one of the two must be
        // set.
        SCOPED_TRACE(step.script ? step.script : step.hostCmd);
        eval("log = [];");
        if (step.script)
            eval(step.script);
        if (step.hostCmd) {
            // Copied into a std::string so that the == tests below compare text and not pointers.
            const std::string cmd = step.hostCmd;
            hostSays(1, cmd, cmd == "close" ? R"({"isEnded":true})" : cmd == "_error" ? R"({"errMsg":"1004"})" : "{}");
        }
        // Promise outcomes reach `log` only here, whereas isReady() is pushed at once. That gives
        // "true,show ok" in this order.
        settle();
        EXPECT_EQ(step.log, evalString("log.join()"));
        EXPECT_EQ(step.sent, lastSent());
    }
}

TEST_F(MiniGameShim, InterstitialAndBannerAds)
{
    startMiniGame();
    eval("var log = []; var ad = wx.createInterstitialAd({ adUnitId: 'i' });");
    // The host's load arrives before show() is called here; the banner below takes the opposite
    // order.
    hostSays(1, "load");
    eval("ad.show().then(function () { log.push('shown'); });");
    settle();
    // No close event has come since show(), so the interstitial still counts as showing and load()
    // is rejected.
    eval("ad.load().catch(function (e) { log.push(e.errMsg); });");
    settle();
    EXPECT_EQ("shown,can't invoke load() while interstitial-ad is showed", evalString("log.join()"));
    eval("ad.destory();");
    EXPECT_EQ(R"(RTObjDestroy {"obj":1})", lastSent());

    // Only left and width are given; top and height go out as 0. The id is 2 because the
    // interstitial took 1.
    eval("log = []; var banner = wx.createBannerAd({ adUnitId: 'b', style: { left: 10, width: 300 } });");
    EXPECT_EQ(
        R"(RTObjCreate {"type":"BannerAd","obj":2,"data":{"adUnitId":"b","style":{"left":10,"top":0,"width":300,"height":0}}})",
        lastSent());
    eval("banner.show().then(function () { log.push('banner shown'); });");
    settle();
    EXPECT_EQ("", evalString("log.join()")) << "pending until the host's load";
    hostSays(2, "load");
    settle();
    EXPECT_EQ("banner shown", evalString("log.join()"));
    EXPECT_EQ(R"(RTObjMsg {"obj":2,"cmd":"show","data":{}})", lastSent());
    // Each assignment to a style field sends its own message with the field's name and value. The
    // banner is frozen, but freezing is shallow, so its style can still change.
    eval("banner.style.top = 40;");
    EXPECT_EQ(R"(RTObjMsg {"obj":2,"cmd":"style","data":{"prop":"top","value":40}})", lastSent());
    // The size reported by the host appears as realWidth and realHeight, beside the requested
    // width of 300.
    hostSays(2, "resize", R"({"width":320,"height":50})");
    EXPECT_EQ("320x50,true",
        evalString("banner.style.realWidth + 'x' + banner.style.realHeight + ',' + "
                   "Object.isFrozen(banner)"));
    eval("banner.hide(); banner.hide();");
    EXPECT_EQ(R"(RTObjMsg {"obj":2,"cmd":"hide","data":{}})", lastSent());
    // The seven are create, show and destroy for the interstitial, then create, show, style and
    // hide for the banner. The rejected load() therefore sent nothing, and the banner's show went
    // out only once.
    EXPECT_EQ(7u, sent().size()) << "the second hide sends nothing";
}

TEST_F(MiniGameShim, ButtonPropertiesAndStyleReachTheHost)
{
    startMiniGame();
    eval("var taps = []; var button = wx.createUserInfoButton({ type: 'text', text: 'Sign in', image: 'img/a.png',"
         "  style: { left: 5, top: 6, width: 100, height: 40, fontSize: 16 } });"
         "button.onTap(function (r) { taps.push(r.userInfo.nickName); });");
    EXPECT_EQ(
        R"(RTObjCreate {"type":"Button","obj":1,"data":{"type":"text","text":"Sign in","image":"/disk/img/a.png",)"
        R"("style":{"left":5,"top":6,"width":100,"height":40,"fontSize":16}}})",
        lastSent())
        << "unset style fields are left out by the JSON text";
    struct {
        const char* script;
        const char* message;
    } cases[] = {
        { "button.text = 'Go';", R"(RTObjMsg {"obj":1,"cmd":"prop","data":{"prop":"text","value":"Go"}})" },
        { "button.type = 'image';", R"(RTObjMsg {"obj":1,"cmd":"prop","data":{"prop":"type","value":"image"}})" },
        { "button.style.borderRadius = 4;",
            R"(RTObjMsg {"obj":1,"cmd":"style","data":{"prop":"borderRadius","value":4}})" },
        { "button.image = 'img/b.png';",
            R"(RTObjMsg {"obj":1,"cmd":"prop","data":{"prop":"image","value":"/disk/img/b.png"}})" },
        { "button.image = 'http://127.0.0.1/c.png'; downloads[0].callback.onSuccess('/tmp/c.png', 'temp://c.png');",
            R"(RTObjMsg {"obj":1,"cmd":"prop","data":{"prop":"image","value":"/tmp/c.png"}})" },
        { "button.show();", R"(RTObjMsg {"obj":1,"cmd":"show","data":{}})" },
        { "button.hide();", R"(RTObjMsg {"obj":1,"cmd":"hide","data":{}})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        eval(c.script);
        EXPECT_EQ(c.message, lastSent());
    }

    // A click does not call the tap handler directly. It creates a one-shot object, here number 2,
    // and the handler runs with that object's answer. Object 2 is destroyed after its answer,
    // while the button keeps id 1 until destroy().
    hostSays(1, "click");
    EXPECT_EQ(R"(RTObjCreate {"type":"UserInfoButtonTap@","obj":2,"data":{"lang":"zh_CN"}})", lastSent());
    hostSays(2, "success", R"({"userInfo":{"nickName":"ann"}})");
    EXPECT_EQ("ann", evalString("taps.join()"));
    EXPECT_EQ(R"(RTObjDestroy {"obj":2})", lastSent());
    eval("button.destroy();");
    EXPECT_EQ(R"(RTObjDestroy {"obj":1})", lastSent());
}

TEST_F(MiniGameShim, UpdateManagerAndOpenDataContext)
{
    startMiniGame();
    eval("var got = []; var manager = wx.getUpdateManager();"
         "manager.onUpdateReady(function () { got.push('ready'); manager.applyUpdate(); });");
    EXPECT_EQ(R"(RTObjCreate {"type":"UpdateManager","obj":1,"data":{}})", lastSent());
    // The handler calls applyUpdate() itself, so the "apply" message is sent while the host's
    // "ready" is still being delivered.
    hostSays(1, "ready");
    EXPECT_EQ("ready", evalString("got.join()"));
    EXPECT_EQ(R"(RTObjMsg {"obj":1,"cmd":"apply","data":{}})", lastSent());
    EXPECT_EQ("true,true,true",
        evalString("[wx.getUpdateManager() === manager, wx.getOpenDataContext() === "
                   "wx.getOpenDataContext(), wx.getOpenDataContext().canvas.offscreen].join()"));
}

TEST_F(MiniGameShim, SystemInfoAndMenuButton)
{
    startMiniGame();
    // For the fake 800 by 400 window, right and bottom are distances from the far edges, not
    // coordinates: left is 800 - 32 - 160 = 608 and bottom is 400 - 32 - 64 = 304.
    EXPECT_EQ("width 160,height 64,top 32,right 32,bottom 304,left 608",
        evalString("var r = wx.getMenuButtonBoundingClientRect();"
                   "['width', 'height', 'top', 'right', 'bottom', 'left'].map(function (k) { return k + ' ' + r[k]; })"
                   ".join()"));
    // version comes from the "app.verName" option and vendor equals the fake brand. The screen
    // size equals the window size, 800 by 400. The SDK version is not supplied by the fakes.
    EXPECT_EQ("1.4.0,2.6.2,vorel,pc,zh_CN,Linux 6,linux,2,800,400,800,400",
        evalString("var s = wx.getSystemInfoSync(); [s.version, s.SDKVersion, s.vendor, s.model, s.language, "
                   "s.system, s.platform, s.pixelRatio, s.screenWidth, s.screenHeight, s.windowWidth, "
                   "s.windowHeight].join()"));
    // The success callback runs before getSystemInfo() returns, so `got` can be read without
    // settling.
    eval("var got; wx.getSystemInfo({ success: function (r) { got = r.errMsg + ' ' + r.brand; } });");
    EXPECT_EQ("getSystemInfo:ok vorel", evalString("got"));
    EXPECT_EQ("1001", evalString("String(wx.getLaunchOptionsSync().scene)"));
}

TEST_F(MiniGameShim, ExitMiniProgramSucceedsThenAsksTheHostToExit)
{
    startMiniGame();
    eval("var got = []; wx.exitMiniProgram({ success: function (r) { got.push(r.errMsg); } });");
    EXPECT_TRUE(sent().empty()) << "deferred";
    settle();
    EXPECT_EQ("exitMiniProgram:ok", evalString("got.join()"));
    // The message has an empty value, hence the space at the end.
    EXPECT_EQ("exitRuntime ", lastSent());
}

TEST_F(MiniGameShim, RuntimeEntryPointsEmitTheGlobalEvents)
{
    startMiniGame();
    // The shim puts these on* functions on `native` for the runtime to call, while the audio event
    // arrives as a host message. An Error gives its message and a stack; the string 'plain'
    // becomes the message with an empty stack. For a rejection the reason is the second argument.
    eval("var got = [];"
         "wx.onHide(function () { got.push('hide'); });"
         "wx.onWindowResize(function (r) { got.push('resize ' + r.windowWidth + 'x' + r.windowHeight); });"
         "wx.onError(function (r) { got.push('error ' + r.message + ' ' + (r.stack !== '')); });"
         "wx.onUnhandledRejection(function (r) { got.push('rejection ' + r.reason); });"
         "wx.onAudioInterruptionBegin(function () { got.push('audio'); });"
         "native.onPause(); native.onResize(640, 360); native.onError(new Error('boom')); native.onError('plain');"
         "native.onUncaughtReject(null, 'why');");
    m_runtime->answer("RTGlobalEvent", R"({"cmd":"AudioInterruptionBegin"})");
    EXPECT_EQ("hide,resize 640x360,error boom true,error plain false,rejection why,audio", evalString("got.join()"));
    // offHide() without an argument drops the handler registered above, so the six entries gain no
    // second 'hide'.
    eval("wx.offHide(); native.onPause();");
    EXPECT_EQ(6, evalNumber("got.length"));
}

TEST_F(MiniGameShim, TouchesReachTheWxHandlers)
{
    startMiniGame();
    // The arguments are kind, ids, x and y, with kind 0 a start, 1 an end, 2 a move and 4 a click.
    // `touches` holds the fingers still down and `changedTouches` the one that caused the event.
    // When finger 1 lifts while 2 stays, the entry is 1/1@10: one finger left, and the changed one
    // is the one that ended.
    eval("var got = []; function show(e) { got.push(e.type + ' ' + e.touches.length + '/' + "
         "e.changedTouches.map(function (t) { return t.identifier + '@' + t.clientX; }).join(' ')); }"
         "wx.onTouchStart(show); wx.onTouchEnd(show); wx.onTouchMove(show);"
         "native.onTouch(0, [1], [10], [20]); native.onTouch(0, [2], [30], [40]); native.onTouch(2, [2], [35], [45]);"
         "native.onTouch(1, [1], [10], [20]); native.onTouch(4, [0], [5], [5]); native.onTouch(1, [2], [35], [45]);");
    EXPECT_EQ("touchStart 1/1@10,touchStart 2/2@30,touchMove 2/2@35,touchEnd 1/1@10,touchEnd 0/2@35",
        evalString("got.join()"))
        << "a click is no touch";
}

TEST_F(MiniGameShim, InModeTwoTouchesThatReachedACanvasStayThere)
{
    startRuntime(2,
        std::string(fakeRuntimeScript)
            + "native.onTouch = function (kind, ids) { return ids[0] === 7 ? 1 : 0; };"
              "native.onTick = function () { return false; };");
    evaluate(BuiltinScriptId::MiniGameShim);
    eval("var got = []; wx.onTouchStart(function (e) { got.push(e.changedTouches[0].identifier); });"
         "var counts = [native.onTouch(0, [7], [1], [1]), native.onTouch(0, [8], [1], [1])];");
    EXPECT_EQ("8", evalString("got.join()")) << "the touch of a registered canvas is not emitted to wx";
    EXPECT_EQ("1,0", evalString("counts.join()")) << "the window shim's count is passed on";
    // In mode 2 launch() is given a page address, and the missing "read" entries in `calls` show
    // that the package's game.js was not touched.
    eval("native.launch('http://local/index.html');");
    EXPECT_EQ("object", evalString("typeof vorel_native")) << "mode 2 keeps the runtime's global name";
    EXPECT_EQ("", evalString("calls.filter(function (c) { return c.indexOf('read') === 0; }).join()"))
        << "and loads no game.js";
}

TEST_F(MiniGameShim, DebugServices)
{
    startMiniGame();
    eval("var got = [];"
         "wx.triggerGC(); wx.setEnableDebug({ enableDebug: true, success: function (r) { got.push(r.errMsg); } });");
    settle();
    // Only the last two entries are compared, since starting the shim may record calls of its own.
    EXPECT_EQ("gc,enableConsole true", evalString("calls.slice(-2).join()"));
    EXPECT_EQ("setEnableDebug:ok", evalString("got.join()"));
    // wx counts in milliseconds and the runtime's clock in seconds, so 1.5 becomes 1500. The exact
    // comparison relies on no tick() between the two reads.
    EXPECT_EQ(1000 * m_runtime->now(), evalNumber("wx.getPerformance().now()"));

    // The info() call without arguments must add no line: the checks below read the last log line
    // and expect the warning there.
    eval("wx.getLogManager().warn('level', 3, { a: [1] }, null); wx.getLogManager().info();");
    const std::string line = m_runtime->logLines().back().text;
    EXPECT_EQ(2, m_runtime->logLines().back().level);
    // The date and time fields are not zero-padded: 9:5:0 matches and 09:05:00 does not. Objects
    // are written as JSON, other values as plain text, separated by spaces.
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\d{4}-[1-9]\d?-[1-9]\d? [1-2]?\d:[1-5]?\d:[1-5]?\d \[warn\] level 3 \{"a":\[1\]\} null)")))
        << line;
}

namespace {

// The emitter and the calling conventions, bundled on their own from the
// shim's sources so the tests reach them directly.
class MiniGameShimModules : public test::ShimTest {
protected:
    // Evaluates only the chosen modules, without the whole shim or the fake functions, so timers
    // and logging here are the runtime's own. A failed ASSERT in SetUp() keeps the test body from
    // running without `modules`.
    void SetUp() override
    {
        ShimTest::SetUp();
        startRuntime(1, "vorel_native.nativeConsole = false;");
        packer::ModuleBundle bundle;
        // The names double as module paths: test/expose reaches '../wagame/Emitter' only because
        // the module is stored as wagame/Emitter.
        for (const char* name : { "common/Native", "wagame/Emitter", "wagame/Callbacks" })
            bundle.modules.push_back({ name, test::shimModuleSource(name) });
        bundle.modules.push_back({ "test/expose",
            "module.exports = { Emitter: require('../wagame/Emitter').Emitter, callbacks: "
            "require('../wagame/Callbacks') };" });
        // The entry module's exports become the global `modules`, the name the test scripts use.
        bundle.entry = "test/expose";
        bundle.globalName = "modules";
        std::string error;
        const std::string text = packer::moduleBundleText(bundle, error);
        ASSERT_FALSE(text.empty()) << error;
        eval(text);
        // The deferred forms need setTimeout, and errors go to the runtime's log.
        eval("var setTimeout = function (fn, delay) { return vorel_native.addTimer(fn, delay, false); };"
             "console.error = function (text) { vorel_native.log(3, String(text)); };");
    }
};

} // namespace

TEST_F(MiniGameShimModules, EmitterChecksItsArgumentsAndEmitsOnACopy)
{
    struct {
        const char* call;
        const char* error;
    } cases[] = {
        { "e.on(function () {}, function () {})", "event type undefined" },
        { "e.on('tick', 5)", "on only accepts instances of Function" },
        { "e.off('tick', 'x')", "off only takes instances of Function" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case gets a new emitter. The wrapper returns 'no error' when nothing is thrown, so
        // a missing check shows up as a plain mismatch.
        EXPECT_EQ(c.error,
            evalString(std::string("var e = new modules.Emitter(); (function () { try { ") + c.call
                + "; return 'no error'; } catch (x) { return x.message; } })()"));
    }
    // In the first emit, `second` still runs although it was just removed, and 'late' waits. In
    // the next, `second` is gone, the first handler prints "45undefined", and the one 'late' added
    // earlier runs; the 'late' added now would run only in a third. off('tick') without a handler
    // clears the event, so that third emit prints nothing.
    eval("var got = []; var e = new modules.Emitter();"
         "function second(a, b) { got.push('second ' + a + b); }"
         "e.on('tick', function (a, b, c) { got.push('first ' + a + b + c); e.off('tick', second);"
         "  e.on('tick', function () { got.push('late'); }); });"
         "e.on('tick', second); e.emit('tick', 1, 2, 3); e.emit('tick', 4, 5);"
         "e.off('tick'); e.emit('tick'); e.emit('error', 'x');");
    EXPECT_EQ("first 12undefined,second 12,first 45undefined,late", evalString("got.join()"))
        << "two arguments at most; handlers added or removed during an emit wait for the next one";
    // An 'error' event without a handler is logged and does not throw. The check is fatal because
    // the next line calls back().
    ASSERT_FALSE(m_runtime->logLines().empty());
    EXPECT_EQ("unhandled error event", m_runtime->logLines().back().text);
}

TEST_F(MiniGameShimModules, CallbackConventions)
{
    // options() builds a new object for each call, so the key added in one case does not leak into
    // the next.
    eval("var got = [];"
         "function options() { return { success: function (r) { got.push('success ' + JSON.stringify(r)); },"
         "  fail: function (r) { got.push('fail ' + JSON.stringify(r)); },"
         "  complete: function (r) { got.push('complete'); } }; }");
    // A string in place of the result is taken as the call's name, so 'getThing:ok' gains another
    // ":ok". A result with its own errMsg keeps it, and without a name the failure text is just
    // "fail". The check functions report through fail and complete, naming the actual type,
    // including Undefined and Null. In the last case `success` is a number and is ignored without
    // an error.
    struct {
        const char* call;
        const char* result;
    } cases[] = {
        { "modules.callbacks.success(options(), 'getThing:ok')", R"(success {"errMsg":"getThing:ok:ok"},complete)" },
        { "modules.callbacks.success(options(), { a: 1 }, 'getThing')",
            R"(success {"a":1,"errMsg":"getThing:ok"},complete)" },
        { "modules.callbacks.success(options(), { errMsg: 'own' }, 'getThing')",
            R"(success {"errMsg":"own"},complete)" },
        { "modules.callbacks.fail(options(), {})", R"(fail {"errMsg":"fail"},complete)" },
        { "modules.callbacks.checkString(options(), 'key', 'setStorage')",
            R"(fail {"errMsg":"setStorage:fail parameter.key should be String instead of Undefined"},complete)" },
        { "var o = options(); o.key = 3; modules.callbacks.checkString(o, 'key', 'setStorage')",
            R"(fail {"errMsg":"setStorage:fail parameter.key should be String instead of Number"},complete)" },
        { "modules.callbacks.checkObject(options(), null, 'data', 'request')",
            R"(fail {"errMsg":"request:fail parameter.data should be Object instead of Null"},complete)" },
        { "modules.callbacks.success({ success: 1 }, {}, 'x')", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        eval(std::string("got = []; ") + c.call + ";");
        EXPECT_EQ(c.result, evalString("got.join()"));
    }
    // A parameter of the right type makes the check return true, which lets a caller continue on
    // its result.
    EXPECT_EQ("true", evalString("modules.callbacks.checkString({ key: 'k' }, 'key', 'x')"));

    // The second call has no callbacks in its options and must not request a timer, hence a count
    // of one.
    eval("got = []; modules.callbacks.deferredSuccess(options(), {}, 'later');"
         "modules.callbacks.deferredFail({}, {}, 'never');");
    EXPECT_EQ(1u, m_runtime->timerRequests().size()) << "only options with callbacks get a timer";
    EXPECT_EQ("", evalString("got.join()"));
    // One frame is enough to run the deferred callbacks; until then `got` stays empty.
    m_runtime->tick();
    EXPECT_EQ(R"(success {"errMsg":"later:ok"},complete)", evalString("got.join()"));
}
