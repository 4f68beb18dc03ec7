// UIButton: a view with a title that runs its touch-up-inside action when
// tapped, and optionally follows a pan (drag) gesture. Headless, a test taps
// and drags it; its title is measured in the system font.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorel {

class UIButton final : public UIView {
public:
    using PanHandler = std::function<void(UIButton&, CGPoint translation)>;

    explicit UIButton(CGRect frame = {})
        : UIView(frame)
    {
    }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    UIColor titleColor() const { return m_titleColor; }
    void setTitleColor(UIColor color) { m_titleColor = color; }
    float fontSize() const { return m_fontSize; }
    void setFontSize(float size) { m_fontSize = size; }
    UIColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(UIColor color) { m_backgroundColor = color; }
    float borderWidth() const { return m_borderWidth; }
    void setBorder(float width, UIColor color)
    {
        m_borderWidth = width;
        m_borderColor = color;
    }
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius) { m_cornerRadius = radius; }

    // The title's size in the system font of the button's font size, on one line.
    CGSize titleLabelSize() const
    {
        const CGRect box = boundingRectWithSize(m_title, {}, UIFont::systemFontOfSize(m_fontSize));
        return { box.width, box.height };
    }

    void setTouchUpInside(std::function<void(UIButton&)> action) { m_action = std::move(action); }
    void setPanHandler(PanHandler handler) { m_pan = std::move(handler); }
    // A tap (touch down and up inside).
    void tap()
    {
        if (m_action)
            m_action(*this);
    }
    // A drag by `translation` since the last report; false without a pan handler.
    bool pan(CGPoint translation)
    {
        if (!m_pan)
            return false;
        m_pan(*this, translation);
        return true;
    }

private:
    std::string m_title;
    UIColor m_titleColor { 1, 1, 1, 1 };
    float m_fontSize { 17 };
    UIColor m_backgroundColor { 0, 0, 0, 0 };
    float m_borderWidth { 0 };
    UIColor m_borderColor;
    float m_cornerRadius { 0 };
    std::function<void(UIButton&)> m_action;
    PanHandler m_pan;
};

} // namespace vorel
