// The page's window: events and their firing order, the window's fields and
// the runtime's entry points, the document's load events and location.
#include "PageShimTest.h"

using namespace vorel;

namespace {

constexpr const char* simplePage = R"HTML(<html><head><title>t</title></head><body>
<div id="stage" onclick="order.push('attribute ' + event.type)"></div></body></html>)HTML";

class WindowShim : public test::PageShimTest { };

} // namespace

TEST_F(WindowShim, FiringOrderOfPropertiesListenersAndHandleEvent)
{
    startPage(simplePage);
    eval(R"(
        var order = [];
        var first = function (e) { order.push('first ' + (e.target === window)); window.removeEventListener('ping', second); };
        var second = function () { order.push('second'); };
        window.onping = function () { order.push('property'); };
        window.addEventListener('ping', first);
        window.addEventListener('ping', second);
        window.addEventListener('ping', first);
        window.addEventListener('ping', { handleEvent: function (e) { order.push('object ' + e.type); } });
        window.addEventListener('ping', null);
        window.dispatchEvent(new Event('ping'));
        window.dispatchEvent(new Event('ping'));
        var stage = document.getElementById('stage');
        stage.addEventListener('click', function () { order.push('listener'); });
        stage.dispatchEvent(new Event('click'));
    )");
    // The listener list is copied before the calls: "second", removed by the
    // first listener, still runs for that event, and not for the next.
    EXPECT_EQ("property,first true,second,object ping,property,first true,object ping,attribute click,listener",
        evalString("order.join()"));
    EXPECT_EQ("TypeError: Type error",
        evalString("try { window.addEventListener('ping', 5); 'no throw' } catch (e) { e.message }"));
    EXPECT_EQ("Error", evalString("try { document.addEventListener('ping', 'text'); } catch (e) { e.name }"));

    const size_t before = m_runtime->logLines().size();
    eval("window.dispatchEvent(new Event('error'));");
    EXPECT_NE(std::string::npos, loggedSince(before).find("unhandled error event"));

    EXPECT_EQ("{\"bubbles\":false,\"cancelBubble\":false,\"cancelable\":false,\"target\":null,\"timeStamp\":null,"
              "\"type\":\"hit\",\"detail\":7}",
        evalString("JSON.stringify(new CustomEvent('hit', { detail: 7 }))"));
    EXPECT_EQ("true,true,,true",
        evalString(
            "var e = document.createEvent('CustomEvent'); var f = document.createEvent('Events');"
            "e.initCustomEvent('x'); [e instanceof CustomEvent, f instanceof Event && !(f instanceof CustomEvent),"
            " f.type, e.type === 'x'].join()"));
}

// As in browsers, the event functions called without a receiver act on the
// window: bare at the top level, and when taken off another event target.
TEST_F(WindowShim, EventFunctionsCalledWithoutAReceiverActOnTheWindow)
{
    startPage(simplePage);
    eval(R"(
        var heard = [];
        function onBlur(e) { heard.push('blur ' + (e.target === window)); }
        addEventListener('blur', onBlur);
        window.addEventListener('boot', function () { heard.push('window boot'); });
        var detached = document.addEventListener;
        detached('boot', function () { heard.push('detached boot'); });
        dispatchEvent(new Event('boot'));
        window.dispatchEvent(new Event('blur'));
        removeEventListener('blur', onBlur);
        dispatchEvent.call(null, new Event('blur'));
        document.dispatchEvent(new Event('boot'));
    )");
    EXPECT_EQ("window boot,detached boot,blur true", evalString("heard.join()"));
    EXPECT_EQ("true", evalString("String(dispatchEvent(new Event('none')))"));
}

TEST_F(WindowShim, HtmlLoadedFiresTheDocumentEventsInOrder)
{
    startPage("", R"(
        var seen = [];
        function note(where) { return function (e) { seen.push(e.type + ':' + where + ':' + document.readyState); }; }
    )",
        false);
    eval(R"(
        document.addEventListener('readystatechange', note('document'));
        document.addEventListener('DOMContentLoaded', note('document'));
        window.addEventListener('DOMContentLoaded', note('window'));
        window.onDOMContentLoaded = note('property');
        window.addEventListener('load', note('window'));
        window.onload = note('onload');
    )");
    EXPECT_EQ("loading", evalString("document.readyState"));
    parsePage(simplePage);
    EXPECT_EQ("readystatechange:document:interactive,DOMContentLoaded:document:interactive,"
              "DOMContentLoaded:window:interactive,readystatechange:document:complete,load:onload:complete,"
              "load:window:complete",
        evalString("seen.join()"));
    // The same state again fires nothing.
    eval("seen.length = 0; document.readyState = 'complete';");
    EXPECT_EQ("", evalString("seen.join()"));
}

TEST_F(WindowShim, WindowFieldsAndEntryPoints)
{
    startPage(simplePage);
    struct {
        const char* code;
        const char* result;
    } cases[] = {
        { "[innerWidth, innerHeight, screen.availWidth, screen.availHeight, devicePixelRatio].join()",
            "960,540,960,540,2" },
        { "[pageXOffset, pageYOffset, clientLeft, clientTop, ontouchstart].join()", "0,0,0,0," },
        { "[navigator.vendor, navigator.language, navigator.platform, navigator.appVersion].join('|')",
            "Vorel|zh-CN|Linux|5.0 (Linux) Vorel/1.1.2" },
        { "navigator.userAgent", "Mozilla/5.0 (Linux) Vorel/1.1.2" },
        { "[btoa('hi'), atob('aGk=')].join()", "b64:hi,text:aGk=" },
        { "URL.createObjectURL('blob') + (URL.revokeObjectURL('blob') === undefined)", "blobtrue" },
        { "performance.now() === vorel_native.performanceNow()", "true" },
        { "window.window === window && this === window", "true" },
        { "getSystemInfo().brand + vorel_native.getSystemInfo().pixelRatio", "desktop2" },
        { "[document.visibilityState, document.hidden, document.cookie, typeof document.style].join()",
            "visible,false,,object" },
        { "document.URL === location.href && document.location === location", "true" },
        { "var x = new XMLHttpRequest(); [x.response, x.responseText, x.status, x.readyState, x.timeout, "
          "x.responseType,"
          " x.withCredentials, XMLHttpRequest.DONE, x.HEADERS_RECEIVED, typeof x.upload].join('|')",
            "||0|0|0|||4|2|object" },
        { "[typeof localStorage.getItem, typeof sessionStorage.clear].join()", "function,function" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, evalString(c.code));
    }
    eval("alert('hello');");
    EXPECT_EQ("alert(\"hello\")", takeCalls());

    eval(R"(
        var seen = [];
        window.addEventListener('resize', function () { seen.push('resize ' + innerWidth + 'x' + window.innerHeight); });
        window.addEventListener('blur', function () { seen.push('blur'); });
        window.onfocus = function () { seen.push('focus'); };
        window.onerror = function (message, source, line, column, error) {
            seen.push('onerror ' + message + ' ' + source + ':' + line + ':' + column + ' ' + (error instanceof Error));
        };
        window.addEventListener('error', function (e) { seen.push('error ' + e.message + ' ' + e.lineno + ' ' + e.filename); });
        window.addEventListener('unhandledrejection', function (e) { seen.push('rejected ' + e.reason); });
        vorel_native.onResize(800, 600);
        vorel_native.onPause();
        vorel_native.onResume();
        var error = new Error('boom'); error.sourceURL = 'game.js'; error.line = 3; error.column = 9;
        vorel_native.onError(error);
        vorel_native.onUncaughtReject({}, 'why');
    )");
    EXPECT_EQ("resize 800x600|blur|focus|onerror boom game.js:3:9 true|error boom 3 game.js|rejected why",
        evalString("seen.join('|')"));
}

// Engines append to the document element and read their viewport from it.
TEST_F(WindowShim, TheDocumentElementIsTheHtmlElement)
{
    startPage(simplePage);
    eval("var root = document.documentElement;");
    struct {
        const char* code;
        const char* result;
    } cases[] = {
        { "root instanceof HTMLElement && root === document.body.parentNode && root === document.head.parentNode",
            "true" },
        { "root === document.documentElement && root.parentNode", "null" },
        { "typeof root.style + ' ' + (root.style === document.documentElement.style)", "object true" },
        { "[root.clientWidth, root.clientHeight].join()", "960,540" },
        { "var s = document.createElement('style'); [root.appendChild(s) === s, s.parentNode === root].join()",
            "true,true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, evalString(c.code));
    }
    // The size follows the window's, and an assignment (the canvas module
    // sets a parent's client size) does not throw.
    eval("vorel_native.onResize(800, 600); root.clientWidth = 5;");
    EXPECT_EQ("800,600", evalString("[root.clientWidth, root.clientHeight].join()"));
}

TEST_F(WindowShim, ArchivesAreDownloadedAndMounted)
{
    startPage(simplePage);
    eval(R"(
        var results = [];
        var callback = { success: function () { results.push('success'); }, error: function () { results.push('error'); } };
        ['a.zip', 'b.zip', 'c.zip', 'd.zip'].forEach(function (url) { nativeLoadArchive(url, callback); });
        downloads[0].listener.onHeader('{}', 200); downloads[0].listener.onSuccess('http://h/a.zip', '/cache/good.zip');
        downloads[1].listener.onSuccess('http://h/b.zip', '/cache/bad.zip');
        downloads[2].listener.onHeader('{}', 404); downloads[2].listener.onSuccess('http://h/c.zip', '/cache/c.zip');
        downloads[3].listener.onError('{"url":"d.zip","path":"","code":-1004}');
    )");
    EXPECT_EQ("success,error,error,error", evalString("results.join()"));
    const std::string calls = takeCalls();
    EXPECT_NE(std::string::npos, calls.find("loadArchive(\"/cache/good.zip\") loadArchive(\"/cache/bad.zip\")"))
        << calls;
    EXPECT_EQ(std::string::npos, calls.find("loadArchive(\"/cache/c.zip")) << calls;
    const std::string logged = loggedSince(0);
    EXPECT_NE(std::string::npos, logged.find("Downloading c.zip FAILED. errorCode: 404")) << logged;
    EXPECT_NE(std::string::npos, logged.find("Downloading d.zip FAILED. errorCode: -1004")) << logged;
}

TEST_F(WindowShim, LocationPartsAndSetters)
{
    startPage(simplePage);
    struct {
        const char* expression;
        const char* value;
    } parts[] = {
        { "location.href", "http://127.0.0.1:8080/game/index.html?v=3#start" },
        { "location.hash", "#start" },
        { "location.search", "?v=3" },
        { "location.protocol", "http:" },
        { "location.origin", "http://127.0.0.1:8080" },
        { "location.host", "127.0.0.1:8080" },
        { "location.hostname", "127.0.0.1" },
        { "location.port", "8080" },
        { "location.pathname", "/game/index.html" },
        { "String(location)", "http://127.0.0.1:8080/game/index.html?v=3#start" },
        { "vorel_native.launch('https://h.example/'); [location.pathname, location.port, location.host].join()",
            "/,,h.example" },
        { "vorel_native.launch('http://h.example'); location.pathname", "/" },
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.expression);
        EXPECT_EQ(p.value, evalString(p.expression));
    }

    struct {
        const char* assignment;
        const char* calls;
    } setters[] = {
        { "location.href = 'http://other/x.html'", "reload(\"http://other/x.html\")" },
        { "location.reload()", "reload(\"\")" },
        { "location.host = 'b.example:81'", "reload(\"http://b.example:81/game/index.html?v=3\")" },
        { "location.hostname = 'b.example'", "reload(\"http://b.example:8080/game/index.html?v=3\")" },
        { "location.port = '9000'", "reload(\"http://127.0.0.1:9000/game/index.html?v=3\")" },
        { "location.pathname = '/other.html'", "reload(\"http://127.0.0.1:8080/other.html?v=3\")" },
        { "location.protocol = 'https'", "reload(\"https://127.0.0.1:8080/game/index.html?v=3\")" },
        { "location.protocol = 'httpx:'", "reload(\"http://127.0.0.1:8080/game/index.html?v=3\")" },
        { "location.protocol = 'ftp:'", "" },
        { "location.search = '?v=4'", "reload(\"http://127.0.0.1:8080/game/index.html?v=4\")" },
    };
    for (const auto& s : setters) {
        SCOPED_TRACE(s.assignment);
        eval(std::string("vorel_native.launch('") + pageUrl + "');");
        takeCalls();
        eval(s.assignment);
        EXPECT_EQ(s.calls, takeCalls());
        // Reading it again still gives the launch URL: the reload happens in the runtime.
        EXPECT_EQ(pageUrl, evalString("location.href"));
    }
    const std::string logged = loggedSince(0);
    EXPECT_NE(std::string::npos, logged.find("game reload http://other/x.html")) << logged;
}

TEST_F(WindowShim, CloseLoadingViewWithoutTheGameEngine)
{
    startPage(simplePage);
    // The canvas layer's own `vorel` has no external interface: the message goes straight to the host.
    eval("closeLoadingView(); ExternalInterface.addCallback('onLogout', function () {});");
    EXPECT_EQ(R"(sendInfoToPlugin("{\"functionName\":\"@vorelCustomGameStarted\",\"value\":\"1\"}"))", takeCalls());
    eval("var engineCalls = []; vorel.ExternalInterface = { call: function (n, v) { engineCalls.push(n + v); },"
         " addCallback: function (n) { engineCalls.push('add ' + n); } };"
         "closeLoadingView(); ExternalInterface.addCallback('onLogout', function () {});");
    EXPECT_EQ("@vorelCustomGameStarted1,add onLogout", evalString("engineCalls.join()"));
    EXPECT_EQ("", takeCalls());
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}
