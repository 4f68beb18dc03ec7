// PLPingTwoHead: the review at the top of its reply page (layout
// "PLPingTwoHead"): the review row in another layout, with its like button;
// a like here counts in the review page's row too (the model is shared).
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingRowViews.h"

#include <memory>

namespace vorel {

class PLPingTwoHead : public UIView, private UILayoutOwner {
public:
    // The header from its layout; null (logged) when the layout does not load.
    static std::unique_ptr<PLPingTwoHead> viewFromXib();
    ~PLPingTwoHead() override;

    const std::shared_ptr<PLPingModel>& model() const { return m_model; }
    void setModel(std::shared_ptr<PLPingModel> model);
    // Held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_myVC = std::move(page); }

    void doGoodBtnClick();
    void goToWebVc();

    const PLPingRowViews& views() const { return m_views; }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    PLPingTwoHead() = default;
    bool hasOutlet(const std::string& name) const override;
    void setOutlet(const std::string& name, UIView& view) override;
    std::function<void(UIButton&)> action(const std::string& name) override;
    bool hasConstraintOutlet(const std::string& name) const override { return name == "payPicLeft"; }
    void setConstraintOutlet(const std::string& name, UILayoutConstraint& constraint) override;

    std::unique_ptr<UILayout> m_layout;
    std::shared_ptr<PLPingModel> m_model;
    std::weak_ptr<UIViewController> m_myVC;
    PLPingRowViews m_views;
    std::shared_ptr<const char> m_alive { std::make_shared<const char>(0) };
};

} // namespace vorel
