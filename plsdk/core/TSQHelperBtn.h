// TSQHelperBtn: the floating helper button of a signed-in player, and the
// online-time heartbeat. The button rests half hidden at the right edge of
// the top window; a drag (touch moves through the view tree) moves it, and
// letting go docks it at the nearest edge or leaves it where it is; a tap
// hides it and opens the user centre through the opener. Every 120 seconds
// after startTimer() the heartbeat reports the account; when the server
// answers that play must stop, the stop screen (PLGameOverView) covers the
// top window for good. One heartbeat runs at most, and a reply arriving after
// it was cancelled (logout, the user centre's logout, the stop screen, a
// new startTimer()) does nothing.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "plsdk/core/AccountResponses.h"
#include "plsdk/core/PLGameOverView.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLSdkContext;
class UIViewAnimation;

class TSQHelperBtn : public UIButton {
public:
    // Opens the user centre; `logout` is the user centre's logout callback.
    using UserCentreOpener = std::function<void(std::function<void()> logout)>;
    using FailedBlockType = std::function<void(const std::string& message, const std::string& code)>;

    enum Direction : int { Left = 0, Top = 1, Right = 2, Bottom = 3, None = 4 };
    static constexpr double heartbeatInterval = 120;
    // Points per second of a move, and the seconds of a docking.
    static constexpr double moveSpeed = 600;
    static constexpr double dockDuration = 0.1;

    // The context's button, made (and placed on the top window) on first use.
    static TSQHelperBtn& shared();
    static void show();
    static void hide();
    // The user centre's opener of the SDK's run (the platform facade installs
    // the user centre's at launch); null logs that there is none to open.
    static void setUserCentreOpener(UserCentreOpener opener);

    // Use shared(); `context` must outlive the button.
    explicit TSQHelperBtn(PLSdkContext& context);
    ~TSQHelperBtn() override;

    // Starts the heartbeat, cancelling a running one first.
    void startTimer();
    // Cancels the heartbeat; a reply under way then does nothing.
    void cancelTimer();
    bool isHeartbeatRunning() const { return m_timer != nullptr; }

    double keyWindowWidth() const { return m_keyWindowWidth; }
    double keyWindowHeight() const { return m_keyWindowHeight; }
    int status() const { return m_status; }
    int btnAnimations() const { return m_btnAnimations; }
    bool screenFlag() const { return m_screenFlag; }
    bool isMoving() const { return m_isMoving; }
    int touchCount() const { return m_touchCount; }
    const FailedBlockType& failedBlock() const { return m_failedBlock; }
    void setFailedBlock(FailedBlockType block) { m_failedBlock = std::move(block); }
    const std::shared_ptr<const LoginResult>& loginData() const { return m_loginData; }
    void setLoginData(std::shared_ptr<const LoginResult> data) { m_loginData = std::move(data); }
    // The stop screen once shown; null before.
    PLGameOverView* gameOverView() const { return m_gameOverView.get(); }
    // Where the button's centre is going (its centre when it is not moving).
    CGPoint modelCenter() const;

    // Animates the centre to `point` at moveSpeed.
    void starMoveToCenter(CGPoint point);
    // The touch went up: a tap opens the user centre, a drag docks.
    void endDo();
    // The direction to dock in from the centre (Direction).
    int checkingDirection() const;
    void recordScreenStatus();
    void startAnimation(int direction);
    void doShowHelperVC();
    void moveWhenTouchToChangesStatus();

    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

private:
    void setStatus(int status);
    void animateTo(CGPoint center, std::optional<float> alpha, double duration);
    void heartbeatFired(uint64_t generation);
    void showGameOverView();

    PLSdkContext& m_context;
    double m_keyWindowWidth { 0 };
    double m_keyWindowHeight { 0 };
    int m_status { 0 };
    int m_btnAnimations { None };
    bool m_screenFlag { false };
    bool m_isMoving { false };
    int m_touchCount { 0 };
    FailedBlockType m_failedBlock;
    std::shared_ptr<const LoginResult> m_loginData;
    std::unique_ptr<RunLoop::Timer> m_timer;
    // Bumped by every start and cancel: a heartbeat's reply acts only while
    // its generation is current.
    uint64_t m_generation { 0 };
    uint64_t m_firings { 0 };
    std::shared_ptr<UIViewAnimation> m_move;
    CGPoint m_moveTarget;
    std::unique_ptr<PLGameOverView> m_gameOverView;
};

} // namespace vorel
