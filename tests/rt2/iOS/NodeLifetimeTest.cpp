// What a page puts on a node stays with the node: the real player, as the host
// runs it, plays pages that set up nodes of every kind (a property, a style,
// an on-handler, a listener, a weak map entry), keep no reference to them and
// find them again after collections, through the document or through a node
// of their tree that they keep; with the GL command batch off and on. Trees
// the page dropped are collected whole, and their nodes freed.
#include "PlayerCollections.h"
#include "ServedPagePlayer.h"

#include "platform/uikit/UITextInputView.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/graphics/RenderingContextBase.h"
#include "rt2/iOS/InputBoxImp.h"
#include "rt2/iOS/VorelInputBoxIOS.h"
#include "rt2/media/Node.h"

#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// Markup nodes, a shown canvas, and `setUp`/`state`: a node's state, and
// what it answers for it (its property, its style's left, its weak map entry,
// then what a click and a "ping" event reached).
constexpr const char* pageHead = R"HTML(<html><body>
<div id="hud"></div>
<p id="para">hello<b>bold</b></p>
<input id="name">
<script>
var screen = document.createElement('canvas');
screen.width = 64; screen.height = 64;
document.body.appendChild(screen);
screen.getContext('2d').fillRect(0, 0, 8, 8);
var marks = new WeakMap(), seen = [];
function setUp(node, tag) {
    node.score = tag;
    if (node.style)
        node.style.left = '30px';
    node.onclick = function () { seen.push('click'); };
    node.addEventListener('ping', function () { seen.push('ping'); });
    marks.set(node, tag);
}
function state(node) {
    seen.length = 0;
    node.dispatchEvent(new Event('click'));
    node.dispatchEvent(new Event('ping'));
    return [node.score, node.style ? node.style.left : '-', marks.get(node), seen.join('+')].join(' ');
}
)HTML";

// Nodes of every kind set up and dropped: in the markup, made and put in the
// document (found by id), and in detached trees the page reaches only
// through a parent or a child it keeps.
constexpr const char* nodesPage = R"HTML(
var kinds = ['div', 'span', 'a', 'video', 'script', 'input', 'textarea', 'canvas'];
var keptParent = document.createElement('div');
var keptChild;
(function () {
    setUp(document.getElementById('hud'), 'hud');
    setUp(document.getElementById('name'), 'name');
    var para = document.getElementById('para');
    setUp(para.childNodes[0], 'text');
    setUp(para.childNodes[1], 'bold');
    kinds.forEach(function (kind) {
        var made = document.createElement(kind);
        made.setAttribute('id', 'made-' + kind);
        document.body.appendChild(made);
        setUp(made, 'made-' + kind);
        var child = document.createElement(kind);
        keptParent.appendChild(child);
        setUp(child, 'child-' + kind);
    });
    var parent = document.createElement('div'), grandparent = document.createElement('div');
    grandparent.appendChild(parent);
    keptChild = document.createElement('span');
    parent.appendChild(keptChild);
    setUp(parent, 'parent');
    setUp(grandparent, 'grandparent');
})();
function found() {
    var para = document.getElementById('para');
    var nodes = [document.getElementById('hud'), document.getElementById('name'),
        para.childNodes[0], para.childNodes[1]];
    // (A video keeps its attributes to itself: the made ones are the last of their tags.)
    kinds.forEach(function (kind) {
        var all = document.getElementsByTagName(kind);
        nodes.push(all[all.length - 1]);
    });
    nodes = nodes.concat(keptParent.childNodes);
    nodes.push(keptChild.parentNode, keptChild.parentNode.parentNode);
    return nodes;
}
function lines() {
    return found().map(state).join('\n');
}
)HTML";

// Detached trees of every kind made and dropped (a div holding a span, an
// input, a video and a 2D canvas drawn on), each node set up.
constexpr const char* dropPage = R"HTML(
function dropTrees(count) {
    for (var i = 0; i < count; ++i) {
        var root = document.createElement('div');
        ['span', 'input', 'video', 'canvas'].forEach(function (kind) {
            var node = document.createElement(kind);
            root.appendChild(node);
            setUp(node, kind + i);
        });
        var canvas = root.childNodes[3];
        canvas.width = 8; canvas.height = 8;
        canvas.getContext('2d').fillRect(0, 0, 8, 8);
        root.childNodes[0].appendChild(document.createElement('b'));
        setUp(root, 'root' + i);
    }
}
)HTML";

// While the page makes garbage, so that the collector runs on its own: every
// 4 frames it sets up 5 new divs in the document and drops them, and finds
// them by id 40 frames later; `bad` counts those that lost anything.
constexpr const char* garbagePage = R"HTML(
var bad = 0, checked = 0, frames = 0, garbage = [];
requestAnimationFrame(function frame() {
    if (frames < 600) {
        for (var i = 0; i < 3000; ++i)
            garbage[i % 500] = { index: i, list: [i, i + 1], text: 'item' + i };
        if (frames % 4 === 0) {
            for (var k = 0; k < 5; ++k) {
                var made = document.createElement(k % 2 ? 'div' : 'canvas');
                made.setAttribute('id', 'n' + frames + '-' + k);
                document.body.appendChild(made);
                setUp(made, 'n' + frames + '-' + k);
            }
        }
        var then = frames - 40;
        if (then >= 0 && then % 4 === 0) {
            for (var j = 0; j < 5; ++j) {
                var id = 'n' + then + '-' + j;
                var node = document.getElementById(id);
                if (state(node) !== id + ' 30 ' + id + ' click+ping')
                    ++bad;
                ++checked;
                document.body.removeChild(node);
            }
        }
        ++frames;
    }
    requestAnimationFrame(frame);
});
</script></body></html>)HTML";

// The markup's input given a place and an input listener at load.
constexpr const char* inputPage = R"HTML(
var typed = [];
(function () {
    var input = document.getElementById('name');
    var s = input.style;
    s.left = '30px'; s.top = '20px'; s.width = '24px'; s.height = '10px';
    input.addEventListener('input', function () {
        typed.push(document.getElementById('name').value);
    });
})();
)HTML";

// Frames, and nothing else.
constexpr const char* idleLoop = R"HTML(
requestAnimationFrame(function frame() { requestAnimationFrame(frame); });
</script></body></html>)HTML";

class NodeLifetime : public WriterOffAndOnTest {
protected:
    std::unique_ptr<SteppedPlayer> play(const std::string& page) { return playPage(std::string(pageHead) + page); }

    // A few collections.
    static void collect(SteppedPlayer& player)
    {
        int rounds = 0;
        collectUntil(player, [&rounds] { return ++rounds > 3; });
    }
};

TEST_P(NodeLifetime, NodesFoundAgainAfterCollectionsKeepWhatThePagePutOnThem)
{
    auto player = play(std::string(nodesPage) + idleLoop);
    ASSERT_TRUE(player);
    const std::string before = player->evalString("lines()");
    ASSERT_NE(std::string::npos, before.find("hud 30 hud click+ping")) << before;
    collect(*player);
    EXPECT_EQ(before, player->evalString("lines()"));
    // Moved between collections: one of the kept tree's into the document, one
    // of the document's into the kept tree.
    player->evalString("(function () {"
                       "  var child = keptParent.childNodes[0];"
                       "  child.setAttribute('id', 'moved-in');"
                       "  document.body.appendChild(child);"
                       "  keptParent.appendChild(document.getElementById('made-div'));"
                       "})(); ''");
    collect(*player);
    EXPECT_EQ("child-div 30 child-div click+ping\nmade-div 30 made-div click+ping",
        player->evalString("[state(document.getElementById('moved-in')),"
                           " state(keptParent.childNodes[keptParent.childNodes.length - 1])].join('\\n')"));
}

TEST_P(NodeLifetime, TreesThePageDroppedAreCollectedWhole)
{
    auto player = play(std::string(dropPage) + idleLoop);
    ASSERT_TRUE(player);
    collectUntil(*player, [] { return false; });
    const size_t boundBefore = boundObjectCount();
    const size_t contextsBefore = RenderingContextBase::liveCount();
    const size_t wrappersBefore = Node::liveCount();
    player->evalString("dropTrees(200); ''");
    EXPECT_GE(boundObjectCount(), boundBefore + 200 * 6) << "the trees' nodes have script objects";
    EXPECT_EQ(wrappersBefore + 200 * 6, Node::liveCount());
    collectUntil(*player, [&] {
        return boundObjectCount() <= boundBefore + 8 && RenderingContextBase::liveCount() <= contextsBefore
            && Node::liveCount() <= wrappersBefore + 8;
    });
    // A few may stay, found on the stack by the conservative scan.
    EXPECT_LE(boundObjectCount(), boundBefore + 8);
    EXPECT_EQ(contextsBefore, RenderingContextBase::liveCount()) << "the dropped canvases' contexts";
    EXPECT_LE(Node::liveCount(), wrappersBefore + 8) << "the trees' nodes and wrappers are freed";
    // What stays still works.
    EXPECT_EQ("name 30 name click+ping",
        player->evalString("setUp(document.getElementById('name'), 'name');"
                           "state(document.getElementById('name'))"));
}

TEST_P(NodeLifetime, StateHoldsWhileThePageMakesGarbage)
{
    auto player = play(garbagePage);
    ASSERT_TRUE(player);
    for (int frame = 0; frame < 3000 && player->evalNumber("frames") < 600; ++frame)
        player->frame();
    ASSERT_EQ(600, player->evalNumber("frames"));
    EXPECT_EQ(140 * 5, player->evalNumber("checked"));
    EXPECT_EQ(0, player->evalNumber("bad"));
}

TEST_P(NodeLifetime, AnInputSetUpAtLoadOpensAtItsPlaceAndHearsTypingAfterCollections)
{
    auto player = play(std::string(inputPage) + idleLoop);
    ASSERT_TRUE(player);
    VorelInputBoxIOS& box = *static_cast<InputBoxImp&>(*player->context().textInput).inputBox();
    const auto field = [&box]() -> UITextInputView* { return box.editing() ? &box.editing()->editView() : nullptr; };

    // Where the field opens while the page's set-up is fresh.
    player->evalString("document.getElementById('name').focus(); ''");
    ASSERT_NE(nullptr, field()) << "focus() opened no native field";
    const CGRect place = field()->frame();
    EXPECT_GT(place.x, 0) << "the input's left";
    player->evalString("document.getElementById('name').blur(); ''");
    ASSERT_EQ(nullptr, field());

    collect(*player);
    player->evalString("document.getElementById('name').focus(); ''");
    ASSERT_NE(nullptr, field());
    EXPECT_FLOAT_EQ(place.x, field()->frame().x);
    EXPECT_FLOAT_EQ(place.y, field()->frame().y);
    EXPECT_FLOAT_EQ(place.width, field()->frame().width);
    field()->insertText("hi");
    EXPECT_EQ("hi", player->evalString("typed.join()"));
}

INSTANTIATE_TEST_SUITE_P(WriterOffAndOn, NodeLifetime, testing::Values(false, true), WriterOffAndOnTest::paramName);

} // namespace
} // namespace vorel::test
