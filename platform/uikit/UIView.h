// UIView: a node of the view tree. A view has a frame in its superview's
// coordinates, an identifier tests find it by, a hidden flag and its
// subviews, drawn in order (the last on top); the look of its layer
// (background, alpha, border, corner radius with the corners it rounds,
// shadow, clipping of its subviews) and a transform about its centre. The
// tree does not own its views: whoever makes a view keeps it, and a view
// leaves its superview when it is destroyed.
//
// Every change that alters what the view shows marks what it paints (its
// painted area: content and subviews past its bounds included) in the root of
// its tree (a window, or a tree drawn with drawViewTree) for redrawing, so
// the root's backing store redraws only what changed; a change that moves or
// resizes what it paints marks it before and after. Touches go to the
// deepest view that hit-tests the point and up the responder chain from there.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIResponder.h"
#include "rt2/base/WeakPtr.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace vorel {

class UIWindow;

// The corners a corner radius rounds (a bit set; all four by default).
enum UIRectCorner : uint32_t {
    UIRectCornerTopLeft = 1,
    UIRectCornerTopRight = 2,
    UIRectCornerBottomLeft = 4,
    UIRectCornerBottomRight = 8,
    UIRectCornerAllCorners = 15,
};

// How a view follows a change of its superview's size: the parts of each
// axis (the margins and the size) that take the change. Flexible margins on
// both sides keep the view where it is against the middle, inside the
// superview when it fits; a flexible size takes the whole change.
enum UIViewAutoresizing : uint32_t {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1,
    UIViewAutoresizingFlexibleWidth = 2,
    UIViewAutoresizingFlexibleRightMargin = 4,
    UIViewAutoresizingFlexibleTopMargin = 8,
    UIViewAutoresizingFlexibleHeight = 16,
    UIViewAutoresizingFlexibleBottomMargin = 32,
};

// What a view's layer shows around its content.
struct CALayerStyle {
    float borderWidth { 0 };
    UIColor borderColor { 0, 0, 0, 1 };
    float cornerRadius { 0 };
    uint32_t maskedCorners { UIRectCornerAllCorners };
    // Subviews and content are cut at the (rounded) bounds.
    bool masksToBounds { false };
    UIColor shadowColor { 0, 0, 0, 1 };
    float shadowOpacity { 0 };
    float shadowRadius { 3 };
    CGSize shadowOffset { 0, -3 };
    bool operator==(const CALayerStyle&) const = default;

    // The box a shadow of a layer of `bounds` may paint in: the bounds moved
    // by the offset and grown by the radius; empty without a shadow.
    CGRect shadowRect(CGRect bounds) const;
};

// The store of a tree's pixels that its root keeps (UIWindowBackingStore), as
// the view sees it: owned by the root and dropped with it.
class UIViewBackingStore {
public:
    virtual ~UIViewBackingStore() = default;
};

class UIView;

// The controller whose view a view is (UIViewController), as the view sees
// it: the responder between the view and its superview, told around the
// view's layout.
class UIViewDelegate : public UIResponder {
public:
    virtual void viewLayoutWillRun() = 0;
    virtual void viewLayoutDidRun() = 0;
    // The view's answer to UIView::scrollStandIn(); null by default.
    virtual UIView* scrollStandIn(CGPoint) { return nullptr; }
};

class UIView : public UIResponder {
public:
    explicit UIView(CGRect frame = {});
    ~UIView() override;

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    // The first view with `tag` in this view's tree, depth first, this view included.
    UIView* viewWithTag(int64_t tag);

    CGRect frame() const { return m_frame; }
    virtual void setFrame(CGRect frame);
    // (0, 0, width, height) of the frame.
    CGRect bounds() const { return { 0, 0, m_frame.width, m_frame.height }; }
    CGPoint center() const { return { m_frame.x + m_frame.width / 2, m_frame.y + m_frame.height / 2 }; }
    void setCenter(CGPoint center);

    uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { m_autoresizingMask = mask; }

    bool isHidden() const { return m_hidden; }
    // Hiding the view ends the editing inside it (resignFirstResponderInside).
    void setHidden(bool hidden);
    float alpha() const { return m_alpha; }
    // Clamped to [0, 1].
    void setAlpha(float alpha);
    // Clear by default.
    UIColor backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(UIColor color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    const CALayerStyle& layer() const { return m_layer; }
    void setLayer(const CALayerStyle& style);
    // Applied about the view's centre; the frame stays the untransformed one.
    CGAffineTransform transform() const { return m_transform; }
    void setTransform(CGAffineTransform transform);

    // Moves `view` to the top of this view's subviews (out of any other superview).
    void addSubview(UIView* view);
    // Puts `view` at position `index` of the subviews (counted from the
    // bottom; past the end: on top), out of any other superview.
    void insertSubviewAtIndex(UIView* view, size_t index);
    void bringSubviewToFront(UIView* view);
    // Out of its superview; the editing inside it ends (a move to another
    // superview of the same tree keeps it).
    void removeFromSuperview();
    UIView* superview() const { return m_superview; }
    const std::vector<UIView*>& subviews() const { return m_subviews; }
    // The topmost view of the tree (this view when it has no superview).
    UIView* rootAncestor();
    // The window the view is in (itself when it is one); null when none.
    UIWindow* window() { return rootAncestor()->m_windowSelf; }
    bool isDescendantOfView(const UIView* view) const;
    // The view that takes the keys now (the text view that edits), or null.
    static UIView* firstResponderView() { return s_firstResponderView; }
    // The first responder resigns when it is this view or lies inside it, as
    // UIKit's does when it leaves the window: a view that is hidden, taken
    // out of its tree or turned out of view keeps no keys.
    void resignFirstResponderInside();

    // A rectangle of this view's coordinates in the tree root's, and back
    // (frames only: transforms are not applied).
    CGRect convertRectToWindow(CGRect rect) const;
    CGRect convertRectFromWindow(CGRect rect) const;
    // The area `rect` of this view covers in its root's coordinates, with
    // every transform on the way applied (a bounding box).
    CGRect visibleRectInRoot(CGRect rect) const;
    // A point of the root's coordinates in this view's bounds, transforms undone.
    CGPoint convertPointFromRoot(CGPoint point) const;
    // A point of this view's bounds in its superview's coordinates, its transform applied.
    CGPoint convertPointToSuperview(CGPoint point) const;

    // The first view with `identifier` in this view's tree, depth first,
    // this view included; null when none has it.
    UIView* findViewByIdentifier(const std::string& identifier);

    // The box of all the view and its shown subviews paint, in its bounds'
    // coordinates: its bounds and, unless it masks to them, its shadow, its
    // content (contentPaintedRect) and its subviews' painted areas through
    // their frames and transforms. Walks the subtree down to the views that clip.
    CGRect paintedArea() const;
    // The painted area needs drawing again: marked in the root and each store
    // on the way, as far as the ancestors that clip to their bounds show it.
    void setNeedsDisplay();
    // As a root: marks `rect` (this view's coordinates) for redrawing.
    virtual void invalidateRect(CGRect rect);
    // As a root: the area marked since its store last drew; empty when none.
    CGRect dirtyRect() const { return m_dirty; }
    void clearDirtyRect() { m_dirty = {}; }
    // As a root: the store of the tree's pixels (UIWindowBackingStore::of
    // makes it on first use); null while it has none.
    UIViewBackingStore* backingStore() const { return m_store.get(); }
    void setBackingStore(std::unique_ptr<UIViewBackingStore> store) { m_store = std::move(store); }
    // A layout pass is due: layoutIfNeeded() runs layoutSubviews() once.
    void setNeedsLayout() { m_needsLayout = true; }
    bool needsLayout() const { return m_needsLayout; }
    // Runs layoutSubviews() on this view and its subviews that asked for it.
    void layoutIfNeeded();

    // Whether `point` (bounds coordinates) lies in the view.
    virtual bool pointInside(CGPoint point) const;
    // The deepest visible, interactive view under `point` (bounds
    // coordinates), the last subview first; null when none takes it.
    // Hidden views, views of alpha below 0.01 and views that take no
    // interaction (with their subviews) are passed over.
    virtual UIView* hitTest(CGPoint point);

    // Its controller when it is a controller's view, else its superview.
    UIResponder* nextResponder() const override;
    // For a wheel turn or a drag at `point` (bounds coordinates) that lands
    // on this view or on a view inside it: the view whose scroll views it
    // moves instead, when the ground there belongs to another view (a page's
    // margins belong to the page); null (the default, unless the view's
    // controller names one): none.
    virtual UIView* scrollStandIn(CGPoint point);

    // Draws what the view itself shows above its background, in bounds
    // coordinates of `cr` (scaled to the store's pixels); `scale` is the
    // store's pixels per point, for glyphs.
    virtual void drawContent(cairo_t* cr, float scale) const;
    // Whether drawContent() would draw anything now.
    virtual bool hasContent() const { return false; }
    // The box drawContent() may draw in, in bounds coordinates: the bounds,
    // unless the content hangs past them (a button's image or title). A
    // subclass whose answer changes marks its display before and after.
    virtual CGRect contentPaintedRect() const { return bounds(); }

    // For work that may outlive the view: null once the view is destroyed.
    WeakPtr<UIView> weakPtr() const { return m_weakFactory.weakPtr(); }
    // The same, typed as the view's own class: weakPtrTo(*webView) is a WeakPtr<WKWebView>.
    template <std::derived_from<UIView> V> friend WeakPtr<V> weakPtrTo(V& view)
    {
        return view.m_weakFactory.weakPtrAs(view);
    }

    // The controller whose view this is (its layout callbacks run around
    // this view's layout); null when none.
    UIViewDelegate* viewDelegate() const { return m_viewDelegate; }
    void setViewDelegate(UIViewDelegate* controller) { m_viewDelegate = controller; }

    // Called once a layout file made the view and filled its values and subviews.
    virtual void awakeFromNib() { }
    // Called after the view joined a superview or left it (superview() tells which).
    virtual void didMoveToSuperview() { }
    // Lays out the subviews (the run loop's layout pass, or a test).
    virtual void layoutSubviews() { }
    // The window's safe-area insets changed.
    virtual void safeAreaInsetsDidChange() { }

protected:
    // Touches in the superview's coordinates when it is the next responder.
    std::vector<UITouch> touchesForNextResponder(const std::vector<UITouch>& touches) const override;
    // A window names itself, so that its views find it without knowing its class.
    void setWindowSelf(UIWindow* window) { m_windowSelf = window; }
    // The text views, which stand above the views, name the one that takes
    // the keys as editing begins and ends.
    static void setFirstResponderView(UIView* view) { s_firstResponderView = view; }

private:
    static inline UIView* s_firstResponderView { nullptr };

    // Takes the view out of its superview's subviews, editing left as it is.
    void detachFromSuperview();
    // Puts `view` (out of any superview) among the subviews at `index`;
    // the editing inside it ends when it came from another tree.
    void attachSubview(UIView* view, size_t index);
    // The subviews follow this view's change from `old` by their autoresizing.
    void resizeSubviews(CGSize old);

    std::string m_identifier;
    int64_t m_tag { 0 };
    CGRect m_frame;
    bool m_hidden { false };
    float m_alpha { 1 };
    UIColor m_backgroundColor { 0, 0, 0, 0 };
    bool m_opaque { false };
    bool m_userInteractionEnabled { true };
    bool m_needsLayout { false };
    uint32_t m_autoresizingMask { UIViewAutoresizingNone };
    CALayerStyle m_layer;
    CGAffineTransform m_transform;
    UIView* m_superview { nullptr };
    std::vector<UIView*> m_subviews;
    UIViewDelegate* m_viewDelegate { nullptr };
    UIWindow* m_windowSelf { nullptr };
    CGRect m_dirty;
    std::unique_ptr<UIViewBackingStore> m_store;
    WeakPtrFactory<UIView> m_weakFactory { *this };
};

} // namespace vorel
