// UIControl: a view the user works by touch: it is enabled or disabled,
// selected or not, and highlighted while a touch that went down in it stays
// inside. A touch that lifts inside an enabled control is a touch up inside,
// which each kind of control turns into its own action.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>

namespace vorel {

// A set of states; Normal is the empty set.
enum UIControlState : uint32_t {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1,
    UIControlStateDisabled = 2,
    UIControlStateSelected = 4,
};

class UIControl : public UIView {
public:
    explicit UIControl(CGRect frame = {});

    bool isEnabled() const { return m_enabled; }
    // Disabling ends a highlight.
    void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The current state set.
    uint32_t state() const;

    void touchesBegan(const std::vector<UITouch>& touches) override;
    void touchesMoved(const std::vector<UITouch>& touches) override;
    void touchesEnded(const std::vector<UITouch>& touches) override;
    void touchesCancelled(const std::vector<UITouch>& touches) override;

protected:
    // A touch lifted inside the control.
    virtual void touchUpInside() { }

private:
    bool m_enabled { true };
    bool m_selected { false };
    bool m_highlighted { false };
};

} // namespace vorel
