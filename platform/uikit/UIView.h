// UIView: a node of the headless view tree. A view has a frame in its
// superview's coordinates, an identifier tests find it by, a hidden flag and
// its subviews, drawn in order (the last on top). The tree does not own its
// views: whoever makes a view keeps it, and a view leaves its superview when
// it is destroyed.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vorel {

class UIView {
public:
    explicit UIView(CGRect frame = {});
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    CGRect frame() const { return m_frame; }
    virtual void setFrame(CGRect frame);
    // (0, 0, width, height) of the frame.
    CGRect bounds() const { return { 0, 0, m_frame.width, m_frame.height }; }
    CGPoint center() const { return { m_frame.x + m_frame.width / 2, m_frame.y + m_frame.height / 2 }; }
    void setCenter(CGPoint center);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // Moves `view` to the top of this view's subviews (out of any other superview).
    void addSubview(UIView* view);
    // Puts `view` at position `index` of the subviews (counted from the
    // bottom; past the end: on top), out of any other superview.
    void insertSubviewAtIndex(UIView* view, size_t index);
    void removeFromSuperview();
    UIView* superview() const { return m_superview; }
    const std::vector<UIView*>& subviews() const { return m_subviews; }
    // The topmost view of the tree (this view when it has no superview).
    UIView* rootAncestor();

    // A rectangle of this view's coordinates in the tree root's, and back.
    CGRect convertRectToWindow(CGRect rect) const;
    CGRect convertRectFromWindow(CGRect rect) const;

    // The first view with `identifier` in this view's tree, depth first,
    // this view included; null when none has it.
    UIView* findViewByIdentifier(const std::string& identifier);

    // Called after the view joined a superview or left it (superview() tells which).
    virtual void didMoveToSuperview() { }
    // Lays out the subviews (the run loop's layout pass, or a test).
    virtual void layoutSubviews() { }
    // The window's safe-area insets changed.
    virtual void safeAreaInsetsDidChange() { }

private:
    std::string m_identifier;
    CGRect m_frame;
    bool m_hidden { false };
    UIView* m_superview { nullptr };
    std::vector<UIView*> m_subviews;
};

} // namespace vorel
