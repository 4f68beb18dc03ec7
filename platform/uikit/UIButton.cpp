// The content is laid out as UIKit lays out a button: image and title side by
// side, centred in the bounds less the content insets; each inset set moves
// its part by half of its left less right and top less bottom, which is what
// the edge-inset styles of the SDK rely on.
#include "platform/uikit/UIButton.h"

#include "platform/uikit/NSStringDrawing.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>

namespace vorel {

namespace {

// titleForState() returns a reference, so the answer for "no title" has to be an object that
// outlives the call.
const std::string noTitle;

// Moves the rectangle without resizing it: a left inset of 10 with a right one of 0 shifts it 5 to
// the right, and equal insets on opposite sides cancel out.
CGRect shifted(CGRect rect, UIEdgeInsets insets)
{
    return rect.offsetBy((insets.left - insets.right) / 2, (insets.top - insets.bottom) / 2);
}

} // namespace

// The normal title colour is set here, so titleColorForState() finds white for every state until
// another colour is set. The label only paints the title; its text, font and colour are copied in
// before each drawing.
UIButton::UIButton(CGRect frame)
    : UIControl(frame)
{
    m_titleColors[UIControlStateNormal] = { 1, 1, 1, 1 };
    m_titleLabel.setNumberOfLines(1);
    m_titleLabel.setTextAlignment(NSTextAlignment::Center);
}

// Finds the value to show for a set of state bits. With Disabled and Selected both set, it tries
// the value stored for exactly that pair, then Disabled, then Selected, then normal. A stored
// empty title or null image counts as found, so it hides the normal one instead of falling back to
// it. The pointer leads into the map and is null only when the normal state has no value either.
template <typename T> const T* UIButton::valueFor(const std::map<uint32_t, T>& values, uint32_t state) const
{
    // The exact set first, then its single states by precedence, then normal.
    for (uint32_t single :
        { state, state & UIControlStateDisabled, state & UIControlStateHighlighted, state & UIControlStateSelected }) {
        // A bit that is not in the state masks to zero; the normal value is looked up once, after
        // the loop.
        if (!single)
            continue;
        if (auto found = values.find(single); found != values.end())
            return &found->second;
    }
    auto normal = values.find(UIControlStateNormal);
    return normal == values.end() ? nullptr : &normal->second;
}

void UIButton::setTitleForState(std::string title, uint32_t state)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Marked before and after the change, because the title's size sets where both title and image
    // land: the first call covers the area painted so far, the second the new one.
    setNeedsDisplay();
    m_titles[state] = std::move(title);
    setNeedsDisplay();
}

const std::string& UIButton::titleForState(uint32_t state) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string* title = valueFor(m_titles, state);
    return title ? *title : noTitle;
}

void UIButton::setTitleColorForState(UIColor color, uint32_t state)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_titleColors[state] = color;
    // One mark is enough, as a colour changes neither the size nor the place of the content.
    setNeedsDisplay();
}

UIColor UIButton::titleColorForState(uint32_t state) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIColor* color = valueFor(m_titleColors, state);
    return color ? *color : UIColor { 1, 1, 1, 1 };
}

void UIButton::setImageForState(std::shared_ptr<const UIImage> image, uint32_t state)
{
    VOREL_ASSERT_MAIN_THREAD();
    setNeedsDisplay();
    m_images[state] = std::move(image);
    setNeedsDisplay();
}

const UIImage* UIButton::imageForState(uint32_t state) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto* image = valueFor(m_images, state);
    // Null both when no entry applies and when the entry found holds a null image. The button
    // keeps its share of the image, so the pointer is good until that entry is replaced.
    return image ? image->get() : nullptr;
}

void UIButton::setBackgroundImageForState(std::shared_ptr<const UIImage> image, uint32_t state)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_backgroundImages[state] = std::move(image);
    // The background is drawn in the bounds whatever its own size, so the painted area stays the
    // same and one mark will do.
    setNeedsDisplay();
}

const UIImage* UIButton::backgroundImageForState(uint32_t state) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto* image = valueFor(m_backgroundImages, state);
    return image ? image->get() : nullptr;
}

void UIButton::setFontSize(float size)
{
    VOREL_ASSERT_MAIN_THREAD();
    setTitleFont(UIFont::systemFontOfSize(size));
}

void UIButton::setTitleFont(UIFont font)
{
    VOREL_ASSERT_MAIN_THREAD();
    setNeedsDisplay();
    m_titleFont = std::move(font);
    setNeedsDisplay();
}

void UIButton::setBorder(float width, UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The style is copied, changed and set back whole, so that the corner radius and the rest of
    // the layer's style are kept.
    CALayerStyle style = layer();
    style.borderWidth = width;
    style.borderColor = color;
    setLayer(style);
}

void UIButton::setCornerRadius(float radius)
{
    VOREL_ASSERT_MAIN_THREAD();
    CALayerStyle style = layer();
    style.cornerRadius = radius;
    setLayer(style);
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets)
{
    VOREL_ASSERT_MAIN_THREAD();
    setNeedsDisplay();
    m_contentInsets = insets;
    setNeedsDisplay();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets)
{
    VOREL_ASSERT_MAIN_THREAD();
    setNeedsDisplay();
    m_titleInsets = insets;
    setNeedsDisplay();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets)
{
    VOREL_ASSERT_MAIN_THREAD();
    setNeedsDisplay();
    m_imageInsets = insets;
    setNeedsDisplay();
}

CGSize UIButton::titleLabelSize() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string& title = titleForState(state());
    if (title.empty())
        return {};
    // A font registered since gives another font object: measured again.
    std::shared_ptr<CTFont> font = m_titleFont.ctFont();
    // One measurement is kept, for the last title and font; a state with another title replaces
    // it. Fonts are compared by object, and the kept shared pointer stops a freed font's address
    // from being taken for the same font.
    if (!m_measuredTitle || m_measuredTitle->title != title || m_measuredTitle->font != font) {
        const CGRect box = boundingRectWithSize(title, {}, m_titleFont);
        m_measuredTitle = MeasuredTitle { title, std::move(font), { box.width, box.height } };
    }
    return m_measuredTitle->size;
}

// Lays out what the current state shows. In bounds of 100 by 40 without insets, an image of 20 by
// 20 and a title of 50 by 16 leave 30 points, so the image starts at x 15, y 10 and the title at x
// 35, y 12. Content wider than its rectangle gives a negative remainder and sticks out equally on
// both sides.
void UIButton::contentRects(CGRect& image, CGRect& title) const
{
    const CGRect box = bounds();
    const CGRect content { box.x + m_contentInsets.left, box.y + m_contentInsets.top,
        box.width - m_contentInsets.left - m_contentInsets.right,
        box.height - m_contentInsets.top - m_contentInsets.bottom };
    const UIImage* picture = imageForState(state());
    const CGSize imageSize = picture ? picture->size() : CGSize {};
    const CGSize titleSize = titleLabelSize();
    const float left = content.x + (content.width - imageSize.width - titleSize.width) / 2;
    image = { left, content.y + (content.height - imageSize.height) / 2, imageSize.width, imageSize.height };
    title = { left + imageSize.width, content.y + (content.height - titleSize.height) / 2, titleSize.width,
        titleSize.height };
    // The shifts come after the centring, so moving one part leaves the other where it was.
    image = shifted(image, m_imageInsets);
    title = shifted(title, m_titleInsets);
}

CGRect UIButton::titleRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect image;
    CGRect title;
    contentRects(image, title);
    return title;
}

CGRect UIButton::imageRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect image;
    CGRect title;
    contentRects(image, title);
    return image;
}

void UIButton::tap()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isEnabled() && m_action)
        m_action(*this);
}

bool UIButton::pan(CGPoint translation)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_pan)
        return false;
    m_pan(*this, translation);
    return true;
}

// Brings the label up to date with the current state just before drawing; the label is mutable so
// that the const drawing path can do this.
void UIButton::syncTitleLabel() const
{
    m_titleLabel.setFont(m_titleFont);
    m_titleLabel.setText(titleForState(state()));
    m_titleLabel.setTextColor(titleColorForState(state()));
}

bool UIButton::hasContent() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const uint32_t current = state();
    return backgroundImageForState(current) || imageForState(current) || !titleForState(current).empty();
}

CGRect UIButton::contentPaintedRect() const
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect image;
    CGRect title;
    contentRects(image, title);
    // An empty rectangle (no image, no title) adds nothing.
    return unionRects(bounds(), unionRects(image, title));
}

// The left and top edges belong to the area, the right and bottom ones do not. With a width of 44
// and left and right insets of -10, x runs from -10 up to but not including 54. UIControl uses the
// same test to follow a touch and to decide whether it ended inside.
bool UIButton::pointInside(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = bounds();
    return point.x >= m_touchInsets.left && point.y >= m_touchInsets.top && point.x < box.width - m_touchInsets.right
        && point.y < box.height - m_touchInsets.bottom;
}

void UIButton::setHairline(UIButtonLinePosition position, UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_linePosition = position;
    m_lineColor = color;
    setNeedsDisplay();
}

void UIButton::drawHairline(cairo_t* cr, float scale) const
{
    if (m_linePosition == UIButtonLinePosition::None)
        return;
    const CGRect box = bounds();
    // One device pixel in points: 0.5 at scale 2. Scales below 1 count as 1, which keeps the line
    // from growing thicker than a point.
    const float pixel = 1 / std::max(scale, 1.f);
    // This is already the top line; the other edges change it. At scale 2 a bottom line in a
    // height of 44 starts at y 43.5.
    CGRect line { 0, 0, box.width, pixel };
    if (m_linePosition == UIButtonLinePosition::Bottom)
        line.y = box.height - pixel;
    else if (m_linePosition == UIButtonLinePosition::Left)
        line = { 0, 0, pixel, box.height };
    else if (m_linePosition == UIButtonLinePosition::Right)
        line = { box.width - pixel, 0, pixel, box.height };
    cairo_set_source_rgba(cr, m_lineColor.red, m_lineColor.green, m_lineColor.blue, m_lineColor.alpha);
    cairo_rectangle(cr, line.x, line.y, line.width, line.height);
    cairo_fill(cr);
}

void UIButton::drawContent(cairo_t* cr, float scale) const
{
    VOREL_ASSERT_MAIN_THREAD();
    drawHairline(cr, scale);
    const uint32_t current = state();
    if (const UIImage* background = backgroundImageForState(current))
        background->drawInRect(cr, bounds());
    // The image and title are painted after the background, in rectangles that may reach past the
    // bounds.
    CGRect image;
    CGRect title;
    contentRects(image, title);
    if (const UIImage* picture = imageForState(current))
        picture->drawInRect(cr, image);
    if (titleForState(current).empty())
        return;
    syncTitleLabel();
    // The label gets the title's rectangle as its frame, while the translation puts its drawing at
    // that rectangle's origin. Save and restore keep the shift from reaching later drawing.
    m_titleLabel.setFrame(title);
    cairo_save(cr);
    cairo_translate(cr, title.x, title.y);
    m_titleLabel.drawContent(cr, scale);
    cairo_restore(cr);
}

} // namespace vorel
