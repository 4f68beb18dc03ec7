// CTFramesetter: lays UTF-8 text out in lines of a font: paragraphs at line
// breaks, HarfBuzz shaping in runs of one face (the font's fallback chain
// picks a face per character) and one attribute run (which may have a font of
// its own), and greedy wrapping at
// the break opportunities ICU finds (between words, and between CJK
// characters), breaking inside a word only when it alone is wider than the
// line. Text is laid out left to right; right-to-left scripts are shaped but
// not reordered.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTLine.h"

#include <span>
#include <string_view>
#include <vector>

namespace vorel {

class CTFont;

struct CTFrameSize {
    float width { 0 };
    float height { 0 };
};

class CTFramesetter {
public:
    // `attributeLengths`: the byte length of each attribute run of `text`, in
    // order (a run's index is what CTRun::attribute names); bytes past their
    // sum belong to the last run. `attributeFonts`: the font of each attribute
    // run, by the same index; a missing or null entry means `font`. The fonts
    // and `text` must outlive the framesetter.
    CTFramesetter(CTFont& font, std::string_view text, std::span<const size_t> attributeLengths = {},
        std::span<CTFont* const> attributeFonts = {});

    // The lines of the text wrapped within `width` (0 or less: only at line
    // breaks), at most `maxLines` of them (0: all). A final line break opens
    // no new line; empty text has no lines. The lines borrow the font's faces.
    std::vector<CTLine> createLines(float width, size_t maxLines = 0) const;
    // The whole text as one line, without wrapping and without looking for
    // break opportunities (line breaks are shaped as the characters they are).
    CTLine createLine() const;
    // The widest line and the lines' total height for the same layout.
    CTFrameSize suggestFrameSize(float width, size_t maxLines = 0) const;

private:
    struct ShapedGlyph;

    size_t attributeAt(size_t byte) const;
    CTFont& fontOf(size_t attribute) const;
    std::vector<ShapedGlyph> shapeParagraph(size_t start, size_t end) const;
    // Whether a line may start at each byte offset of the text.
    std::vector<bool> breakOpportunities() const;
    void layoutParagraph(size_t start, size_t end, float width, size_t maxLines, const std::vector<bool>& breaks,
        std::vector<CTLine>& lines) const;
    CTLine makeLine(std::span<const ShapedGlyph> glyphs) const;

    CTFont& m_font;
    std::string_view m_text;
    // The end offset of each attribute run.
    std::vector<size_t> m_attributeEnds;
    std::span<CTFont* const> m_attributeFonts;
};

} // namespace vorel
