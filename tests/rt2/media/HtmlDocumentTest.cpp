// The page document against scripts in a real script context. Downloads are
// answered by hand: the host keeps each request until the test answers it.
#include "rt2/base/Log.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/media/CanvasElement.h"
#include "rt2/media/DocumentEnvironment.h"
#include "rt2/media/ParseState.h"
#include "rt2/resources/RequestInfo.h"
#include "tests/rt2/media/DocumentTestHost.h"
#include "tests/support/TempDir.h"

#include <deque>
#include <fstream>
#include <map>

namespace vorel::test {
namespace {

// One download the page asked for and the test has not answered yet. Holding the completion here
// is what keeps the parser waiting: nothing calls it until answer() does, so a test decides when
// each external script arrives, or leaves it out for good.
struct PendingLoad {
    std::string url;
    std::unique_ptr<ScriptLoadCompletion> completion;
};

// Makes contexts of both kinds as plain objects, and records what the
// canvases ask of the runtime.
class RecordingEnvironment final : public DocumentEnvironment {
public:
    // Counts the request before deciding, so refused canvases show up in `registrations` too. The
    // first canvas to ask becomes the main one and is told so through setMainCanvas; later ones
    // get false and stay ordinary.
    bool registerMainCanvas(HTMLCanvasElement& canvas) override
    {
        ++registrations;
        if (mainCanvas)
            return false;
        mainCanvas = &canvas;
        canvas.setMainCanvas(true);
        return true;
    }
    // Hands out an object for whatever kind is asked for. A null context in a test therefore comes
    // from the canvas element's own checks, not from this environment.
    ObjectRef<CoreObject> createRenderingContext(HTMLCanvasElement&, int32_t kind, uint32_t bits) override
    {
        made.push_back({ kind, bits });
        return ObjectRef<CoreObject>(Adopt, new ContextObject);
    }
    void resizeRenderingContext(CoreObject&, int32_t width, int32_t height) override
    {
        resizes.push_back({ width, height });
    }
    // Answers a readable description instead of an encoded image, so a test can compare size and
    // content in one string: an untouched 300 by 150 canvas gives "png:300x150:clear", and one
    // nonzero byte turns the ending into ":drawn".
    std::string pngDataUrl(const uint8_t* rgba, int32_t width, int32_t height) override
    {
        bool allZero = true;
        // Both factors are widened before multiplying, so the byte count of four per pixel is
        // computed in size_t and not in 32 bits.
        for (size_t i = 0; i < size_t(width) * size_t(height) * 4; ++i)
            allZero = allZero && rgba[i] == 0;
        return "png:" + std::to_string(width) + "x" + std::to_string(height) + (allZero ? ":clear" : ":drawn");
    }

    // Has no behaviour of its own; the tests look only at whether a context exists and whether two
    // calls return the same object.
    class ContextObject final : public CoreObject { };

    // Not owned. It points at a canvas of the document under test, so it is good only while that
    // document keeps the element.
    HTMLCanvasElement* mainCanvas { nullptr };
    int registrations { 0 };
    std::vector<std::pair<int32_t, uint32_t>> made;
    std::vector<std::pair<int32_t, int32_t>> resizes;
};

// Fixture that parses a page written to a temporary file and plays the network by hand. parse()
// runs the page up to its first external script, the request lands in `pending`, and answer() lets
// the page go on, usually as far as the next request.
class HtmlDocumentTest : public DocumentScriptTest {
protected:
    void TearDown() override
    {
        // Unanswered completions go first, while the document and the script context still exist.
        // The base class closes the document and takes the context down, and as a member `pending`
        // would otherwise outlive both.
        pending.clear();
        DocumentScriptTest::TearDown();
    }

    // Parses `page` with the scripts of `scripts` served by hand.
    HtmlDocument& parse(
        const std::string& page, bool ready = true, std::shared_ptr<DocumentEnvironment> environment = nullptr)
    {
        // Both callbacks capture the fixture, so it has to outlive the host. A script is read from
        // `scripts` when it runs, not when it is requested; a url without an entry yields empty
        // text, which runs as an empty script.
        auto testHost = std::make_unique<DocumentTestHost>(
            ctx(),
            [this](const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion) {
                pending.push_back({ url, std::move(completion) });
            },
            [this](const std::string& url) { return scripts[url]; });
        HtmlDocument& created = makeDocument(std::move(testHost), std::move(environment));
        const auto path = dir.path() / "index.html";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before parseFile opens it.
        std::ofstream(path, std::ios::binary) << page;
        // With `ready` set, scripts may run from inside parseFile, and the inline ones ahead of
        // the first download have run by the time parse() returns. Without it the test has to call
        // setReady itself.
        if (ready)
            created.setReady();
        created.parseFile("http://game.test/index.html", path.string());
        return created;
    }

    // Answers the oldest download: loaded, or failed.
    void answer(bool loaded = true)
    {
        // A fatal assertion leaves only this helper. The calling test carries on after the failure
        // is recorded, and the return keeps front() from being used on an empty queue.
        ASSERT_FALSE(pending.empty()) << "no download was asked for";
        // Taken out of the queue before it is answered, because the answer can run scripts and
        // request the next download, which pushes onto the same queue.
        PendingLoad load = std::move(pending.front());
        pending.pop_front();
        if (loaded) {
            RequestInfo request;
            request.url = load.url;
            load.completion->onLoaded(request);
        } else {
            load.completion->onFailed(R"({"url":"x","code":404})");
        }
    }

    TempDir dir;
    std::map<std::string, std::string> scripts;
    std::deque<PendingLoad> pending;
};

// Covers inline, external and written scripts in one page. The text written by the third script
// goes in right behind it: b.js, then the inline "written", both ahead of "last". The writing
// script still finishes first, so "inline2 end" comes before "b".
TEST_F(HtmlDocumentTest, ScriptsRunInDocumentOrder)
{
    scripts["a.js"] = "log('a')";
    scripts["b.js"] = "log('b')";
    // The end tags inside the written text are spelled with a backslash, because the HTML parser
    // would otherwise take the first of them as the end of the surrounding script.
    parse("<html><head><script>log('inline1')</script><script src='a.js'></script>"
          "<script>log('inline2'); doc.write('<script src=\"b.js\"><\\/script><script>log(\"written\")<\\/script>');"
          " log('inline2 end')</script>"
          "<script>log('last')</script></head><body></body></html>");

    EXPECT_EQ("inline1", calls());
    ASSERT_EQ(1u, pending.size());
    EXPECT_EQ("a.js", pending.front().url);
    answer();
    // The written external script is asked for only once the one before it ran.
    EXPECT_EQ("inline1,a,inline2,inline2 end", calls());
    ASSERT_EQ(1u, pending.size());
    EXPECT_EQ("b.js", pending.front().url);
    // The page is not finished while a download is outstanding, even though the rest of its markup
    // is already at hand.
    EXPECT_EQ(0, host->finishedCount);
    answer();
    EXPECT_EQ("inline1,a,inline2,inline2 end,b,written,last", calls());
    EXPECT_EQ(1, host->finishedCount);
    // The host collects script exceptions instead of passing them on, so a script that threw would
    // go unnoticed without this check.
    EXPECT_TRUE(host->exceptions.empty());
}

// A failed download counts as done: parsing resumes inside the failure answer, which runs the
// inline script and stops again at b.js. The paragraph after the last script shows that the tree
// is completed as well.
TEST_F(HtmlDocumentTest, FailedExternalScriptIsSkipped)
{
    scripts["b.js"] = "log('b')";
    parse("<script src='a.js'></script><script>log('after a')</script><script src='b.js'></script>"
          "<p id=end></p>");
    answer(false);
    EXPECT_EQ("after a", calls());
    answer();
    EXPECT_EQ("after a,b", calls());
    EXPECT_EQ(1, host->finishedCount);
    EXPECT_TRUE(evalBool("doc.getElementById('end') !== null"));
}

// Download and execution are separate steps. The answer arrives while the document is not ready,
// so a.js is held back and the inline script behind it waits too; setReady then runs both in page
// order and finishes the page before it returns.
TEST_F(HtmlDocumentTest, ScriptDownloadedBeforeReadyRunsAtSetReady)
{
    scripts["a.js"] = "log('a')";
    HtmlDocument& created = parse("<script src='a.js'></script><script>log('b')</script>", false);
    answer();
    EXPECT_EQ("", calls());
    created.setReady();
    EXPECT_EQ("a,b", calls());
    EXPECT_EQ(1, host->finishedCount);
}

// An empty script element neither runs nor holds up the parser. A src attribute makes a script
// external even when its value is empty, so "t" has to wait until that request is answered, here
// with a failure.
TEST_F(HtmlDocumentTest, EmptyAndStrayScriptTagsDoNotStallOrRepeat)
{
    parse("<body><script></script><script>log('s')</script></script><script src=''></script>"
          "<script>log('t')</script></body>");
    // The stray end tag runs nothing; the script with an empty src is asked for.
    EXPECT_EQ("s", calls());
    answer(false);
    EXPECT_EQ("s,t", calls());
    EXPECT_EQ(1, host->finishedCount);
}

// Elements have a null nodeValue and text nodes do not, which is how the mapping tells them apart;
// the script element has no id and falls through to "script". The written paragraph must sit
// between that script and the text "b".
TEST_F(HtmlDocumentTest, WrittenTextLandsWhereItWasWritten)
{
    parse("<body>a<script>doc.write('<p id=\"x\"></p>')</script>b</body>");
    eval("var body = doc.getElementsByTagName('body')[0];"
         "var kinds = body.childNodes.map(function (n) {"
         "  return n.nodeValue !== null ? 'text ' + n.nodeValue : n.getAttribute('id') || 'script'; });");
    EXPECT_EQ("text a,script,x,text b", jsString("kinds.join(',')"));
}

// A script can look up what it has just written, even an element whose end tag is still missing.
// The page's own markup behind the script stays unparsed until the script returns, so "later" is
// found only from outside.
TEST_F(HtmlDocumentTest, WrittenElementsExistAtOnceButThePageWaits)
{
    parse("<body><script>doc.write('<div id=\"w\">');"
          "log(doc.getElementById('w') !== null); log(doc.getElementById('later') !== null);"
          "</script><div id=later></div></body>");
    EXPECT_EQ("true,false", calls());
    EXPECT_TRUE(evalBool("doc.getElementById('later') !== null"));
}

// A written inline script runs nested inside the one that wrote it: 1 is logged before the outer
// script reaches 2. The page text after the outer script still waits, hence "false" for the
// paragraph and 3 at the end.
TEST_F(HtmlDocumentTest, WrittenInlineScriptRunsBeforeTheRestOfThePage)
{
    parse("<body><script>doc.write('<script>log(1)<\\/script>'); doc.getElementById('none');"
          " log(2); log(doc.getElementById('after') !== null)</script><p id=after></p>"
          "<script>log(3)</script></body>");
    EXPECT_EQ("1,2,false,3", calls());
    EXPECT_EQ(1, host->finishedCount);
}

// A parser that went one call deeper for each script would be 10,000 levels down by the end of
// this page. Every script pushes its own index, so the length check finds lost or repeated scripts
// and the comparison with the position finds swapped ones.
TEST_F(HtmlDocumentTest, ThousandsOfInlineScriptsRunInOrder)
{
    constexpr int scriptCount = 10000;
    std::string page = "<body>";
    for (int i = 0; i < scriptCount; ++i)
        page += "<script>n.push(" + std::to_string(i) + ")</script>";
    // The array has to exist before the page is parsed, because the first scripts already run
    // inside parse().
    eval("var n = [];");
    parse(page + "</body>");
    host->runAllPostedSteps();
    EXPECT_EQ(scriptCount, int(JSValueToNumber(ctx(), eval("n.length"), nullptr)));
    EXPECT_TRUE(evalBool("n.every(function (v, i) { return v === i; })"));
    EXPECT_EQ(1, host->finishedCount);
}

// Before: the whole page was parsed in the tick that started it, so a long
// page drew no frame until its last token.
TEST_F(HtmlDocumentTest, LongPageIsParsedInSlices)
{
    constexpr size_t paragraphs = 200;
    // Each paragraph holds a tenth of a slice in text, so ten of them fill a slice and the 200
    // paragraphs need about twenty. Deriving the length from the constant keeps the test valid
    // when the slice size changes.
    const std::string text(ParseState::tokensPerSlice / 10, 'x');
    std::string page = "<body><script>log('first')</script>";
    for (size_t i = 0; i < paragraphs; ++i)
        page += "<p>" + text + "</p>";
    page += "<script>log('last ' + doc.getElementsByTagName('p').length)</script></body>";
    parse(page);
    EXPECT_EQ("first", calls()) << "the first slice runs at once";
    EXPECT_EQ(0, host->finishedCount);
    const int ticks = host->runAllPostedSteps();
    EXPECT_EQ("first,last " + std::to_string(paragraphs), calls());
    EXPECT_EQ(1, host->finishedCount);
    // The lower bound counts the paragraph text alone, one token for each character. The upper
    // bound holds because a token takes up at least one character of the page, with one tick more
    // for the remainder.
    EXPECT_GE(ticks, int(paragraphs * text.size() / ParseState::tokensPerSlice));
    EXPECT_LE(ticks, int(page.size() / ParseState::tokensPerSlice) + 1);

    // A continuation that runs after its document closed does nothing.
    eval("calls = []");
    parse(page);
    // The continuation is taken out of the host so that it can be called by hand after close().
    // "first" is logged by the slice that ran inside parse(); "last" must not follow it.
    std::vector<std::function<void()>> steps = host->takePostedSteps();
    ASSERT_EQ(1u, steps.size());
    document->close();
    steps.front()();
    EXPECT_EQ("first", calls());
}

// Before: every scope check walked the whole stack of open elements and
// every parse error copied it, so 40,000 nested elements took minutes (and
// 5,000 took seconds). Now
// the tree is at most 512 elements deep, as in browsers: past that, a plain
// container is closed before the next one opens.
TEST_F(HtmlDocumentTest, NestingIsCappedAsInBrowsers)
{
    constexpr int depth = 5000;
    std::string page = "<body>";
    for (int i = 0; i < depth; ++i)
        page += "<div>";
    // The loop counts the last div itself and climbs to the html element, whose parentNode is
    // null. The logged pair shows that no div was lost to the cap: all 5000 exist, but the chain
    // is 512 long.
    page += "<script>var deepest = doc.getElementsByTagName('div'); var d = deepest[deepest.length - 1];"
            "var levels = 0; for (var n = d; n; n = n.parentNode) ++levels; log(deepest.length + ' ' + levels)"
            "</script>";
    parse(page);
    host->runAllPostedSteps();
    EXPECT_EQ(1, host->finishedCount);
    // html, body and 510 divs fill the 512 open elements; the last div is the deepest.
    EXPECT_EQ(std::to_string(depth) + " 512", calls());
}

// Before: each attribute name was compared with every earlier one of its tag,
// so a tag of 300,000 attributes took minutes. Now a tag keeps its first 1024
// attributes and drops the rest, as it drops duplicates.
TEST_F(HtmlDocumentTest, AttributesPerTagAreCapped)
{
    std::string page = "<body><div id=first";
    for (int i = 0; i < 300000; ++i)
        page += " a" + std::to_string(i);
    // The id is the first attribute and a0 the second, so a1022 is number 1024 and the last one
    // kept, while a1023 is dropped. The double space in the expected text is the empty value of
    // a1022; the dropped attribute reads as null.
    page += "></div><script>var d = doc.getElementById('first');"
            "log(d.attributes.length + ' ' + d.getAttribute('a1022') + ' ' + d.getAttribute('a1023'))</script>";
    parse(page);
    host->runAllPostedSteps();
    EXPECT_EQ("1024  null", calls());
}

// Once the page has finished there is no place left to write to. The text is discarded and the
// existing tree stays, where a browser would start a new document.
TEST_F(HtmlDocumentTest, WriteAfterFinishIsDropped)
{
    parse("<body><p id=a></p></body>");
    ASSERT_EQ(1, host->finishedCount);
    eval("doc.write('<p id=\"late\"></p>')");
    EXPECT_FALSE(evalBool("doc.getElementById('late') !== null"));
    EXPECT_TRUE(evalBool("doc.getElementById('a') !== null"));
}

// Writes come from an external script, from an inline script and from after the end, followed by a
// query. None of them may make the page finish a second time.
TEST_F(HtmlDocumentTest, OnHtmlLoadedFiresOnce)
{
    eval("var loaded = 0; function onHtmlLoaded() { loaded++; }");
    scripts["a.js"] = "doc.write('<p></p>')";
    parse("<script src='a.js'></script><script>doc.write('<i></i>')</script>");
    answer();
    eval("doc.write('<b></b>'); doc.getElementsByTagName('b');");
    EXPECT_EQ(1, int(JSValueToNumber(ctx(), eval("loaded"), nullptr)));
}

TEST_F(HtmlDocumentTest, QueriesReturnElementsInDocumentOrder)
{
    parse("<html><body><div id=d1 class=a name=n><div id=d2 class='a b'><span id=s1 class=a></span></div></div>"
          "text<div id=d3 name=n></div><p id='#x'></p><p id=x></p></body></html>");
    // The expected ids are joined with commas, and join() turns null into empty text, so "" stands
    // for an empty list as well as for a single element without an id. The class queries compare
    // the whole attribute: 'a' does not find d2, whose class is 'a b'. querySelector takes its
    // argument as a literal id, so '#x' finds the element whose id includes the hash sign.
    struct {
        const char* query;
        const char* ids;
    } cases[] = {
        { "doc.getElementsByTagName('html')", "" },
        { "doc.getElementsByTagName('div')", "d1,d2,d3" },
        { "doc.getElementsByTagName('DIV')", "d1,d2,d3" },
        { "doc.getElementsByName('n')", "d1,d3" },
        { "doc.getElementsByClassName('a')", "d1,s1" },
        { "doc.querySelectorAll('.a')", "d1,s1" },
        { "doc.querySelectorAll('.a b')", "d2" },
        { "doc.querySelectorAll('div')", "" },
        { "[doc.querySelector('#x')]", "#x" },
        { "[doc.querySelector('x')]", "x" },
        { "[doc.getElementById('x')]", "x" },
        { "[doc.getElementById('nothing')]", "null" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(c.ids,
            jsString(
                std::string(c.query) + ".map(function (e) { return e ? e.getAttribute('id') : 'null'; }).join(',')"));
    }
    // Two different queries must give the same script object for one element; otherwise
    // comparisons and properties set by scripts would not hold.
    EXPECT_TRUE(evalBool("doc.getElementById('d2') === doc.getElementsByClassName('a b')[0]"));
    EXPECT_TRUE(
        evalBool("doc.getElementById('d1') instanceof HTMLElement && doc.getElementById('d1') instanceof Node"));
}

TEST_F(HtmlDocumentTest, NodeOperations)
{
    parse("<body><div id=p><div id=c><span id=g>text</span></div></div><div id=other></div></body>");
    eval("var p = doc.getElementById('p'), c = doc.getElementById('c'), g = doc.getElementById('g');"
         "var other = doc.getElementById('other');");
    // contains() looks at direct children only: the grandchild g and the node itself both give
    // false, unlike in a browser.
    EXPECT_TRUE(evalBool("p.contains(c)"));
    EXPECT_FALSE(evalBool("p.contains(g)"));
    EXPECT_FALSE(evalBool("p.contains(p)"));
    EXPECT_EQ("text", jsString("g.innerText"));
    EXPECT_TRUE(evalBool("g.childNodes[0] instanceof Text && g.childNodes[0].parentNode === g"));
    EXPECT_TRUE(evalBool("doc.getElementsByTagName('body')[0].parentNode.parentNode === null"));

    // Each of the three answers the node it was given, as in a browser.
    EXPECT_TRUE(evalBool("p.removeChild(c) === c"));
    EXPECT_TRUE(evalBool("c.parentNode === null && p.childNodes.length === 0"));
    EXPECT_TRUE(evalBool("other.appendChild(c) === c"));
    // Moving c takes its subtree along, and g is still the same script object when it is looked up
    // at its new place.
    EXPECT_TRUE(evalBool("c.parentNode === other && doc.getElementById('g') === g"));

    EXPECT_TRUE(
        evalBool("var n = doc.createElement('div'); n.setAttribute('id', 'n'); other.insertBefore(n, c) === n"));
    EXPECT_EQ("n,c", jsString("other.childNodes.map(function (e) { return e.getAttribute('id'); }).join(',')"));
    // Arguments that are not nodes are ignored: the call returns undefined and the children stay
    // as they are.
    EXPECT_TRUE(evalBool("other.appendChild(5) === undefined && other.removeChild({}) === undefined"));
    // Inserting a node that is already a child moves it instead of adding it twice, so n,c becomes
    // c,n.
    eval("other.insertBefore(c, n)");
    EXPECT_EQ("c,n", jsString("other.childNodes.map(function (e) { return e.getAttribute('id'); }).join(',')"));

    // A node never goes inside itself: the tree would become a loop.
    eval("c.appendChild(other); g.appendChild(c);");
    EXPECT_TRUE(evalBool("other.parentNode === doc.getElementsByTagName('body')[0] && c.parentNode === other"));

    // Setting and removing lower-case the attribute name, but reading does not, so 'maxLength'
    // finds nothing although it was set under that spelling.
    eval("c.setAttribute('maxLength', '5')");
    EXPECT_TRUE(evalBool("c.getAttribute('maxLength') === null && c.getAttribute('maxlength') === '5'"));
    // Setting an existing attribute replaces its value in place and keeps its position in the
    // list. A call without a value still creates the attribute.
    eval("c.setAttribute('maxlength', '6'); c.setAttribute('x')");
    EXPECT_EQ("id=c,maxlength=6,x=undefined",
        jsString("c.attributes.map(function (a) { return a.nodeName + '=' + a.nodeValue; }).join(',')"));
    eval("c.removeAttribute('MAXLENGTH')");
    EXPECT_TRUE(evalBool("c.getAttribute('maxlength') === null"));
}

// The hook is looked up on the prototype and called with the element as `this` during appendChild,
// so attributes set beforehand can be read in it. Creating the element alone does not call it.
TEST_F(HtmlDocumentTest, AppendedScriptElementIsToldItJoinedTheDocument)
{
    parse("<body></body>");
    eval("HTMLScriptElement.prototype.onAddToDocument = function () { log('added ' + this.getAttribute('src')); };"
         "var s = doc.createElement('script'); s.setAttribute('src', 'x.js');"
         "log(s instanceof HTMLScriptElement);"
         "doc.getElementsByTagName('body')[0].appendChild(s);");
    EXPECT_EQ("true,added x.js", calls());
}

TEST_F(HtmlDocumentTest, CanvasElements)
{
    auto environment = std::make_shared<RecordingEnvironment>();
    parse("<body><canvas id=first></canvas></body>", true, environment);
    eval("var body = doc.getElementsByTagName('body')[0];"
         "var a = doc.createElement('canvas'), b = doc.createElement('canvas');");
    EXPECT_EQ("300,150,png:300x150:clear", jsString("[a.width, a.height, a.toDataURL()].join(',')"));

    eval("HTMLCanvasElement.prototype.onAddToDocument = function () { log('canvas added'); };"
         "body.appendChild(a); body.appendChild(b);");
    EXPECT_EQ("canvas added,canvas added", calls());
    // Both appended canvases ask to be the main one. The environment accepts the first and refuses
    // the second, yet counts the two requests.
    ASSERT_EQ(2, environment->registrations);
    EXPECT_TRUE(environment->mainCanvas && environment->mainCanvas->isMainCanvas());
    EXPECT_TRUE(evalBool("a instanceof HTMLCanvasElement && a instanceof HTMLElement"));

    eval("a.width = -1; a.height = 150;");
    EXPECT_EQ("300,150", jsString("[a.width, a.height].join(',')"));
    eval("a.width = 64;");
    EXPECT_EQ("64,150,png:64x150:clear", jsString("[a.width, a.height, a.toDataURL()].join(',')"));

    auto* canvas = dynamic_cast<CanvasElement*>(document->createElement("canvas"));
    ASSERT_TRUE(canvas);
    ObjectRef<CoreObject> gl = canvas->getContext(1, 5);
    ASSERT_TRUE(gl);
    // The first context settles the kind. Asking for the same kind returns the same object
    // whatever the bits are, and asking for the other kind gives null.
    EXPECT_EQ(gl.get(), canvas->getContext(1, 0).get());
    EXPECT_FALSE(canvas->getContext(0, 0));
    auto* other = dynamic_cast<CanvasElement*>(document->createElement("canvas"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->getContext(7, 0));
    canvas->setHeight(20);
    // Only a canvas with a context passes its size on: the earlier width change on `a`, which has
    // none, left no entry here.
    ASSERT_EQ(1u, environment->resizes.size());
    EXPECT_EQ(std::make_pair(300, 20), environment->resizes[0]);

    // A canvas in the tree that asks for a context claims the main canvas.
    const int before = environment->registrations;
    eval("doc.getElementById('first')");
    auto* first = dynamic_cast<CanvasElement*>(document->getElementById("first"));
    ASSERT_TRUE(first);
    first->getContext(0, 0);
    EXPECT_EQ(before + 1, environment->registrations);
}

// The markup's width and height attributes size the canvas, read as a
// browser reads them; the size is what a context made for it gets.
TEST_F(HtmlDocumentTest, CanvasSizeFromItsMarkup)
{
    auto environment = std::make_shared<RecordingEnvironment>();
    parse("<body><canvas id=a width=1280 height=720></canvas><canvas id=b width=' 64px' height='+32'></canvas>"
          "<canvas id=c width=-5 height=abc></canvas><canvas id=d width=99999999999 height=''></canvas>"
          "<canvas id=e height=0></canvas></body>",
        true, environment);
    // Leading spaces, a plus sign and trailing text are accepted, so ' 64px' is 64. Negative,
    // non-numeric, empty and too large values fall back to 300 or 150, each side by itself. Zero
    // is a valid size and stays.
    struct {
        const char* id;
        const char* size;
    } cases[] = {
        { "a", "1280x720" },
        { "b", "64x32" },
        { "c", "300x150" },
        { "d", "300x150" },
        { "e", "300x0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(
            c.size, jsString(std::string("var e = doc.getElementById('") + c.id + "'); e.width + 'x' + e.height"));
    }
    // Script still sets the size afterwards; the attribute is not read again.
    eval("var a = doc.getElementById('a'); a.width = 640;");
    EXPECT_EQ("640x720 1280", jsString("a.width + 'x' + a.height + ' ' + a.getAttribute('width')"));
}

TEST_F(HtmlDocumentTest, HugeCanvasDataUrlIsRefused)
{
    auto environment = std::make_shared<RecordingEnvironment>();
    parse("<body></body>", true, environment);
    // At four bytes per pixel these sides would need nearly 2 to the power of 64 bytes. The answer
    // "data:," does not begin with "png:", which shows that the environment was not asked to
    // encode anything.
    eval("var c = doc.createElement('canvas'); c.width = 2147483647; c.height = 2147483647;");
    EXPECT_EQ("data:,", jsString("c.toDataURL()"));
    eval("c.width = 0;");
    EXPECT_EQ("data:,", jsString("c.toDataURL()"));
}

TEST_F(HtmlDocumentTest, WrappersOutliveTheirScriptObjects)
{
    parse("<body><p id=r></p></body>");
    // The work is done inside a function so that no global variable keeps the elements' script
    // objects alive. One element stays in the tree and the other is taken out of it.
    eval("(function () {"
         "  var body = doc.getElementsByTagName('body')[0];"
         "  var e = doc.createElement('div'); e.setAttribute('id', 'k'); body.appendChild(e);"
         "  var r = doc.getElementById('r'); body.removeChild(r); r.setAttribute('class', 'kept');"
         "  globalThis.removedId = 'r';"
         "})()");
    const size_t boundBefore = boundObjectCount();
    // Let the hand-over pins go and collect: the script objects die, the wrappers stay.
    for (int i = 0; i < 6; ++i)
        releaseHandedOverObjects();
    JSSynchronousGarbageCollectForDebugging(ctx());
    EXPECT_LT(boundObjectCount(), boundBefore);
    EXPECT_EQ("k", jsString("doc.getElementById('k').getAttribute('id')"));
    EXPECT_TRUE(evalBool("doc.getElementById('r') === null"));

    eval("var r2 = doc.getElementsByTagName('body')[0]; var made = doc.createElement('p');"
         "r2.appendChild(made); r2.removeChild(made); made = null;");
    for (int i = 0; i < 6; ++i)
        releaseHandedOverObjects();
    JSSynchronousGarbageCollectForDebugging(ctx());
    // Counted from the C++ side after the second collection: the div with id k is still in the
    // tree, although no script variable refers to it.
    EXPECT_EQ(1u, document->getElementsByTagName("div").size());
}

TEST_F(HtmlDocumentTest, NodesDoNothingAfterClose)
{
    parse("<body><div id=a></div></body>");
    eval("var a = doc.getElementById('a')");
    scripts.clear();
    document->close();
    // The script object of a node stays usable after close(), but answers as if the node were
    // empty and detached.
    EXPECT_TRUE(evalBool("a.getAttribute('id') === null && a.parentNode === null && a.childNodes.length === 0"));
    EXPECT_TRUE(evalBool("doc.getElementById('a') === null"));
    eval("doc.write('<p>'); a.appendChild(doc.createElement('p'))");
}

TEST_F(HtmlDocumentTest, AnswerAfterCloseIsIgnored)
{
    scripts["a.js"] = "log('a')";
    parse("<script src='a.js'></script><script>log('b')</script>");
    document->close();
    // The test still holds the completion after the document closed, as a real download might.
    // Answering it must run neither a.js nor the inline script behind it.
    answer();
    EXPECT_EQ("", calls());
}

// A file that cannot be read still finishes the page once and leaves a tree with a body, so
// scripts that rely on one keep working.
TEST_F(HtmlDocumentTest, UnreadablePageIsEmpty)
{
    auto testHost = std::make_unique<DocumentTestHost>(
        ctx(), [](const std::string&, std::unique_ptr<ScriptLoadCompletion>) {},
        [](const std::string&) { return std::string(); });
    HtmlDocument& created = makeDocument(std::move(testHost));
    created.setReady();
    created.parseFile("http://game.test/index.html", (dir.path() / "missing.html").string());
    EXPECT_EQ(1, host->finishedCount);
    EXPECT_TRUE(evalBool("doc.getElementsByTagName('body').length === 1"));
}

} // namespace
} // namespace vorel::test
