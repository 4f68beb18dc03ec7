// FontTextMeasurer: text-field measuring straight from the font system
// (CanvasFont), with the state a 2D context keeps for it.
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/CanvasFont.h"
#include "rt2/render2d/displaylist/TextMeasurer.h"

namespace vorel {

class FontTextMeasurer final : public TextMeasurer {
public:
    void setFontPath(const std::string& path) override;
    void setFontInfo(float size, bool bold, bool italic) override;
    float measureText(std::string_view text) override;
    int32_t cutTextToWidth(std::string_view text, float width) override;

private:
    CanvasFont m_font;
    float m_size { 10 };
    bool m_bold { false };
    bool m_italic { false };
};

} // namespace vorel
