// CTFramesetter: lays UTF-8 text out in lines of a font: paragraphs at line
// breaks, HarfBuzz shaping in runs of one face (the font's fallback chain
// picks a face per character) and one attribute run (which may have a font of
// its own), and greedy wrapping at
// the break opportunities ICU finds (between words, and between CJK
// characters), breaking inside a word only when it alone is wider than the
// line, or at any character boundary when wrapping by characters. A line
// that does not fit can be truncated: whole characters are left out at its
// start, end or middle for an ellipsis. Text is laid out left to right;
// right-to-left scripts are shaped but not reordered. Layout holds no more
// than a piece of the text's glyphs at a time besides the lines it returns
// (16 bytes a glyph), and measuring keeps
// none, so a long text costs a few bytes a character.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTLine.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorel {

class CTFont;

// Where wrapped lines may break: where ICU's line breaking allows (between
// words, between CJK characters), or between any two characters (grapheme
// clusters).
enum class CTLineWrapping { Words, Characters };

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
    std::vector<CTLine> createLines(
        float width, size_t maxLines = 0, CTLineWrapping wrapping = CTLineWrapping::Words) const;
    // The whole text as one line, without wrapping and without looking for
    // break opportunities (line breaks are shaped as the characters they are).
    CTLine createLine() const;
    // The bytes [start, end) of the text (one paragraph: no line break
    // inside) as one line that fits `width`; none when the piece fits and
    // `textFollows` is false (nothing after it goes unseen). Otherwise whole
    // characters (grapheme clusters) are left out, at the line's start, end
    // or middle as `truncation` says (at its end when the piece fits and only
    // the text after it is unseen), and an ellipsis ("…") stands in their
    // place, shaped in the font of the text before it (after it, at the
    // line's start), with the white space beside it dropped. A width too
    // narrow for the ellipsis gives a line without glyphs. Only a width's
    // worth of glyphs from each end of the piece is held.
    std::optional<CTLine> createTruncatedLine(
        size_t start, size_t end, float width, CTLineTruncation truncation, bool textFollows = false) const;
    // The widest line and the lines' total height for the same layout.
    CTFrameSize suggestFrameSize(float width, size_t maxLines = 0) const;

    // The bytes of text every framesetter has shaped so far: what a caret's
    // move or an edit cost in layout, which tests of that cost read.
    static size_t shapedByteCount() { return s_shapedBytes; }

private:
    class LineBuilder;
    struct ShapedGlyph;

    size_t attributeAt(size_t byte) const;
    CTFont& fontOf(size_t attribute) const;
    // Shapes the paragraph [start, end) run by run and hands each glyph to
    // `glyph` in order; a false answer stops. A run longer than a few
    // kilobytes is shaped in pieces cut where a line may break (`breaks`,
    // may be null) or between whole characters, so that no more than one
    // piece's glyphs exist at a time.
    template <typename Consumer>
    void shapeParagraph(size_t start, size_t end, const std::vector<bool>* breaks, Consumer&& glyph) const;
    // Whether a line may start at each byte offset of the text.
    std::vector<bool> breakOpportunities(CTLineWrapping wrapping) const;
    // The glyphs of an ellipsis in the font of `attribute`, standing for the
    // text at byte `cluster`.
    std::vector<ShapedGlyph> shapeEllipsis(size_t attribute, size_t cluster) const;
    // Hands the paragraph's lines to `line` (false: stop); only glyphs since
    // the line's last break opportunity are held while it grows.
    template <typename LineDone>
    bool layoutParagraph(size_t start, size_t end, float width, const std::vector<bool>* breaks, LineBuilder& builder,
        LineDone&& line) const;
    template <typename LineDone>
    void layout(float width, CTLineWrapping wrapping, bool keepGlyphs, LineDone&& line) const;

    static size_t s_shapedBytes;

    CTFont& m_font;
    std::string_view m_text;
    // The end offset of each attribute run.
    std::vector<size_t> m_attributeEnds;
    std::span<CTFont* const> m_attributeFonts;
};

} // namespace vorel
