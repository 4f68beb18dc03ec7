// Line layout. A paragraph is shaped in runs cut where the face or the
// attribute changes, each shaped with the paragraph as context, and lines are
// cut from the shaped glyphs; a cut never reshapes, which is right for the
// scripts labels show (Latin, CJK) and keeps layout cheap per frame.
//
// Glyphs stream from the shaper to the line breaker: a paragraph used to be
// shaped whole into one array of glyphs (and HarfBuzz's buffer of the same
// length) before any line was cut, which for a megabyte of text from a server
// reply held over 300 bytes a character and froze the caller. Now a run is
// shaped in pieces of a few kilobytes, the breaker keeps only the glyphs
// since the line's last break opportunity, and measuring keeps no glyphs at
// all. Pinned by CTFramesetterTest.LongTextIsLaidOutInBoundedMemory.
//
// A truncated line streams the same way: it holds the glyphs of the piece's
// first width and of its last, never the whole piece, so that a one-line
// label of a long server text costs no more than a line.
#include "platform/coretext/CTFramesetter.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/FontHandles.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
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

size_t CTFramesetter::s_shapedBytes = 0;

struct CTFramesetter::ShapedGlyph {
    CTFontFace* face;
    size_t attribute;
    uint32_t index;
    size_t cluster; // byte offset of the glyph's characters in the text
    float advance;
    float xOffset;
    float yOffset;
    bool isSpace;

    // Shapes what `buffer` holds in `face` and hands each glyph, standing
    // for the text at `clusterOf`(its HarfBuzz cluster), to `glyph` in
    // order; a false answer stops (and so does this, with false).
    template <typename Cluster, typename Consumer>
    static bool shape(hb_buffer_t* buffer, CTFontFace* face, size_t attribute, Cluster&& clusterOf,
        std::string_view text, Consumer&& glyph)
    {
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face->harfBuzzFont(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            const UChar32 c = text.empty() ? 0 : characterAt(text, infos[i].cluster);
            const ShapedGlyph shaped { face, attribute, infos[i].codepoint, clusterOf(infos[i].cluster),
                float(positions[i].x_advance) / fixedPointScale + face->syntheticAdvance(),
                float(positions[i].x_offset) / fixedPointScale, float(positions[i].y_offset) / fixedPointScale,
                c >= 0 && u_isWhitespace(c) };
            if (!glyph(shaped))
                return false;
        }
        return true;
    }
};

// One line as its glyphs arrive, in order: its runs (only when the glyphs are
// kept), its pen, its width without trailing white space and its metrics.
class CTFramesetter::LineBuilder {
public:
    LineBuilder(CTFont& font, bool keepGlyphs)
        : m_font(font)
        , m_keepGlyphs(keepGlyphs)
    {
        reset();
    }

    bool isEmpty() const { return m_isEmpty; }
    // A paragraph starts at `byte`: where a line without glyphs starts.
    void startParagraph(size_t byte) { m_start = byte; }

    void add(const ShapedGlyph& glyph)
    {
        if (m_isEmpty || m_face != glyph.face || m_attribute != glyph.attribute) {
            m_face = glyph.face;
            m_attribute = glyph.attribute;
            if (m_keepGlyphs)
                m_runs.push_back({ glyph.face, glyph.attribute, {} });
            m_ascent = std::max(m_ascent, glyph.face->ascent());
            m_descent = std::max(m_descent, glyph.face->descent());
            m_leading = std::max(m_leading, glyph.face->leading());
        }
        if (m_isEmpty)
            m_start = glyph.cluster;
        m_isEmpty = false;
        if (m_keepGlyphs)
            m_runs.back().glyphs.push_back(
                { glyph.index, m_pen + glyph.xOffset, glyph.yOffset, uint32_t(glyph.cluster) });
        m_pen += glyph.advance;
        if (!glyph.isSpace)
            m_width = m_pen;
    }

    // The line so far; the builder starts the next one.
    CTLine finish()
    {
        for (CTRun& run : m_runs)
            run.glyphs.shrink_to_fit();
        CTLine line(std::move(m_runs), m_width, m_pen, m_ascent, m_descent, m_leading, m_start);
        reset();
        return line;
    }

private:
    void reset()
    {
        m_runs = {};
        m_face = nullptr;
        m_attribute = 0;
        m_isEmpty = true;
        m_pen = 0;
        m_width = 0;
        m_ascent = m_font.ascent();
        m_descent = m_font.descent();
        m_leading = m_font.leading();
    }

    CTFont& m_font;
    const bool m_keepGlyphs;
    std::vector<CTRun> m_runs;
    CTFontFace* m_face;
    size_t m_attribute;
    bool m_isEmpty;
    float m_pen;
    float m_width;
    float m_ascent;
    float m_descent;
    float m_leading;
    size_t m_start { 0 };
};

CTFramesetter::CTFramesetter(CTFont& font, std::string_view text, std::span<const size_t> attributeLengths,
    std::span<CTFont* const> attributeFonts)
    : m_font(font)
    , m_text(text.substr(0, std::min<size_t>(text.size(), INT32_MAX)))
    , m_attributeFonts(attributeFonts)
{
    VOREL_ASSERT_MAIN_THREAD();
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

template <typename Consumer>
void CTFramesetter::shapeParagraph(size_t start, size_t end, const std::vector<bool>* breaks, Consumer&& glyph) const
{
    // A run is shaped in pieces of about this many bytes: enough that the
    // labels and texts of a screen are shaped whole.
    constexpr int32_t pieceBytes = 4096;
    const std::string_view paragraph = m_text.substr(start, end - start);
    const auto* bytes = reinterpret_cast<const uint8_t*>(paragraph.data());
    const int32_t length = int32_t(paragraph.size());
    HarfBuzzBuffer buffer(hb_buffer_create());

    auto shape = [&](CTFontFace* face, size_t attribute, int32_t from, int32_t to) {
        if (!face || from == to)
            return true;
        s_shapedBytes += size_t(to - from);
        hb_buffer_clear_contents(buffer.get());
        hb_buffer_add_utf8(buffer.get(), paragraph.data(), length, unsigned(from), to - from);
        return ShapedGlyph::shape(
            buffer.get(), face, attribute, [&](uint32_t cluster) { return start + cluster; }, paragraph, glyph);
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
    bool previousIsSpace = false;
    bool previousIsInvisible = false;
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
        // A long run ends where a line may break (after white space when
        // breaks are not looked for), or failing that before a character
        // that starts a cluster of its own.
        const int32_t runLength = characterStart - runStart;
        const bool mayBreak = breaks ? bool((*breaks)[start + size_t(characterStart)]) : previousIsSpace;
        const bool pieceEnds = runLength >= pieceBytes
            && (mayBreak
                || (runLength >= 4 * pieceBytes && !previousIsInvisible && !invisible
                    && !(U_GET_GC_MASK(UChar32(character)) & U_GC_M_MASK)));
        previousIsSpace = u_isWhitespace(UChar32(character));
        previousIsInvisible = invisible;
        if (characterStart == 0) {
            runFace = face;
            runAttribute = attribute;
        } else if (face != runFace || attribute != runAttribute || pieceEnds) {
            if (!shape(runFace, runAttribute, runStart, characterStart))
                return;
            runFace = face;
            runAttribute = attribute;
            runStart = characterStart;
        }
    }
    shape(runFace, runAttribute, runStart, length);
}

std::vector<bool> CTFramesetter::breakOpportunities(CTLineWrapping wrapping) const
{
    std::vector<bool> breaks(m_text.size() + 1, false);
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer text(utext_openUTF8(nullptr, m_text.data(), int64_t(m_text.size()), &status));
    std::unique_ptr<icu::BreakIterator> iterator(wrapping == CTLineWrapping::Characters
            ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
            : icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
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

template <typename LineDone>
bool CTFramesetter::layoutParagraph(
    size_t start, size_t end, float width, const std::vector<bool>* breaks, LineBuilder& builder, LineDone&& line) const
{
    // The glyphs since the line's last break opportunity (all of the line's
    // when it has none yet): a line cut at a break takes everything before
    // them, and they start the next line.
    std::vector<ShapedGlyph> pending;
    builder.startParagraph(start);
    bool lineHasBreak = false;
    size_t previousCluster = SIZE_MAX;
    float pen = 0;
    bool stopped = false;
    shapeParagraph(start, end, width > 0 ? breaks : nullptr, [&](const ShapedGlyph& glyph) {
        const bool lineHasGlyphs = !builder.isEmpty() || !pending.empty();
        const bool startsCluster = glyph.cluster != previousCluster;
        previousCluster = glyph.cluster;
        if (width <= 0) {
            // Nothing wraps: the glyph is the line's for good.
            builder.add(glyph);
            return true;
        }
        if (lineHasGlyphs && startsCluster && breaks && (*breaks)[glyph.cluster]) {
            for (const ShapedGlyph& before : pending)
                builder.add(before);
            pending.clear();
            lineHasBreak = true;
        }
        // White space may hang past the edge; the next glyph breaks there.
        while (!glyph.isSpace && (!builder.isEmpty() || !pending.empty()) && pen + glyph.advance > width) {
            pen = 0;
            if (lineHasBreak) {
                // Cut at the last break: what came after it starts the next line.
                for (const ShapedGlyph& after : pending)
                    pen += after.advance;
                lineHasBreak = false;
            } else {
                // No break on the line: cut before this glyph.
                for (const ShapedGlyph& before : pending)
                    builder.add(before);
                pending.clear();
            }
            if (!line(builder.finish())) {
                stopped = true;
                return false;
            }
        }
        pending.push_back(glyph);
        pen += glyph.advance;
        return true;
    });
    if (stopped)
        return false;
    for (const ShapedGlyph& glyph : pending)
        builder.add(glyph);
    return line(builder.finish());
}

template <typename LineDone>
void CTFramesetter::layout(float width, CTLineWrapping wrapping, bool keepGlyphs, LineDone&& line) const
{
    if (!m_font.primaryFace())
        return;
    const std::vector<bool> breaks = width > 0 ? breakOpportunities(wrapping) : std::vector<bool>();
    LineBuilder builder(m_font, keepGlyphs);
    for (size_t start = 0; start < m_text.size();) {
        const size_t newline = m_text.find('\n', start);
        const size_t end = newline == std::string_view::npos ? m_text.size() : newline;
        if (!layoutParagraph(start, end, width, width > 0 ? &breaks : nullptr, builder, line))
            return;
        start = end + 1;
    }
}

std::vector<CTLine> CTFramesetter::createLines(float width, size_t maxLines, CTLineWrapping wrapping) const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<CTLine> lines;
    layout(width, wrapping, true, [&](CTLine&& line) {
        lines.push_back(std::move(line));
        return !maxLines || lines.size() < maxLines;
    });
    return lines;
}

CTLine CTFramesetter::createLine() const
{
    VOREL_ASSERT_MAIN_THREAD();
    LineBuilder builder(m_font, true);
    if (!m_font.primaryFace())
        return CTLine({}, 0, 0, 0, 0, 0);
    shapeParagraph(0, m_text.size(), nullptr, [&](const ShapedGlyph& glyph) {
        builder.add(glyph);
        return true;
    });
    return builder.finish();
}

std::vector<CTFramesetter::ShapedGlyph> CTFramesetter::shapeEllipsis(size_t attribute, size_t cluster) const
{
    constexpr uint32_t ellipsis = 0x2026;
    std::vector<ShapedGlyph> glyphs;
    CTFontFace* face = fontOf(attribute).faceForCharacter(char32_t(ellipsis));
    if (!face)
        return glyphs;
    HarfBuzzBuffer buffer(hb_buffer_create());
    hb_buffer_add_utf32(buffer.get(), &ellipsis, 1, 0, 1);
    ShapedGlyph::shape(
        buffer.get(), face, attribute, [&](uint32_t) { return cluster; }, {},
        [&](const ShapedGlyph& glyph) {
            glyphs.push_back(glyph);
            return true;
        });
    return glyphs;
}

std::optional<CTLine> CTFramesetter::createTruncatedLine(
    size_t start, size_t end, float width, CTLineTruncation truncation, bool textFollows) const
{
    VOREL_ASSERT_MAIN_THREAD();
    end = std::min(end, m_text.size());
    start = std::min(start, end);
    LineBuilder builder(m_font, true);
    builder.startParagraph(start);
    if (!m_font.primaryFace() || !(width > 0))
        return builder.finish();

    // A glyph held, with its place among the piece's glyphs and whether it
    // starts a cluster (a cut may fall before it only then).
    struct Held {
        ShapedGlyph glyph;
        size_t index;
        bool startsCluster;
    };
    const bool keepsEnd = truncation != CTLineTruncation::End;
    // The first glyphs, up to the first that ends past the width.
    std::vector<Held> head;
    float headPen = 0;
    // The last glyphs, as few as reach the width back from the end (its
    // trailing white space aside): older ones are dropped as glyphs come.
    std::deque<Held> tail;
    float tailPen = 0;
    float tailSpaces = 0;
    size_t count = 0;
    float pen = 0;
    float ink = 0; // the pen after the last glyph that is not white space
    size_t previousCluster = SIZE_MAX;
    bool stopped = false;
    shapeParagraph(start, end, nullptr, [&](const ShapedGlyph& glyph) {
        const Held held { glyph, count++, glyph.cluster != previousCluster };
        previousCluster = glyph.cluster;
        pen += glyph.advance;
        if (!glyph.isSpace)
            ink = pen;
        if (headPen <= width) {
            head.push_back(held);
            headPen += glyph.advance;
        }
        if (keepsEnd) {
            tail.push_back(held);
            tailPen += glyph.advance;
            tailSpaces = glyph.isSpace ? tailSpaces + glyph.advance : 0;
            while (tailPen - tailSpaces - tail.front().glyph.advance > width) {
                tailPen -= tail.front().glyph.advance;
                tail.pop_front();
            }
        }
        // Truncated at its end, the piece shows nothing past the width: shaping stops there.
        stopped = !keepsEnd && ink > width;
        return !stopped;
    });
    const bool fits = ink <= width;
    if (fits && !textFollows)
        return std::nullopt;
    // The piece shows whole; what follows it goes unseen, so the ellipsis ends it.
    if (fits)
        truncation = CTLineTruncation::End;

    // A cut falls between whole characters: between clusters, where ICU finds a
    // grapheme boundary (HarfBuzz keeps most characters' clusters whole; the
    // check holds for any).
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer text(utext_openUTF8(nullptr, m_text.data(), int64_t(m_text.size()), &status));
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && characters)
        characters->setText(text.getAlias(), status);
    const bool checksCharacters = U_SUCCESS(status) && characters;
    auto mayCutBefore = [&](const Held& held) {
        return held.index == 0
            || (held.startsCluster && (!checksCharacters || characters->isBoundary(int32_t(held.glyph.cluster))));
    };

    size_t tailEnd = tail.size();
    while (tailEnd > 0 && tail[tailEnd - 1].glyph.isSpace)
        --tailEnd;
    // How many of the head's glyphs to keep within `budget`, white space at the cut dropped.
    auto keepHead = [&](float budget) {
        size_t keep = 0;
        float advance = 0;
        for (size_t i = 0; i <= head.size() && advance <= budget; ++i) {
            if (i == head.size() ? !stopped && head.size() == count : mayCutBefore(head[i]))
                keep = i;
            if (i < head.size())
                advance += head[i].glyph.advance;
        }
        while (keep > 0 && head[keep - 1].glyph.isSpace)
            --keep;
        return keep;
    };
    // Where in the tail the glyphs kept within `budget` start (tailEnd: none),
    // none of them before glyph `after` of the piece.
    auto keepTail = [&](float budget, size_t after) {
        size_t from = tailEnd;
        float advance = 0;
        for (size_t k = tailEnd; k-- > 0;) {
            advance += tail[k].glyph.advance;
            if (advance > budget || tail[k].index < after)
                break;
            if (mayCutBefore(tail[k]))
                from = k;
        }
        while (from < tailEnd && tail[from].glyph.isSpace)
            ++from;
        return from;
    };
    struct Cut {
        size_t headKeep { 0 };
        size_t tailFrom { 0 };
    };
    auto cutWithin = [&](float room) {
        Cut cut { 0, tailEnd };
        if (room < 0)
            return cut;
        if (truncation == CTLineTruncation::End) {
            cut.headKeep = keepHead(room);
        } else if (truncation == CTLineTruncation::Start) {
            cut.tailFrom = keepTail(room, 0);
        } else {
            cut.headKeep = keepHead(room / 2);
            float headWidth = 0;
            for (size_t i = 0; i < cut.headKeep; ++i)
                headWidth += head[i].glyph.advance;
            cut.tailFrom = keepTail(room - headWidth, cut.headKeep);
        }
        return cut;
    };
    auto advanceOf = [](const std::vector<ShapedGlyph>& glyphs) {
        float advance = 0;
        for (const ShapedGlyph& glyph : glyphs)
            advance += glyph.advance;
        return advance;
    };
    // The text beside the ellipsis: before it, else after it, else the piece's first.
    auto besideEllipsis = [&](const Cut& cut) {
        if (cut.headKeep > 0)
            return head[cut.headKeep - 1].glyph.attribute;
        if (cut.tailFrom < tailEnd)
            return tail[cut.tailFrom].glyph.attribute;
        return head.empty() ? attributeAt(start) : head.front().glyph.attribute;
    };

    // The ellipsis takes the font of the text beside the cut, which the
    // ellipsis's width moves: cut for the piece's first font, then once more
    // when the font beside the cut has a wider ellipsis.
    size_t attribute = attributeAt(start);
    std::vector<ShapedGlyph> ellipsis = shapeEllipsis(attribute, start);
    Cut cut = cutWithin(width - advanceOf(ellipsis));
    if (const size_t beside = besideEllipsis(cut); beside != attribute) {
        const float assumed = advanceOf(ellipsis);
        attribute = beside;
        ellipsis = shapeEllipsis(attribute, start);
        if (advanceOf(ellipsis) > assumed)
            cut = cutWithin(width - advanceOf(ellipsis));
    }
    if (ellipsis.empty() || advanceOf(ellipsis) > width)
        return builder.finish();
    // The ellipsis stands for the first character it leaves out.
    const size_t leftOut = truncation == CTLineTruncation::Start ? start
        : cut.headKeep < head.size()                             ? head[cut.headKeep].glyph.cluster
                                                                 : end;
    for (size_t i = 0; i < cut.headKeep; ++i)
        builder.add(head[i].glyph);
    for (ShapedGlyph& glyph : ellipsis) {
        glyph.cluster = leftOut;
        builder.add(glyph);
    }
    for (size_t k = cut.tailFrom; k < tailEnd; ++k)
        builder.add(tail[k].glyph);
    return builder.finish();
}

CTFrameSize CTFramesetter::suggestFrameSize(float width, size_t maxLines) const
{
    VOREL_ASSERT_MAIN_THREAD();
    CTFrameSize size;
    size_t count = 0;
    layout(width, CTLineWrapping::Words, false, [&](CTLine&& line) {
        size.width = std::max(size.width, line.typographicWidth());
        size.height += line.height();
        return !maxLines || ++count < maxLines;
    });
    return size;
}

} // namespace vorel
