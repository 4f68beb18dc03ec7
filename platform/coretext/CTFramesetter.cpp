// Line layout. A paragraph is shaped once as a whole (runs cut where the face
// or the attribute changes, each shaped with the paragraph as context), and
// lines are cut from the shaped glyphs; a cut never reshapes, which is right
// for the scripts labels show (Latin, CJK) and keeps layout cheap per frame.
#include "platform/coretext/CTFramesetter.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/FontHandles.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace vorel {

namespace {

constexpr float fixedPointScale = 64.0f;

UChar32 characterAt(std::string_view text, size_t offset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    int32_t i = int32_t(offset);
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    return c;
}

// Whether `c`, followed by `next`, shows as an emoji: a character drawn as an
// emoji unless the text selector follows it, or any emoji character the
// emoji selector follows.
bool presentsAsEmoji(UChar32 c, UChar32 next)
{
    constexpr UChar32 textSelector = 0xFE0E;
    constexpr UChar32 emojiSelector = 0xFE0F;
    if (next == emojiSelector)
        return u_hasBinaryProperty(c, UCHAR_EMOJI);
    return next != textSelector && u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION);
}

} // namespace

struct CTFramesetter::ShapedGlyph {
    CTFontFace* face;
    size_t attribute;
    uint32_t index;
    size_t cluster; // byte offset of the glyph's characters in the text
    float advance;
    float xOffset;
    float yOffset;
    bool isSpace;
};

CTFramesetter::CTFramesetter(CTFont& font, std::string_view text, std::span<const size_t> attributeLengths,
    std::span<CTFont* const> attributeFonts)
    : m_font(font)
    , m_text(text.substr(0, std::min<size_t>(text.size(), INT32_MAX)))
    , m_attributeFonts(attributeFonts)
{
    size_t end = 0;
    for (size_t length : attributeLengths) {
        end += std::min(length, m_text.size() - end);
        m_attributeEnds.push_back(end);
    }
}

size_t CTFramesetter::attributeAt(size_t byte) const
{
    const auto found = std::upper_bound(m_attributeEnds.begin(), m_attributeEnds.end(), byte);
    if (found == m_attributeEnds.end())
        return m_attributeEnds.empty() ? 0 : m_attributeEnds.size() - 1;
    return size_t(found - m_attributeEnds.begin());
}

CTFont& CTFramesetter::fontOf(size_t attribute) const
{
    return attribute < m_attributeFonts.size() && m_attributeFonts[attribute] ? *m_attributeFonts[attribute] : m_font;
}

std::vector<CTFramesetter::ShapedGlyph> CTFramesetter::shapeParagraph(size_t start, size_t end) const
{
    std::vector<ShapedGlyph> glyphs;
    const std::string_view paragraph = m_text.substr(start, end - start);
    const auto* bytes = reinterpret_cast<const uint8_t*>(paragraph.data());
    const int32_t length = int32_t(paragraph.size());
    HarfBuzzBuffer buffer(hb_buffer_create());

    auto shape = [&](CTFontFace* face, size_t attribute, int32_t from, int32_t to) {
        if (!face || from == to)
            return;
        hb_buffer_clear_contents(buffer.get());
        hb_buffer_add_utf8(buffer.get(), paragraph.data(), length, unsigned(from), to - from);
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(face->harfBuzzFont(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        for (unsigned i = 0; i < count; ++i) {
            const UChar32 c = characterAt(paragraph, infos[i].cluster);
            glyphs.push_back({ face, attribute, infos[i].codepoint, start + infos[i].cluster,
                float(positions[i].x_advance) / fixedPointScale + face->syntheticAdvance(),
                float(positions[i].x_offset) / fixedPointScale, float(positions[i].y_offset) / fixedPointScale,
                c >= 0 && u_isWhitespace(c) });
        }
    };

    // Runs of one face and one attribute. Each character takes the first face
    // of the chain that has it (a colour face first for an emoji), except
    // that, while the font stays the same, white space and combining marks
    // stay in the current run's face when it has them (a space does not split
    // a run of CJK fallback text, nor a mark leave its base), and invisible
    // characters (the joiners and selectors of emoji sequences) always do:
    // HarfBuzz hides those a face lacks.
    CTFontFace* runFace = nullptr;
    size_t runAttribute = 0;
    int32_t runStart = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t characterStart = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        const char32_t character = c < 0 ? U'\uFFFD' : char32_t(c);
        const size_t attribute = attributeAt(start + size_t(characterStart));
        UChar32 next = 0;
        if (i < length) {
            int32_t j = i;
            U8_NEXT(bytes, j, length, next);
        }
        const bool joins = u_isWhitespace(UChar32(character)) || (U_GET_GC_MASK(UChar32(character)) & U_GC_M_MASK);
        const bool invisible = u_hasBinaryProperty(UChar32(character), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        CTFontFace* face = runFace && &fontOf(attribute) == &fontOf(runAttribute)
                && (invisible || (joins && runFace->glyphForCharacter(character)))
            ? runFace
            : fontOf(attribute).faceForCharacter(character, presentsAsEmoji(UChar32(character), next));
        if (characterStart == 0) {
            runFace = face;
            runAttribute = attribute;
        } else if (face != runFace || attribute != runAttribute) {
            shape(runFace, runAttribute, runStart, characterStart);
            runFace = face;
            runAttribute = attribute;
            runStart = characterStart;
        }
    }
    shape(runFace, runAttribute, runStart, length);
    return glyphs;
}

std::vector<bool> CTFramesetter::breakOpportunities() const
{
    std::vector<bool> breaks(m_text.size() + 1, false);
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer text(utext_openUTF8(nullptr, m_text.data(), int64_t(m_text.size()), &status));
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator)
        return breaks;
    iterator->setText(text.getAlias(), status);
    if (U_FAILURE(status))
        return breaks;
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        if (at >= 0 && size_t(at) < breaks.size())
            breaks[size_t(at)] = true;
    }
    return breaks;
}

CTLine CTFramesetter::makeLine(std::span<const ShapedGlyph> glyphs) const
{
    float ascent = m_font.ascent();
    float descent = m_font.descent();
    float leading = m_font.leading();
    std::vector<CTRun> runs;
    float pen = 0;
    float width = 0;
    for (const ShapedGlyph& glyph : glyphs) {
        if (runs.empty() || runs.back().face != glyph.face || runs.back().attribute != glyph.attribute) {
            runs.push_back({ glyph.face, glyph.attribute, {} });
            ascent = std::max(ascent, glyph.face->ascent());
            descent = std::max(descent, glyph.face->descent());
            leading = std::max(leading, glyph.face->leading());
        }
        runs.back().glyphs.push_back({ glyph.index, pen + glyph.xOffset, glyph.yOffset });
        pen += glyph.advance;
        if (!glyph.isSpace)
            width = pen;
    }
    return CTLine(std::move(runs), width, pen, ascent, descent, leading);
}

void CTFramesetter::layoutParagraph(size_t start, size_t end, float width, size_t maxLines,
    const std::vector<bool>& breaks, std::vector<CTLine>& lines) const
{
    const std::vector<ShapedGlyph> glyphs = shapeParagraph(start, end);
    const std::span<const ShapedGlyph> all(glyphs);
    auto full = [&] { return maxLines && lines.size() >= maxLines; };

    size_t lineStart = 0;
    size_t lastBreak = 0; // a glyph a line may start with; 0: none on this line yet
    float pen = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ShapedGlyph& glyph = glyphs[i];
        if (i > lineStart && glyph.cluster != glyphs[i - 1].cluster && breaks[glyph.cluster])
            lastBreak = i;
        // White space may hang past the edge; the next glyph breaks there.
        while (width > 0 && !glyph.isSpace && i > lineStart && pen + glyph.advance > width) {
            const size_t cut = lastBreak > lineStart ? lastBreak : i;
            lines.push_back(makeLine(all.subspan(lineStart, cut - lineStart)));
            if (full())
                return;
            pen = 0;
            for (size_t j = cut; j < i; ++j)
                pen += glyphs[j].advance;
            lineStart = cut;
            lastBreak = 0;
        }
        pen += glyph.advance;
    }
    lines.push_back(makeLine(all.subspan(lineStart)));
}

std::vector<CTLine> CTFramesetter::createLines(float width, size_t maxLines) const
{
    std::vector<CTLine> lines;
    if (!m_font.primaryFace())
        return lines;
    const std::vector<bool> breaks = breakOpportunities();
    for (size_t start = 0; start < m_text.size() && !(maxLines && lines.size() >= maxLines);) {
        const size_t newline = m_text.find('\n', start);
        const size_t end = newline == std::string_view::npos ? m_text.size() : newline;
        layoutParagraph(start, end, width, maxLines, breaks, lines);
        start = end + 1;
    }
    return lines;
}

CTLine CTFramesetter::createLine() const
{
    if (!m_font.primaryFace())
        return CTLine({}, 0, 0, 0, 0, 0);
    const std::vector<ShapedGlyph> glyphs = shapeParagraph(0, m_text.size());
    return makeLine(glyphs);
}

CTFrameSize CTFramesetter::suggestFrameSize(float width, size_t maxLines) const
{
    CTFrameSize size;
    for (const CTLine& line : createLines(width, maxLines)) {
        size.width = std::max(size.width, line.typographicWidth());
        size.height += line.height();
    }
    return size;
}

} // namespace vorel
