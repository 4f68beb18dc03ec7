// UIButton: a control with a title and an image, each per state (normal,
// highlighted while a touch is down inside, disabled, selected), a background
// image or colour per state, and the insets that move its content, title and
// image. A tap (touch down, then up inside) runs its touch-up-inside action;
// it may also follow a pan (drag). Its tappable area may reach beyond its
// bounds (negative touch insets), and it may draw a one-pixel line along one
// edge. Its image and title are drawn where the insets put them, past its
// bounds too (the docked helper button's icon hangs out by design). Headless,
// a test taps and drags it.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vorel {

class CTFont;

// The edge a button's hairline runs along.
enum class UIButtonLinePosition { None, Top, Bottom, Left, Right };

class UIButton : public UIControl {
public:
    using PanHandler = std::function<void(UIButton&, CGPoint translation)>;

    explicit UIButton(CGRect frame = {});

    // Per-state values; a state without its own value shows the normal one.
    void setTitleForState(std::string title, uint32_t state);
    const std::string& titleForState(uint32_t state) const;
    void setTitleColorForState(UIColor color, uint32_t state);
    UIColor titleColorForState(uint32_t state) const;
    void setImageForState(std::shared_ptr<const UIImage> image, uint32_t state);
    const UIImage* imageForState(uint32_t state) const;
    void setBackgroundImageForState(std::shared_ptr<const UIImage> image, uint32_t state);
    const UIImage* backgroundImageForState(uint32_t state) const;

    // The normal state's title and title colour.
    const std::string& title() const { return titleForState(UIControlStateNormal); }
    void setTitle(std::string title) { setTitleForState(std::move(title), UIControlStateNormal); }
    UIColor titleColor() const { return titleColorForState(UIControlStateNormal); }
    void setTitleColor(UIColor color) { setTitleColorForState(color, UIControlStateNormal); }
    // The title's font: the system font of this size unless set otherwise.
    float fontSize() const { return m_titleFont.pointSize; }
    void setFontSize(float size);
    const UIFont& titleFont() const { return m_titleFont; }
    void setTitleFont(UIFont font);
    // The layer's border and corner radius.
    float borderWidth() const { return layer().borderWidth; }
    void setBorder(float width, UIColor color);
    float cornerRadius() const { return layer().cornerRadius; }
    void setCornerRadius(float radius);

    UIEdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(UIEdgeInsets insets);

    // Insets of the tappable area from the bounds; negative values reach out.
    UIEdgeInsets touchInsets() const { return m_touchInsets; }
    void setTouchInsets(UIEdgeInsets insets) { m_touchInsets = insets; }
    bool pointInside(CGPoint point) const override;
    // A line one device pixel thick along `position`, in `color`.
    UIButtonLinePosition linePosition() const { return m_linePosition; }
    void setHairline(UIButtonLinePosition position, UIColor color);

    // The current title's size in the title font, on one line.
    CGSize titleLabelSize() const;
    // Where the current title and image land in the bounds (empty when none).
    CGRect titleRect() const;
    CGRect imageRect() const;

    void setTouchUpInside(std::function<void(UIButton&)> action) { m_action = std::move(action); }
    void setPanHandler(PanHandler handler) { m_pan = std::move(handler); }
    // A tap (touch down and up inside); a disabled button ignores it.
    void tap();
    // A drag by `translation` since the last report; false without a pan handler.
    bool pan(CGPoint translation);

    void drawContent(cairo_t* cr, float scale) const override;
    bool hasContent() const override;
    // The bounds with the current image and title.
    CGRect contentPaintedRect() const override;

protected:
    // Runs the touch-up-inside action (tap()).
    void touchUpInside() override { tap(); }

private:
    template <typename T> const T* valueFor(const std::map<uint32_t, T>& values, uint32_t state) const;
    // The content's sizes: image (w, h) and title (W, H), centred together in
    // the content rectangle, image left of the title.
    void contentRects(CGRect& image, CGRect& title) const;
    void syncTitleLabel() const;
    void drawHairline(cairo_t* cr, float scale) const;

    std::map<uint32_t, std::string> m_titles;
    std::map<uint32_t, UIColor> m_titleColors;
    std::map<uint32_t, std::shared_ptr<const UIImage>> m_images;
    std::map<uint32_t, std::shared_ptr<const UIImage>> m_backgroundImages;
    UIFont m_titleFont { UIFont::systemFontOfSize(17) };
    UIEdgeInsets m_contentInsets;
    UIEdgeInsets m_titleInsets;
    UIEdgeInsets m_imageInsets;
    UIEdgeInsets m_touchInsets;
    UIButtonLinePosition m_linePosition { UIButtonLinePosition::None };
    UIColor m_lineColor { 0, 0, 0, 1 };
    std::function<void(UIButton&)> m_action;
    PanHandler m_pan;
    // Draws and measures the title; not a subview.
    mutable UILabel m_titleLabel;
    // The title last measured, in which font, and its size: measuring shapes
    // the text, and the content rects are asked at every drawing and at every
    // change of the button or of a superview (its painted area).
    struct MeasuredTitle {
        std::string title;
        std::shared_ptr<CTFont> font;
        CGSize size;
    };
    mutable std::optional<MeasuredTitle> m_measuredTitle;
};

} // namespace vorel
