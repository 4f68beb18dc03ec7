// The kit's text field and text view holding 1,000, 10,000 and 100,000
// characters (words of Latin and Chinese in one paragraph, the view's lines
// wrapped), the caret in the middle: one action at a time, as a player with
// a hardware keyboard does it: a typed letter, Backspace, Left, Home, End,
// Up, and a tap inside the view. Time per action against text length: each
// should cost at most in proportion to the text, and well under a frame.
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/Wtf8.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace vorel;

enum class Action { Insert, Backspace, Left, Home, End, Up, Tap };

// About `characters` characters of words, Latin and Chinese, one paragraph.
std::string wordsText(size_t characters)
{
    static const std::string words[]
        = { "lorem ", "ipsum ", "\xE5\xB8\xA7\xE7\x8E\x87 ", "dolor ", "sit ", "amet ", "\xE6\xB5\x8B\xE8\xAF\x95 " };
    std::string text;
    size_t length = 0;
    for (size_t i = 0; length < characters; ++i) {
        text += words[i % std::size(words)];
        length += utf16LengthOfWtf8(words[i % std::size(words)]);
    }
    return text;
}

template <typename View> void runAction(benchmark::State& state, CGRect frame, Action action)
{
    UIScreen::mainScreen().reset();
    UIWindow window({ 0, 0, 375, 667 });
    View view(frame);
    view.setFont(UIFont::systemFontOfSize(17));
    window.addSubview(&view);
    window.makeKeyAndVisible();
    const std::string text = wordsText(size_t(state.range(0)));
    view.setText(text);
    view.becomeFirstResponder();
    const size_t middle = view.textLength() / 2;
    const CGPoint tapAt { frame.x + frame.width / 2, frame.y + frame.height / 2 };
    UIApplication& application = UIApplication::sharedApplication();
    for (auto _ : state) {
        state.PauseTiming();
        view.setSelectedRange({ middle, 0 });
        if (action == Action::Backspace)
            view.insertText("x");
        state.ResumeTiming();
        switch (action) {
        case Action::Insert:
            view.insertText("x");
            break;
        case Action::Backspace:
            view.pressKey(UIKey::Backspace);
            break;
        case Action::Left:
            view.pressKey(UIKey::Left);
            break;
        case Action::Home:
            view.pressKey(UIKey::Home);
            break;
        case Action::End:
            view.pressKey(UIKey::End);
            break;
        case Action::Up:
            view.pressKey(UIKey::Up);
            break;
        case Action::Tap:
            application.sendTouches(UITouchPhase::Began, { { 1, tapAt, 0 } }, nullptr);
            application.sendTouches(UITouchPhase::Ended, { { 1, tapAt, 0 } }, nullptr);
            break;
        }
        state.PauseTiming();
        if (action == Action::Insert)
            view.deleteBackward();
        state.ResumeTiming();
    }
    view.resignFirstResponder();
    state.counters["characters"] = double(view.textLength());
}

const bool registered = [] {
    const struct {
        const char* name;
        Action action;
    } actions[] = { { "Insert", Action::Insert }, { "Backspace", Action::Backspace }, { "Left", Action::Left },
        { "Home", Action::Home }, { "End", Action::End }, { "Up", Action::Up }, { "Tap", Action::Tap } };
    for (const auto& row : actions) {
        const Action action = row.action;
        benchmark::RegisterBenchmark((std::string("BM_TextField/") + row.name).c_str(),
            [action](benchmark::State& state) {
                runAction<UITextField>(state, { 20, 20, 300, 40 }, action);
            })
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_TextView/") + row.name).c_str(),
            [action](benchmark::State& state) {
                runAction<UITextView>(state, { 20, 80, 300, 200 }, action);
            })
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
