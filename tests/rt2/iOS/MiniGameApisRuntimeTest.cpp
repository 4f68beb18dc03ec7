// The mini-game's network, file, storage, device and audio functions of wx
// over the real runtime: the shim's modules run in a started context whose
// vorel_native request, fs, WebSocket, storage and NativeAudio functions are
// the platform's, against loopback servers. The test's thread is the main
// thread: it drains the task list and steps the script timers by hand.
#include "FsScriptContext.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSession.h"
#include "rt2/core/MediaSystem.h"
#include "rt2/media/AudioMediaSystem.h"
#include "rt2/scripts/packer/ModuleBundle.h"
#include "tests/platform/audio/AudioTestFiles.h"
#include "tests/support/TestWebSocketServer.h"

#include <fstream>
#include <sstream>

namespace vorel::test {
namespace {

// Each test evaluates script that calls wx functions, lets the recorded callbacks arrive, then
// compares a joined string built in script with the expected one. The shim's sources are read from
// disk and packed with a small entry module that exposes them as the global wx, and the fixture's
// SetUp evaluates that bundle before a test body runs. Completion is polled by runUntil, which
// keeps the main-thread tasks and the script timers moving between checks. The audio fixture
// builds on the first one, replacing the context's media system with one that plays into a
// loopback device, so sound advances when the test renders it.
std::string shimModuleSource(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // Reading through rdbuf leaves the stream's own state flags alone, so good() is still true
    // after the whole file was read and turns false when the open failed.
    EXPECT_TRUE(file.good()) << name;
    return text.str();
}

// The wx functions under test as the global `wx`, with the shim's timers.
std::string wxModulesScript()
{
    // Each name serves twice, as the path of the source under the shim directory and as the
    // module's id in the bundle, so the relative require calls resolve between them.
    packer::ModuleBundle bundle;
    for (const char* name :
        { "common/Native", "common/Timers", "wagame/Callbacks", "wagame/Emitter", "wagame/HostObjects",
            "wagame/HostApis", "wagame/Request", "wagame/FileTransfers", "wagame/Socket", "wagame/Storage",
            "wagame/FileSystemManager", "wagame/InnerAudio", "wagame/Device", "common/CanvasFont", "wagame/Graphics" })
        bundle.modules.push_back({ name, shimModuleSource(name) });
    // The adjacent literals join into one line of script without line breaks, so a line comment
    // inside them would swallow the rest. The exports of the listed modules are copied flat onto
    // wx, and on a shared key the later module wins. The file-system manager goes under wx.fsm
    // instead.
    bundle.modules.push_back({ "test/wx",
        "var timers = require('../common/Timers');"
        "global.setTimeout = timers.setTimeout;"
        "global.wx = {};"
        "['Request', 'FileTransfers', 'Socket', 'Storage', 'InnerAudio', 'Device', 'Graphics'].forEach(function (name) "
        "{"
        "    var m = require('../wagame/' + name);"
        "    Object.keys(m).forEach(function (key) { wx[key] = m[key]; });"
        "});"
        "wx.fsm = require('../wagame/FileSystemManager').manager;" });
    bundle.entry = "test/wx";
    std::string error;
    std::string text = packer::moduleBundleText(bundle, error);
    // A fatal ASSERT cannot be used in a function that returns a value, so a packing error is
    // reported here and the text is returned regardless.
    EXPECT_FALSE(text.empty()) << error;
    return text;
}

class MiniGameApisRuntimeTest : public FsScriptTest {
protected:
    void SetUp() override
    {
        FsScriptTest::SetUp();
        eval(wxModulesScript());
        // A recorder collects outcomes in an array rather than a flag, so a callback that fires
        // twice shows up as "success,success" and fails the string compare. The last result object
        // stays in res.
        eval(R"(
            function recorder() {
                var r = { got: [] };
                r.success = function (res) { r.got.push('success'); r.res = res; };
                r.fail = function (res) { r.got.push('fail'); r.res = res; };
                return r;
            })");
    }
    // Drains the task list and steps the script timers until `condition` holds.
    void runUntil(const std::string& condition)
    {
        test::drainUntil(
            [&] {
                // Timers step 20 ms of script time per check, whatever the real time spent. The
                // condition is evaluated again on each pass, so it must have no side effects.
                context->timers->tick(0.02f);
                return evalString(condition) == "true";
            },
            "never true: " + condition);
    }
};

// Two replies with JSON-looking bodies differ in content type: the application/json one arrives as
// an object, the text/html one stays a string.
TEST_F(MiniGameApisRuntimeTest, RequestParsesJson)
{
    TestResponse json = TestResponse::withBody("{\"level\":3,\"names\":[\"a\",\"b\"]}");
    json.headers.push_back({ "Content-Type", "application/json" });
    server.route("/api/level", json);
    TestResponse page = TestResponse::withBody("{\"not\":\"parsed\"}");
    page.headers.push_back({ "Content-Type", "text/html" });
    server.route("/api/page", page);

    // The data object of this GET ends up in the query, as ?a=1. The header values 0 and '' are
    // both falsy in script, so a plain truth test in the shim would drop them.
    eval("var r = recorder(), p = recorder();"
         "wx.request({ url: '"
        + server.url("/api/level")
        + "', data: { a: 1 }, header: { 'X-Zero': 0, 'X-Empty': '' },"
          " success: r.success, fail: r.fail });"
          "wx.request({ url: '"
        + server.url("/api/page") + "', success: p.success, fail: p.fail });");
    runUntil("r.got.length > 0 && p.got.length > 0");
    EXPECT_EQ("success request:ok 200 3 b",
        evalString("[r.got, r.res.errMsg, r.res.statusCode, r.res.data.level,"
                   " r.res.data.names[1]].join(' ')"));
    EXPECT_EQ("string {\"not\":\"parsed\"}", evalString("typeof p.res.data + ' ' + p.res.data"));
    const std::vector<RecordedRequest> sent = server.requests();
    ASSERT_EQ(2u, sent.size());
    // Both requests are in flight together and may reach the server in either order, so the level
    // request is found by its target. The size check above keeps the indexing in range.
    const RecordedRequest& level = sent[0].target == "/api/level?a=1" ? sent[0] : sent[1];
    EXPECT_EQ("/api/level?a=1", level.target);
    EXPECT_EQ("0", level.header("X-Zero"));
    EXPECT_EQ("", level.header("X-Empty"));
}

TEST_F(MiniGameApisRuntimeTest, DownloadFileReportsProgressAndATempPath)
{
    const std::string body(200000, 'z');
    server.route("/files/big.bin", TestResponse::withBody(body));
    eval("var r = recorder(), progress = [];"
         "var task = wx.downloadFile({ url: '"
        + server.url("/files/big.bin")
        + "', success: r.success, fail: r.fail });"
          "task.onProgressUpdate(function (p) { progress.push(p); });");
    runUntil("r.got.length > 0");
    EXPECT_EQ("success downloadFile:ok 200", evalString("[r.got, r.res.errMsg, r.res.statusCode].join(' ')"));
    EXPECT_EQ("true", evalString("/^user:\\/\\/tmp\\/tmp_.*\\.bin$/.test(r.res.tempFilePath)"))
        << evalString("r.res.tempFilePath");
    // The last report must cover the whole body: 200000 bytes written is 100 percent.
    EXPECT_EQ("true 100 200000",
        evalString("var last = progress[progress.length - 1];"
                   "[progress.length > 0, last.progress, last.totalBytesWritten].join(' ')"));
    EXPECT_EQ("200000", evalString("wx.fsm.readFileSync(r.res.tempFilePath).byteLength"))
        << "the file-system manager reads the downloaded file";
}

TEST_F(MiniGameApisRuntimeTest, UploadFileSendsTheForm)
{
    // The file has to exist before the upload starts, since the upload names it by path. The form
    // then carries the last path component, score.txt, as its filename.
    eval("wx.fsm.writeFileSync('user://user/score.txt', 'SCORE-42');");
    server.route("/up", TestResponse::withBody("stored"));
    eval("var r = recorder();"
         "wx.uploadFile({ url: '"
        + server.url("/up")
        + "', filePath: 'user://user/score.txt', name: 'save',"
          " formData: { slot: '2' }, success: r.success, fail: r.fail });");
    runUntil("r.got.length > 0");
    EXPECT_EQ("success uploadFile:ok stored", evalString("[r.got, r.res.errMsg, r.res.data].join(' ')"));
    ASSERT_EQ(1u, server.requests().size());
    const RecordedRequest sent = server.requests()[0];
    EXPECT_EQ("POST", sent.method);
    EXPECT_NE(std::string::npos, sent.body.find("name=\"save\"; filename=\"score.txt\"")) << sent.body;
    EXPECT_NE(std::string::npos, sent.body.find("SCORE-42"));
    // In a multipart body a blank line separates a part's headers from its value, hence the two
    // line breaks before the 2.
    EXPECT_NE(std::string::npos, sent.body.find("name=\"slot\"\r\n\r\n2\r\n"));
}

// The script drives itself: opening sends, the echo closes, and the close ends the wait. Sending
// from onOpen matters, because the socket is not yet connected when connectSocket returns.
TEST_F(MiniGameApisRuntimeTest, ConnectSocketEchoes)
{
    TestWebSocketServer ws;
    eval("var events = [];"
         "var task = wx.connectSocket({ url: '"
        + ws.url("/echo")
        + "' });"
          "task.onOpen(function () { events.push('open'); task.send({ data: 'ping' }); });"
          "task.onMessage(function (m) { events.push('message ' + m.data); task.close({ code: 1000, reason: 'done' }); "
          "});"
          "task.onClose(function (c) { events.push('close ' + c.code + ' ' + c.reason); });");
    runUntil("events.length >= 3");
    EXPECT_EQ("open,message ping,close 1000 done", evalString("events.join()"));
    // 3 is the CLOSED state of the WebSocket standard.
    EXPECT_EQ("3", evalString("task.readyState"));
    ws.stop();
}

// A socket the server closes hears the server's code and reason, and no error.
TEST_F(MiniGameApisRuntimeTest, ConnectSocketHearsTheServersClose)
{
    TestWebSocketServer ws;
    ws.setHandler([](TestWebSocketPeer& peer, const TestWebSocketMessage&) { peer.close(4001, "bye"); });
    eval("var events = [];"
         "var task = wx.connectSocket({ url: '"
        + ws.url("/")
        + "' });"
          "task.onOpen(function () { events.push('open'); task.send({ data: 'close please' }); });"
          "task.onError(function () { events.push('error'); });"
          "task.onClose(function (c) { events.push('close ' + c.code + ' ' + c.reason); });");
    // Two events end the wait, so an error reported ahead of the close would take the second place
    // and fail the compare.
    runUntil("events.length >= 2");
    EXPECT_EQ("open,close 4001 bye", evalString("events.join()"));
    ws.stop();
}

TEST_F(MiniGameApisRuntimeTest, FileSystemManagerWritesReadsAndStats)
{
    eval("var fsm = wx.fsm; fsm.mkdirSync('user://user/saves', true);"
         "fsm.writeFileSync('user://user/saves/a.txt', 'hello');"
         "fsm.appendFileSync('user://user/saves/a.txt', ' world');");
    EXPECT_EQ("hello world", evalString("fsm.readFileSync('user://user/saves/a.txt', 'utf8')"));
    // The size proves that the append kept the first write: 5 bytes of "hello" plus 6 of " world"
    // make 11.
    EXPECT_EQ("true false 11",
        evalString("var s = fsm.statSync('user://user/saves/a.txt');"
                   "[s.isFile(), s.isDirectory(), s.size].join(' ')"));
    EXPECT_EQ("true", evalString("fsm.statSync('user://user/saves').isDirectory()"));
    // If the read did not throw, the function would return undefined and the compare would fail.
    EXPECT_EQ("fail no such file or directory user://user/none",
        evalString(
            "(function () { try { fsm.readFileSync('user://user/none'); } catch (e) { return e.message; } })()"));
    eval("var r = recorder(); fsm.readdir({ dirPath: 'user://user/saves', success: r.success, fail: r.fail });");
    runUntil("r.got.length > 0");
    EXPECT_EQ("success ok a.txt", evalString("[r.got, r.res.errMsg, r.res.files.join()].join(' ')"));
}

TEST_F(MiniGameApisRuntimeTest, NetworkTypeIsEmptyAndNoChangeIsHeard)
{
    eval("var r = recorder(), changes = 0; wx.getNetworkType({ success: r.success });"
         "wx.onNetworkStatusChange(function () { ++changes; });"
         "var v = recorder(); wx.vibrateShort({ success: v.success });");
    // The two spaces in the expected text surround the empty network type. Nothing is drained
    // first, so both success callbacks must have run by the time this line reads their results.
    EXPECT_EQ(
        "getNetworkType:ok  vibrateShort:ok", evalString("[r.res.errMsg, r.res.networkType, v.res.errMsg].join(' ')"));
    // Pending main-thread tasks get three chances to deliver a change before the count is checked.
    for (int i = 0; i < 3; ++i)
        AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ("0", evalString("changes"));
}

TEST_F(MiniGameApisRuntimeTest, ImagesLoadFromGameFilesAndDataUrls)
{
    // A 1x1 PNG.
    const std::string png
        = "data:image/"
          "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
    // The image bindings are added to the same vorel_native object the shim uses, and must be
    // there before the script creates its first image.
    platform.registerBindings(ScriptBindingGroup::ImageAndCanvas2D, ctx(), vorelNative);
    // The handlers are attached before src is set, so no outcome can be missed. The data URL's
    // payload is also decoded to bytes and written as a file, which gives both sources the same
    // picture.
    eval("var seen = [];"
         "function watch(name) {"
         "  var image = wx.createImage();"
         "  image.onload = function () { seen.push(name + ' load ' + image.width + 'x' + image.height); };"
         "  image.onerror = function () { seen.push(name + ' error'); };"
         "  return image;"
         "}"
         "var fromData = watch('data'); fromData.src = '"
        + png
        + "';"
          "var bytes = Uint8Array.from(vorel_native.btoa_atob(fromData.src.split(',')[1], false), function (c) { "
          "return c.charCodeAt(0); });"
          "wx.fsm.writeFileSync('user://user/dot.png', bytes);"
          "var fromFile = watch('file'); fromFile.src = 'user://user/dot.png';"
          "var missing = watch('missing'); missing.src = 'user://user/none.png';");
    runUntil("seen.length >= 3");
    // The three loads may finish in any order; sorting makes the compare independent of it.
    eval("seen.sort()");
    EXPECT_EQ("data load 1x1,file load 1x1,missing error", evalString("seen.join()"));
    EXPECT_EQ("true true false", evalString("[fromData.complete, fromFile.complete, missing.complete].join(' ')"));
}

class MiniGameAudioRuntimeTest : public MiniGameApisRuntimeTest {
protected:
    void SetUp() override
    {
        MiniGameApisRuntimeTest::SetUp();
        AudioSession::sharedInstance().reset();
        // The factory hands ownership of the device to its caller and keeps a raw pointer, through
        // which the test renders. When the loopback device cannot be opened, that pointer stays
        // null.
        media = std::make_unique<iOSRuntimeServices>(nullptr, [this] {
            std::unique_ptr<LoopbackAudioDevice> made = LoopbackAudioDevice::open(44100);
            device = made.get();
            return made;
        });
        // The context's existing media system is shut down before its replacement is created and
        // initialised.
        context->mediaSystem->destroy();
        context->mediaSystem = media->createMediaSystem(*context);
        context->mediaSystem->init();
        // As a first sound would: the tests render the device from the start.
        AudioMediaSystem::startEngineOf(*context);
        // The factory must have run by now for the pointer to be set, so this check follows the
        // engine start.
        ASSERT_TRUE(device) << "OpenAL's loopback device is missing";
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        media->registerBindings(ScriptBindingGroup::Media, ctx(), vorelNative);
    }
    void TearDown() override
    {
        // The context holds a media system made by media. Members of this class are destroyed
        // before inherited ones, so the context is released here, while media still exists.
        context.reset();
        MiniGameApisRuntimeTest::TearDown();
    }

    std::unique_ptr<iOSRuntimeServices> media;
    // Not owned.
    LoopbackAudioDevice* device { nullptr };
};

TEST_F(MiniGameAudioRuntimeTest, InnerAudioCanPlayPlaysAndEnds)
{
    ToneSpec tone;
    tone.frames = 2205; // 50 ms
    ASSERT_TRUE(writeWav(disk("user/beep.wav"), tone));
    eval("var events = []; var audio = wx.createInnerAudioContext();"
         "['Canplay', 'Play', 'Ended', 'Error'].forEach(function (name) {"
         "    audio['on' + name](function () { events.push(name); });"
         "});"
         "audio.src = 'user://user/beep.wav';");
    test::drainUntil(
        [&] {
            // The whole context is ticked here, not just its timers as in runUntil. Loading needs
            // no rendering, so the device stays untouched until play.
            context->tick(1.0f / 60);
            return evalString("events.length > 0") == "true";
        },
        "never loaded");
    EXPECT_EQ("Canplay", evalString("events.join()"));
    eval("audio.play()");
    test::drainUntil(
        [&] {
            // A loopback device advances by what is rendered from it, so without this call the
            // tone would never end. At 44100 Hz, 1024 frames are about 23 ms, so the 2205 frames
            // take three passes or more.
            device->render(1024);
            context->tick(1.0f / 60);
            return evalString("events.indexOf('Ended') >= 0") == "true";
        },
        "never ended");
    EXPECT_EQ("Canplay,Play,Ended", evalString("events.join()"));
    EXPECT_EQ("false", evalString("audio.obeyMuteSwitch"));
    eval("audio.destroy()");
    EXPECT_EQ("false", evalString("audio.paused")) << "no player after destroy";
}

} // namespace
} // namespace vorel::test
