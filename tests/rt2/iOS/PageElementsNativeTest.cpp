// A web page game's input, textarea and video elements end to end: the
// built-in window/document shim in the real player's context, its page and a
// test-encoded video downloaded from a loopback server, the native text
// fields typed into through the UI stand-in and the native video player run
// on the platform's hand-moved run loop.
#include "PlayerViewsContext.h"

#include "platform/avfoundation/AVPlayerViewController.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/iOS/InputBoxImp.h"
#include "rt2/iOS/VorelInputBoxIOS.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestVideo.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace vorel::test {
namespace {

constexpr const char* page = R"HTML(<html><head><title>e2e</title></head><body>
<div id="stage"><input id="name"><textarea id="note"></textarea></div>
<script>var pageReady = true;</script>
</body></html>)HTML";

class PageElementsNativeTest : public PlayerViewsTest {
protected:
    void SetUp() override
    {
        runtimeMode = "0";
        PlayerViewsTest::SetUp();
        const auto clip = dir.path() / "clip.mp4";
        ASSERT_TRUE(writeTestVideo(clip));
        std::ifstream in(clip, std::ios::binary);
        server.route("/game/index.html", TestResponse::withBody(page));
        server.route("/game/clip.mp4", TestResponse::withBody(std::string(std::istreambuf_iterator<char>(in), {})));
        RuntimeOptions::set("Entry", server.url("/game/index.html"));
        context().launch();
        ASSERT_TRUE(runUntil([&] { return evalString("typeof pageReady") == "boolean"; }))
            << "the page never ran its scripts";
        eval("var seen = [];"
             "function record(element, types) {"
             "  types.forEach(function (type) {"
             "    element.addEventListener(type, function () {"
             "      seen.push(type + (element.value === undefined ? '' : ' ' + element.value));"
             "    });"
             "  });"
             "  return element;"
             "}");
    }
    // The page's downloads are cached in the game's work folder, which the
    // network takes when the context starts.
    void beforeInit() override { context().readPaths(paths->library().string()); }
    void TearDown() override
    {
        PlayerViewsTest::TearDown();
        server.stop();
    }

    // Runs the main thread's callbacks (downloads, the parse's steps) and the
    // platform's run loop until `done` holds; other threads answer, so this
    // waits (30 s at most) rather than counting turns.
    template <typename Done> bool runUntil(Done&& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            AsyncTaskPool::runMainThreadCallbacks();
            platform->runLoop().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    std::string takeSeen() { return evalString("seen.splice(0).join('|')"); }
    VorelInputBoxIOS& box() { return *static_cast<InputBoxImp&>(*context().textInput).inputBox(); }
    UITextInputView* editing() { return box().editing() ? &box().editing()->editView() : nullptr; }
    AVPlayerViewController* presented() { return AVPlayerViewController::presentedOver(*rootView().rootAncestor()); }

    TestHttpServer server;
};

TEST_F(PageElementsNativeTest, InputFocusOpensTheNativeFieldAndTypingReachesTheElement)
{
    eval("var input = record(document.getElementById('name'), ['focus', 'input', 'blur']);"
         "input.value = 'ann'; input.focus();");
    ASSERT_NE(nullptr, editing()) << "focus() opened no native field";
    EXPECT_EQ(&box().singleLineEdit(), editing());
    EXPECT_TRUE(editing()->isFirstResponder());
    EXPECT_EQ("ann", editing()->text()) << "the field starts with the element's value";
    EXPECT_EQ("focus ann", takeSeen());

    editing()->insertText("!");
    editing()->deleteBackward();
    editing()->insertText("e");
    EXPECT_EQ("input ann!|input ann|input anne", takeSeen());
    EXPECT_EQ("anne", evalString("input.value"));

    eval("input.value = 'bob'");
    EXPECT_EQ("bob", editing()->text()) << "a script's value reaches the open field";
    EXPECT_EQ("", takeSeen()) << "a script's own value is no input event";

    // The return key ends editing: the element is blurred once.
    UITextInputView& field = *editing();
    field.pressReturn();
    EXPECT_EQ("blur bob", takeSeen());
    EXPECT_EQ(nullptr, editing());
    EXPECT_EQ(nullptr, field.superview());
    eval("input.blur()");
    EXPECT_EQ("", takeSeen()) << "a blurred element does not blur again";

    // blur() from the script closes the field, and the native end it reports
    // is no second blur.
    eval("input.focus()");
    ASSERT_NE(nullptr, editing());
    editing()->insertText("!");
    eval("input.blur()");
    EXPECT_EQ("focus bob|input bob!|blur bob!", takeSeen());
    EXPECT_EQ(nullptr, editing());
    EXPECT_FALSE(field.isFirstResponder());
}

TEST_F(PageElementsNativeTest, TextareaOpensTheMultiLineFieldAndFocusMovesBetweenElements)
{
    eval("var input = record(document.getElementById('name'), ['focus', 'blur']);"
         "var note = record(document.getElementById('note'), ['focus', 'input', 'blur']);"
         "input.focus();");
    ASSERT_EQ(&box().singleLineEdit(), editing());
    eval("var s = note.style; s.top = '30'; s.height = '50'; note.focus();");
    EXPECT_EQ("focus |blur |focus ", takeSeen()) << "focusing the textarea blurs the input first";
    ASSERT_NE(nullptr, editing());
    EXPECT_EQ(&box().multiLineEdit(), editing());
    EXPECT_EQ(nullptr, box().singleLineEdit().superview());

    const float sy = box().scaleY();
    EXPECT_FLOAT_EQ(30 * sy, editing()->frame().y) << "a textarea sits at its top";
    EXPECT_FLOAT_EQ(50 * sy, editing()->frame().height);
    eval("s.height = '80'");
    EXPECT_FLOAT_EQ(80 * sy, editing()->frame().height) << "the open field follows the element's height";

    editing()->insertText("a\nb");
    EXPECT_EQ("input a\nb", takeSeen()) << "the multi-line field takes a line break as text";
    EXPECT_EQ("a\nb", evalString("note.value"));
    EXPECT_EQ("", evalString("input.value"));
    eval("note.blur()");
    EXPECT_EQ("blur a\nb", takeSeen());
    EXPECT_EQ(nullptr, editing());
}

TEST_F(PageElementsNativeTest, VideoDownloadsPlaysInThePlayerAndEnds)
{
    eval("var video = record(document.createElement('video'), ['canplay', 'ended', 'error']);"
         "document.body.appendChild(video);"
         "video.src = 'clip.mp4'; video.load();");
    ASSERT_TRUE(runUntil([&] { return evalNumber("seen.length") > 0; })) << "the video never answered";
    EXPECT_EQ("canplay", takeSeen());
    EXPECT_NEAR(2.0, evalNumber("video.duration"), 0.05);
    EXPECT_EQ(nullptr, presented());

    eval("video.play()");
    ASSERT_NE(nullptr, presented()) << "play() presented no player";
    platform->clock.advance(1);
    platform->runLoop().runUntilIdle();
    EXPECT_NEAR(1.0, evalNumber("video.currentTime"), 1e-6);
    EXPECT_EQ("", takeSeen());
    platform->clock.advance(1.5);
    platform->runLoop().runUntilIdle();
    EXPECT_EQ("ended", takeSeen());

    // Played again and closed early: closing the player is the end too.
    ASSERT_NE(nullptr, presented());
    presented()->dismiss(true);
    eval("video.play()");
    EXPECT_EQ(0, evalNumber("video.currentTime"));
    ASSERT_NE(nullptr, presented());
    presented()->dismiss(true);
    EXPECT_EQ("ended", takeSeen());
    EXPECT_EQ(nullptr, presented());
}

} // namespace
} // namespace vorel::test
