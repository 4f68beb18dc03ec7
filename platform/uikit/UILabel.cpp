// The label's model and its layout through the text stand-in.
#include "platform/uikit/UILabel.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"

#include <cmath>

namespace vorel {

UILabel::UILabel(CGRect frame)
    : UIView(frame)
{
}

void UILabel::setText(std::string_view text)
{
    m_text = AttributedText(text, m_textColor);
}

void UILabel::setTextColor(UIColor color)
{
    m_textColor = color;
    m_text = AttributedText(m_text.string(), color);
}

std::vector<CTLine> UILabel::layoutLines(CTFont& font, float width) const
{
    const std::string text = m_text.string();
    std::vector<size_t> lengths;
    for (const auto& run : m_text.runs())
        lengths.push_back(run.text.size());
    const float wrapWidth = m_numberOfLines == 1 ? 0 : width;
    const size_t maxLines = m_numberOfLines > 0 ? size_t(m_numberOfLines) : 0;
    return CTFramesetter(font, text, lengths).createLines(wrapWidth, maxLines);
}

CGSize UILabel::sizeThatFits(CGSize size) const
{
    const auto font = m_font.ctFont();
    if (!font)
        return {};
    CGSize fits;
    for (const CTLine& line : layoutLines(*font, size.width)) {
        fits.width = std::max(fits.width, line.typographicWidth());
        fits.height += line.height();
    }
    return { std::ceil(fits.width), std::ceil(fits.height) };
}

} // namespace vorel
