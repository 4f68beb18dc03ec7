/*
 * Loads a scene, moves the children of its scroll view into the content view and, on a separate
 * call, sizes that content to its visible children. The height is read from the content view, so
 * the children must be adopted before it is fitted.
 */
#include "plsdk/ucenter/PLScrollScene.h"

#include "plsdk/ucenter/PLUcenterNibs.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <vector>

namespace vorel {

std::unique_ptr<UILayout> PLScrollScene::loadScene(const std::string& identifier, UILayoutOwner& owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::unique_ptr<UILayout> layout = PLUcenterNibs::loadScene(identifier, owner);
    if (auto* scroll = dynamic_cast<UIScrollView*>(layout ? layout->lastTopLevelView() : nullptr))
        adoptSubviews(*scroll);
    return layout;
}

void PLScrollScene::adoptSubviews(UIScrollView& scrollView)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Gathered first, because moving a child changes the list being walked.
    std::vector<UIView*> children;
    for (UIView* child : scrollView.subviews()) {
        if (child != &scrollView.contentView())
            children.push_back(child);
    }
    for (UIView* child : children)
        scrollView.contentView().addSubview(child);
}

void PLScrollScene::fitContentHeight(UIScrollView& scrollView, float bottomGap)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Children ending at 120 and 300 with a gap of 20 give 320; hidden ones count for nothing.
    float bottom = 0;
    for (const UIView* child : scrollView.contentView().subviews()) {
        if (!child->isHidden())
            bottom = std::max(bottom, child->frame().y + child->frame().height);
    }
    scrollView.setContentSize({ scrollView.bounds().width, bottom + bottomGap });
}

} // namespace vorel
