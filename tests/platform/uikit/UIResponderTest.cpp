// The responder chain as the host drives it: a touch and a wheel turn through
// the application's hit-testing, a key through SDL's text input to the first
// responder, each going up from view to superview, to the controller whose
// view that is, to the window and to the application until one takes it.
// Keys go only to a field the player can see: one hidden, taken out of its
// window or turned out of view resigns.
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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

// Counts the return key's presses.
class ReturnCounter final : public UITextFieldDelegate {
public:
    bool textFieldShouldReturn(UITextField&) override
    {
        ++returns;
        return true;
    }
    int returns { 0 };
};

// A window whose tab bar's first tab is a navigation stack; its screen holds
// a paging scroll view of two pages (300 wide), and on the first page a box
// with a text field in it, and a view elsewhere on the screen; and another
// window, hidden.
struct FieldScene {
    FieldScene()
    {
        tabs.setViewControllers({ navigation, otherTab });
        window->setRootViewController(&tabs);
        window->makeKeyAndVisible();
        pages.setPagingEnabled(true);
        pages.setContentSize({ 600, 200 });
        pages.contentView().addSubview(&box);
        box.addSubview(&field);
        screen->view()->addSubview(&pages);
        screen->view()->addSubview(&elsewhere);
        field.setDelegate(&counter);
        // Not over the first window's views.
        otherWindow.setHidden(true);
    }

    // Taps the middle of `view` through the application.
    static void tap(UIView& view)
    {
        const CGRect rect = view.convertRectToWindow(view.bounds());
        const CGPoint middle { rect.x + rect.width / 2, rect.y + rect.height / 2 };
        UIApplication& application = UIApplication::sharedApplication();
        application.sendTouches(UITouchPhase::Began, { { 9, middle, 0 } }, nullptr);
        application.sendTouches(UITouchPhase::Ended, { { 9, middle, 0 } }, nullptr);
    }

    std::unique_ptr<UIWindow> window = std::make_unique<UIWindow>(CGRect { 0, 0, 375, 667 });
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(screen);
    std::shared_ptr<UIViewController> otherTab = std::make_shared<UIViewController>();
    UITabBarController tabs;
    UIScrollView pages { CGRect { 10, 20, 300, 200 } };
    UIView box { CGRect { 10, 10, 280, 100 } };
    UITextField field { CGRect { 10, 10, 200, 40 } };
    UIView elsewhere { CGRect { 10, 300, 300, 100 } };
    UIWindow otherWindow { CGRect { 0, 0, 375, 667 } };
    ReturnCounter counter;
};

// SDL's text event of `text`, as typed.
SDL_Event typed(const char* text)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

SDL_Event returnKey()
{
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_RETURN;
    return event;
}

// Before, a field hidden, removed or turned out of view stayed first
// responder: letters went into it and Return returned it.
TEST(UIResponder, AFieldOutOfViewResigns)
{
    const struct {
        const char* how;
        std::function<void(FieldScene&)> act;
        bool resigns;
    } cases[] = {
        { "hidden itself", [](FieldScene& s) { s.field.setHidden(true); }, true },
        { "a view around it hidden", [](FieldScene& s) { s.box.setHidden(true); }, true },
        { "its window hidden", [](FieldScene& s) { s.window->setHidden(true); }, true },
        { "its window closed", [](FieldScene& s) { s.window.reset(); }, true },
        { "removed", [](FieldScene& s) { s.field.removeFromSuperview(); }, true },
        { "a view around it removed", [](FieldScene& s) { s.box.removeFromSuperview(); }, true },
        { "moved to another window", [](FieldScene& s) { s.otherWindow.addSubview(&s.box); }, true },
        { "another tab tapped", [](FieldScene& s) { FieldScene::tap(*s.tabs.tabButtons().at(1)); }, true },
        { "a screen pushed over it",
            [](FieldScene& s) { s.navigation->pushViewController(std::make_shared<UIViewController>(), false); },
            true },
        { "a screen presented over it",
            [](FieldScene& s) { s.screen->presentViewController(std::make_shared<UIViewController>(), false); }, true },
        { "its page turned",
            [](FieldScene& s) {
                s.pages.setContentOffset({ 300, 0 });
            },
            true },
        { "its page turned by the wheel",
            [](FieldScene& s) {
                const CGRect rect = s.pages.convertRectToWindow(s.pages.bounds());
                UIApplication::sharedApplication().sendWheel({ rect.x + 150, rect.y + 150 }, { -1, 0 }, nullptr);
            },
            true },
        // It stays in view.
        { "a view beside it hidden", [](FieldScene& s) { s.elsewhere.setHidden(true); }, false },
        { "moved within its window", [](FieldScene& s) { s.elsewhere.addSubview(&s.box); }, false },
        { "its page half turned",
            [](FieldScene& s) {
                s.pages.setContentOffset({ 150, 0 });
            },
            false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.how);
        FieldScene scene;
        FieldScene::tap(scene.field);
        ASSERT_TRUE(scene.field.isFirstResponder());
        row.act(scene);
        EXPECT_EQ(scene.field.isFirstResponder(), !row.resigns);
        const bool typedIn = SDLTextInput().handle(typed("q"));
        const bool returned = SDLTextInput().handle(returnKey());
        if (row.resigns) {
            EXPECT_EQ(UITextInputView::firstResponder(), nullptr);
            EXPECT_FALSE(typedIn);
            EXPECT_FALSE(returned);
            EXPECT_EQ(scene.field.text(), "") << "nothing typed reaches it";
            EXPECT_EQ(scene.counter.returns, 0) << "Return sends nothing";
        } else {
            EXPECT_EQ(scene.field.text(), "q");
            EXPECT_EQ(scene.counter.returns, 1);
        }
    }
}

} // namespace
} // namespace vorel
