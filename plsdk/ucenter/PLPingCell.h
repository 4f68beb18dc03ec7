// PLPingCell: a review on the review page (nib "PLPingCell"): a shadowed
// card with the author's avatar, name, time and text, the like count and
// button, the level badge, the VIP picture and the title picture, whose tap
// opens the title explanation. The row grows with the text.
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingRowViews.h"

#include <memory>

namespace vorel {

class PLPingCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLPingCell";
    static constexpr float shadowRadius = 10;

    using UITableViewCell::UITableViewCell;

    const std::shared_ptr<PLPingModel>& model() const { return m_model; }
    // The row's review, shared with the page.
    void setModel(std::shared_ptr<PLPingModel> model);
    // The page that pushes the title explanation; held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_myVC = std::move(page); }

    void doGoodBtnClick();
    void goToWebVc();

    UIView* bgView() const { return m_bgView; }
    const PLPingRowViews& views() const { return m_views; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    bool hasOutlet(const std::string& name) const override;
    void setOutlet(const std::string& name, UIView& view) override;
    std::function<void(UIButton&)> action(const std::string& name) override;
    bool hasConstraintOutlet(const std::string& name) const override { return name == "payPicLeft"; }
    void setConstraintOutlet(const std::string& name, UILayoutConstraint& constraint) override;

private:
    std::shared_ptr<PLPingModel> m_model;
    std::weak_ptr<UIViewController> m_myVC;
    UIView* m_bgView { nullptr };
    PLPingRowViews m_views;
    // Expires with the cell: the like's reply checks it.
    std::shared_ptr<const char> m_alive { std::make_shared<const char>(0) };
};

} // namespace vorel
