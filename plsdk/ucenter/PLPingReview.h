// PLPingReview: a review as its row shows it, with what the row's like
// button and title picture do. The review page's cell (PLPingCell) and the
// reply page's header (PLPingTwoHead) each hold one over their nib's views:
// the same review in two layouts.
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLPingReview {
public:
    const PLPingRowViews& views() const { return m_views; }
    const std::shared_ptr<PLPingModel>& model() const { return m_model; }
    // Shows `model` (shared with the page; a like here counts there too);
    // `layout`'s constraints then move what lies below the text.
    void setModel(std::shared_ptr<PLPingModel> model, const UILayoutViews* layout);
    // The page that pushes the title explanation; held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_myVC = std::move(page); }

    // The nib's outlets of a review row, by either layout's names, and the
    // like button's action "doGoodBtnClick".
    static const UILayoutConnections<PLPingReview>& connections();

    // Once the nib's views are in: the badge turned, the title picture tappable.
    void awake();
    // Lays the text out across `width` with the same margin on both sides.
    void spanText(float width, const UILayoutViews* layout);
    // Sends the like; once the server agrees, the row shows it (unless it shows another review by then).
    void like();
    // Pushes the title explanation on the page's navigation controller.
    void openTitlePage();

private:
    PLPingRowViews m_views;
    std::shared_ptr<PLPingModel> m_model;
    std::weak_ptr<UIViewController> m_myVC;
    // Expires with the row: the like's reply checks it.
    WeakPtrFactory<PLPingReview> m_weakFactory { *this };
};

} // namespace vorel
