/*
 * Sends the dialogs' requests and turns each outcome into a toast or a call of the caller's
 * `done`. Replies may arrive after the dialog is gone, so both callbacks test a weak pointer
 * before they use it.
 */
#include "plsdk/ucenter/PLSuPhoneDialog.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/PLBaseResponse.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "rt2/base/Log.h"

namespace vorel {

void PLSuPhoneDialog::toast(const std::optional<std::string>& text)
{
    TSQMessage::showMessageWithSuperView(text, *this, PLSdkContext::current().runLoop());
}

void PLSuPhoneDialog::post(const char* path, const JsonValue& parameters, std::function<void()> done)
{
    const WeakPtr<UIView> alive = weakPtr();
    NetWorkManager::sharedInstance().PostCouponURLParametersSuccessFailure(
        path, parameters,
        [this, alive, done = std::move(done)](const JsonValue& reply) {
            // Logged before the liveness test, since it needs nothing of the dialog; a missing
            // status is logged as 0.
            log(LogLevel::Info, "结果 = %lld", replyStatus(reply, "a").value_or(0));
            if (!alive)
                return;
            if (!reply.IsObject()) {
                toast(std::string(platformServerErrorMessage));
                return;
            }
            if (!replyStatusIs(reply, "a", 1)) {
                toast(replyText(reply, "b"));
                return;
            }
            if (done)
                done();
        },
        [this, alive](const platform::URLError&) {
            if (alive)
                toast(std::string(platformServerErrorMessage));
        });
}

void PLSuPhoneDialog::removeWithCover()
{
    // The cover goes first, while superview() still leads to it: once the dialog is detached, the
    // cover could no longer be found from here.
    if (m_isShowCover && superview())
        superview()->removeFromSuperview();
    removeFromSuperview();
}

} // namespace vorel
