// The responder chain as the host drives it: a touch and a wheel turn through
// the application's hit-testing, a key through SDL's text input to the first
// responder, each going up from view to superview, to the controller whose
// view that is, to the window and to the application until one takes it.
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorel {
namespace {

// What reached which responder, in order; `handler` names the one that takes events.
struct ChainLog {
    std::string handler;
    std::vector<std::string> events;

    bool record(const std::string& name, const std::string& event)
    {
        events.push_back(name + " " + event);
        return name == handler;
    }
    bool recordTouch(const std::string& name, const std::vector<UITouch>& touches)
    {
        char at[32];
        std::snprintf(at, sizeof at, "%g,%g", touches.front().location.x, touches.front().location.y);
        return record(name, std::string("touch ") + at);
    }
};

std::string keyName(UIKey key)
{
    return key == UIKey::Return ? "key return" : key == UIKey::Backspace ? "key backspace" : "key escape";
}

// Records what reaches it and passes on all but what its log says it takes.
template <typename Base> class Recording : public Base {
public:
    template <typename... Arguments>
    Recording(ChainLog& log, std::string name, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...)
        , m_log(log)
        , m_name(std::move(name))
    {
    }

    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        if (!m_log.recordTouch(m_name, touches))
            Base::touchesBegan(touches);
    }
    bool scrollWheel(CGSize steps) override { return m_log.record(m_name, "wheel") || Base::scrollWheel(steps); }
    bool pressKey(UIKey key, UIKeyModifierFlags modifiers) override
    {
        return m_log.record(m_name, keyName(key)) || Base::pressKey(key, modifiers);
    }

private:
    ChainLog& m_log;
    std::string m_name;
};

// A window filling the screen whose root controller's view holds a container
// at (20, 30) with a leaf view at (10, 10) in it and a text field below the
// leaf. Both are "hit": the leaf is where touches land, the text field the
// first responder keys go to.
class ResponderChain : public testing::Test {
protected:
    ResponderChain()
    {
        window.setRootViewController(&controller);
        controller.view()->addSubview(&container);
        container.addSubview(&leaf);
        container.addSubview(&field);
        window.makeKeyAndVisible();
    }

    bool sendKey(SDL_Keycode code)
    {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        return SDLTextInput().handle(event);
    }

    ChainLog log;
    Recording<UIWindow> window { log, "window", CGRect { 0, 0, 375, 667 } };
    Recording<UIViewController> controller { log, "controller" };
    Recording<UIView> container { log, "container", CGRect { 20, 30, 300, 300 } };
    Recording<UIView> leaf { log, "hit", CGRect { 10, 10, 50, 50 } };
    Recording<UITextField> field { log, "hit", CGRect { 10, 100, 200, 40 } };
};

TEST_F(ResponderChain, AnEventGoesUpUntilAResponderTakesIt)
{
    using Events = std::vector<std::string>;
    struct Case {
        const char* handler;
        Events touches;
        Events wheel;
        Events escape;
    };
    const Case cases[] = {
        { "hit", { "hit touch 5,5" }, { "hit wheel" }, { "hit key escape" } },
        { "container", { "hit touch 5,5", "container touch 15,15" }, { "hit wheel", "container wheel" },
            { "hit key escape", "container key escape" } },
        { "controller", { "hit touch 5,5", "container touch 15,15", "controller touch 35,45" },
            { "hit wheel", "container wheel", "controller wheel" },
            { "hit key escape", "container key escape", "controller key escape" } },
        { "window", { "hit touch 5,5", "container touch 15,15", "controller touch 35,45", "window touch 35,45" },
            { "hit wheel", "container wheel", "controller wheel", "window wheel" },
            { "hit key escape", "container key escape", "controller key escape", "window key escape" } },
        // None takes it: the application ends the chain and drops it.
        { "nobody", { "hit touch 5,5", "container touch 15,15", "controller touch 35,45", "window touch 35,45" },
            { "hit wheel", "container wheel", "controller wheel", "window wheel" },
            { "hit key escape", "container key escape", "controller key escape", "window key escape" } },
    };
    UIApplication& application = UIApplication::sharedApplication();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.handler);
        // The leaf sits at (30, 40) of the screen; the text field is first responder.
        ASSERT_TRUE(field.becomeFirstResponder());
        log = { row.handler, {} };
        EXPECT_TRUE(application.sendTouches(UITouchPhase::Began, { { 1, { 35, 45 }, 0 } }, nullptr).empty());
        application.sendTouches(UITouchPhase::Cancelled, { { 1, { 35, 45 }, 0 } }, nullptr);
        EXPECT_EQ(row.touches, log.events);

        log.events.clear();
        EXPECT_TRUE(application.sendWheel({ 35, 45 }, { 0, 1 }, nullptr)) << "over a window, taken or not";
        EXPECT_EQ(row.wheel, log.events);

        log.events.clear();
        const bool taken = row.handler != std::string("nobody");
        EXPECT_EQ(taken, sendKey(SDLK_ESCAPE));
        EXPECT_EQ(row.escape, log.events);

        // The text field takes Return and Backspace itself, whoever else would.
        log.events.clear();
        EXPECT_TRUE(sendKey(SDLK_RETURN));
        EXPECT_TRUE(sendKey(SDLK_BACKSPACE));
        EXPECT_EQ((Events { "hit key return", "hit key backspace" }), log.events);
    }
}

TEST_F(ResponderChain, TheChainRunsFromViewToApplication)
{
    EXPECT_EQ(&container, leaf.nextResponder());
    EXPECT_EQ(&controller, controller.view()->nextResponder()) << "a controller's view: its controller";
    EXPECT_EQ(&window, controller.nextResponder()) << "a controller: its view's superview";
    EXPECT_EQ(&UIApplication::sharedApplication(), window.nextResponder());
    EXPECT_EQ(nullptr, UIApplication::sharedApplication().nextResponder());

    // A controller whose view is in no tree, and a view out of its tree, end the chain.
    UIViewController alone;
    alone.view();
    EXPECT_EQ(nullptr, alone.nextResponder());
    leaf.removeFromSuperview();
    EXPECT_EQ(nullptr, leaf.nextResponder());
}

// A borrowed view that goes before its controller leaves the controller
// without a view: nothing reaches the gone view, and view() loads a new one.
TEST_F(ResponderChain, AControllerOutlivingItsBorrowedViewHasNoViewLoaded)
{
    UIViewController borrower;
    auto borrowed = std::make_unique<UIView>(CGRect { 0, 0, 10, 10 });
    window.addSubview(borrowed.get());
    borrower.setView(borrowed.get());
    ASSERT_EQ(&window, borrower.nextResponder());
    borrowed.reset();
    EXPECT_FALSE(borrower.isViewLoaded());
    EXPECT_EQ(nullptr, borrower.viewIfLoaded());
    EXPECT_EQ(nullptr, borrower.nextResponder());
    UIView* loaded = borrower.view();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(&borrower, loaded->viewDelegate());
}

TEST_F(ResponderChain, TouchesPassedUpAreInEachResponderCoordinates)
{
    // A moved container: the touch is converted through its transform on the way up.
    container.setTransform(CGAffineTransform::makeTranslation(7, 3));
    log = { "nobody", {} };
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Began, { { 2, { 40, 46 }, 0 } }, nullptr);
    UIApplication::sharedApplication().sendTouches(UITouchPhase::Cancelled, { { 2, { 40, 46 }, 0 } }, nullptr);
    EXPECT_EQ((std::vector<std::string> {
                  "hit touch 3,3", "container touch 13,13", "controller touch 40,46", "window touch 40,46" }),
        log.events);
}

} // namespace
} // namespace vorel
