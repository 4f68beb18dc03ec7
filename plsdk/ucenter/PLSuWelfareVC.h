// PLSuWelfareVC ("福利"): the user centre's welfare tab, four pages side by
// side (welfare and rebates, activities, gift packs, servers) that the
// player switches with the row of buttons on top or by swiping. The pages'
// controllers are made at set-up; a page's view is loaded and added the
// first time the player reaches it, and stays.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

namespace vorel {

class PLSuWelfareVC : public UIViewController, public UIScrollViewDelegate {
public:
    static constexpr int64_t firstTag = 10;
    static constexpr size_t pageCount = 4;

    PLSuWelfareVC();
    ~PLSuWelfareVC() override;

    // Made on first use.
    UIView& topView();
    UIScrollView& scrollView();
    UIButton& backBtn();
    UIButton* nowBtn() const { return m_nowBtn; }
    // The selector button of page `index`; null past the last.
    UIButton* buttonOfPage(size_t index) const;

    void viewDidLoad() override;
    // The switch, the pages and each loaded page follow the screen's size.
    void viewWillLayoutSubviews() override;
    // A selector button: another page than the selected one scrolls there.
    void doBtnClick(UIButton& button);
    // The end of a scroll to a page: its view is added when it is not yet.
    void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView);
    // The end of a swipe: the page is loaded and its button selected.
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    // Closes the user centre; the helper button comes back unless switched off.
    void goBack();

private:
    void initUI();
    void addVcs();
    size_t pageIndex();

    std::unique_ptr<UIView> m_topView;
    std::vector<std::unique_ptr<UIButton>> m_buttons;
    UIButton* m_nowBtn { nullptr };
    std::unique_ptr<UIScrollView> m_scrollView;
    std::unique_ptr<UIButton> m_backBtn;
    std::unique_ptr<UIView> m_backHolder;
};

} // namespace vorel
