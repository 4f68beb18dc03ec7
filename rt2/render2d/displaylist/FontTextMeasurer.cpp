// Measuring through CanvasFont with the font size, bold and italic a 2D
// context would hold, and its rule that a font of size 0 cuts nothing.
#include "rt2/render2d/displaylist/FontTextMeasurer.h"

#include "rt2/base/MainThread.h"

#include <cmath>

namespace vorel {

void FontTextMeasurer::setFontPath(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_font.setFontPath(path);
}

void FontTextMeasurer::setFontInfo(float size, bool bold, bool italic)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_size = size;
    m_bold = bold;
    m_italic = italic;
}

float FontTextMeasurer::measureText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_font.measureWidth(text, m_bold, m_italic, m_size);
}

int32_t FontTextMeasurer::cutTextToWidth(std::string_view text, float width)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!(std::fabs(m_size) >= 1.1920929e-7f) || text.empty())
        return -1;
    return m_font.cutTextToWidth(text, m_bold, m_italic, width, m_size);
}

} // namespace vorel
