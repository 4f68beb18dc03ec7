// Positions are measured as the label lays its lines out: a line's start in
// the text comes from the layout, and the distance along it is the advance
// of the text from the line's start to the place, shaped on its own.
#include "platform/uikit/LabelTextPositions.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFramesetter.h"
#include "platform/uikit/UILabel.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace vorel {

namespace {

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
        return std::min(next, std::min(m_text.find('\n', from), m_text.size()));
    }
    float top(size_t line) const { return m_tops[std::min(line, m_tops.size() - 1)]; }
    float height(size_t line) const { return line < m_lines->size() ? (*m_lines)[line].height() : emptyLineHeight(); }
    // The line holding the caret before `offset`.
    size_t lineOf(size_t offset) const
    {
        size_t line = 0;
        while (line + 1 < count() && start(line + 1) <= offset)
            ++line;
        return line;
    }
    // The x of the caret before `offset` (within the line's text).
    float xAt(size_t line, size_t offset) const
    {
        const size_t from = start(line);
        offset = std::clamp(offset, from, end(line));
        float advance = 0;
        if (offset > from) {
            const std::string_view piece = std::string_view(m_text).substr(from, offset - from);
            advance = CTFramesetter(*m_font, piece).createLine().advanceWidth();
        }
        return left(line) + advance;
    }
    // The end of the line's text, trailing white space included.
    float endX(size_t line) const
    {
        return left(line) + (line < m_lines->size() ? (*m_lines)[line].advanceWidth() : 0);
    }

private:
    float emptyLineHeight() const { return m_font->lineHeight(); }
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

    const UILabel& m_label;
    std::shared_ptr<CTFont> m_font;
    std::string m_text;
    const std::vector<CTLine>* m_lines { nullptr };
    std::vector<float> m_tops;
};

} // namespace

CGRect caretRectInLabel(const UILabel& label, size_t offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    if (!lines.count())
        return {};
    const size_t line = lines.lineOf(offset);
    return { lines.xAt(line, offset), lines.top(line), 0, lines.height(line) };
}

std::vector<CGRect> rangeRectsInLabel(const UILabel& label, size_t start, size_t end)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    std::vector<CGRect> rects;
    if (start >= end)
        return rects;
    for (size_t line = 0; line < lines.count(); ++line) {
        const size_t from = lines.start(line);
        const size_t to = lines.end(line);
        if (end <= from || start > to || (start == to && line + 1 < lines.count()))
            continue;
        const float left = lines.xAt(line, std::max(start, from));
        // A range that goes on past the line covers it to its end.
        const float right = end > to ? lines.endX(line) : lines.xAt(line, end);
        if (right > left)
            rects.push_back({ left, lines.top(line), right - left, lines.height(line) });
    }
    return rects;
}

size_t closestOffsetInLabel(const UILabel& label, CGPoint point, std::span<const size_t> offsets)
{
    VOREL_ASSERT_MAIN_THREAD();
    const LabelLines lines(label);
    if (offsets.empty() || !lines.count())
        return offsets.empty() ? 0 : offsets.front();
    size_t line = 0;
    while (line + 1 < lines.count() && point.y >= lines.top(line) + lines.height(line))
        ++line;
    const size_t from = lines.start(line);
    const size_t to = lines.end(line);
    const auto first = std::lower_bound(offsets.begin(), offsets.end(), from);
    const auto last = std::upper_bound(first, offsets.end(), to);
    if (first == last)
        return first == offsets.end() ? offsets.back() : *first;
    // Carets stand further right the later they are: the first at or past the
    // point, or the one before it.
    auto after = std::partition_point(first, last, [&](size_t offset) { return lines.xAt(line, offset) < point.x; });
    if (after == last)
        return *(last - 1);
    if (after == first)
        return *first;
    const float right = lines.xAt(line, *after) - point.x;
    const float left = point.x - lines.xAt(line, *(after - 1));
    return left <= right ? *(after - 1) : *after;
}

} // namespace vorel
