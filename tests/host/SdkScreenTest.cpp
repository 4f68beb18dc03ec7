// An SDK screen from a layout file, in the real host: in a window on an Xvfb
// display it is composited over the game's frames, a click on its button
// runs the button's action (and does not reach the game, while a click
// beside the screen still does), a click on its text field and typing on
// the keyboard put text into the field, all through X events (XTest); and
// headless, the same screen is in the screenshot. The screen is shown from
// the test program, on the host's main run loop, as the SDK will show its
// own screens.
#include "host/HostApplication.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/HostRun.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XWindowImage.h"
#include "tests/support/XvfbDisplay.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace vorel::test {
namespace {

// The game: green frames; its canvas's touches go to the log. A game that
// stalls draws one frame and no more.
void writeGamePage(const std::filesystem::path& folder, bool stalls = false)
{
    writeFile(folder / "index.html",
        "<!DOCTYPE html><html><body><script src=\"stalls.js\"></script><script "
        "src=\"game.js\"></script></body></html>");
    writeFile(folder / "game.js", R"JS(
window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');
    canvas.addEventListener('touchstart', function () { console.log('sdkscreen: game touched'); });
    var told = false;
    function frame() {
        gl.clearColor(0.0, 0.6, 0.0, 1.0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (!told) {
            told = true;
            console.log('sdkscreen: drawing');
        }
        if (!STALLS)
            requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
});
)JS");
    writeFile(folder / "stalls.js", std::string("var STALLS = ") + (stalls ? "true" : "false") + ";\n");
}

// A white card with a text field and a blue button.
constexpr const char* cardLayout = R"({ "views": [
  { "class": "UIView", "id": "card", "frame": [0, 0, 300, 200], "backgroundColor": "#FFFFFF",
    "cornerRadius": 8, "subviews": [
      { "class": "UITextField", "id": "field", "outlet": "field", "frame": [20, 40, 260, 40],
        "placeholder": "请输入账号", "borderWidth": 1, "borderColor": "#999999" },
      { "class": "UIButton", "id": "submit", "action": "submit", "frame": [20, 130, 260, 44],
        "title": "登录", "titleColor": "#FFFFFF", "backgroundColor": "#4988FD" } ] }
] })";

// The screen over the game: a window of its own at (100, 100) on the screen,
// the card's size, holding the card from the layout file; beside it the
// game takes the touches.
class SdkScreen final : public UILayoutOwner {
public:
    explicit SdkScreen(const std::filesystem::path& layoutFile)
    {
        auto layout = UILayout::loadNib(layoutFile, this);
        EXPECT_TRUE(layout) << layout.status().message();
        if (layout)
            m_layout = std::move(*layout);
        m_window = std::make_unique<UIWindow>(CGRect { 100, 100, 300, 200 });
        if (m_layout)
            m_window->addSubview(m_layout->lastTopLevelView());
        m_window->makeKeyAndVisible();
    }
    ~SdkScreen() override
    {
        if (field)
            field->resignFirstResponder();
        m_layout = nullptr;
    }

    const UILayoutConnectionTable& layoutConnections() const override
    {
        static const UILayoutConnections<SdkScreen> table { { { "field", &SdkScreen::field } },
            { { "submit", [](SdkScreen& screen, UIButton&) { ++screen.submits; } } } };
        return table;
    }

    UITextField* field { nullptr };
    int submits { 0 };

private:
    std::unique_ptr<UILayout> m_layout;
    std::unique_ptr<UIWindow> m_window;
};

struct Rgb {
    int r, g, b;
};

bool near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

// The screen's points where a test looks: (x, y) and the colour expected there.
struct Probe {
    int x, y;
    Rgb expected;
    const char* what;
};

const Probe probes[] = {
    { 20, 20, { 0, 153, 0 }, "the game beside the screen" },
    { 250, 110, { 255, 255, 255 }, "the card" },
    { 250, 252, { 0x49, 0x88, 0xfd }, "the button" },
};

class SdkScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        writeGamePage(dir.path() / "page");
        writeFile(dir.path() / "layout" / "PLCardView.json", cardLayout);
        options.dataFolder = (dir.path() / "data").string();
        options.entryUrl = (dir.path() / "page").string();
        options.bundleFolder = (std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle").string();
        options.memoryEventsPath = quietMemoryEvents();
    }

    std::filesystem::path layoutFile() const { return dir.path() / "layout" / "PLCardView.json"; }

    TempDir dir;
    HostOptions options;
};

Rgb pixelOf(const XWindowImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return { -100, -100, -100 };
    const uint8_t* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    return { p[0], p[1], p[2] };
}

TEST_F(SdkScreenTest, InTheWindowTheScreenIsDrawnTakesClicksAndText)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X display for a window: " << display.failure();
    const DisplayVariableScope displayVariable(display.name());
    XTestInput input(display.name());
    if (!input.isAvailable())
        GTEST_SKIP() << "the X server takes no XTest input";
    options.frames = 3600; // only a bound for a broken run
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<SdkScreen> screen;
    XWindowImage shown;
    bool gameTouchedByTheButton = false;
    std::string typed;

    auto click = [&](int px, int py) { input.click(hostSdlWindow(), px, py); };
    // Each step runs once what it waits for is there; polled on the run loop.
    enum class Step { WaitForGame, Capture, ClickButton, ClickField, Type, ClickGame, Quit, Done };
    Step step = Step::WaitForGame;
    int waited = 0;
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            ++waited;
            switch (step) {
            case Step::WaitForGame:
                if (capture.text().find("sdkscreen: drawing") == std::string::npos)
                    return;
                screen = std::make_unique<SdkScreen>(layoutFile());
                step = Step::Capture;
                break;
            case Step::Capture: {
                shown = captureXWindow(hostSdlWindow());
                bool all = true;
                for (const Probe& probe : probes)
                    all = all && near(pixelOf(shown, probe.x, probe.y), probe.expected);
                if (!all && waited < 2000)
                    return;
                click(250, 252);
                step = Step::ClickButton;
                break;
            }
            case Step::ClickButton:
                if (screen->submits == 0)
                    return;
                gameTouchedByTheButton = capture.text().find("sdkscreen: game touched") != std::string::npos;
                click(250, 160);
                step = Step::ClickField;
                break;
            case Step::ClickField:
                if (!screen->field || !screen->field->isFirstResponder() || !SDL_IsTextInputActive())
                    return;
                for (const char* name : { "a", "b", "BackSpace", "c" })
                    input.pressKey(name);
                step = Step::Type;
                break;
            case Step::Type:
                if (screen->field->text() != "ac")
                    return;
                typed = screen->field->text();
                click(20, 20);
                step = Step::ClickGame;
                break;
            case Step::ClickGame:
                if (capture.text().find("sdkscreen: game touched") == std::string::npos)
                    return;
                step = Step::Quit;
                break;
            case Step::Quit: {
                SDL_Event quit {};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                step = Step::Done;
                break;
            }
            case Step::Done:
                break;
            }
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;
    screen = nullptr;

    EXPECT_EQ(0, exitCode) << readFile(outputPath);
    EXPECT_EQ(Step::Done, step) << capture.text();
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        const Rgb p = pixelOf(shown, probe.x, probe.y);
        EXPECT_TRUE(near(p, probe.expected)) << p.r << ", " << p.g << ", " << p.b;
    }
    EXPECT_FALSE(gameTouchedByTheButton) << "the screen's click stays with the screen";
    EXPECT_EQ("ac", typed);
}

TEST_F(SdkScreenTest, HeadlessTheScreenIsInTheScreenshot)
{
    options.headless = true;
    options.frames = 120;
    options.screenshotPath = (dir.path() / "shot.png").string();
    HostApplication application(options);
    std::unique_ptr<SdkScreen> screen;
    RunLoop::main().perform([&] { screen = std::make_unique<SdkScreen>(layoutFile()); });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    screen = nullptr;
    ASSERT_EQ(0, exitCode) << readFile(outputPath);
    auto image = readPng(options.screenshotPath);
    ASSERT_TRUE(image);
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        const uint8_t* p = &image->pixels[(size_t(probe.y) * size_t(image->width) + size_t(probe.x)) * 4];
        EXPECT_TRUE(near({ p[0], p[1], p[2] }, probe.expected)) << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
    }
}

// A game that drew once and stalls draws nothing more: the screens that come
// after its frame are still shown, each window's drawn part in its place.
// (The runtime shows a game that stopped drawing as a cleared frame, so the
// game's colour is not looked for.)
TEST_F(SdkScreenTest, HeadlessTheScreenComesOverAGameThatStalled)
{
    writeGamePage(dir.path() / "page", true);
    options.headless = true;
    options.frames = 300;
    options.screenshotPath = (dir.path() / "shot.png").string();
    HostApplication application(options);
    LogCapture capture;
    std::unique_ptr<SdkScreen> screen;
    // A screen-wide window too, with a red block on it: only the block's part
    // of its store is composited, and in its place.
    std::unique_ptr<UIWindow> wide;
    UIView block({ 200, 20, 40, 30 });
    block.setBackgroundColor({ 1, 0, 0, 1 });
    std::unique_ptr<RunLoop::Timer> driver;
    RunLoop::main().perform([&] {
        driver = RunLoop::main().scheduleTimer(0.02, 0.02, [&] {
            if (screen || capture.text().find("sdkscreen: drawing") == std::string::npos)
                return;
            screen = std::make_unique<SdkScreen>(layoutFile());
            wide = std::make_unique<UIWindow>(UIScreen::mainScreen().bounds());
            wide->addSubview(&block);
            wide->setHidden(false);
        });
    });
    const auto outputPath = dir.path() / "messages.txt";
    FILE* messages = std::fopen(outputPath.c_str(), "w");
    ASSERT_TRUE(messages);
    const int exitCode = application.run(messages);
    std::fclose(messages);
    driver = nullptr;
    const bool shown = screen != nullptr;
    screen = nullptr;
    wide = nullptr;
    ASSERT_EQ(0, exitCode) << readFile(outputPath);
    ASSERT_TRUE(shown) << "the game drew its frame: " << capture.text();
    auto image = readPng(options.screenshotPath);
    ASSERT_TRUE(image);
    const auto red = [&](int x, int y) {
        const uint8_t* p = &image->pixels[(size_t(y) * size_t(image->width) + size_t(x)) * 4];
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    EXPECT_TRUE(red(220, 35)) << "the block";
    EXPECT_TRUE(red(202, 22)) << "its top left corner";
    EXPECT_FALSE(red(260, 35)) << "nothing right of the block";
    EXPECT_FALSE(red(220, 60)) << "nothing below the block";
    EXPECT_FALSE(red(195, 35)) << "nothing left of the block";
    for (const Probe& probe : { probes[1], probes[2] }) {
        SCOPED_TRACE(probe.what);
        const uint8_t* p = &image->pixels[(size_t(probe.y) * size_t(image->width) + size_t(probe.x)) * 4];
        EXPECT_TRUE(near({ p[0], p[1], p[2] }, probe.expected)) << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
    }
}

} // namespace
} // namespace vorel::test
