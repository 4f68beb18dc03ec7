// PLQuickLoginView: sign-in through the platform's game-box app
// ("PLQuickLoginView.json", 300 × 270). Its one button opens the box app at
// its quick-login address for this game; the box app hands the account back
// through the application's URL hand-back. Without the box app it opens the
// box's download page for this channel instead.
// REQUIRES: main thread only, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

namespace vorel {

class PLQuickLoginView : public UIView, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override;
    // Null, with the reason logged and in `error`, when the layout does not load.
    static std::shared_ptr<PLQuickLoginView> viewFromXib(std::string& error);

    UIButton* quickBtn() const { return m_quickBtn; }
    // The button's action.
    void doQuickLogin();

    // The box app's quick-login address for this game ("<scheme>://quickLogin&<game id>").
    static std::string quickLoginAddress();
    // The box download page for this channel ("<page>?ag=<channel id>").
    static std::string downloadAddress();

private:
    UIButton* m_quickBtn { nullptr };
};

} // namespace vorel
