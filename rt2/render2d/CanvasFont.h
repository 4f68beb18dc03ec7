// CanvasFont: the font of one 2D context: the current family (a family name
// or a font file path) through which texts are measured, cut to a width and
// made into text records for the vector renderer. Faces come from the
// process-wide face cache.
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/TextCmd.h"
#include "rt2/render2d/VectorTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorel {

class CanvasFont {
public:
    CanvasFont();
    ~CanvasFont();

    // A game path or URL of a font file, or a family name: when it resolves
    // (through the current runtime's resource cache) to a file that exists,
    // the family becomes that file, else the string itself as a family name.
    void setFontPath(const std::string& path);
    const std::string& family() const { return m_family; }
    const std::string& fontPath() const { return m_fontPath; }

    float measureWidth(std::string_view text, bool bold, bool italic, float size) const;
    // The font's height (ascent + descent); the text does not change it.
    float fontHeight(std::string_view text, bool bold, bool italic, float size) const;
    // cutText (rt2/render2d/TextMeasure.h) in this font.
    int32_t cutTextToWidth(std::string_view text, bool bold, bool italic, float width, float size) const;

    // A text record for the renderer, rasterised at the transform's scale
    // (max(a, d, 1)). `color` is packed 0xRRGGBBAA; its alpha is dropped (a
    // text's opacity is the fill paint's). `baseline`: 0 alphabetic, 1 top,
    // 2 hanging, 3 middle, 4 ideographic, 5 bottom; `align`: 0 left,
    // 1 center, 2 right.
    std::unique_ptr<TextCmd> makeStrokeText(std::string_view text, uint32_t color, bool bold, bool italic,
        int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
        float lineWidth) const;
    std::unique_ptr<TextCmd> makeFillText(std::string_view text, uint32_t color, bool bold, bool italic,
        int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
        float lineWidth) const;

private:
    std::unique_ptr<TextCmd> makeText(bool stroke, std::string_view text, uint32_t color, bool bold, bool italic,
        int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
        float lineWidth) const;

    std::string m_family;
    std::string m_fontPath;
};

} // namespace vorel
