// The device, network, storage, file and media functions of wx against script
// stand-ins of the runtime's functions: each stand-in records its call in
// `calls` and keeps what it was handed, so that a test can answer as the
// runtime would.
#include "ShimTest.h"

using namespace vorel;

namespace {

// The `var` names are globals, so a test can read them or reassign them between steps, as with
// fsCode and fsAnswer. In the list of fs functions the number is the index of the callback among
// the arguments: it is spliced out before the call is recorded, so copyFile('a', 'b', callback,
// true) is kept as "copyFile a b true". httpRequest gives the new length of `requests` as the
// task's id, so the first request is 1; downloads and uploads have the fixed ids 7 and 8.
const char* const fakeRuntimeScript = R"(
vorel_native.nativeConsole = false;
var native = vorel_native;
var calls = [];
var requests = [];
var store = {};
var fsCode = 0;
var fsAnswer = [];
var fsCalls = [];
var sockets = [];
native.getOption = function () { return null; };
native.getSystemInfo = function () { return '{}'; };
native.getDevicePixelRatio = function () { return 1; };
native.getWindowInnerWidth = function () { return 640; };
native.getWindowInnerHeight = function () { return 360; };
native.createCanvas = function (isMain) { calls.push('createCanvas ' + isMain); return { main: isMain }; };
native.setCanvasStyleWidth = function (v) { calls.push('styleWidth ' + v); };
native.setCanvasStyleHeight = function (v) { calls.push('styleHeight ' + v); };
native.require = function () {};
native.requireSource = function () {};
native.httpRequest = function (url, method, header, body, binary, listener, timeout) {
    requests.push({ url: url, method: method, header: header, body: body, binary: binary, listener: listener,
        timeout: timeout });
    return requests.length;
};
native.abortNetworkTask = function (id) { calls.push('abort ' + id); };
native.localStorageSetItem = function (k, v) { store[k] = String(v); };
native.localStorageGetItem = function (k) { return store.hasOwnProperty(k) ? store[k] : null; };
native.localStorageRemoveItem = function (k) { delete store[k]; };
native.localStorageClear = function () { store = {}; };
native.localStorageGetItemKeyList = function () {
    return JSON.stringify({ keys: Object.keys(store), currentSize: 1, limitSize: 10240 });
};
native.textInput = {
    show: function (mode, id, json) { calls.push('show ' + mode + ' ' + id + ' ' + json); },
    hide: function () { calls.push('hide'); },
    setText: function (text, color) { calls.push('setText ' + text + ' ' + color); }
};
native.startSensor = function (kind, speed) { calls.push('start ' + kind + ' ' + speed); };
native.stopSensor = function (kind) { calls.push('stop ' + kind); };
native.getNetworkType = function () { return ''; };
native.onNetworkStatusChange = function () { calls.push('onNetworkStatusChange'); };
native.vibrate = function (ms) { calls.push('vibrate ' + ms); };
native.WebSocket = function () {
    var socket = this;
    sockets.push(socket);
    socket.open = function (url, protocols, handler) { socket.url = url; socket.protocols = protocols; socket.handler = handler; };
    socket.sent = [];
    socket.send = function (data) { socket.sent.push(data); };
    socket.close = function () { calls.push('socket close'); };
};
// Every fs operation answers at once: success with fsAnswer, or fsCode.
function answerFs(name, callback, args) {
    fsCalls.push(name + ' ' + args.join(' '));
    if (fsCode === 0)
        callback.onSuccess.apply(callback, fsAnswer);
    else
        callback.onError(fsCode);
}
native.fs = {};
[['access', 1], ['appendFileString', 2], ['appendFileBin', 2], ['writeFileString', 2], ['writeFileBin', 2],
 ['readFile', 1], ['renameFile', 2], ['saveFile', 2], ['statFile', 2], ['unlink', 1], ['mkdir', 2], ['rmdir', 2],
 ['readDir', 1], ['getSavedFileList', 0], ['removeSavedFile', 1], ['unzipFile', 2], ['copyFile', 2]].forEach(
    function (row) {
        native.fs[row[0]] = function () {
            var args = Array.prototype.slice.call(arguments);
            var callback = args.splice(row[1], 1)[0];
            answerFs(row[0], callback, args);
        };
    });
native.fs.downloadFile = function (url, path, header, listener) {
    requests.push({ url: url, path: path, header: header, listener: listener });
    return 7;
};
native.fs.uploadFile = function (url, path, name, header, formData, listener) {
    requests.push({ url: url, path: path, name: name, header: header, formData: formData, listener: listener });
    return 8;
};
var images = [];
native.Image = function () {
    var image = this;
    image.imageId = images.length + 1;
    image.width = 0;
    image.height = 0;
    images.push(image);
    image.loadByPath = function (path) { calls.push('image ' + image.imageId + ' path ' + path); };
    image.loadByBase64 = function (text) { calls.push('image ' + image.imageId + ' base64 ' + text.length); };
};
var sources = [];
native.fs.loadFileWithSrc = function (src, listener, extract) {
    sources.push({ src: src, listener: listener, extract: extract });
};
var players = [];
native.NativeAudio = function () {
    var player = this;
    players.push(player);
    player.paused = true;
    player.setCallbackObject = function (events) { player.events = events; };
    player.load = function (path) { calls.push('audio load ' + path); };
    player.onLoadError = function () { calls.push('audio load error'); };
    player.onSetTimeCallback = function (on) { calls.push('time callback ' + on); };
    player.play = function () { calls.push('audio play'); };
    player.destroy = function () { calls.push('audio destroy'); };
};
native.fontMapping = {};
native.gameLoadFont = function (path) {
    return JSON.stringify({ name: path.indexOf('bad') >= 0 ? '' : 'Brush', path: '/disk/' + path });
};
native.getTextHeight = function (font, text, size, bold, italic) {
    calls.push('textHeight ' + [font, text, size, bold, italic].join(' '));
    return 21;
};
native.setFrameRate = function (fps) { calls.push('frameRate ' + fps); };
native.getBatteryInfo = function (listener, async) {
    calls.push('battery ' + async);
    listener.onSuccess('{"level":80,"isCharging":true}');
};
native.setClipboardData = function (text) { calls.push('clipboard ' + text); return text !== 'refused'; };
native.getClipboardData = function () { return 'pasted'; };
native.setKeepScreenOn = function (on) { calls.push('keepScreenOn ' + on); };
native.setScreenBrightness = function (value) { calls.push('brightness ' + value); };
native.getScreenBrightness = function () { return 0.5; };
native.sendInfoToPlugin = function (text) { calls.push('host ' + JSON.parse(text).functionName); };
function recorder() {
    var r = { got: [] };
    r.success = function (res) { r.got.push('success'); r.res = res; };
    r.fail = function (res) { r.got.push('fail'); r.res = res; };
    r.complete = function (res) { r.got.push('complete'); };
    return r;
}
)";

// `text` as a single-quoted script string.
std::string literal(const std::string& text)
{
    // Backslash and single quote get a backslash in front, so a'b becomes 'a\'b'. Other characters
    // go through unchanged; a line break in `text` would end the script string early, so callers
    // pass texts of one line.
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    return out + "'";
}

class MiniGameApis : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        startRuntime(1, fakeRuntimeScript);
        evaluate(BuiltinScriptId::MiniGameShim);
    }
    // Frames enough for the zero-delay timers.
    void settle()
    {
        // A timer joins the list at the next timer pass, so one that is set while another timer's
        // callback runs has to wait for a later frame. Three frames leave room for such a chain.
        for (int i = 0; i < 3; ++i)
            m_runtime->tick();
    }
    std::string logged() const
    {
        // One text for all lines, each closed by a line break, lets a test search for a fragment
        // without knowing which line holds it or what else was logged.
        std::string text;
        for (const auto& line : m_runtime->logLines())
            text += line.text + "\n";
        return text;
    }
};

TEST_F(MiniGameApis, RequestUrlAndBodyByMethodAndData)
{
    // Without a method the request is a GET and its data goes into the url: after '?' or, when the
    // url has a query already, after '&'. The body is then empty, and empty data adds no bare '?'.
    // The method goes out in upper case. An object is sent as JSON by POST, but as form pairs when
    // the header names the form type, and also by PUT without such a header. A string is the body
    // as it stands.
    struct {
        const char* options;
        const char* url;
        const char* method;
        const char* body;
    } cases[] = {
        { "{ url: 'http://h/a', data: { a: 1 } }", "http://h/a?a=1", "GET", "" },
        { "{ url: 'http://h/a?x=2', data: { a: 1, b: 'c d' } }", "http://h/a?x=2&a=1&b=c%20d", "GET", "" },
        { "{ url: 'http://h/a', data: 'q=1' }", "http://h/a?q=1", "GET", "" },
        { "{ url: 'http://h/a', data: '' }", "http://h/a", "GET", "" },
        { "{ url: 'http://h/a', method: 'post', data: { a: 1 } }", "http://h/a", "POST", "{\"a\":1}" },
        { "{ url: 'http://h/a', method: 'POST', data: { a: 1, b: 2 },"
          " header: { 'Content-Type': 'application/x-www-form-urlencoded' } }",
            "http://h/a", "POST", "a=1&b=2" },
        { "{ url: 'http://h/a', method: 'PUT', data: { a: 1 } }", "http://h/a", "PUT", "a=1" },
        { "{ url: 'http://h/a', method: 'POST', data: 'raw text' }", "http://h/a", "POST", "raw text" },
        { "{ url: 'http://h/a', method: 'POST' }", "http://h/a", "POST", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // Each case appends one request, so the last entry is the one to check. The requests stay
        // in the list, and the count after the loop relies on that.
        eval(std::string("wx.request(") + c.options + ")");
        EXPECT_EQ(c.url, evalString("requests[requests.length - 1].url"));
        EXPECT_EQ(c.method, evalString("requests[requests.length - 1].method"));
        EXPECT_EQ(c.body, evalString("requests[requests.length - 1].body"));
    }
    // The first case gave neither a timeout nor a responseType, so these are the defaults that the
    // runtime is handed.
    EXPECT_EQ("1000000,false", evalString("[requests[0].timeout, requests[0].binary].join()"));
    // The elements are evaluated from left to right: wx.request({}) runs first, then the nine
    // requests of the cases are taken off the length. The 0 shows that the call added no request.
    EXPECT_EQ("undefined,0", evalString("[typeof wx.request({}), requests.length - 9].join()"))
        << "nothing without a url";

    // The view starts at offset 1 of a three-byte buffer, so the body must be 2,3. Sending the
    // underlying buffer instead of the view's range would give 1,2,3.
    eval("wx.request({ url: 'http://h/b', method: 'POST', data: new DataView(new Uint8Array([1, 2, 3]).buffer, 1),"
         " responseType: 'arraybuffer' })");
    EXPECT_EQ("true,2,3,true",
        evalString("var last = requests[requests.length - 1];"
                   "[last.body instanceof Uint8Array, Array.from(last.body), last.binary].join()"))
        << "a DataView goes as a byte view of its bytes";
}

TEST_F(MiniGameApis, HeaderValuesGoOutAsTheirText)
{
    // The falsy values '', 0 and false must survive as text, while undefined and null drop their
    // header. A test for mere truthiness in the shim would lose the first three. The content type
    // is sent a second time under its lower-case name. The comparison is on the JSON text, so the
    // order of the keys counts too, with the added one at the end.
    eval("wx.request({ url: 'http://h/', header: { A: '', B: 0, C: false, D: undefined, E: null, F: 12,"
         " 'Content-Type': 'text/plain' } })");
    EXPECT_EQ(R"({"A":"","B":"0","C":"false","F":"12","Content-Type":"text/plain","content-type":"text/plain"})",
        evalString("requests[0].header"));
}

TEST_F(MiniGameApis, RequestAnswersByContentTypeAndDataType)
{
    // `data` is JSON, so that an object and a string that looks like one differ: {"a":1} was
    // parsed, "{\"a\":1}" with outer quotes was left as text. The rows show that a body is parsed
    // when the type is JSON, and also when the headers name no type or cannot be read themselves.
    // Another content type or dataType 'text' keeps the text.
    struct {
        const char* options; // beyond the url
        const char* headers; // the JSON the runtime reports
        const char* body;
        const char* data; // JSON of the data the game gets
    } cases[] = {
        { "", "{\"Content-Type\":\"application/json; charset=utf-8\"}", "{\"a\":[1,2]}", "{\"a\":[1,2]}" },
        { "", "{}", "{\"a\":1}", "{\"a\":1}" },
        { "", "{\"content-type\":\"text/html\"}", "{\"a\":1}", "\"{\\\"a\\\":1}\"" },
        { "dataType: 'text',", "{\"content-type\":\"application/json\"}", "{\"a\":1}", "\"{\\\"a\\\":1}\"" },
        { "", "{\"content-type\":\"application/json\"}", "", "\"\"" },
        // Not JSON although it should be: success with the text (was: neither success nor fail).
        { "", "{\"content-type\":\"application/json\"}", "<html>oops", "\"<html>oops\"" },
        { "", "not json", "[3]", "[3]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.headers) + " " + c.body);
        // The options stand in front of the url, so a row that has some must end them with a
        // comma.
        eval(std::string("var r = recorder(); wx.request({") + c.options
            + " url: 'http://h/', success: r.success, fail: r.fail, complete: r.complete });"
              "var l = requests[requests.length - 1].listener;");
        // The header call has to come before the success call: it brings the status 201 that the
        // result carries, as onSuccess hands over just the url and the body.
        eval(std::string("l.onHeader(") + literal(c.headers) + ", 201);");
        eval(std::string("l.onSuccess('http://h/', ") + literal(c.body) + ");");
        EXPECT_EQ("success,complete", evalString("r.got.join()"));
        EXPECT_EQ(c.data, evalString("JSON.stringify(r.res.data)"));
        EXPECT_EQ("request:ok 201", evalString("r.res.errMsg + ' ' + r.res.statusCode"));
    }
    // The message after << is evaluated only when the check has failed, so front() is not called
    // on an empty list.
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

TEST_F(MiniGameApis, RequestTaskHeadersAbortAndFailures)
{
    // abort() passes the task's id to the runtime, and the runtime confirms through onAbort. The
    // two together must give a single fail and a single complete, so an answer on both occasions
    // would show up as doubled entries in `got`.
    eval("var r = recorder(); var headers = [];"
         "var task = wx.request({ url: 'http://h/', fail: r.fail, complete: r.complete });"
         "task.onHeadersReceived(function (h) { headers.push(JSON.stringify(h)); });"
         "requests[0].listener.onHeader('{\"X\":\"1\"}', 200); task.abort(); requests[0].listener.onAbort();");
    EXPECT_EQ(R"({"header":{"X":"1"},"cookies":[]})", evalString("headers.join()"));
    EXPECT_EQ("abort 1", evalString("calls[calls.length - 1]"));
    EXPECT_EQ("fail,complete request:fail abort", evalString("r.got.join() + ' ' + r.res.errMsg"));

    // The error text of the runtime reaches the game unchanged as errMsg, whereas a timeout gives
    // the plain "request:fail". The indexes 1 and 2 count on each wx.request here adding exactly
    // one entry.
    eval("r = recorder(); wx.request({ url: 'http://h/', fail: r.fail }); "
         "requests[1].listener.onError('{\"code\":7}');");
    EXPECT_EQ("{\"code\":7}", evalString("r.res.errMsg"));
    eval("r = recorder(); wx.request({ url: 'http://h/', fail: r.fail }); requests[2].listener.onTimeout('{}');");
    EXPECT_EQ("request:fail", evalString("r.res.errMsg"));
}

TEST_F(MiniGameApis, DownloadFileReportsProgressAndItsPath)
{
    // A wrong protocol and a url that is not a string are both answered through fail, without a
    // frame in between, and before the runtime is asked: `requests` is still empty after both.
    eval("var r = recorder(); wx.downloadFile({ url: 'ftp://h/a', fail: r.fail });");
    EXPECT_EQ("downloadFile: fail protocol must be http or https:fail", evalString("r.res.errMsg"));
    eval("r = recorder(); wx.downloadFile({ url: 5, fail: r.fail });");
    EXPECT_EQ("downloadFile:fail parameter.url should be String instead of Number", evalString("r.res.errMsg"));
    EXPECT_EQ("0", evalString("requests.length"));

    // The percentage is the written bytes over the total: 1 of 4 gives 25, 4 of 4 gives 100. The
    // progress events reach the game during the call, unlike the success, which waits for a timer.
    eval("r = recorder(); var progress = [];"
         "var task = wx.downloadFile({ url: 'http://h/a.png', header: { K: 0 }, success: r.success });"
         "task.onProgressUpdate(function (p) { progress.push(p.progress + ':' + p.totalBytesWritten); });"
         "var l = requests[0].listener; l.onHeader('{\"Content-Length\":\"4\"}', 200); l.onProgress(1, 4);"
         "l.onProgress(4, 4); l.onSuccess('/disk/tmp_1.png', 'user://tmp/tmp_1.png');");
    // No filePath was given. join() writes '', null and undefined alike as nothing, so the empty
    // middle entry shows the lack of a path but not which of these was passed.
    EXPECT_EQ(
        R"(http://h/a.png,,{"K":"0"})", evalString("[requests[0].url, requests[0].path, requests[0].header].join()"));
    EXPECT_EQ("25:1,100:4", evalString("progress.join()"));
    EXPECT_EQ("", evalString("r.got.join()")) << "success is deferred";
    settle();
    EXPECT_EQ("downloadFile:ok,user://tmp/tmp_1.png,false,200",
        evalString("[r.res.errMsg, r.res.tempFilePath, 'filePath' in r.res, r.res.statusCode].join()"));

    // The reverse case: with a filePath the result has filePath and no tempFilePath. The listener
    // is requests[1] because the two refused calls at the start added nothing.
    eval("r = recorder(); wx.downloadFile({ url: 'https://h/b', filePath: 'user://user/b', success: r.success });"
         "requests[1].listener.onSuccess('/disk/b', 'user://user/b');");
    settle();
    EXPECT_EQ("user://user/b,false", evalString("[r.res.filePath, 'tempFilePath' in r.res].join()"));
}

TEST_F(MiniGameApis, UploadFileSendsTheFormAndNeedsItsParameters)
{
    // A missing `name` is an exception and not a fail callback, so the call is wrapped to hand
    // back the message of the error.
    EXPECT_EQ("uploadFile param incomplete",
        evalString("(function () { try { wx.uploadFile({ url: 'http://h/', filePath: 'user://user/a' }); }"
                   " catch (e) { return e.message; } })()"));
    eval("var r = recorder(); var task = wx.uploadFile({ url: 'http://h/up', filePath: 'user://user/a', name: 'file',"
         " formData: { user: 'me' }, success: r.success, fail: r.fail });"
         "requests[0].listener.onSuccess('stored');");
    EXPECT_EQ(R"(file,{},{"user":"me"},8)",
        evalString("[requests[0].name, requests[0].header, requests[0].formData, task.taskId].join()"));
    // The listener got no onHeader call, so the 200 does not come from the runtime; a successful
    // upload reports it by itself. The success is not deferred as it is for a download.
    EXPECT_EQ("uploadFile:ok,stored,200", evalString("[r.res.errMsg, r.res.data, r.res.statusCode].join()"));
    eval("r = recorder(); wx.uploadFile({ url: 'http://h/', filePath: 'a', name: 'f', fail: r.fail });"
         "requests[1].listener.onError('{}');");
    EXPECT_EQ("upload failed", evalString("r.res.errMsg"));
}

TEST_F(MiniGameApis, StorageKeepsJsonTexts)
{
    // The type is part of the check because a missing key must read as an empty string; the null
    // that the native function gives would show as "object:null".
    EXPECT_EQ("string:", evalString("var v = wx.getStorageSync('missing'); typeof v + ':' + v"));
    // Values are stored as JSON, and undefined as the JSON of an empty string, so that it can be
    // read back. `bad` is written straight into the store, since setStorageSync would turn it into
    // valid JSON.
    eval("wx.setStorageSync('n', { a: [1, 'x'] }); wx.setStorageSync('u', undefined); store.bad = '{oops';");
    EXPECT_EQ(R"({"a":[1,"x"]}|"")", evalString("store.n + '|' + store.u"));
    // `bad` is checked through typeof because join() prints undefined as nothing, which would look
    // the same as the empty string of 'u'.
    EXPECT_EQ("x,,undefined",
        evalString("[wx.getStorageSync('n').a[1], wx.getStorageSync('u'),"
                   " typeof wx.getStorageSync('bad')].join()"));
    // Text that cannot be parsed does not throw in the synchronous call; it gives undefined and
    // leaves a log line that names the key.
    EXPECT_NE(std::string::npos, logged().find("getStorageSync(bad)")) << logged();

    // The cases share one store and depend on their order: the first reads the 'n' that was set
    // above, removeStorage takes the 'k' of an earlier row, and clearStorage has to stay last
    // because it empties what the others use.
    struct {
        const char* call;
        const char* outcome;
    } cases[] = {
        { "wx.getStorage({ key: 'n', success: r.success, fail: r.fail })", "success getStorage:ok" },
        { "wx.getStorage({ key: 'missing', success: r.success, fail: r.fail })",
            "fail getStorage:fail data not found" },
        { "wx.getStorage({ key: 3, success: r.success, fail: r.fail })", "fail getStorage:fail" },
        { "wx.setStorage({ key: 'k', data: 2, success: r.success })", "success setStorage:ok" },
        { "wx.setStorage({ data: 2, fail: r.fail })", "fail setStorage:fail" },
        { "wx.removeStorage({ key: 'k', success: r.success })", "success removeStorage:ok" },
        { "wx.getStorageInfo({ success: r.success })", "success getStorageInfo:ok" },
        { "wx.clearStorage({ success: r.success })", "success clearStorage:ok" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The outcome is read in the same script as the call, so these callbacks must run before
        // the wx function returns.
        EXPECT_EQ(
            c.outcome, evalString(std::string("var r = recorder();") + c.call + "; r.got[0] + ' ' + r.res.errMsg"));
    }
    // "getStorage:fail" is 15 characters long; what follows it in the message is cut off and not
    // compared. The asynchronous call reports the broken JSON through fail, where the synchronous
    // one gave undefined.
    EXPECT_EQ("fail getStorage:fail",
        evalString("store.bad = '{'; r = recorder(); wx.getStorage({ key: 'bad', fail: r.fail });"
                   "r.got[0] + ' ' + r.res.errMsg.slice(0, 15)"));
    // clearStorage emptied the store in the loop, so the `bad` that was set just above is the one
    // key left.
    EXPECT_EQ("bad", evalString("wx.getStorageInfoSync().keys.join()"));
}

TEST_F(MiniGameApis, TwoShowKeyboardsBeforeTheHeightSendOneShowAndBothSucceed)
{
    // Neither call has an answer yet, so the second joins the first instead of sending its own
    // show. The options that go to the runtime are those of the first call.
    eval("var a = recorder(), b = recorder(), c = recorder();"
         "wx.showKeyboard({ defaultValue: 'hi', maxLength: 5, success: a.success });"
         "wx.showKeyboard({ success: b.success });");
    EXPECT_EQ(R"(show 3 -1 {"defaultValue":"hi","maxLength":5})", evalString("calls.join('|')"));
    // Notification 1 brings the height of the keyboard. It answers the whole waiting batch, so
    // both callers get the same 300.
    eval("native.textInput.wxnotify(1, 300);");
    EXPECT_EQ(
        "success,success 300,300", evalString("a.got.concat(b.got).join() + ' ' + a.res.height + ',' + b.res.height"));

    // With the keyboard up there is no new notification to wait for: the call succeeds on a later
    // timer with the height that is already known.
    eval("wx.showKeyboard({ success: c.success });");
    EXPECT_EQ("1", evalString("calls.length")) << "the bar is up: no second show";
    settle();
    EXPECT_EQ("success 300", evalString("c.got.join() + ' ' + c.res.height"));

    // A batch that was waiting when the bar was hidden is answered first.
    eval("var d = recorder(), e = recorder(); wx.hideKeyboard({});"
         "wx.showKeyboard({ fail: d.fail }); wx.hideKeyboard({}); wx.showKeyboard({ success: e.success });"
         "native.textInput.wxnotify(1, 0); native.textInput.wxnotify(1, 250);");
    // A hide between two shows separates them into batches. The height 0 goes to the older one,
    // which fails with 0 in its message and result, and the 250 that follows goes to the newer
    // one, which succeeds.
    EXPECT_EQ("fail showKeyboard:fail 0|success 250",
        evalString("d.got + ' ' + d.res.errMsg + ' ' + d.res.height + '|' + "
                   "e.got + ' ' + e.res.height"));

    // Notifications 2, 3 and 4 carry the text to the input, confirm and complete handlers. The
    // confirm result has an inputId as well, 0 here.
    eval("var seen = []; wx.onKeyboardInput(function (r) { seen.push('input ' + r.value); });"
         "wx.onKeyboardConfirm(function (r) { seen.push('confirm ' + r.value + ' ' + r.inputId); });"
         "wx.onKeyboardComplete(function (r) { seen.push('complete ' + r.value); });"
         "native.textInput.wxnotify(2, 'ab'); native.textInput.wxnotify(3, 'ab'); native.textInput.wxnotify(4, 'ab');"
         "wx.updateKeyboard({ value: 'new' });");
    EXPECT_EQ("input ab,confirm ab 0,complete ab", evalString("seen.join()"));
    EXPECT_EQ("setText new 0", evalString("calls[calls.length - 1]"));
}

TEST_F(MiniGameApis, ASecondAccelerometerHandlerReplacesTheFirst)
{
    eval("var seen = [];"
         "wx.onAccelerometerChange(function (r) { seen.push('first ' + r.x); });"
         "wx.onAccelerometerChange(function (r) { seen.push('second ' + r.x); });");
    // Sensor readings arrive as a host message: the value is a JSON text whose `cmd` picks the
    // handler and whose `data` is what the handler gets.
    m_runtime->answer("RTGlobalEvent", R"({"cmd":"AccelerometerChange","data":{"x":0.5}})");
    EXPECT_EQ("second 0.5", evalString("seen.join()"));
    // Registering a handler is what starts the sensor, and the second registration must not start
    // it again.
    EXPECT_EQ("start 1 3", evalString("calls.join()")) << "started once";
    eval("wx.stopAccelerometer({}); wx.stopAccelerometer({}); wx.startAccelerometer({ interval: 'game' });"
         "wx.startCompass({ interval: 'ui' }); wx.startGyroscope({ interval: 'ui' }); wx.startGyroscope({});"
         "wx.stopDeviceMotionListening({}); wx.onDeviceMotionChange(function () {});");
    // Two stops in a row send one "stop 1". The interval sets the speed: 'game' gives 1, 'ui'
    // gives 2 and none gives 3, yet the compass stays at 3 although 'ui' was asked for. The
    // gyroscope is started again without a stop in between. Stopping device motion is passed on
    // although it was not running, and registering its handler sends no start, so the list ends
    // with "stop 3".
    EXPECT_EQ("start 1 3,stop 1,start 1 1,start 2 3,start 4 2,start 4 3,stop 3", evalString("calls.join()"));
    // The wording is compared letter by letter, and the type at its end is that of the value
    // passed.
    EXPECT_EQ("onAccelerometerChange should accepts a function instead of String",
        evalString("(function () { try { wx.onAccelerometerChange('x'); } catch (e) { return e.message; } })()"));
}

TEST_F(MiniGameApis, FileSystemErrorTextsByCode)
{
    struct {
        int code;
        const char* call;
        const char* errMsg;
    } cases[] = {
        { 1, "fsm.access({ path: 'user://user/a', fail: r.fail })", "fail no such file or directory user://user/a" },
        { 2, "fsm.removeSavedFile({ filePath: 'x', fail: r.fail })", "fail file not exist x" },
        { 3, "fsm.readdir({ dirPath: 'f', fail: r.fail })", "fail not a directory f" },
        { 4, "fsm.rmdir({ dirPath: 'd', fail: r.fail })", "fail directory not empty d" },
        { 5, "fsm.appendFile({ filePath: 'd', data: 'x', fail: r.fail })", "fail illegal operation on a directory d" },
        { 6, "fsm.copyFile({ srcPath: 'a', destPath: 'user://tmp/b', fail: r.fail })",
            "fail permission denied a -> user://tmp/b" },
        { 7, "fsm.mkdir({ dirPath: 'd', fail: r.fail })", "fail file already exists d" },
        { 8, "fsm.unlink({ filePath: 'd', fail: r.fail })", "fail operation not permitted d" },
        { 1, "fsm.rename({ oldPath: 'a', newPath: 'b', fail: r.fail })",
            "fail no such file or directory , rename a -> b" },
        { 1, "fsm.unzip({ zipFilePath: 'z', targetPath: 't', fail: r.fail })",
            "fail no such file or directory , unzip z -> t" },
        { 0, "fsm.mkdir({ dirPath: 3, fail: r.fail })",
            "mkdir:fail parameter error: parameter.dirPath should be String instead of Number;" },
        { 0, "fsm.stat(null)", "" },
    };
    eval("var fsm = wx.getFileSystemManager();");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh recorder for each case keeps an earlier result from passing for this one: `res`
        // stays undefined when no callback ran, which the next line turns into ''.
        eval("fsCode = " + std::to_string(c.code) + "; var r = recorder();" + c.call);
        EXPECT_EQ(c.errMsg, evalString("r.res ? r.res.errMsg : ''"));
    }
    // stat(null) has no options and so no fail callback to call; its error text is found in the
    // log instead.
    EXPECT_NE(
        std::string::npos, logged().find("stat:fail parameter error: parameter should be Object instead of Null;"));

    // The synchronous forms throw an error with the same texts that the others put into errMsg.
    // The first two rows fail on their arguments, before the code 1 could matter.
    struct {
        int code;
        const char* call;
        const char* thrown;
    } syncCases[] = {
        { 1, "fsm.readFileSync('a', 'latin1')", "readFileSync with encoding(latin1) not support" },
        { 1, "fsm.readFileSync(3)", "filePath must be a string" },
        { 1, "fsm.statSync('user://user/x')", "fail no such file or directory user://user/x" },
        { 6, "fsm.copyFileSync('a', 'b')", "fail permission denied a -> b" },
        { 1, "fsm.renameSync('a', 'b')", "fail no such file or directory , rename a -> b" },
    };
    for (const auto& c : syncCases) {
        SCOPED_TRACE(c.call);
        eval("fsCode = " + std::to_string(c.code));
        // The wrapper returns 'no throw' when the call goes through, so a missing exception shows
        // as a plain text mismatch and does not break the script.
        EXPECT_EQ(c.thrown,
            evalString(std::string("(function () { try { ") + c.call
                + "; return 'no throw'; } catch (e) { return e.message; } })()"));
    }
    EXPECT_EQ("", evalString("fsCalls.filter(function (c) { return c.indexOf('readFile') === 0; }).join()"))
        << "an unsupported encoding reads nothing";
}

TEST_F(MiniGameApis, FileSystemResultsAndStats)
{
    eval("var fsm = wx.getFileSystemManager();"
         "fsAnswer = ['{\"mode\":33188,\"size\":5,\"lastAccessedTime\":1,\"lastModifiedTime\":2}', false];");
    EXPECT_EQ("true,false,5,2",
        evalString("var s = fsm.statSync('user://user/a');"
                   "[s.isFile(), s.isDirectory(), s.size, s.lastModifiedTime].join()"));
    // With true as the second argument the JSON is a flat list in which paths and stats alternate,
    // and the shim pairs them up. A path without a leading slash gets one, "a.txt" to "/a.txt",
    // while "/" stays as it is.
    eval("fsAnswer = ['[\"a.txt\",{\"mode\":33188,\"size\":5},\"/\",{\"mode\":16877,\"size\":0}]', true];");
    EXPECT_EQ("/a.txt:true:false,/:false:true",
        evalString("fsm.statSync('user://user', true).map(function (e) {"
                   " return e.path + ':' + e.stats.isFile() + ':' + e.stats.isDirectory(); }).join()"));
    // The fsAnswer of the step before is still in place, so the same two entries arrive, this time
    // through the success callback.
    eval("var r = recorder(); wx.stat({ path: 'user://user', recursive: true, success: r.success });");
    EXPECT_EQ("ok 2", evalString("r.res.errMsg + ' ' + r.res.stats.length"));
    // The first true is `recursive`. The last argument marks a call with callbacks; the
    // synchronous functions pass false in its place, as the write and read calls below show.
    EXPECT_EQ("statFile user://user true true", evalString("fsCalls[fsCalls.length - 1]"));

    eval("fsAnswer = ['[\"x\",\"y\"]']; r = recorder(); wx.readdir({ dirPath: 'user://user', success: r.success });");
    EXPECT_EQ("ok x,y", evalString("r.res.errMsg + ' ' + r.res.files.join()"));
    eval("fsAnswer = [null]; r = recorder(); wx.readFile({ filePath: 'e', encoding: 'utf8', success: r.success });");
    EXPECT_EQ("ok string", evalString("r.res.errMsg + ' ' + typeof r.res.data")) << "an empty file reads as ''";
    // The type of the data picks the native function: a string goes to writeFileString, a byte
    // array to writeFileBin, where two zero bytes are recorded as "0,0". readFile gets 1 when no
    // encoding is given and 0 for text. slice(-4) leaves out the calls recorded before these four.
    eval("fsAnswer = []; fsm.writeFileSync('user://user/t', 'text'); fsm.writeFileSync('user://user/b', new "
         "Uint8Array(2));"
         "fsm.readFileSync('user://user/t'); fsm.readFileSync('user://user/t', 'utf-8');");
    EXPECT_EQ("writeFileString user://user/t text false|writeFileBin user://user/b 0,0 false|readFile user://user/t 1 "
              "false|readFile user://user/t 0 false",
        evalString("fsCalls.slice(-4).join('|')"));
    eval("fsAnswer = ['user://cache/tmp_1']; r = recorder(); wx.saveFile({ tempFilePath: 'user://tmp/tmp_1', success: "
         "r.success });");
    EXPECT_EQ("ok user://cache/tmp_1", evalString("r.res.errMsg + ' ' + r.res.savedFilePath"));
    EXPECT_EQ("true", evalString("fsm.accessSync('user://user')"));
}

TEST_F(MiniGameApis, NetworkTypeIsEmptyAndVibrationSucceeds)
{
    eval("var r = recorder(), changes = []; wx.getNetworkType({ success: r.success });"
         "wx.onNetworkStatusChange(function (c) { changes.push(c); });"
         "wx.onNetworkStatusChange(function (c) { changes.push(c); });");
    EXPECT_EQ("getNetworkType:ok,", evalString("[r.res.errMsg, r.res.networkType].join()"));
    EXPECT_EQ("onNetworkStatusChange", evalString("calls.join()")) << "the native listener is registered once";
    eval("var v = recorder(), l = recorder(); wx.vibrateShort({ success: v.success }); wx.vibrateLong({ success: "
         "l.success });");
    EXPECT_EQ("vibrateShort:ok vibrateLong:ok", evalString("v.res.errMsg + ' ' + l.res.errMsg"));
    // `calls` was not cleared, so the registration from above still leads the list. The two
    // vibrations differ only in the length they ask for, 15 against 400.
    EXPECT_EQ("onNetworkStatusChange,vibrate 15,vibrate 400", evalString("calls.join()"));
}

TEST_F(MiniGameApis, SocketTaskStatesAndTheCurrentSocket)
{
    // The task exists and success is reported before the runtime has opened the connection, so
    // readyState is 0 and a send at this point must fail without reaching the socket.
    eval("var r = recorder(), events = [];"
         "var task = wx.connectSocket({ url: 'ws://h/', protocols: ['a', 'b'], success: r.success });"
         "wx.onSocketMessage(function (m) { events.push('message ' + m.data); });"
         "task.onClose(function (c) { events.push('close ' + c.code + ' ' + c.reason); });"
         "var s = recorder(); task.send({ data: 'early', fail: s.fail });");
    EXPECT_EQ("connectSocket:ok 1 a,b 0",
        evalString("[r.res.errMsg, r.res.socketTaskId, sockets[0].protocols,"
                   " task.readyState].join(' ')"));
    EXPECT_EQ("SocketTask.send:fail SocketTask.readState is not OPEN", evalString("s.res.errMsg"));
    // onOpen moves the task to state 1. wx.sendSocketMessage names no task and goes to the current
    // one; likewise the message reaches the handler that was set on wx and not on the task.
    eval("sockets[0].handler.onOpen(); sockets[0].handler.onMsg('hi'); s = recorder();"
         "wx.sendSocketMessage({ data: 'up', success: s.success });");
    EXPECT_EQ("1 sendSocket:ok up", evalString("[task.readyState, s.res.errMsg, sockets[0].sent.join()].join(' ')"));
    // Closing takes two steps: the call asks the runtime and sets state 2, and the runtime's
    // onClose then sets state 3.
    eval("var c = recorder(); wx.closeSocket({ code: 1000, reason: 'bye', success: c.success });");
    EXPECT_EQ("2 closeSocket:ok socket close", evalString("[task.readyState, c.res.errMsg, calls.join()].join(' ')"));
    eval("sockets[0].handler.onClose(1000, '', true); wx.sendSocketMessage({ data: 'after' });");
    // The runtime reported an empty reason, so the "bye" in the event is the one that closeSocket
    // was given.
    EXPECT_EQ("message hi,close 1000 bye", evalString("events.join()"));
    EXPECT_EQ("3 up", evalString("task.readyState + ' ' + sockets[0].sent.join()")) << "a closed task is not current";
    // The ids keep counting up after a close, so a new task does not take over the id of the old
    // one.
    EXPECT_EQ("2", evalString("wx.connectSocket({ url: 'ws://h/2' }).socketTaskId"));
}

TEST_F(MiniGameApis, TheFirstCanvasIsTheMainOneAndFillsTheWindow)
{
    // The `var` inside the evaluated text makes `other` a global, which the last check of this
    // test uses again.
    EXPECT_EQ("true 640x360,false",
        evalString("var main = wx.createCanvas(), other = wx.createCanvas();"
                   "[main.main + ' ' + main.width + 'x' + main.height, other.main].join()"));
    // Only the first canvas gets a style size, taken from the window; the second is created and
    // left alone.
    EXPECT_EQ("createCanvas true,styleWidth 640,styleHeight 360,createCanvas false", evalString("calls.join()"));
    EXPECT_EQ("function", evalString("typeof other.toTempFilePath"));
}

TEST_F(MiniGameApis, ImagesShareOneLoadPerSourceAndFireTheirEvents)
{
    // `watch` sets both ways of listening, the onload property and addEventListener, so that their
    // order can be seen. The third image has its data in the url and must not ask for a source at
    // all.
    eval("var seen = [];"
         "function watch(image, name) {"
         "  image.onload = function (e) { seen.push(name + ' onload ' + e.type + ' ' + (e.target === image)); };"
         "  image.addEventListener('load', function () { seen.push(name + ' listener ' + image.complete); });"
         "  image.onerror = function (e) { seen.push(name + ' onerror ' + e.type); };"
         "  return image;"
         "}"
         "var a = watch(wx.createImage(), 'a'), b = watch(wx.createImage(), 'b'), c = watch(wx.createImage(), 'c');"
         "a.src = 'img/hero.png'; b.src = 'img/hero.png'; c.src = 'data:image/png;base64,AAAA';");
    EXPECT_EQ("1 img/hero.png false", evalString("[sources.length, sources[0].src, sources[0].extract].join(' ')"))
        << "one load for both images";
    // The text is passed on with its "data:image/png;base64," prefix: 22 characters and the 4 of
    // the data make 26.
    EXPECT_EQ("image 3 base64 26", evalString("calls.join()"));
    EXPECT_EQ("1 2 true", evalString("[a.nativeId, b.nativeId, a.nativeImage === images[0]].join(' ')"));

    // One answer hands the path to both native images. The native onload is then fired for the
    // first image alone, which is why `b` does not appear in `seen`: each image waits for its own
    // decoding.
    eval("sources[0].listener.onSuccess('/disk/img/hero.png'); images[0].onload();");
    EXPECT_EQ("image 3 base64 26,image 1 path /disk/img/hero.png,image 2 path /disk/img/hero.png",
        evalString("calls.join()"));
    // The property runs before the listener, and `complete` is already true when the listener
    // reads it.
    EXPECT_EQ("a onload load true,a listener true", evalString("seen.join()"));

    // The data url added no entry to `sources`, so the shared load of the missing file is
    // sources[1]. Its one error must reach both images.
    eval("seen = []; a.src = 'http://h/missing.png'; b.src = 'http://h/missing.png';"
         "sources[1].listener.onError('{\"code\":404}');");
    EXPECT_EQ("", evalString("seen.join()")) << "errors fire on a later tick";
    settle();
    EXPECT_EQ("a onerror error,b onerror error", evalString("seen.join()"));
    EXPECT_NE(std::string::npos, logged().find("Downloading http://h/missing.png FAILED. error: {\"code\":404}"));

    // Sources named like Object's own properties load like any other.
    eval("a.src = 'constructor'; b.src = '__proto__';");
    // Kept in a plain object, a lookup of 'constructor' would find an inherited value and take the
    // load for one already under way. Two further entries in `sources` show that both were really
    // asked for.
    EXPECT_EQ("constructor __proto__", evalString("[sources[2].src, sources[3].src].join(' ')"));
}

TEST_F(MiniGameApis, FontsTextHeightAndFrameRate)
{
    EXPECT_EQ("Brush null /disk/fonts/brush.ttf",
        evalString("[wx.loadFont('fonts/brush.ttf'), String(wx.loadFont('fonts/bad.ttf')), "
                   "native.fontMapping.Brush].join(' ')"));
    // Without a text the height is 0 and the runtime is not asked, so the list below has two
    // measurements for three calls.
    EXPECT_EQ("0 21 21",
        evalString("[wx.getTextLineHeight({}), wx.getTextLineHeight({ text: 'Hi' }),"
                   " wx.getTextLineHeight({ text: 'Yo', fontFamily: 'Brush', fontSize: 30,"
                   " fontWeight: 'bold', fontStyle: 'italic' })].join(' ')"));
    eval("wx.setPreferredFramesPerSecond(30);");
    // Arial and 19 are the defaults for what the options leave out. 'Brush' is replaced by its
    // path in fontMapping, so this depends on the loadFont call above.
    EXPECT_EQ("textHeight Arial Hi 19 false false,textHeight /disk/fonts/brush.ttf Yo 30 true true,frameRate 30",
        evalString("calls.join()"));
}

TEST_F(MiniGameApis, InnerAudioLoadsTheNewestSource)
{
    // Both sources are asked for, and the answers come in the order of the requests. The player
    // must load b.mp3 alone, since the first answer belongs to a src that has been replaced by
    // then.
    eval("var audio = wx.createInnerAudioContext(), events = [];"
         "audio.onCanplay(function () { events.push('canplay'); });"
         "audio.onError(function (e) { events.push('error ' + e.errMsg + ' ' + e.errCode); });"
         "audio.onTimeUpdate(function () {});"
         "audio.src = 'a.mp3'; audio.src = 'b.mp3';"
         "sources[0].listener.onSuccess('/disk/a.mp3'); sources[1].listener.onSuccess('/disk/b.mp3');");
    EXPECT_EQ("time callback true,audio load /disk/b.mp3", evalString("calls.join()"))
        << "the older source's answer is ignored";
    // audio.src gives back the path the game set and not the one on disk.
    EXPECT_EQ("true b.mp3 false", evalString("[sources[1].extract, audio.src, audio.obeyMuteSwitch].join(' ')"));

    eval("players[0].events.onCanplay(); players[0].events.onError();");
    EXPECT_EQ("", evalString("events.join()")) << "events are deferred";
    settle();
    // The player's onError brought no details, so the message and the -1 are the shim's own; the
    // text has to match exactly.
    EXPECT_EQ("canplay,error 未知错误 -1", evalString("events.join()"));

    // A source that cannot be fetched is reported to the native player through its onLoadError,
    // and not by an event made up in the shim.
    eval("calls = []; audio.src = 'c.mp3'; sources[2].listener.onError('{}');");
    settle();
    // The second play() comes after destroy() and must not reach the player any more, so a single
    // "audio play" is recorded.
    eval("audio.offTimeUpdate(); audio.play(); audio.destroy(); audio.play();");
    EXPECT_EQ("audio load error,time callback false,audio play,audio destroy", evalString("calls.join()"));
    EXPECT_EQ("false", evalString("audio.paused")) << "false without a player";
}

TEST_F(MiniGameApis, BatteryClipboardAndScreen)
{
    // The synchronous form uses the same native function with false for `async` and can return its
    // result because the listener is called before that function returns.
    eval("var b = recorder(); wx.getBatteryInfo({ success: b.success }); var sync = wx.getBatteryInfoSync();");
    EXPECT_EQ("getBatteryInfo:ok 80 true|80 true getBatteryInfoSync:ok",
        evalString("[b.res.errMsg, b.res.level, b.res.isCharging].join(' ') + '|' +"
                   " [sync.level, sync.isCharging, sync.errMsg].join(' ')"));
    eval("var c = recorder(), d = recorder(), p = recorder();"
         "wx.setClipboardData({ data: 'copied', success: c.success }); wx.setClipboardData({ data: 'refused', fail: "
         "d.fail });"
         "wx.getClipboardData({ success: p.success });");
    EXPECT_EQ("setClipboardData:ok setClipboardData:fail pasted getClipboardData:ok",
        evalString("[c.res.errMsg, d.res.errMsg, p.res.data, p.res.errMsg].join(' ')"));
    eval("var s = recorder(); wx.setKeepScreenOn({ keepScreenOn: true }); wx.setScreenBrightness({});"
         "wx.getScreenBrightness({ success: s.success });");
    EXPECT_EQ("0.5 getScreenBrightness:ok", evalString("s.res.value + ' ' + s.res.errMsg"));
    // The host message follows the copy that worked and is missing after the refused one.
    // setScreenBrightness without a value sends 0.
    EXPECT_EQ("battery true,battery false,clipboard copied,host RTObjCreate,clipboard refused,keepScreenOn true,"
              "brightness 0",
        evalString("calls.join()"))
        << "a copy shows the toast through the host";
}

} // namespace
