// PLPayNoticeView: the outcome of a payment over the pay screen, from the SDK
// bundle's layout "PLPayNoticeView": the line statusL and two buttons. The
// first ("doCancel:") takes the notice away and tells goToGameBlock, the
// second ("doGo:") tells goToApplyBlock and leaves the notice to its owner;
// both hand over payError (none: the payment counts as made) and payStatus.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "plsdk/pay/PLPayError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class PLPayNoticeView : public UIView, public UILayoutOwner {
public:
    using Block = std::function<void(const std::optional<PLPayError>& error, const std::string& status)>;

    // The notice from its layout; null (logged) when the layout does not load.
    static std::unique_ptr<PLPayNoticeView> viewFromXib();
    ~PLPayNoticeView() override;

    const std::optional<PLPayError>& payError() const { return m_payError; }
    void setPayError(std::optional<PLPayError> error) { m_payError = std::move(error); }
    const std::string& payStatus() const { return m_payStatus; }
    void setPayStatus(std::string status) { m_payStatus = std::move(status); }
    UILabel* statusL() const { return m_statusL; }
    void setGoToGameBlock(Block block) { m_goToGameBlock = std::move(block); }
    void setGoToApplyBlock(Block block) { m_goToApplyBlock = std::move(block); }

    void doCancel();
    void doGo();

    void awakeFromNib() override;

private:
    PLPayNoticeView() = default;

    const UILayoutConnectionTable& layoutConnections() const override;

    std::unique_ptr<UILayout> m_layout;
    UILabel* m_statusL { nullptr };
    std::optional<PLPayError> m_payError;
    std::string m_payStatus;
    Block m_goToGameBlock;
    Block m_goToApplyBlock;
};

} // namespace vorel
