/*
 * Turns touches on the floating button into a tap or a drag, and runs the heartbeat that can end
 * play. Moves past a small slop set m_isMoving and animate the button after the finger; endDo()
 * then either docks it through checkingDirection() and startAnimation() or opens the user centre.
 * Geometry is reckoned from modelCenter(), the place the button is heading for, so decisions do
 * not depend on how far an animation has got. The heartbeat is guarded by m_generation, which lets
 * late replies be told from current ones.
 */
#include "plsdk/core/TSQHelperBtn.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQWindowManager.h"
#include "rt2/base/Log.h"

#include <cmath>

namespace vorel {

namespace {

// Half of the button's 60-point width: the part that stays visible at a side edge, and the inset
// that squeezes the image into that part.
constexpr float halfWidth = 30;
// Serves twice: a drop this close to an edge docks there, and a button resting clear of an edge
// has its centre this far from it.
constexpr float edgeGap = 60;
constexpr float tapSlop = 30;

CGRect frameAround(CGPoint center, CGRect frame)
{
    return { center.x - frame.width / 2, center.y - frame.height / 2, frame.width, frame.height };
}

} // namespace

TSQHelperBtn& TSQHelperBtn::shared()
{
    return PLSdkContext::current().helperBtn();
}

void TSQHelperBtn::show()
{
    shared().setHidden(false);
}

void TSQHelperBtn::hide()
{
    shared().setHidden(true);
}

void TSQHelperBtn::setUserCentreOpener(UserCentreOpener opener)
{
    // The opener belongs to the SDK's run: a stopped SDK has nothing to open.
    if (!PLSdkContext::isStarted()) {
        if (opener)
            log(LogLevel::Error, "TSQHelperBtn: a user centre is installed before the SDK starts");
        return;
    }
    PLSdkContext::current().setUserCentreOpener(std::move(opener));
}

TSQHelperBtn::TSQHelperBtn(PLSdkContext& context)
    : m_context(context)
{
    setIdentifier("TSQHelperBtn");
    UIWindow* window = TSQWindowManager::topWindow();
    const CGRect area = window ? window->bounds() : UIScreen::mainScreen().bounds();
    if (!window)
        log(LogLevel::Warning, "TSQHelperBtn: no window to rest on");
    // Measured once here; the docking and the portrait test go on using these numbers.
    m_keyWindowWidth = area.width;
    m_keyWindowHeight = area.height;
    // Puts the centre exactly on the right edge: in a 400-point window x runs from 370 to 430, so
    // the centre is 400 and the left half shows.
    setFrame({ float(m_keyWindowWidth) - halfWidth, 30, 60, 90 });
    setAlpha(0.5f);
    setImageForState(PLSDKResources::sdkImageNamed("pl_suIcon_right.png"), UIControlStateNormal);
    setImageEdgeInsets({ 0, 0, 0, halfWidth });
    if (window)
        window->addSubview(this);
    setStatus(0);
    setTouchUpInside([this](UIButton&) { endDo(); });
    recordScreenStatus();
}

TSQHelperBtn::~TSQHelperBtn()
{
    // The timer's callback and the running animation both refer to this button, so both are
    // stopped before it goes.
    m_timer.reset();
    if (m_move)
        m_move->cancel();
}

CGPoint TSQHelperBtn::modelCenter() const
{
    return m_move && !m_move->isFinished() ? m_moveTarget : center();
}

void TSQHelperBtn::animateTo(CGPoint target, std::optional<float> alpha, double duration)
{
    if (m_move)
        m_move->cancel();
    m_moveTarget = target;
    m_move = UIViewAnimation::animate(
        m_context.runLoop(), *this, duration, 0, { .alpha = alpha, .frame = frameAround(target, frame()) });
}

void TSQHelperBtn::starMoveToCenter(CGPoint point)
{
    const CGPoint from = modelCenter();
    const double distance = std::hypot(double(point.x) - from.x, double(point.y) - from.y);
    // Time follows distance: 300 points take 0.5 seconds at moveSpeed.
    animateTo(point, std::nullopt, distance / moveSpeed);
}

void TSQHelperBtn::setStatus(int status)
{
    m_status = status;
    moveWhenTouchToChangesStatus();
}

void TSQHelperBtn::recordScreenStatus()
{
    // True for a portrait window; a square one counts as landscape.
    m_screenFlag = m_keyWindowHeight > m_keyWindowWidth;
    moveWhenTouchToChangesStatus();
}

void TSQHelperBtn::moveWhenTouchToChangesStatus()
{
    // Status 1 means the button is to stand clear of the edges; with status 0 it may stay half
    // hidden, so nothing moves.
    if (m_status != 1)
        return;
    const float W = float(m_keyWindowWidth);
    const float H = float(m_keyWindowHeight);
    const CGPoint c = modelCenter();
    // Exact comparison works because startAnimation() docks to these very values. With a width of
    // 400, a centre at x 400 goes to 340. Only the first match acts, so in a corner the side edge
    // wins.
    if (c.x == 0)
        starMoveToCenter({ edgeGap, c.y });
    else if (c.x == W)
        starMoveToCenter({ W - edgeGap, c.y });
    else if (c.y == H)
        starMoveToCenter({ c.x, H - edgeGap });
    else if (c.y == 0)
        starMoveToCenter({ c.x, edgeGap });
}

// The side bands are tested first, and inside them the nearer of the two edges wins. In a 400 by
// 800 window a centre at (380, 790) is 20 from the right and 10 from the bottom, so Bottom; (200,
// 400) gives None. Exactly 60 from a side still docks, exactly 60 from the top or bottom does not.
int TSQHelperBtn::checkingDirection() const
{
    const CGPoint c = modelCenter();
    const float x = c.x;
    const float y = c.y;
    const float r = float(m_keyWindowWidth) - x;
    const float b = float(m_keyWindowHeight) - y;
    if (r <= edgeGap)
        return b < r ? Bottom : (y < r ? Top : Right);
    if (x <= edgeGap)
        return y < x ? Top : (x > b ? Bottom : Left);
    if (b < edgeGap)
        return Bottom;
    return y < edgeGap ? Top : None;
}

void TSQHelperBtn::startAnimation(int direction)
{
    if (direction == None || direction < Left || direction > None) {
        setStatus(1);
        return;
    }
    setStatus(0);
    const float W = float(m_keyWindowWidth);
    const float H = float(m_keyWindowHeight);
    CGPoint target = modelCenter();
    std::optional<float> alpha;
    bool rests = false;
    switch (direction) {
    case Left:
        // In landscape with a bottom safe-area inset the button stops whole, 60 points in, instead
        // of half hidden.
        if (UIApplication::sharedApplication().windowSafeAreaInsets().bottom > 0 && !m_screenFlag) {
            target.x = edgeGap;
            rests = true;
        } else {
            target.x = 0;
            setImageEdgeInsets({ 0, halfWidth, 0, 0 });
            setImageForState(PLSDKResources::sdkImageNamed("pl_suIcon_left.png"), UIControlStateNormal);
            alpha = 0.5f;
        }
        break;
    case Top:
        if (m_screenFlag) {
            target.y = edgeGap;
            m_btnAnimations = None;
            rests = true;
        } else {
            target.y = 0;
        }
        break;
    case Right:
        target.x = W;
        alpha = 0.5f;
        setImageForState(PLSDKResources::sdkImageNamed("pl_suIcon_right.png"), UIControlStateNormal);
        setImageEdgeInsets({ 0, 0, 0, halfWidth });
        break;
    case Bottom:
        target.y = H;
        break;
    }
    animateTo(target, alpha, dockDuration);
    // Must follow animateTo(): setStatus(1) looks at modelCenter(), which by now is the resting
    // place and not the spot the button was dropped at.
    if (rests)
        setStatus(1);
}

void TSQHelperBtn::endDo()
{
    m_touchCount = 0;
    recordScreenStatus();
    if (!m_isMoving) {
        doShowHelperVC();
        return;
    }
    m_isMoving = false;
    m_btnAnimations = checkingDirection();
    startAnimation(m_btnAnimations);
}

void TSQHelperBtn::doShowHelperVC()
{
    setHidden(true);
    // The user centre may call back after the button is gone, so the callback checks the weak
    // pointer before it touches any member.
    const WeakPtr<UIView> alive = weakPtr();
    auto logout = [this, alive] {
        if (!alive)
            return;
        if (m_failedBlock)
            m_failedBlock("注销", "-9");
        cancelTimer();
    };
    if (const UserCentreOpener& opener = m_context.userCentreOpener())
        opener(std::move(logout));
    else
        log(LogLevel::Warning, "TSQHelperBtn: no user centre is installed");
}

void TSQHelperBtn::touchesBegan(const std::vector<UITouch>& touches)
{
    // A touch that ended without a tap or a drop leaves nothing behind.
    m_touchCount = 0;
    m_isMoving = false;
    UIButton::touchesBegan(touches);
}

void TSQHelperBtn::touchesMoved(const std::vector<UITouch>& touches)
{
    UIButton::touchesMoved(touches);
    if (touches.empty())
        return;
    const CGRect now = frame();
    // The touch's location is relative to the button; adding the frame's origin gives the
    // superview's coordinates, in which the centre is measured.
    const CGPoint point { touches.front().location.x + now.x, touches.front().location.y + now.y };
    if (m_touchCount == 0) {
        m_touchCount = 1;
        return;
    }
    // The first move only counts. After it the finger must be 30 points from the button's centre:
    // offsets of 15 and 20 make 25 and stay a tap, 30 and 40 make 50 and start a drag. From then
    // on every move is followed.
    if (m_touchCount == 1) {
        const CGPoint c = modelCenter();
        if (std::hypot(double(point.x) - c.x, double(point.y) - c.y) < tapSlop)
            return;
        m_touchCount = 2;
    }
    // An alpha of exactly 0.5 marks the half-hidden look. Setting 0.51 keeps later moves from
    // swapping the image again until a side docking restores 0.5.
    if (alpha() == 0.5f) {
        setAlpha(0.51f);
        setImageForState(PLSDKResources::sdkImageNamed("pl_suIcon_center.png"), UIControlStateNormal);
        setImageEdgeInsets({});
    }
    m_isMoving = true;
    m_btnAnimations = None;
    starMoveToCenter(point);
}

void TSQHelperBtn::touchesEnded(const std::vector<UITouch>& touches)
{
    // A drag ends in a drop wherever the finger is (the button may still be
    // on its way there); only a tap has to end inside.
    if (!m_isMoving) {
        UIButton::touchesEnded(touches);
        return;
    }
    // The base class is skipped for a drag, so its highlight is cleared by hand. Its tap action
    // would call endDo() a second time, which, with m_isMoving already false, would open the user
    // centre.
    setHighlighted(false);
    endDo();
}

void TSQHelperBtn::touchesCancelled(const std::vector<UITouch>& touches)
{
    UIButton::touchesCancelled(touches);
    m_touchCount = 0;
    // A cancelled tap opens nothing, while a cancelled drag still docks so the button is not left
    // near an edge undocked.
    if (!m_isMoving)
        return;
    m_isMoving = false;
    m_btnAnimations = checkingDirection();
    startAnimation(m_btnAnimations);
}

void TSQHelperBtn::startTimer()
{
    log(LogLevel::Info, "开启定时器");
    cancelTimer();
    // Taken after cancelTimer() has raised the number; an earlier copy would make every firing
    // look outdated.
    const uint64_t generation = m_generation;
    m_firings = 0;
    m_timer
        = m_context.runLoop().scheduleTimer(0, heartbeatInterval, [this, generation] { heartbeatFired(generation); });
}

void TSQHelperBtn::cancelTimer()
{
    // Dropping the timer stops further firings, but only the new number disarms a reply already
    // under way.
    ++m_generation;
    m_timer.reset();
}

void TSQHelperBtn::heartbeatFired(uint64_t generation)
{
    if (generation != m_generation)
        return;
    // The first firing comes at once and only counts.
    if (m_firings++ == 0)
        return;
    const WeakPtr<UIView> alive = weakPtr();
    PLAccountApi::doUploadUserOlineTimeBlock([this, alive, generation](const std::string&) {
        // The weak pointer is tested first, since reading m_generation needs a living button. The
        // cancelTimer() below also disarms any other reply still pending.
        if (!alive || generation != m_generation)
            return;
        cancelTimer();
        showGameOverView();
    });
}

void TSQHelperBtn::showGameOverView()
{
    UIWindow* window = TSQWindowManager::topWindow();
    // Made once and owned by the button, which hands addCover() only a reference.
    if (!m_gameOverView)
        m_gameOverView = std::make_unique<PLGameOverView>();
    if (window)
        TSQWindowManager::addCover(*m_gameOverView, *window);
    else
        log(LogLevel::Error, "TSQHelperBtn: no window for the stop screen");
}

} // namespace vorel
