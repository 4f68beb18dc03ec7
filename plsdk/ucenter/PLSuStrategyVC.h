// PLSuStrategyVC ("攻略"): the user centre's strategy tab: the game's
// strategy articles (PLStrategyVC) and its reviews (PLPingVC) on two pages,
// switched with the two-button switch at the top or by swiping. A page's
// screen is loaded the first time the page is shown.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIQueuingScrollView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

namespace vorel {

class PLSuStrategyVC : public UIViewController, private UIQueuingScrollViewDelegate, private UIScrollViewDelegate {
public:
    static constexpr float switchWidth = 240;
    static constexpr float switchHeight = 36;
    static constexpr int64_t firstTag = 10;

    PLSuStrategyVC();
    ~PLSuStrategyVC() override;

    UIView& topView() { return m_topView; }
    UIButton* nowBtn() const { return m_nowBtn; }
    UIQueuingScrollView& scrollView() { return m_scrollView; }
    UIButton& backBtn() { return m_backBtn; }
    // The switch's buttons: "攻略" (tag 10) and "评论" (tag 11).
    UIButton& button(size_t index) { return *m_buttons.at(index); }
    // Whether the page's screen was shown (its view loaded and placed).
    bool isPageShown(size_t index) const { return index < m_shown.size() && m_shown[index]; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void doBtnClick(UIButton& sender);
    void goBack();

private:
    void initUI();
    void layOut();
    void select(UIButton& button);
    // The page at the scroll view's offset is shown; after a swipe its button is selected.
    void scrollingEnded(bool bySwipe);
    void showPage(size_t index);
    UIQueuingPageView* holderOf(size_t index) const;
    std::unique_ptr<UIQueuingPageView> holder(size_t index);

    std::unique_ptr<UIQueuingPageView> pageViewBefore(UIQueuingScrollView&, const UIQueuingPageView& page) override;
    std::unique_ptr<UIQueuingPageView> pageViewAfter(UIQueuingScrollView&, const UIQueuingPageView& page) override;
    void scrollViewDidEndDecelerating(UIScrollView&) override;

    UIView m_topView;
    std::vector<std::unique_ptr<UIButton>> m_buttons;
    UIButton* m_nowBtn { nullptr };
    UIQueuingScrollView m_scrollView;
    UIButton m_backBtn;
    std::vector<bool> m_shown;
};

} // namespace vorel
