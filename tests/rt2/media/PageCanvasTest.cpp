// The page's canvases through the window shim: the first one added to the
// document is the screen whose style is the runtime's canvas placement, the
// engine's FPS display goes to the FPS board, and touches and clicks reach the
// canvases that listen for them.
#include "PageShimTest.h"

using namespace vorel;

namespace {

// Contains no canvas, so that the first one a test appends is the first in the document. The stage
// div gives it a parent other than the body.
constexpr const char* page = R"HTML(<html><body><div id="stage"></div></body></html>)HTML";

// Fixture that starts the page before each test and discards the calls made during startup, so
// that takeCalls() in a test shows just what the test itself caused.
class PageCanvas : public test::PageShimTest {
protected:
    void SetUp() override
    {
        PageShimTest::SetUp();
        startPage(page);
        takeCalls();
    }
    // onTouch's count and the events each canvas saw since the last call.
    std::string touch(const std::string& arguments)
    {
        // The test must have declared `seen` and filled it from its listeners. The list is emptied
        // first, so the result describes this one call: "1 a1 ...|a2 ..." means a count of one and
        // two listeners run.
        return evalString(
            "seen.length = 0; var count = vorel_native.onTouch(" + arguments + "); count + ' ' + seen.join('|')");
    }
};

} // namespace

TEST_F(PageCanvas, TheFirstCanvasInTheDocumentIsTheScreen)
{
    // The stage gets a width of its own before the canvas is added, and the check below shows that
    // the screen's size does not follow it: it reads 960 by 540, not 640.
    eval(R"JS(
        var screen = document.createElement('canvas');
        var other = document.createElement('canvas');
        document.getElementById('stage').style.width = '640';
        document.getElementById('stage').appendChild(screen);
        document.body.appendChild(other);
    )JS");
    EXPECT_EQ("960,540,true",
        evalString("[screen.style.width, screen.style.height, screen.parentElement === "
                   "document.getElementById('stage')].join()"));
    eval(R"JS(
        screen.style.width = '480'; screen.style.height = '270'; screen.style.top = '10'; screen.style.left = '20';
        screen.style.transform = 'rotate(90deg)';
        screen.style.transform = 'rotate(-180deg)';
        screen.style.transform = 'rotate(-90deg)';
        screen.style.transform = 'matrix(1, 0, 0, 1, 5, 6)';
        other.style.width = '100'; other.style.transform = 'rotate(90deg)';
    )JS");
    // Each placement style set on the screen becomes a runtime call, in the order of the
    // assignments. A quarter turn is passed on as matrix numbers, with cosine 0 and sine 1 giving
    // 0,1,-1,0 and no offset; matrix() hands over its six numbers as they are. The styles of
    // `other` cause no call and are merely remembered.
    EXPECT_EQ("setCanvasStyleWidth(480) setCanvasStyleHeight(270) setCanvasStyleTop(10) setCanvasStyleLeft(20) "
              "setCanvasStyleTransform(0,1,-1,0,0,0) setCanvasStyleTransform(0,1,-1,0,0,0) "
              "setCanvasStyleTransform(1,0,0,1,5,6)",
        takeCalls());
    EXPECT_EQ("480,270,100", evalString("[screen.style.width, screen.style.height, other.style.width].join()"));
    // Asked on the second canvas, yet the answer is the screen's placement of 20,10 and 480 by
    // 270. Bottom and right stay 0 and are not worked out from the size.
    EXPECT_EQ(R"({"x":20,"y":10,"width":480,"height":270,"top":10,"left":20,"bottom":0,"right":0})",
        evalString("JSON.stringify(other.getBoundingClientRect())"));
    EXPECT_EQ("undefined", evalString("String(screen.focus())"));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

TEST_F(PageCanvas, TheEngineFpsDisplayGoesToTheFpsBoard)
{
    // The engine classes are defined before the first canvas is created, and the display is made
    // after it. At the end the earlier class is put back and another canvas created, to see
    // whether it is left alone.
    eval(R"JS(
        function DisplayObject() { this.made = true; }
        vorel.DisplayObject = DisplayObject;
        vorel.FPSDisplay = function () {};
        var original = vorel.FPSDisplay;
        document.createElement('canvas');
        var display = new vorel.FPSDisplay();
        display.updateInfo('fps 60'); display.updateWarn('slow'); display.updateError('bad');
        display.addFps(); display.$onAddToStage();
        delete vorel.FPSDisplay;
        vorel.FPSDisplay = original;
        document.createElement('canvas');
    )JS");
    // The three update methods differ only in the level they send: 0, 1 and 2. addFps and
    // $onAddToStage exist for the engine to call and send nothing.
    EXPECT_EQ(R"(sendFpsLog("fps 60",0) sendFpsLog("slow",1) sendFpsLog("bad",2))", takeCalls());
    // The display inherits from the engine's DisplayObject and runs its constructor, hence `made`.
    // The remaining values are the neutral answers the engine gets when it treats the display like
    // its other objects.
    EXPECT_EQ("[true,true,0,null,null,false,true]",
        evalString("JSON.stringify([display instanceof DisplayObject, display.made, display.fpsValue,"
                   " display.$getFilters(), display.$hitTest(), display.$hasFlags(), vorel.FPSDisplay === original])"));
}

TEST_F(PageCanvas, TouchesAndClicksReachTheListeningCanvases)
{
    // Each listener notes its name and the event type, then for touches the identifiers in
    // `touches` and `changedTouches` separated by a slash, and for clicks the position. Two
    // listeners on `a` and different types on `b` let the count of canvases be told apart from the
    // count of listeners.
    eval(R"JS(
        var seen = [];
        var a = document.createElement('canvas'), b = document.createElement('canvas');
        function note(name) {
            return function (e) {
                seen.push(name + ' ' + e.type + ' ' + (e.touches ? e.touches.map(function (t) { return t.identifier; })
                    + '/' + e.changedTouches.map(function (t) { return t.identifier; }) : e.clientX + ',' + e.pageY));
            };
        }
        var a1 = note('a1'), a2 = note('a2');
        a.addEventListener('touchstart', a1);
        a.addEventListener('touchstart', a2);
        a.addEventListener('touchend', a1);
        a.onclick = note('a-onclick');
        a.addEventListener('click', a1);
        b.addEventListener('touchend', note('b'));
        b.addEventListener('keydown', note('b'));
    )JS");
    // The first argument picks the event: 0 start, 1 end, 2 move, 4 click. Then come the
    // identifiers and the x and y positions. Both listeners run, but the count is 1 because they
    // belong to one canvas.
    EXPECT_EQ("1 a1 touchstart 1,2/1,2|a2 touchstart 1,2/1,2", touch("0, [1, 2], [10, 20], [30, 40]"));
    // A finished touch is listed in `changedTouches` and no longer in `touches`: after 1 ends, 2
    // is still down, giving "2/1". Ending 2 later leaves the first list empty.
    EXPECT_EQ("2 a1 touchend 2/1|b touchend 2/1", touch("1, [1], [10], [30]"));
    EXPECT_EQ("0 ", touch("2, [2], [12], [42]"));
    EXPECT_EQ("2 a1 touchend /2|b touchend /2", touch("1, [2], [12], [42]"));
    // The onclick property runs before the listener added with addEventListener, and the two
    // together still count as one canvas.
    EXPECT_EQ("1 a-onclick click 5,6|a1 click 5,6", touch("4, [0], [5], [6]"));
    EXPECT_EQ("0 ", touch("7, [0], [5], [6]"));
    // An end the runtime never started leaves no negative count behind.
    EXPECT_EQ("2 a1 touchend /9|b touchend /9", touch("1, [9], [1], [1]"));
    // If the unmatched end had upset the bookkeeping, this fresh touch would be missing from
    // `touches`; "5/5" shows that it is listed once in both.
    EXPECT_EQ("1 a1 touchstart 5/5|a2 touchstart 5/5", touch("0, [5], [1], [1]"));
    touch("1, [5], [1], [1]");
    // One listener off leaves the other; the last one off takes the canvas off.
    eval("a.removeEventListener('touchstart', a1);");
    EXPECT_EQ("1 a2 touchstart 3/3", touch("0, [3], [1], [1]"));
    eval("a.removeEventListener('touchstart', a2);");
    EXPECT_EQ("0 ", touch("0, [4], [1], [1]"));
    // The touch event's fields.
    eval("a.addEventListener('touchmove', function (e) { last = e; }); var last;");
    touch("2, [3], [7], [8]");
    EXPECT_EQ(R"({"identifier":3,"screenX":7,"screenY":8,"clientX":7,"clientY":8,"pageX":7,"pageY":8,"radiusX":2,)"
              R"("radiusY":2,"rotationAngle":0,"force":1}|7,8|true)",
        evalString("JSON.stringify(last.changedTouches[0]) + '|' + [last.pageX, last.pageY].join() + '|' +"
                   " (last.targetTouches === last.touches && last.touches[1] !== last.changedTouches[0])"));
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}
