// The keyboard notifications' user info, read and written as JSON values.
#include "platform/uikit/UIKeyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

#include <utility>

namespace vorel {

namespace {

constexpr double keyboardAnimationDuration = 0.25;

// The frame the host has configured for the keyboard, kept apart from the frame now showing:
// setting it posts nothing and moves nothing.
std::optional<CGRect>& onScreenKeyboardFrame()
{
    static std::optional<CGRect> frame;
    return frame;
}

// The frame of the keyboard or input view on screen now; none while hidden.
std::optional<CGRect>& shownKeyboardFrame()
{
    static std::optional<CGRect> frame;
    return frame;
}

// A missing member or one that isn't a number reads as 0, so a partial frame object still gives a
// rectangle. Values pass through float, the durations too.
float numberMember(const JsonValue& object, const char* key)
{
    const auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsNumber() ? float(member->value.GetDouble()) : 0.f;
}

} // namespace

CGRect UIKeyboard::endFrame(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!userInfo.IsObject())
        return {};
    const auto frame = userInfo.FindMember(endFrameKey);
    if (frame == userInfo.MemberEnd() || !frame->value.IsObject())
        return {};
    const JsonValue& f = frame->value;
    return { numberMember(f, "x"), numberMember(f, "y"), numberMember(f, "width"), numberMember(f, "height") };
}

double UIKeyboard::animationDuration(const JsonValue& userInfo)
{
    VOREL_ASSERT_MAIN_THREAD();
    return userInfo.IsObject() ? numberMember(userInfo, animationDurationKey) : 0;
}

namespace {

// Builds the user info that endFrame() and animationDuration() read back. StringRef stores the key
// pointers without copying them, which is sound because the keys are constants that live as long
// as the program.
JsonDocument frameUserInfo(CGRect frame, double duration)
{
    JsonDocument userInfo(rapidjson::kObjectType);
    auto& allocator = userInfo.GetAllocator();
    JsonValue end(rapidjson::kObjectType);
    end.AddMember("x", double(frame.x), allocator);
    end.AddMember("y", double(frame.y), allocator);
    end.AddMember("width", double(frame.width), allocator);
    end.AddMember("height", double(frame.height), allocator);
    // AddMember moves the value in and leaves `end` null, so the four frame members have to be
    // added before this.
    userInfo.AddMember(rapidjson::StringRef(UIKeyboard::endFrameKey), end, allocator);
    userInfo.AddMember(rapidjson::StringRef(UIKeyboard::animationDurationKey), duration, allocator);
    return userInfo;
}

} // namespace

void UIKeyboard::postVisibilityChange(const char* name, CGRect frame, double duration)
{
    VOREL_ASSERT_MAIN_THREAD();
    const JsonDocument userInfo = frameUserInfo(frame, duration);
    NotificationCenter::defaultCenter().post(name, nullptr, &userInfo);
}

void UIKeyboard::postFrameChange(CGRect frame, double duration)
{
    VOREL_ASSERT_MAIN_THREAD();
    const JsonDocument userInfo = frameUserInfo(frame, duration);
    // Both notifications go out back to back with the same user info; did-change does not wait for
    // `duration` to pass.
    NotificationCenter::defaultCenter().post(willChangeFrameNotification, nullptr, &userInfo);
    NotificationCenter::defaultCenter().post(didChangeFrameNotification, nullptr, &userInfo);
}

std::optional<CGRect> UIKeyboard::onScreenFrame()
{
    VOREL_ASSERT_MAIN_THREAD();
    return onScreenKeyboardFrame();
}

void UIKeyboard::setOnScreenFrame(std::optional<CGRect> frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    onScreenKeyboardFrame() = frame;
}

void UIKeyboard::show(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Recorded before anything is posted, so that a hide() made while the notifications go out
    // finds a keyboard to hide. A second show() replaces the frame without a hide in between.
    shownKeyboardFrame() = frame;
    postVisibilityChange(willShowNotification, frame, keyboardAnimationDuration);
    postFrameChange(frame, keyboardAnimationDuration);
}

void UIKeyboard::editingDidBegin(std::optional<CGRect> frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    // With a hardware keyboard there is no frame: nothing is recorded or posted, and the hide() at
    // the end of editing then does nothing either.
    if (frame)
        show(*frame);
}

void UIKeyboard::editingDidEnd()
{
    VOREL_ASSERT_MAIN_THREAD();
    hide();
}

void UIKeyboard::hide()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Takes the frame and clears it in one step, ahead of the posts. A repeated hide(), or one
    // made during the posts, finds none and returns, so each showing is ended by one set of
    // notifications.
    const auto frame = std::exchange(shownKeyboardFrame(), std::nullopt);
    if (!frame)
        return;
    const CGRect screen = UIScreen::mainScreen().bounds();
    // The end frame keeps its x and size, and its top moves to the screen's bottom edge: (0, 264,
    // 320, 216) on a screen 480 high becomes (0, 480, 320, 216).
    const CGRect below { frame->x, screen.height, frame->width, frame->height };
    postVisibilityChange(willHideNotification, below, keyboardAnimationDuration);
    postFrameChange(below, keyboardAnimationDuration);
}

} // namespace vorel
