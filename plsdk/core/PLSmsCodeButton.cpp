/*
 * Requests an SMS code and shows the result on the button itself. A successful reply starts a
 * one-second timer whose ticks rewrite the title until the button is enabled again; m_timer being
 * set is what marks a running count-down.
 */
#include "plsdk/core/PLSmsCodeButton.h"

#include "plsdk/core/PLAccountApi.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"

#include <cstdio>

namespace vorel {

namespace {

std::string secondsLeftTitle(int seconds)
{
    char title[64];
    std::snprintf(title, sizeof title, "剩余%d秒", seconds);
    return title;
}

// The dialog may be destroyed before the reply comes, so its reference is used only after the weak
// pointer proves it alive.
void toast(const WeakPtr<UIView>& alive, UIView& dialog, const std::string& text)
{
    if (alive)
        TSQMessage::showMessageWithSuperView(text, dialog, PLSdkContext::current().runLoop());
}

} // namespace

PLSmsCodeButton::PLSmsCodeButton(CGRect frame)
    : UIButton(frame)
{
    setTitle(normalTitle);
}

PLSmsCodeButton::~PLSmsCodeButton() = default;

void PLSmsCodeButton::requestCode(
    UIView& dialog, const std::string& number, const std::string& name, const std::string& type)
{
    const WeakPtr<UIView> buttonAlive = weakPtr();
    const WeakPtr<UIView> dialogAlive = dialog.weakPtr();
    UIView* dialogView = &dialog;
    PLAccountApi::getSdkCodeWithNumberNameTypeSuccessFailed(
        number, name, type,
        [this, buttonAlive, dialogAlive, dialogView](const PLBaseResponse& response) {
            toast(dialogAlive, *dialogView, response.mesage);
            if (buttonAlive)
                startCountDown(countDownSeconds);
        },
        [this, buttonAlive, dialogAlive, dialogView](const std::string& message) {
            toast(dialogAlive, *dialogView, message);
            // With two requests out, one may fail after the other has started the count-down; the
            // button then stays disabled and keeps counting.
            if (!buttonAlive || isCountingDown())
                return;
            setEnabled(true);
            setTitle(normalTitle);
        });
}

void PLSmsCodeButton::startCountDown(int seconds)
{
    m_secondsLeft = seconds;
    setEnabled(false);
    setTitle(secondsLeftTitle(seconds));
    m_timer = PLSdkContext::current().runLoop().scheduleTimer(1, 1, [this] { tick(); });
}

void PLSmsCodeButton::tick()
{
    // From 30, the first tick shows 29, the 29th shows 1, and the 30th ends the count-down.
    if (--m_secondsLeft > 0) {
        setTitle(secondsLeftTitle(m_secondsLeft));
        return;
    }
    m_timer.reset();
    setEnabled(true);
    setTitle(againTitle);
}

} // namespace vorel
