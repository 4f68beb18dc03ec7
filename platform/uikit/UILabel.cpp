// The label's model and its layout through the text stand-in.
#include "platform/uikit/UILabel.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"

#include <bit>
#include <cmath>

namespace vorel {

UILabel::UILabel(CGRect frame)
    : UIView(frame)
{
}

void UILabel::setText(std::string_view text)
{
    setAttributedText(AttributedText(text, m_textColor));
}

void UILabel::setAttributedText(AttributedText text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    invalidateLayout();
}

void UILabel::setTextColor(UIColor color)
{
    m_textColor = color;
    setAttributedText(AttributedText(m_text.string(), color));
}

void UILabel::setNumberOfLines(int32_t lines)
{
    if (lines == m_numberOfLines)
        return;
    m_numberOfLines = lines;
    invalidateLayout();
}

const std::vector<CTLine>& UILabel::layoutLines(const std::shared_ptr<CTFont>& font, float width) const
{
    const float wrapWidth = m_numberOfLines == 1 ? 0 : width;
    // Compared as bits, so that a NaN width finds its layout again.
    if (m_layout && m_layout->font == font
        && std::bit_cast<uint32_t>(m_layout->wrapWidth) == std::bit_cast<uint32_t>(wrapWidth))
        return m_layout->lines;
    const std::string text = m_text.string();
    std::vector<size_t> lengths;
    lengths.reserve(m_text.runs().size());
    for (const auto& run : m_text.runs())
        lengths.push_back(run.text.size());
    const size_t maxLines = m_numberOfLines > 0 ? size_t(m_numberOfLines) : 0;
    m_layout = Layout { font, wrapWidth, CTFramesetter(*font, text, lengths).createLines(wrapWidth, maxLines) };
    return m_layout->lines;
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    const auto font = m_font.ctFont();
    if (!font)
        return {};
    CGSize fits;
    for (const CTLine& line : layoutLines(font, size.width)) {
        fits.width = std::max(fits.width, line.typographicWidth());
        fits.height += line.height();
    }
    return { std::ceil(fits.width), std::ceil(fits.height) };
}

} // namespace vorel
