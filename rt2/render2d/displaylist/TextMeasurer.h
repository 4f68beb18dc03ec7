// TextMeasurer: how text-field layout measures and cuts text. It speaks the
// text calls of a 2D context (font path, font info, measure, cut), so the
// renderer's own 2D context can serve it; FontTextMeasurer serves it from the
// font system directly.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // A font file path (game path or URL) or a family name.
    virtual void setFontPath(const std::string& path) = 0;
    virtual void setFontInfo(float size, bool bold, bool italic) = 0;
    // The width in pixels of the UTF-8 `text` on one line in the current font.
    virtual float measureText(std::string_view text) = 0;
    // The UTF-8 byte count of the longest prefix of `text` that fits in
    // `width`; -1 when the font size is 0, the text is empty or it all fits.
    virtual int32_t cutTextToWidth(std::string_view text, float width) = 0;
};

// The measurer of the current display-list renderer's text context, or null
// while there is no renderer.
TextMeasurer* currentTextMeasurer();

// Makes `measurer` the current one for the scope's life and puts the previous
// one back after; the renderer holds one while it exists.
class TextMeasurerScope {
public:
    explicit TextMeasurerScope(TextMeasurer* measurer);
    ~TextMeasurerScope();
    TextMeasurerScope(const TextMeasurerScope&) = delete;
    TextMeasurerScope& operator=(const TextMeasurerScope&) = delete;

private:
    TextMeasurer* m_previous;
};

} // namespace vorel
