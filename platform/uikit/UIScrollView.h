// UIScrollView: a window onto content larger than the view. The content lies
// in contentView(), which moves with the content offset; the view clips it at
// its bounds. The offset moves with a drag (a touch that reaches the view
// through hit-testing and moves past a small slop) and with the mouse wheel.
// Past the ends a drag moves the content at half speed when the view bounces
// (else it stops at the end), and the content settles back when the touch
// lifts; a paging view settles on a whole page, one page on from where the
// drag began when the drag went far enough; a text view editing on a page
// turned wholly out of view resigns. The settling is immediate: the
// delegate hears the end of the drag (with whether the content moves on) and
// then the end of the deceleration.
//
// Accessories attach from outside (the pull-down header and the
// auto-loading footer of a list): they follow the offset and the drags and
// may take room in the insets. A mouse wheel turn goes to the first scroll
// view it meets on the responder chain, and chains as in a browser: the part
// of the turn a view cannot follow (on an axis it does not scroll on, or
// towards an end it rests at) goes on to the scroll view around it. A view
// whose content size or own size changes outside a drag keeps its offset
// within the ends. A touch that
// went down on a subview which keeps it (a button, a field) comes to the view
// once it moves as a drag of the view (UIApplication hands it over, and the
// subview hears that it was cancelled).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorel {

class UIScrollView;

// Borrowed by the scroll view: it must outlive its time as delegate.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView&) { }
    virtual void scrollViewWillBeginDragging(UIScrollView&) { }
    virtual void scrollViewDidEndDragging(UIScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewDidEndDecelerating(UIScrollView&) { }
};

// Something attached to a scroll view from outside; borrowed by the view,
// it detaches before it goes.
class UIScrollViewAccessory {
public:
    virtual ~UIScrollViewAccessory() = default;
    // The content moved (`byUser`: by a drag or the wheel).
    virtual void contentOffsetDidChange(bool byUser) = 0;
    // A drag ended.
    virtual void dragDidEnd() { }
    // The wheel turned towards the end of the content while it rests there.
    virtual void wheelDidTurnPastEnd() { }
    // The content size or the view's size changed.
    virtual void placeInScrollView() = 0;
    // The room the accessory takes in the view's insets now.
    virtual UIEdgeInsets insetContribution() const = 0;
};

class UIScrollView : public UIView {
public:
    // A touch that moves less than this (points) is a tap, not a drag.
    static constexpr float dragSlop = 8;
    // A paging drag this long (points) turns the page even short of half of it.
    static constexpr float pageSwipeDistance = 40;
    // Points one wheel step scrolls.
    static constexpr float wheelStep = 40;

    explicit UIScrollView(CGRect frame = {});
    ~UIScrollView() override;

    // What scrolls: subviews added here move with the content offset.
    UIView& contentView() { return m_contentView; }

    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return m_contentOffset; }
    // Moves the content as given (not held to the ends) and tells the delegate.
    void setContentOffset(CGPoint offset);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset);
    // The insets with the room the accessories take now.
    UIEdgeInsets adjustedContentInset() const;
    // The offsets at the start and the end of the content.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // A direction scrolls when the content is larger than the view that way,
    // or always when these are set.
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool always) { m_alwaysBounceVertical = always; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool always) { m_alwaysBounceHorizontal = always; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // True from the moment a touch starts moving the content until it lifts.
    bool isDragging() const { return m_dragging; }
    // Whether the view follows the touch `identifier` (it went down on the
    // view, or on a subview that passed it on).
    bool followsTouch(int64_t identifier) const { return m_touch == identifier; }
    // Whether a touch that moved by `translation` (points of the bounds)
    // since it went down is a drag of this view: scrolling is on and it moved
    // past the slop in a direction the view scrolls.
    bool isDragTranslation(CGPoint translation) const;

    UIScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(UIScrollViewDelegate* delegate) { m_delegate = delegate; }

    // Accessories hear of changes in the order they were added.
    void addAccessory(UIScrollViewAccessory* accessory);
    void removeAccessory(UIScrollViewAccessory* accessory);

    // The mouse wheel turned by `steps` (positive: towards the top or the
    // left, as SDL counts): the content moves within its ends, a paging view
    // by one page per turn.
    void scrollByWheel(CGSize steps);
    // Scrolls by the turn (scrollByWheel()); the turn on an axis the view did
    // not move on goes on up the responder chain. While a drag goes on the
    // view keeps the turn.
    bool scrollWheel(CGSize steps) override;

    // The offset held to the ends, and on a page boundary when paging.
    CGPoint restingOffset(CGPoint offset) const;

    void setFrame(CGRect frame) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

protected:
    // A touch went down and up without dragging, at `point` of the bounds.
    virtual void didTap(CGPoint) { }
    // The content offset, the content size or the size of the view changed.
    virtual void visibleAreaDidChange() { }

private:
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;
    // `offset` held to the ends.
    CGPoint clampedOffset(CGPoint offset) const;
    // Outside a drag, holds the offset to the ends; true when that moved it
    // (the move told as by setContentOffset()).
    bool keepOffsetInRange();
    // Ends a drag: tells the delegate and settles on `target`.
    void settle(CGPoint target);
    void placeContent();
    void offsetDidChange(bool byUser);
    // A paging view's page out of view takes no keys.
    void resignFirstResponderOutOfView();
    // Runs `call` on each accessory, passing over one removed on the way.
    template <typename Call> void forEachAccessory(Call call);

    UIView m_contentView;
    CGSize m_contentSize;
    CGPoint m_contentOffset;
    UIEdgeInsets m_contentInset;
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_scrollEnabled { true };
    UIScrollViewDelegate* m_delegate { nullptr };

    // The touch being followed, where it went down and the offset then.
    std::optional<int64_t> m_touch;
    CGPoint m_touchStart;
    CGPoint m_offsetAtTouch;
    bool m_dragging { false };

    std::vector<UIScrollViewAccessory*> m_accessories;
};

} // namespace vorel
