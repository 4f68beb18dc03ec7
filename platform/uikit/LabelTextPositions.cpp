// Positions are read off the label's kept layout: a line's start in the text
// comes from the layout, and the distance along it from the x of the line's
// glyphs, found by the byte offsets (clusters) they show. Each place used to
// be measured by shaping the text from its line's start to it on its own, so
// that a tap on a long line shaped the line again at each step of a search;
// now nothing is shaped here, and a place costs a pass over its line's
// glyphs. Pinned by UITextEditingTest.MovingTheCaretShapesNothingAndAnEditShapesTheTextOnce.
#include "platform/uikit/LabelTextPositions.h"

#include "platform/coretext/CTFont.h"
#include "platform/uikit/UILabel.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace vorel {

namespace {

// Where a caret stands on a line: before the byte at `offset`, `x` from the line's left.
struct CaretStop {
    uint32_t offset; // the label's text is laid out up to 2 GB
    float x;
};

class LabelLines {
public:
    explicit LabelLines(const UILabel& label)
        : m_label(label)
        , m_font(label.font().ctFont())
        , m_text(label.text())
    {
        if (!m_font)
            return;
        const CGRect box = label.bounds();
        m_lines = &label.layoutLines(m_font, box.width);
        // Centred vertically as the label draws the lines that fit.
        float textHeight = 0;
        for (size_t shown = 0; shown < m_lines->size(); ++shown) {
            const float height = (*m_lines)[shown].height();
            if (shown && textHeight + height > box.height)
                break;
            textHeight += height;
        }
        if (m_lines->empty())
            textHeight = emptyLineHeight();
        float top = (box.height - textHeight) / 2;
        for (const CTLine& line : *m_lines) {
            m_tops.push_back(top);
            top += line.height();
        }
        m_tops.push_back(top);
    }

    const std::string& text() const { return m_text; }
    // Lines of the layout, and one more after a final line break (or for an empty text).
    size_t count() const
    {
        if (!m_lines)
            return 0;
        const bool openLine = m_text.empty() || m_text.back() == '\n';
        return m_lines->size() + (openLine ? 1 : 0);
    }
    size_t start(size_t line) const { return line < m_lines->size() ? (*m_lines)[line].stringStart() : m_text.size(); }
    // Where the line's text ends: before its line break, or where the next line starts.
    size_t end(size_t line) const
    {
        const size_t from = start(line);
        const size_t next = line + 1 < m_lines->size() ? start(line + 1) : m_text.size();
        const size_t lineBreak = std::string_view(m_text).substr(0, next).find('\n', from);
        return std::min(next, lineBreak);
    }
    // Whether the line wraps: the next line goes on with no line break between them.
    bool wraps(size_t line) const { return line + 1 < m_lines->size() && end(line) == start(line + 1); }
    float top(size_t line) const { return m_tops[std::min(line, m_tops.size() - 1)]; }
    float height(size_t line) const { return line < m_lines->size() ? (*m_lines)[line].height() : emptyLineHeight(); }
    // The line holding the caret before `offset`: at a wrap, the upper line's end when Backward.
    size_t lineOf(size_t offset, UITextStorageDirection affinity) const
    {
        size_t low = 0;
        size_t high = count();
        while (high - low > 1) {
            const size_t middle = low + (high - low) / 2;
            (start(middle) <= offset ? low : high) = middle;
        }
        if (affinity == UITextStorageDirection::Backward && low > 0 && start(low) == offset && wraps(low - 1))
            --low;
        return low;
    }
    // The x of the caret before `offset` (within the line's text): that of
    // the first glyph of its cluster, or at the line's end its advance;
    // inside a cluster (a ligature), in proportion to the cluster's bytes.
    float xAt(size_t line, size_t offset) const
    {
        const size_t to = end(line);
        offset = std::clamp(offset, start(line), to);
        // The nearest stops at or before the offset and after it. Runs of
        // right-to-left text come in visual order, so glyphs are not sorted.
        CaretStop before { uint32_t(start(line)), 0 };
        CaretStop after { uint32_t(to), line < m_lines->size() ? (*m_lines)[line].advanceWidth() : 0 };
        if (line < m_lines->size()) {
            for (const CTRun& run : (*m_lines)[line].runs()) {
                for (const CTGlyph& glyph : run.glyphs) {
                    if (glyph.cluster <= offset && glyph.cluster > before.offset)
                        before = { glyph.cluster, glyph.x };
                    else if (glyph.cluster > offset && glyph.cluster < after.offset)
                        after = { glyph.cluster, glyph.x };
                }
            }
        }
        if (before.offset == offset || after.offset == before.offset)
            return left(line) + before.x;
        const float part = float(offset - before.offset) / float(after.offset - before.offset);
        return left(line) + before.x + (after.x - before.x) * part;
    }
    // The carets of the line by offset, for finding many: its glyphs'
    // clusters (the first glyph of each), and its end.
    std::vector<CaretStop> stops(size_t line) const
    {
        std::vector<CaretStop> stops;
        const size_t from = start(line);
        const size_t to = end(line);
        stops.push_back({ uint32_t(from), 0 });
        if (line < m_lines->size()) {
            size_t glyphs = 0;
            for (const CTRun& run : (*m_lines)[line].runs())
                glyphs += run.glyphs.size();
            stops.reserve(glyphs + 2);
            for (const CTRun& run : (*m_lines)[line].runs()) {
                for (const CTGlyph& glyph : run.glyphs) {
                    if (glyph.cluster > from && glyph.cluster < to)
                        stops.push_back({ glyph.cluster, glyph.x });
                }
            }
        }
        const auto byOffset = [](const CaretStop& a, const CaretStop& b) { return a.offset < b.offset; };
        if (!std::is_sorted(stops.begin(), stops.end(), byOffset))
            std::stable_sort(stops.begin(), stops.end(), byOffset);
        stops.erase(std::unique(stops.begin(), stops.end(),
                        [](const CaretStop& a, const CaretStop& b) { return a.offset == b.offset; }),
            stops.end());
        if (to > from)
            stops.push_back({ uint32_t(to), line < m_lines->size() ? (*m_lines)[line].advanceWidth() : 0 });
        return stops;
    }
    // Where the line starts, as it is aligned.
    float left(size_t line) const
    {
        const float width = line < m_lines->size() ? (*m_lines)[line].typographicWidth() : 0;
        switch (m_label.textAlignment()) {
        case NSTextAlignment::Center:
            return (m_label.bounds().width - width) / 2;
        case NSTextAlignment::Right:
            return m_label.bounds().width - width;
        default:
            return 0;
        }
    }

private:
    float emptyLineHeight() const { return m_font->lineHeight(); }

    const UILabel& m_label;
    std::shared_ptr<CTFont> m_font;
    std::string m_text;
    const std::vector<CTLine>* m_lines { nullptr };
    std::vector<float> m_tops;
};

// The x of carets along a line, for offsets that only grow: a cursor over
// the line's stops.
class CaretStopCursor {
public:
    explicit CaretStopCursor(const std::vector<CaretStop>& stops)
        : m_stops(stops)
    {
    }

    // REQUIRES: `offset` is at least the last one asked for.
    float xAt(size_t offset)
    {
        while (m_at + 1 < m_stops.size() && m_stops[m_at + 1].offset <= offset)
            ++m_at;
        const CaretStop& at = m_stops[m_at];
        if (offset <= at.offset || m_at + 1 == m_stops.size())
            return at.x;
        const CaretStop& next = m_stops[m_at + 1];
        return at.x + (next.x - at.x) * float(offset - at.offset) / float(next.offset - at.offset);
    }

private:
    const std::vector<CaretStop>& m_stops;
    size_t m_at { 0 };
};

// Hands each boundary between user-perceived characters in bytes [from, to)
// of `text` to `boundary`, in order, both ends included.
template <typename Boundary>
void forEachCharacterBoundary(const std::string& text, size_t from, size_t to, Boundary&& boundary)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer piece(utext_openUTF8(nullptr, text.data() + from, int64_t(to - from), &status));
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && characters)
        characters->setText(piece.getAlias(), status);
    if (U_SUCCESS(status) && characters) {
        for (int32_t at = characters->first(); at != icu::BreakIterator::DONE; at = characters->next())
            boundary(from + size_t(at));
    } else {
        for (size_t at = from; at <= to; ++at) {
            if (at == to || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
                boundary(at);
        }
    }
}

} // namespace

CGRect caretRectInLabel(const UILabel& label, size_t offset, UITextStorageDirection affinity)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    if (!lines.count())
        return {};
    const size_t line = lines.lineOf(offset, affinity);
    return { lines.xAt(line, offset), lines.top(line), 0, lines.height(line) };
}

std::vector<CGRect> rangeRectsInLabel(const UILabel& label, size_t start, size_t end)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    std::vector<CGRect> rects;
    if (start >= end || !lines.count())
        return rects;
    for (size_t line = lines.lineOf(start, UITextStorageDirection::Forward); line < lines.count(); ++line) {
        const size_t from = lines.start(line);
        const size_t to = lines.end(line);
        if (end <= from)
            break;
        if (start > to || (start == to && line + 1 < lines.count()))
            continue;
        const float left = lines.xAt(line, std::max(start, from));
        // A range that goes on past the line covers it to its end.
        const float right = lines.xAt(line, std::min(end, to));
        if (right > left)
            rects.push_back({ left, lines.top(line), right - left, lines.height(line) });
    }
    return rects;
}

LabelTextPosition closestPositionInLabel(const UILabel& label, CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    if (!lines.count())
        return {};
    size_t line = 0;
    while (line + 1 < lines.count() && point.y >= lines.top(line) + lines.height(line))
        ++line;
    const size_t from = lines.start(line);
    const size_t to = lines.end(line);
    const std::vector<CaretStop> stops = lines.stops(line);
    CaretStopCursor carets(stops);
    // Along the line, relative to its left end.
    const float x = point.x - lines.left(line);
    size_t closest = from;
    float distance = INFINITY;
    forEachCharacterBoundary(lines.text(), from, to, [&](size_t boundary) {
        const float away = std::abs(carets.xAt(boundary) - x);
        if (away < distance) {
            distance = away;
            closest = boundary;
        }
    });
    const bool lineEnd = closest == to && lines.wraps(line);
    return { closest, lineEnd ? UITextStorageDirection::Backward : UITextStorageDirection::Forward };
}

LabelTextPosition lineBoundaryInLabel(const UILabel& label, LabelTextPosition position, bool end)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    if (!lines.count())
        return {};
    const size_t line = lines.lineOf(position.offset, position.affinity);
    if (!end)
        return { lines.start(line), UITextStorageDirection::Forward };
    return { lines.end(line), lines.wraps(line) ? UITextStorageDirection::Backward : UITextStorageDirection::Forward };
}

} // namespace vorel
