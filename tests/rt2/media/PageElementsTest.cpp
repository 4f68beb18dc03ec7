// The page's elements through the window/document shim over the native
// document: style objects and screen positions, script elements, input fields
// against the fake text input, video against the fake player, anchors, the
// screen canvas and the touch dispatcher.
#include "PageShimTest.h"

using namespace vorel;

namespace {

constexpr const char* page = R"HTML(<html><head><title>t</title></head><body>
<div id="stage" class="layer"><div id="panel" class="layer"><input id="name"><textarea id="note"></textarea></div></div>
<a id="save"></a>
</body></html>)HTML";

class PageElements : public test::PageShimTest {
protected:
    void SetUp() override
    {
        PageShimTest::SetUp();
        startPage(page);
        takeCalls();
    }
};

} // namespace

TEST_F(PageElements, DocumentQueriesGiveStyledElements)
{
    struct {
        const char* code;
        const char* result;
    } cases[] = {
        { "document.getElementById('stage') === document.getElementById('stage')", "true" },
        { "var s = document.getElementById('stage').style; s.left = '5px';"
          "document.getElementById('stage').style === s && document.querySelector('stage').style.left",
            "5" },
        { "var list = document.getElementsByTagName('div'); [list.length, list.item(1).getAttribute('id'), "
          "list.item(9),"
          " list[0].style instanceof Object].join()",
            "2,panel,,true" },
        { "document.querySelectorAll('.layer').length + document.getElementsByClassName('layer').length", "4" },
        { "document.body === document.getElementsByTagName('body')[0] && document.body === document.body", "true" },
        { "document.head.tagName === undefined || document.head !== null", "true" },
        { "document.scripts.length", "0" },
        { "var c = document.createElement('CANVAS'); [c instanceof HTMLCanvasElement, c.style.width,"
          " c.style.height].join()",
            "true,960,540" },
        { "document.createElementNS('http://www.w3.org/1999/xhtml', 'div') instanceof HTMLElement", "true" },
        { "document.getElementById('name').hasAttribute('id') && !document.getElementById('name').hasAttribute('x')",
            "true" },
        { "document.getElementById('stage').scrollIntoView() === undefined", "true" },
        { "var c = document.createElement('canvas'); document.body.appendChild(c);"
          "document.getElementsByTagName('canvas').length",
            "1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, evalString(c.code));
    }
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

TEST_F(PageElements, AppendedScriptsRunAndFireLoad)
{
    eval(R"JS(
        var seen = [];
        var inline = document.createElement('script');
        inline.text = "seen.push('inline ran')";
        inline.onload = function () { seen.push('inline load'); };
        document.body.appendChild(inline);
        seen.push('appender returned');
    )JS");
    EXPECT_EQ("inline ran,appender returned", evalString("seen.join()"));
    m_runtime->tick();
    EXPECT_EQ("inline ran,appender returned,inline load", evalString("seen.join()"));
    EXPECT_EQ("requireSource(\"seen.push('inline ran')\",\"index\")", takeCalls());

    eval(R"JS(
        seen.length = 0;
        ['lib.js', 'missing.js', 'broken.js'].forEach(function (src) {
            var script = document.createElement('script');
            script.src = src;
            script.addEventListener('load', function () { seen.push('load ' + src); });
            script.onerror = function () { seen.push('error ' + src); };
            document.body.appendChild(script);
        });
        var late = document.createElement('script');
        late.onload = function () { seen.push('load late'); };
        document.body.appendChild(late);
        late.src = 'late.js';
        downloads[0].listener.onHeader('{}', 200);
        downloads[0].listener.onSuccess('http://127.0.0.1:8080/game/lib.js', '/cache/lib');
        downloads[1].listener.onHeader('{}', 404);
        downloads[1].listener.onSuccess('http://127.0.0.1:8080/game/missing.js', '/cache/missing');
        downloads[2].listener.onTimeout('{"url":"broken.js","path":"","code":-1001}');
        downloads[3].listener.onSuccess('http://127.0.0.1:8080/game/late.js', '/cache/late');
    )JS");
    EXPECT_EQ("load lib.js,error missing.js,error broken.js,load late", evalString("seen.join()"));
    EXPECT_EQ("loadResource(\"lib.js\") loadResource(\"missing.js\") loadResource(\"broken.js\") "
              "loadResource(\"late.js\") require(\"http://127.0.0.1:8080/game/lib.js\") "
              "require(\"http://127.0.0.1:8080/game/late.js\")",
        takeCalls());
    const std::string logged = loggedSince(0);
    EXPECT_NE(std::string::npos, logged.find("Downloading missing.js FAILED. errorCode: 404")) << logged;
    EXPECT_NE(std::string::npos, logged.find("Downloading broken.js FAILED. errorCode: -1001")) << logged;
}

TEST_F(PageElements, TransformsAndScreenPositions)
{
    struct {
        const char* transform;
        const char* parsed;
    } transforms[] = {
        { "matrix(2, 0, 0, 3, 10, 20)", "2,3,10,20" },
        { "scale(0.5, 2)", "0.5,2,0,0" },
        { "scale(1.5)", "1.5,1.5,0,0" },
        { "rotate(90deg)", "1,1,0,0" },
        { "matrix(a, b)", "1,1,0,0" },
    };
    for (const auto& t : transforms) {
        SCOPED_TRACE(t.transform);
        EXPECT_EQ(t.parsed,
            evalString(std::string("var v = document.getElementById('stage').style; v.transform = '") + t.transform
                + "'; [v.values.scaleX, v.values.scaleY, v.values.translateX, v.values.translateY].join()"));
    }

    // The input in the panel in the stage: each level's offsets, scales and
    // translation; then the vertical alignment in the parent.
    struct {
        const char* stage;
        const char* panel;
        const char* input;
        const char* field;
    } positions[] = {
        { "", "", "left = '10'; s.top = '20'", "10,20,0,0" },
        { "left = '100'; s.top = '50'", "left = '10'; s.top = '5'", "left = '1'; s.top = '2'", "111,57,0,0" },
        { "transform = 'scale(2, 2)'", "left = '10'; s.top = '5'",
            "left = '1'; s.top = '2'; s.width = '50'; s.height = '10'", "22,14,100,20" },
        { "transform = 'matrix(1, 0, 0, 1, 7, 8)'", "", "left = '1'; s.top = '2'", "8,10,0,0" },
        // Bottom-aligned in the panel: its height − the input's height − bottom.
        { "", "width = '300'; s.height = '200'", "width = '100'; s.height = '30'; s.bottom = '10'; s.right = '20'",
            "180,160,100,30" },
        { "", "width = '300'; s.height = '200'",
            "width = '100'; s.height = '30'; s.bottom = '10'; s.transform = 'scale(2, 2)'", "0,130,200,60" },
        { "", "height = '200'", "top = '10'; s.height = '30'; s.verticalAlign = 'middle'", "0,95,0,30" },
        { "", "height = '200'", "top = '10'; s.height = '30'; s.verticalAlign = 'bottom'", "0,180,0,30" },
        { "", "height = '200'", "top = '10'; s.height = '30'; s.padding = '1px 2px 6px'", "0,10,0,36" },
    };
    for (const auto& p : positions) {
        SCOPED_TRACE(testing::Message() << p.stage << " / " << p.panel << " / " << p.input);
        // Fresh styles for each row.
        eval("['stage', 'panel', 'name'].forEach(function (id) { document.getElementById(id).style = undefined; });");
        for (auto [id, code] : { std::pair { "stage", p.stage }, { "panel", p.panel } }) {
            if (*code)
                eval(std::string("var s = document.getElementById('") + id + "').style; s." + code);
        }
        eval(std::string("var s = document.getElementById('name').style; s.verticalAlign = 'top'; s.") + p.input);
        eval("document.getElementById('name').focus();");
        EXPECT_EQ(p.field, evalString("var f = shownFields[shownFields.length - 1].json; [f.x, f.y, f.w, f.h].join()"));
    }
}

TEST_F(PageElements, InputFieldsOpenNativeTextFields)
{
    eval(R"JS(
        var seen = [];
        var input = document.getElementById('name');
        ['focus', 'blur', 'input'].forEach(function (type) {
            input.addEventListener(type, function () { seen.push(type + ' ' + input.value); });
        });
        input.setAttribute('maxlength', '12');
        input.type = 'password';
        input.value = 'ann';
        var s = input.style;
        s.left = '10'; s.top = '20'; s.width = '200'; s.height = '40'; s.padding = '4px';
        s.fontSize = '16px'; s.color = '#ff8000'; s.textAlign = 'center'; s.verticalAlign = 'top';
        input.focus();
    )JS");
    EXPECT_EQ("1,1", evalString("[shownFields[0].mode, shownFields[0].id].join()"));
    EXPECT_EQ(R"({"inputType":"password","text":"ann","maxLength":12,"x":10,"y":20,"w":200,"h":44,"font_size":16,)"
              R"("font_color":16744448,"textAlign":"center","verticalAlign":"top"})",
        evalString("shownFields[0].text"));
    eval("input.value = 'bob';");
    EXPECT_EQ("textInput.setText(\"bob\",16744448)", evalString("nativeCalls[nativeCalls.length - 1]"));
    eval("vorel_native.textInput.notify(1, 'carol'); vorel_native.textInput.notify(2, 99);");
    EXPECT_EQ("focus ann,input carol", evalString("seen.join()"));
    EXPECT_EQ("carol", evalString("input.value"));
    // A stale id is not the field that is open; the last one shown is.
    eval("vorel_native.textInput.notify(2, 1);");
    EXPECT_EQ("focus ann,input carol,blur carol", evalString("seen.join()"));
    EXPECT_EQ("textInput.hide()", evalString("nativeCalls[nativeCalls.length - 1]"));

    // A textarea: mode 2, top alignment, and its bounds follow its height while it is focused.
    eval(R"JS(
        var note = document.getElementById('note');
        var t = note.style;
        t.left = '0'; t.top = '30'; t.height = '50';
        note.focus();
        t.height = '80';
        note.blur();
        t.height = '90';
    )JS");
    EXPECT_EQ("2,2,-1,top",
        evalString("var f = shownFields[1]; [f.mode, f.id, f.json.maxLength, f.json.verticalAlign].join()"));
    EXPECT_EQ(R"(textInput.setBound("{\"y\":30,\"height\":80}") textInput.hide())",
        evalString("nativeCalls.slice(-2).join(' ')"));
    // Focusing another field blurs the first.
    eval("seen.length = 0; input.focus(); note.focus();");
    EXPECT_EQ("focus carol,blur carol", evalString("seen.join()"));
    EXPECT_EQ("-1,middle",
        evalString("var i = document.createElement('input'); [i.maxLength, i.style.verticalAlign].join()"));
}

// A runtime without native fields: the element still focuses, blurs and keeps its value.
TEST_F(PageElements, InputFieldsWithoutNativeFields)
{
    eval(R"JS(
        vorel_native.textInput = {};
        var seen = [];
        var input = document.getElementById('name');
        input.onfocus = function () { seen.push('focus'); };
        input.onblur = function () { seen.push('blur'); };
        input.focus();
        input.value = 'kept';
        input.blur();
    )JS");
    EXPECT_EQ("focus,blur,kept", evalString("seen.concat(input.value).join()"));
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

TEST_F(PageElements, VideoPlaysThroughTheNativePlayer)
{
    eval(R"JS(
        var video = document.createElement('video');
        video.src = 'intro.mp4';
        video.load();
        downloads[0].listener.onHeader('{}', 200);
        downloads[0].listener.onSuccess('http://127.0.0.1:8080/game/intro.mp4', '/cache/intro');
        video.play();
        video.currentTime = 5;
        video.volume = 0.5;
        video.addEventListener('ended', function () {});
        video.setAttribute('muted', true);
        video.removeAttribute('poster');
    )JS");
    EXPECT_EQ("1,/cache/intro,5,0.5,320,180,intro.mp4,false,true,absolute,0,0,-88888",
        evalString("var p = videos[0]; var s = video.style;"
                   "[videos.length, p.src, p.currentTime, p.volume, video.videoWidth, video.videoHeight, video.src,"
                   " video.canPlayType('video/mp4'), video.muted, s.position, s.top, s.left, s.zIndex].join()"));
    EXPECT_EQ(R"(loadResource("intro.mp4") video.load() video.play() video.addEventListener("ended",function () {}))",
        takeCalls());
    EXPECT_EQ(
        "true,2", evalString("var copy = video.cloneNode(); [copy instanceof HTMLVideoElement, videos.length].join()"));

    eval("var other = document.createElement('video'); other.src = 'gone.mp4'; other.load();"
         "downloads[1].listener.onHeader('{}', 404); downloads[1].listener.onSuccess('gone.mp4', '/cache/gone');");
    EXPECT_EQ("undefined", evalString("String(videos[2].src)"));
    EXPECT_NE(std::string::npos, loggedSince(0).find("Downloading gone.mp4 FAILED. errorCode: 404"));

    // A runtime without a video player: the element answers nothing and throws nothing.
    eval("delete vorel_native.NativeVideo; var bare = document.createElement('video'); bare.play(); bare.volume = 1;");
    EXPECT_EQ("undefined,absolute", evalString("[String(bare.volume), bare.style.position].join()"));
    EXPECT_NE(std::string::npos, loggedSince(0).find("HTMLVideoElement: this runtime plays no video"));
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

TEST_F(PageElements, AnchorClickSavesItsTarget)
{
    eval(R"JS(
        var a = document.getElementById('save');
        a.href = 'data:text/plain;base64,aGk='; a.download = 'note.txt';
        var clicks = 0; a.addEventListener('click', function () { ++clicks; });
        var e = document.createEvent('MouseEvents'); e.initEvent('MouseEvents', false, false);
        a.dispatchEvent(e);
        a.dispatchEvent(new Event('click'));
    )JS");
    EXPECT_EQ(R"(saveToFile("note.txt","data:text/plain;base64,aGk="))", takeCalls());
    EXPECT_EQ("1,", evalString("[clicks, a.pathname].join()"));
}
