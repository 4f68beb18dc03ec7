#include "plsdk/ucenter/PLShowLabel.h"

#include "platform/uikit/NSStringDrawing.h"
#include "rt2/base/MainThread.h"

#include <cmath>

namespace vorel {

void PLShowLabel::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_x = frame.x;
    m_y = frame.y;
    m_width = frame.width;
    setNumberOfLines(0);
    UILabel::setFrame(frame);
}

void PLShowLabel::setText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    UILabel::setText(text);
    // Line-fragment layout within the width, unlimited in height.
    const double textHeight = boundingRectWithSize(text, { float(m_w), 0 }, font()).height;
    m_height = textHeight;
    const float lineHeight = font().lineHeight();
    UILabel::setFrame({ float(m_x), float(m_y), float(m_width), lineHeight });
    m_maxHeight = int32_t(std::ceil(textHeight));
    m_rows = lineHeight > 0 ? int32_t(std::floor(textHeight / lineHeight)) : 0;
}

int32_t PLShowLabel::heightOfLines(int32_t count) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto layoutFont = font().ctFont();
    if (!layoutFont || count <= 0)
        return 0;
    // Laid out as the label draws them, so that the lines counted are the lines shown.
    const std::vector<CTLine>& lines = layoutLines(layoutFont, float(m_w));
    float height = 0;
    for (size_t i = 0; i < lines.size() && i < size_t(count); ++i)
        height += lines[i].height();
    return int32_t(std::ceil(height));
}

} // namespace vorel
