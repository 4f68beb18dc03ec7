// PLPingCell: a review on the review page (nib "PLPingCell"): a shadowed
// card with the author's avatar, name, time and text, the like count and
// button, the level badge, the VIP picture and the title picture, whose tap
// opens the title explanation. The row grows with the text.
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingReview.h"

#include <memory>

namespace vorel {

class PLPingCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLPingCell";
    static constexpr float shadowRadius = 10;

    using UITableViewCell::UITableViewCell;

    const std::shared_ptr<PLPingModel>& model() const { return m_review.model(); }
    // The row's review, shared with the page.
    void setModel(std::shared_ptr<PLPingModel> model) { m_review.setModel(std::move(model), layoutFile()); }
    // The page that pushes the title explanation; held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_review.setMyVC(std::move(page)); }

    void doGoodBtnClick() { m_review.like(); }
    void goToWebVc() { m_review.openTitlePage(); }

    UIView* bgView() const { return m_bgView; }
    const PLPingRowViews& views() const { return m_review.views(); }

    void awakeFromNib() override;
    void layoutSubviews() override;
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    UIView* m_bgView { nullptr };
    PLPingReview m_review;
};

} // namespace vorel
