// PLPingTwoHead: the review at the top of its reply page (layout
// "PLPingTwoHead"): the review row in another layout, with its like button;
// a like here counts in the review page's row too (the model is shared).
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingReview.h"

#include <memory>

namespace vorel {

class PLPingTwoHead : public UIView, public UILayoutOwner {
public:
    // The header from its layout; null (logged) when the layout does not load.
    static std::unique_ptr<PLPingTwoHead> viewFromXib();
    ~PLPingTwoHead() override;

    const std::shared_ptr<PLPingModel>& model() const { return m_review.model(); }
    void setModel(std::shared_ptr<PLPingModel> model) { m_review.setModel(std::move(model), m_layout.get()); }
    // Held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_review.setMyVC(std::move(page)); }

    void doGoodBtnClick() { m_review.like(); }
    void goToWebVc() { m_review.openTitlePage(); }

    const PLPingRowViews& views() const { return m_review.views(); }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    PLPingTwoHead() = default;
    const UILayoutConnectionTable& layoutConnections() const override;

    std::unique_ptr<UILayout> m_layout;
    PLPingReview m_review;
};

} // namespace vorel
