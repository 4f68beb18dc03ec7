// SDL's window events as the view tree sees them, from events made by hand
// (no window needed).
#include "platform/uikit/SDLInputTranslator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace vorel;

namespace {

// The event is zeroed first, so its timestamp is 0 unless a test sets it. A `which` of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// x and y are fractions of the window from 0 to 1, as SDL reports fingers, unlike the mouse
// helpers' window coordinates.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event {};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

} // namespace

// The translator remembers between calls whether the left button is held, so the order of events
// here matters: motion counts only between a press and its release.
TEST(SDLInputTranslator, LeftMouseDragIsOneTouch)
{
    SDLInputTranslator translator({ 640, 360 });
    EXPECT_FALSE(translator.translate(mouseMotion(5, 5))) << "no button held";
    EXPECT_FALSE(translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)));
    // Such a finger also arrives as its own finger event, so taking this press too would report
    // one touch twice.
    EXPECT_FALSE(translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)))
        << "mouse made from a finger";

    auto began = translator.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_TRUE(began);
    EXPECT_EQ(UITouchPhase::Began, began->phase);
    ASSERT_EQ(1u, began->touches.size());
    EXPECT_EQ(SDLInputTranslator::mouseTouchIdentifier, began->touches[0].identifier);
    EXPECT_EQ((CGPoint { 10, 20 }), began->touches[0].location);

    auto moved = translator.translate(mouseMotion(30, 40));
    ASSERT_TRUE(moved);
    EXPECT_EQ(UITouchPhase::Moved, moved->phase);
    EXPECT_EQ((CGPoint { 30, 40 }), moved->touches.at(0).location);

    auto ended = translator.translate(mouseButton(SDL_MOUSEBUTTONUP, 31, 41));
    ASSERT_TRUE(ended);
    EXPECT_EQ(UITouchPhase::Ended, ended->phase);
    // The first release ended the touch, so a repeated one has nothing left to end.
    EXPECT_FALSE(translator.translate(mouseButton(SDL_MOUSEBUTTONUP, 31, 41))) << "no second end";
}

TEST(SDLInputTranslator, FingersAreFractionsOfTheWindowAndResizesAreFrames)
{
    SDLInputTranslator translator({ 640, 360 });
    // The place is the fraction times the window size: 0.5 x 640 = 320 and 0.25 x 360 = 90. SDL's
    // finger id 3 comes out as touch identifier 4, one higher.
    auto down = translator.translate(finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f));
    ASSERT_TRUE(down);
    EXPECT_EQ(UITouchPhase::Began, down->phase);
    EXPECT_EQ(4, down->touches.at(0).identifier);
    EXPECT_EQ((CGPoint { 320, 90 }), down->touches.at(0).location);

    SDL_Event resize {};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 800;
    resize.window.data2 = 600;
    // Translating the resize does two things: it returns the new frame and changes the size that
    // later fingers are scaled by. The finger lifted at (1, 1) below therefore ends at (800, 600),
    // not at (640, 360), though it went down before the resize.
    auto frame = translator.translate(resize);
    ASSERT_TRUE(frame);
    EXPECT_EQ(SDLViewEvent::Kind::FrameChange, frame->kind);
    EXPECT_EQ((CGRect { 0, 0, 800, 600 }), frame->frame);

    auto up = translator.translate(finger(SDL_FINGERUP, 3, 1, 1));
    ASSERT_TRUE(up);
    EXPECT_EQ(UITouchPhase::Ended, up->phase);
    EXPECT_EQ((CGPoint { 800, 600 }), up->touches.at(0).location) << "the new window size";
}

TEST(SDLInputTranslator, TouchesCarryTheEventTimeInSeconds)
{
    SDLInputTranslator translator({ 640, 360 });
    struct Row {
        const char* name;
        SDL_Event event;
        double seconds;
    };
    // The rows run in order through one translator. The drag gives a touch only because the row
    // before it pressed the button, so the mouse rows can't be reordered or run alone.
    Row rows[] = {
        { "mouse down", mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), 1.5 },
        { "mouse drag", mouseMotion(2, 2), 1.75 },
        { "mouse up", mouseButton(SDL_MOUSEBUTTONUP, 2, 2), 2.0 },
        { "finger", finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), 123.456 },
    };
    // SDL stamps events in milliseconds and touches carry seconds: 1500 becomes 1.5 and 123456
    // becomes 123.456, so the fraction must survive the division.
    rows[0].event.button.timestamp = 1500;
    rows[1].event.motion.timestamp = 1750;
    rows[2].event.button.timestamp = 2000;
    rows[3].event.tfinger.timestamp = 123456;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto translated = translator.translate(row.event);
        ASSERT_TRUE(translated);
        EXPECT_DOUBLE_EQ(row.seconds, translated->touches.at(0).timestamp);
    }
}

TEST(SDLInputTranslator, TheWheelTurnsAtThePointerPositiveUpAndLeft)
{
    SDLInputTranslator translator({ 640, 360 });
    struct Row {
        const char* name;
        float preciseX, preciseY;
        Uint32 direction;
        Uint32 which;
        bool translated;
        CGSize steps;
    };
    // Vertical steps keep SDL's sign and horizontal ones are negated, so 1 to the right becomes
    // -1. A flipped wheel negates both once more: (1, 2) becomes (-1, 2), then (1, -2).
    const Row rows[] = {
        { "away from the user", 0, 2, SDL_MOUSEWHEEL_NORMAL, 0, true, { 0, 2 } },
        { "towards the user, half a step", 0, -0.5f, SDL_MOUSEWHEEL_NORMAL, 0, true, { 0, -0.5f } },
        { "to the right", 1, 0, SDL_MOUSEWHEEL_NORMAL, 0, true, { -1, 0 } },
        { "a flipped wheel counts the other way", 1, 2, SDL_MOUSEWHEEL_FLIPPED, 0, true, { 1, -2 } },
        { "made from a touch: left out", 0, 2, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID, false, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SDL_Event event {};
        event.type = SDL_MOUSEWHEEL;
        // Only the precise fields are filled and the whole-number x and y stay 0. The steps must
        // come from the precise ones, or the half step would be lost.
        event.wheel.preciseX = row.preciseX;
        event.wheel.preciseY = row.preciseY;
        event.wheel.direction = row.direction;
        event.wheel.which = row.which;
        event.wheel.mouseX = 30;
        event.wheel.mouseY = 40;
        auto translated = translator.translate(event);
        ASSERT_EQ(row.translated, translated.has_value());
        // The row made from a touch expects no event, so it ends here, before the optional is
        // read.
        if (!translated)
            continue;
        EXPECT_EQ(SDLViewEvent::Kind::Wheel, translated->kind);
        EXPECT_EQ((CGPoint { 30, 40 }), translated->pointer);
        EXPECT_EQ(row.steps, translated->wheelSteps);
    }
}
