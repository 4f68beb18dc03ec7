/*
 * Runs the login window from opening to closing. Opening stores a PLOpenLogin record in the state
 * of the SDK run, and that record keeps the screen, its container and its window alive together.
 * The pages' blocks call the request methods, which show the progress view and pass the request to
 * m_signIn; its observer calls then move the screen on to the next step. Timers, page blocks and
 * animation endings hold the screen weakly, so they neither prolong its life nor touch it after it
 * has gone. A null m_loginView means the scene did not load, and a null m_keyWindow means the
 * window has been taken down.
 */
#include "plsdk/core/PLLoginVC.h"

#include "platform/uikit/PhotoAlbum.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "plsdk/core/PLLoginPages.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLNavigationController.h"
#include "plsdk/core/PLNoticeVC.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/core/PLQuickLoginView.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PLSuWebVC.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQMessage.h"
#include "plsdk/core/TSQWindowManager.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

RunLoop& sdkLoop()
{
    return PLSdkContext::current().runLoop();
}

std::string describe(const UIWindow* window)
{
    if (!window)
        return "(none)";
    const CGRect frame = window->frame();
    char text[96];
    // The text is for the log only; snprintf cuts it to fit the buffer and still ends it with a
    // null.
    std::snprintf(text, sizeof text, "<UIWindow %p; frame = (%g %g; %g %g)>", static_cast<const void*>(window),
        double(frame.x), double(frame.y), double(frame.width), double(frame.height));
    return text;
}

} // namespace

// The open login window: the window, its navigation container and the
// screen, taken down in that order (the window first, as it shows the
// container's view).
struct PLOpenLogin {
    // A callback that has locked its weak pointer can keep the screen alive past this point. Its
    // raw pointers are therefore cleared before the objects they point to go, and the methods that
    // test them then stop early.
    ~PLOpenLogin()
    {
        screen->m_keyWindow = nullptr;
        screen->m_navigation = nullptr;
        window->setRootViewController(nullptr);
        window.reset();
        navigation.reset();
    }

    // The destructor body has already released the other two members, so the record lets go of the
    // screen last.
    std::shared_ptr<PLLoginVC> screen;
    std::shared_ptr<PLNavigationController> navigation;
    std::unique_ptr<UIWindow> window;
};

namespace {

// The login window that is up in this SDK run, if any.
struct OpenLoginWindow {
    std::shared_ptr<PLOpenLogin> open;
};

// Returns a reference to the slot itself, so callers can fill it, or move the record out and leave
// it empty. It needs a started SDK run, which shown and dropShown check first.
std::shared_ptr<PLOpenLogin>& openLogin()
{
    return PLSdkContext::current().runState<OpenLoginWindow>().open;
}

} // namespace

// Builds the window in a fixed order: the old record goes, the new one is stored, and the screen
// gets its window and container pointers before the window is shown. View callbacks that run from
// then on can rely on both pointers.
PLLoginVC& PLLoginVC::loadAlterLoginVCResultSuccessFailed(SuccessBlock success, FailedBlock failed)
{
    VOREL_ASSERT_MAIN_THREAD();
    TSQHelperBtn::hide();
    dropShown();
    auto open = std::make_shared<PLOpenLogin>();
    // The constructor is private, which std::make_shared could not reach. Handing the pointer to a
    // shared_ptr also sets up weak_from_this, which the callbacks depend on.
    open->screen.reset(new PLLoginVC(std::move(success), std::move(failed)));
    PLLoginVC& screen = *open->screen;
    openLogin() = open;
    open->window = std::make_unique<UIWindow>(UIScreen::mainScreen().bounds());
    open->window->setIdentifier("PLLoginVC.window");
    screen.m_keyWindow = open->window.get();
    open->navigation = std::make_shared<PLNavigationController>(open->screen);
    screen.m_navigation = open->navigation.get();
    open->navigation->view()->setBackgroundColor(UIColor::clearColor());
    // Starts clear so that the animation below has something to fade from.
    open->window->setBackgroundColor(UIColor::clearColor());
    open->window->setRootViewController(open->navigation.get());
    open->window->makeKeyAndVisible();
    // The handle is kept so that goBackToPreviousWindow can stop a dimming that is still running.
    screen.m_dimming
        = UIViewAnimation::animate(sdkLoop(), *open->window, dimDuration, 0, { .backgroundColor = dimColor });
    return screen;
}

PLLoginVC* PLLoginVC::shown()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Checked before openLogin, which reads the state of the current run.
    if (!PLSdkContext::isStarted())
        return nullptr;
    return openLogin() ? openLogin()->screen.get() : nullptr;
}

void PLLoginVC::dropShown()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Without a run, no window is up.
    if (!PLSdkContext::isStarted())
        return;
    // Moved out first: the teardown may look for the open window.
    std::shared_ptr<PLOpenLogin> open = std::move(openLogin());
    // The moved-from slot is already null here, so shown() reports no window while the record is
    // being destroyed.
    open.reset();
}

PLLoginVC::PLLoginVC(SuccessBlock success, FailedBlock failed)
    : m_signIn(*this, std::move(success), std::move(failed))
{
}

PLLoginVC::~PLLoginVC()
{
    // The pages and later steps go before the layout that holds the card.
    for (UIView* view : std::initializer_list<UIView*> { m_webView.get(), m_subNameView.get(), m_rzView.get(),
             m_phoneView.get(), m_pwdView.get(), m_randomView.get(), m_quickLoginView.get(), m_progress.get() }) {
        if (view)
            view->removeFromSuperview();
    }
}

// Loads the scene with this screen as its owner, so the controls are filled through
// layoutConnections.
void PLLoginVC::loadView()
{
    ViewFromXib::registerClasses();
    std::string error = "no SDK bundle";
    if (auto bundle = PLSDKResources::sdkBundle()) {
        auto layout = UILayout::loadScene(*bundle / (std::string(storyboardName) + ".json"), "PLLoginVC", this);
        if (layout)
            m_layout = std::move(*layout);
        else
            error = layout.status().message();
    }
    // Later code uses these controls without testing them one by one, so a single missing one
    // counts as a failed load.
    if (!m_layout || !m_loginView || !m_scrollView || !m_btnsView || !m_oneBtn || !m_indicator) {
        log(LogLevel::Error, "PLLoginVC: the login scene does not load: %s", error.c_str());
        // The controls belong to the layout being dropped. With m_loginView null, viewDidLoad,
        // viewDidAppear and goToSuNameVC return early instead of using them.
        m_layout.reset();
        m_loginView = nullptr;
        m_scrollView = nullptr;
        return;
    }
    UIView* root = m_layout->lastTopLevelView();
    root->setFrame(UIScreen::mainScreen().bounds());
    setView(root);
}

const UILayoutConnectionTable& PLLoginVC::layoutConnections() const
{
    VOREL_ASSERT_MAIN_THREAD();
    static const UILayoutConnections<PLLoginVC> table {
        { { "loginView", &PLLoginVC::m_loginView }, { "scrollView", &PLLoginVC::m_scrollView },
            { "btnsView", &PLLoginVC::m_btnsView }, { "oneBtn", &PLLoginVC::m_oneBtn },
            { "indicator", &PLLoginVC::m_indicator } },
        { { "doTypeBtnClick:", &PLLoginVC::doTypeBtnClick } }
    };
    return table;
}

// Puts the card in its starting state: first tab selected, card moved out by 600 points, pages in
// place. An automatic login starts last, so its progress view goes onto a finished card.
void PLLoginVC::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    PLBaseVC::viewDidLoad();
    if (!m_loginView)
        return;
    view()->setBackgroundColor(UIColor::clearColor());
    m_nowBtn = m_oneBtn;
    m_oneBtn->setSelected(true);
    placeIndicatorUnder(*m_oneBtn);
    // Only the transform changes, not the frame; viewDidAppear brings the card in by animating
    // back to the identity transform.
    m_loginView->setTransform(CGAffineTransform::makeTranslation(0, -cardOffset));
    CALayerStyle style = m_loginView->layer();
    style.cornerRadius = 8;
    style.masksToBounds = true;
    m_loginView->setLayer(style);
    setUpPages();
    if (m_signIn.canLogInAutomatically()) {
        showProgress();
        m_signIn.logInAutomatically();
    }
}

// Lays three pages side by side at x = 0, 300 and 600 in content 900 wide; the zero height leaves
// nothing to scroll vertically. A page that fails to load leaves its place empty and the others
// still work.
void PLLoginVC::setUpPages()
{
    m_scrollView->setContentSize({ 3 * pageWidth, 0 });
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setDelegate(this);
    std::string error;
    m_phoneView = PLPhoneLoginView::viewFromXib(error);
    m_pwdView = PLPwdLoginView::viewFromXib(error);
    m_randomView = PLRandomLoginView::viewFromXib(error);
    // The screen owns the pages and the pages own these blocks. A strong pointer here would form a
    // cycle, and the screen would never be destroyed.
    std::weak_ptr<PLLoginVC> weak = weak_from_this();
    if (m_phoneView) {
        m_phoneView->setFrame({ 0, 0, pageWidth, pageHeight });
        m_phoneView->setProtocolBlock([weak] {
            if (auto self = weak.lock())
                self->goToProtocalVc();
        });
        m_phoneView->setLoginBlock([weak](const std::string& phone, const std::string& code) {
            if (auto self = weak.lock())
                self->phoneLoginWithNumberCode(phone, code);
        });
        m_scrollView->contentView().addSubview(m_phoneView.get());
    }
    if (m_pwdView) {
        m_pwdView->setFrame({ pageWidth, 0, pageWidth, pageHeight });
        m_pwdView->setLoginView(m_loginView);
        m_pwdView->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
            if (auto self = weak.lock())
                self->pwdLoginWithNamePwd(name, pwd);
        });
        m_scrollView->contentView().addSubview(m_pwdView.get());
    }
    if (m_randomView) {
        m_randomView->setFrame({ 2 * pageWidth, 0, pageWidth, pageHeight });
        m_randomView->setProtocolBlock([weak] {
            if (auto self = weak.lock())
                self->goToProtocalVc();
        });
        m_randomView->setLoginBlock([weak](const std::string& name, const std::string& pwd) {
            if (auto self = weak.lock())
                self->doRegisterWithNamePwd(name, pwd);
        });
        m_scrollView->contentView().addSubview(m_randomView.get());
    }
}

void PLLoginVC::viewWillAppear(bool animated)
{
    VOREL_ASSERT_MAIN_THREAD();
    PLBaseVC::viewWillAppear(animated);
    hiddenNavBar(true);
}

void PLLoginVC::viewDidAppear(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_loginView)
        return;
    UIViewAnimation::animate(
        sdkLoop(), *m_loginView, showDuration, 0, showSpring, { .transform = CGAffineTransform {} });
}

// The bar is hidden only while this screen shows, so a pushed page such as the agreement gets it
// back.
void PLLoginVC::viewWillDisappear(bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    hiddenNavBar(false);
}

void PLLoginVC::placeIndicatorUnder(UIButton& button)
{
    const CGRect frame = button.frame();
    CGRect mark = m_indicator->frame();
    // Centres the mark under the button: a 40 wide mark under a button at x = 100 and 100 wide
    // lands at 100 + (100 - 40) / 2 = 130.
    mark.x = frame.x + (frame.width - mark.width) / 2;
    m_indicator->setFrame(mark);
}

// Serves both a tap on a tab and the end of a swipe. The early return stops a swipe that ends on
// the current page from doing the work again, and ensures that the button selected here is not the
// one deselected just after.
void PLLoginVC::doTypeBtnClick(UIButton& button)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (&button == m_nowBtn)
        return;
    placeIndicatorUnder(button);
    button.setSelected(true);
    if (m_nowBtn)
        m_nowBtn->setSelected(false);
    m_nowBtn = &button;
    const float width = m_scrollView->frame().width;
    // Tags count from 10, so in a scroll view 300 wide the button tagged 12 gives (12 - 10) * 300
    // = 600, the third page.
    m_scrollView->setContentOffset({ float(button.tag() - firstPageTag) * width, m_scrollView->contentOffset().y });
}

void PLLoginVC::goToProtocalVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_navigation)
        return;
    auto agreement = std::make_shared<PLSuWebVC>();
    agreement->setName("用户协议");
    agreement->setUrl(PLSdkContext::current().settings().baseURL + "Agreement/xieyi");
    agreement->setIsShowSuperVc(true);
    m_navigation->pushViewController(agreement, true);
}

// The page covers the real-name form and is added as its subview, so without a form there is
// nothing to show it on. It is made once and reused.
void PLLoginVC::goToDetailWebVc()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_rzView)
        return;
    if (!m_webView) {
        std::string error;
        m_webView = PLLoginWebView::viewFromXib(error);
        if (!m_webView)
            return;
    }
    m_webView->setFrame(m_rzView->bounds());
    m_webView->setName("防沉迷系统详情");
    m_webView->setIsShowMore(false);
    m_webView->setUrl(PLSdkContext::current().settings().baseURL + "Agreement/Information2");
    m_rzView->addSubview(m_webView.get());
}

PLQuickLoginView* PLLoginVC::quickLoginView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_quickLoginView) {
        std::string error;
        m_quickLoginView = PLQuickLoginView::viewFromXib(error);
        if (m_quickLoginView)
            m_quickLoginView->setFrame({ 0, 0, pageWidth, pageHeight });
    }
    return m_quickLoginView.get();
}

void PLLoginVC::scrollViewDidEndDecelerating(UIScrollView& scrollView)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float width = scrollView.frame().width;
    // Guards the division below against a view that has no width yet.
    if (width <= 0)
        return;
    // The reverse of doTypeBtnClick: an offset of 600 at width 300 gives index 2 and tag 12. If no
    // button has that tag, the cast gives null and the tabs stay as they are.
    const int index = int(scrollView.contentOffset().x / width);
    if (auto* button = dynamic_cast<UIButton*>(m_btnsView->viewWithTag(index + firstPageTag)))
        doTypeBtnClick(*button);
}

// Made at the card's size on first use, then reused for later requests.
void PLLoginVC::showProgress()
{
    if (!m_loginView)
        return;
    if (!m_progress)
        m_progress = std::make_unique<PLProgressDP>(m_loginView->bounds(), sdkLoop());
    m_progress->setIdentifier("PLLoginVC.progress");
    m_loginView->addSubview(m_progress.get());
    m_progress->show();
}

void PLLoginVC::hideProgress()
{
    if (!m_progress)
        return;
    m_progress->dismiss();
    m_progress->removeFromSuperview();
}

// Without a card the message is dropped.
void PLLoginVC::toastOverCard(const std::string& text)
{
    if (m_loginView)
        TSQMessage::showMessageWithSuperView(text, *m_loginView, sdkLoop());
}

// Like the other two request methods, shows the progress before handing the request over, so that
// even a failure reported during the call finds it in place to hide.
void PLLoginVC::pwdLoginWithNamePwd(const std::string& name, const std::string& pwd)
{
    VOREL_ASSERT_MAIN_THREAD();
    showProgress();
    m_signIn.pwdLoginWithNamePwd(name, pwd);
}

void PLLoginVC::phoneLoginWithNumberCode(const std::string& number, const std::string& code)
{
    VOREL_ASSERT_MAIN_THREAD();
    showProgress();
    m_signIn.phoneLoginWithNumberCode(number, code);
}

void PLLoginVC::doRegisterWithNamePwd(const std::string& name, const std::string& pwd)
{
    VOREL_ASSERT_MAIN_THREAD();
    showProgress();
    m_signIn.doRegisterWithNamePwd(name, pwd);
}

void PLLoginVC::loginFailedMessageCode(const std::string& message, const std::string& code)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_signIn.fail(message, code);
}

// Only the progress view goes; the card and its pages stay as they were for another try.
void PLLoginVC::signInDidFail(const std::string& message)
{
    hideProgress();
    toastOverCard(message);
}

// The progress view is hidden first so that it does not appear in the picture. If the picture
// cannot be saved, the login goes on at once; otherwise it waits one second so that the toast can
// be read.
void PLLoginVC::accountDidRegister()
{
    hideProgress();
    if (!saveScreenshot()) {
        showProgress();
        m_signIn.logInWithNewAccount();
        return;
    }
    // Over this screen, above the card: the SDK's top window is the game's,
    // under this window, and the card's own overlay comes over what is on it.
    TSQMessage::showMessageWithSuperView(std::string(screenshotToast), *view(), sdkLoop());
    // m_stepTimer has room for one pending step, and initGameView puts its own timer in the same
    // field. The screen is held weakly in case the window closes during the wait.
    m_stepTimer = sdkLoop().scheduleTimer(stepDelay, 0, [weak = weak_from_this()] {
        if (auto screen = weak.lock()) {
            screen->showProgress();
            screen->m_signIn.logInWithNewAccount();
        }
    });
}

// Draws at the screen's native pixel size: a 375 × 667 window at scale 2 becomes 750 × 1334
// pixels, or 4,002,000 bytes at four per pixel. A missing window or an empty size returns false,
// and the caller then logs in without a picture.
bool PLLoginVC::saveScreenshot()
{
    // The picture keeps the new account's name, not its password.
    if (m_randomView)
        m_randomView->maskPassword();
    UIWindow* top = TSQWindowManager::topWindow();
    if (!top || !m_keyWindow)
        return false;
    const float scale = UIScreen::mainScreen().nativeScale();
    const CGRect size = m_keyWindow->bounds();
    const int width = int(std::lround(size.width * scale));
    const int height = int(std::lround(size.height * scale));
    if (width <= 0 || height <= 0)
        return false;
    // Opaque: white under everything drawn.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 255);
    // What the player sees: the game's top window with the login window over it.
    drawViewTree(*top, scale, rgba, width, height);
    // When the login window is itself the top one it has already been drawn.
    if (top != m_keyWindow)
        drawViewTree(*m_keyWindow, scale, rgba, width, height);
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on. It is set again because
    // drawing may have changed it.
    for (size_t alpha = 3; alpha < rgba.size(); alpha += 4)
        rgba[alpha] = 255;
    const UIImage image(width, height, std::move(rgba));
    return PhotoAlbum::shared().saveImage(image).has_value();
}

// Waits one second after a login, then shows the real-name form or goes straight to the notice. If
// the form is needed but does not load, the flow continues with the notice.
void PLLoginVC::initGameView()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::weak_ptr<PLLoginVC> weak = weak_from_this();
    m_stepTimer = sdkLoop().scheduleTimer(stepDelay, 0, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_signIn.needsRealName() && self->m_loginView) {
            // The form is made once and kept; a later login reuses it with fresh data and a fresh
            // block.
            if (!self->m_rzView) {
                std::string error;
                self->m_rzView = PLLoginRzView::viewFromXib(error);
                if (self->m_rzView) {
                    self->m_rzView->setGoToDetail([weak] {
                        if (auto screen = weak.lock())
                            screen->goToDetailWebVc();
                    });
                }
            }
            if (self->m_rzView) {
                // Form and sign-in flow share one LoginResult, so a status the form writes after
                // its check is also what the success callback later receives.
                self->m_rzView->setLoginData(self->m_signIn.loginData());
                // No cover is set on this form, so doClose runs this block as well as a successful
                // check. The card hidden here comes back in goToSuNameVC.
                self->m_rzView->setRzBlock([weak] {
                    if (auto screen = weak.lock()) {
                        screen->m_loginView->setHidden(true);
                        screen->ShowOrHideNotice();
                    }
                });
                self->m_loginView->addSubview(self->m_rzView.get());
                // The flow pauses here: the notice is requested by the form's block, not by this
                // timer.
                return;
            }
        }
        self->ShowOrHideNotice();
    });
}

// Only asks; the answer comes back through noticeDidArrive or noticeDidFail.
void PLLoginVC::ShowOrHideNotice()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_signIn.loadNotice();
}

// An empty optional means no notice is due, and the sub-account choice follows at once. Otherwise
// the choice waits until the player closes the notice.
void PLLoginVC::noticeDidArrive(const std::optional<std::string>& dueContent)
{
    if (m_loginView)
        m_loginView->setHidden(true);
    hideProgress();
    if (!dueContent) {
        goToSuNameVC();
        return;
    }
    m_noticeVC = std::make_shared<PLNoticeVC>();
    m_noticeVC->setNoticeHiddenBlock([weak = weak_from_this()](PLNoticeVC& shownNotice) {
        auto screen = weak.lock();
        if (!screen)
            return;
        if (UIView* view = shownNotice.viewIfLoaded())
            view->removeFromSuperview();
        // The notice stays alive (in m_noticeVC) until its close action returns.
        shownNotice.removeFromParentViewController();
        screen->goToSuNameVC();
    });
    addChildViewController(m_noticeVC);
    m_noticeVC->view()->setFrame(view()->bounds());
    view()->addSubview(m_noticeVC->view());
    m_noticeVC->setText(*dueContent);
}

// A notice that cannot be loaded does not hold up the login: the flow goes on as if none were due.
void PLLoginVC::noticeDidFail()
{
    hideProgress();
    goToSuNameVC();
}

// Where the paths with and without a notice meet. The view is made once, but its data is loaded on
// each call.
void PLLoginVC::goToSuNameVC()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_loginView)
        return;
    if (!m_subNameView) {
        std::string error;
        m_subNameView = PLSubView::viewFromXib(error);
        if (!m_subNameView)
            return;
        std::weak_ptr<PLLoginVC> weak = weak_from_this();
        m_subNameView->setLoginBlock([weak](const PLSubViewModel& model) {
            if (auto self = weak.lock())
                self->callBackLoginWithModel(model);
        });
    }
    m_subNameView->setFrame(m_loginView->bounds());
    m_loginView->addSubview(m_subNameView.get());
    m_subNameView->loadData();
    // An earlier step may have hidden the card, which carries the sub-account view.
    m_loginView->setHidden(false);
}

// Records the choice, drops the card by 600 points and reports success when the animation ends.
// The model is captured by copy because the caller's reference need not last that long. The ending
// ignores its finished flag, so a drop that is cut short still reports the login.
void PLLoginVC::callBackLoginWithModel(const PLSubViewModel& model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_signIn.chooseSubAccount(model);
    std::weak_ptr<PLLoginVC> weak = weak_from_this();
    // A spring makes its own curve: an ease-in would change nothing.
    UIViewAnimation::animate(sdkLoop(), *m_loginView, dropDuration, 0, dropSpring,
        { .transform = CGAffineTransform::makeTranslation(0, cardOffset) }, [weak, model](bool) {
            if (auto self = weak.lock())
                self->loginSuccessLogintimeUserNameSignLoginData(
                    model.login_time, model.username, model.sign, self->m_signIn.loginData());
        });
}

// Tells the game first, then starts the helper, and closes the window last.
void PLLoginVC::loginSuccessLogintimeUserNameSignLoginData(const std::string& loginTime, const std::string& userName,
    const std::string& sign, std::shared_ptr<LoginResult> loginData)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_signIn.succeed(loginTime, userName, sign, loginData);
    // The setting hides only the button; the heartbeat below starts either way.
    if (!ShareVale::sharedInstance().isHideSuspend())
        TSQHelperBtn::show();
    // The online-time heartbeat goes with the helper button.
    TSQHelperBtn& helper = TSQHelperBtn::shared();
    // The failure block and login data are in place before the timer starts.
    helper.setFailedBlock(m_signIn.failedBlock());
    helper.setLoginData(loginData);
    helper.startTimer();
    goBackToPreviousWindow();
}

void PLLoginVC::goBackToPreviousWindow()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_keyWindow)
        return;
    // A closing that comes before the dimming ends takes over from it.
    if (m_dimming)
        m_dimming->cancel();
    std::weak_ptr<PLLoginVC> weak = weak_from_this();
    UIViewAnimation::animate(
        sdkLoop(), *m_keyWindow, closeDuration, 0, { .backgroundColor = UIColor::clearColor() }, [weak](bool finished) {
            auto self = weak.lock();
            // Not finished: the window went first, with nothing left to close.
            if (!finished || !self || !self->m_keyWindow)
                return;
            self->m_keyWindow->setHidden(true);
            // The window goes on the next turn: this block belongs to its screen.
            if (openLogin() && openLogin()->screen == self)
                sdkLoop().perform([open = std::move(openLogin())] {});
            // The list is built before the record goes, so the hidden login window may still
            // appear in it. The separator is left out before the first entry.
            std::string windows;
            for (const UIWindow* window : UIApplication::sharedApplication().windows())
                windows += (windows.empty() ? "" : ", ") + describe(window);
            log(LogLevel::Info, "SDK登录后的游戏显示window = %s", describe(TSQWindowManager::topWindow()).c_str());
            log(LogLevel::Info, "登录完成的windows = (%s)", windows.c_str());
        });
}

} // namespace vorel
