// Text-field layout: runs into lines of pieces. Each run is split at CR and
// LF (a CR LF or LF CR pair is one break); a segment that does not fit the
// width is cut at the last word break that fits (with word wrap) or at the
// last character that fits, and the rest continues on the next line.
//
// Measuring a long segment whole for every line it wraps into would cost
// time quadratic in its length, so the fit test measures a prefix window
// that grows until it no longer fits (or covers the segment): widths only
// grow with the text, so a window that does not fit settles the question
// and bounds the break search and the cut. A 1 MB text lays out in time
// linear in its length (pinned by TextFieldLayout.MegabyteText).
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/CustomFontMap.h"
#include "rt2/render2d/displaylist/TextMeasurer.h"
#include "rt2/render2d/displaylist/WordBreaks.h"

#include <algorithm>
#include <bit>

namespace vorel {

namespace {

constexpr size_t firstWindow = 256;

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// `length` moved back to the start of the UTF-8 sequence it falls in (at
// most three bytes back, so bytes that are no UTF-8 still make progress).
size_t utf8Boundary(std::string_view text, size_t length)
{
    for (int step = 0; step < 3 && length > 1 && length < text.size(); ++step) {
        if ((static_cast<unsigned char>(text[length]) & 0xC0) != 0x80)
            break;
        --length;
    }
    return length;
}

} // namespace

struct TextFieldNode::LayoutPass {
    float width { -1 };
    bool wordWrap { false };
    bool hasLine { false };
    float x { 0 };
    float lineHeight { 0 };
    float textWidth { 0 };
    float textHeight { 0 };
    float size { 0 };
    const TextStyle* style { nullptr };

    // The current line ends with the pen's position as its width.
    void closeLine(TextLine& line)
    {
        line.width = x;
        line.height = lineHeight;
        textWidth = std::max(textWidth, x);
        textHeight += lineHeight;
        hasLine = false;
    }
};

float TextFieldNode::measure(const TextStyle& style, float size, std::string_view text) const
{
    TextMeasurer* measurer = currentTextMeasurer();
    if (!measurer) {
        log(LogLevel::Error, "sys_measureTextWidth: renderer is null");
        return 10;
    }
    measurer->setFontPath(customFontPathOr(style.family));
    const int32_t bold = style.bold < 0 ? m_defaultStyle.bold : style.bold;
    const int32_t italic = style.italic < 0 ? m_defaultStyle.italic : style.italic;
    measurer->setFontInfo(size, bold != 0, italic != 0);
    return measurer->measureText(text);
}

int32_t TextFieldNode::cut(const TextStyle& style, float size, std::string_view text, float width) const
{
    TextMeasurer* measurer = currentTextMeasurer();
    if (!measurer) {
        log(LogLevel::Error, "sys_cutTextWithWidth: renderer is null");
        return 1;
    }
    measurer->setFontPath(m_fontFamily);
    const int32_t bold = style.bold < 0 ? m_defaultStyle.bold : style.bold;
    const int32_t italic = style.italic < 0 ? m_defaultStyle.italic : style.italic;
    measurer->setFontInfo(size, bold != 0, italic != 0);
    return measurer->cutTextToWidth(text, width);
}

void TextFieldNode::layout()
{
    if (!m_layoutDirty)
        return;
    m_layoutDirty = 0;
    m_lines.clear();
    m_drawList.clear();
    m_underlines.clear();

    m_defaultStyle.textColor = m_props[TextColor];
    m_defaultStyle.strokeColor = m_props[StrokeColor];
    m_defaultStyle.size = floatProperty(FontSize);
    m_defaultStyle.stroke = floatProperty(Stroke);
    m_defaultStyle.bold = intProperty(Bold);
    m_defaultStyle.italic = intProperty(Italic);
    if (!m_fontFamily.empty())
        m_defaultStyle.family = m_fontFamily;

    setFloat(TextWidth, 0);
    setFloat(TextHeight, 0);
    m_props[NumLines] = 0;
    LayoutPass pass;
    pass.width = floatProperty(Width);
    if (pass.width == 0)
        return;
    pass.wordWrap = intProperty(WordWrap) > 0;
    for (const Run& run : m_runs)
        layoutRun(pass, run);
    if (pass.hasLine)
        pass.closeLine(m_lines.back());
    setFloat(TextWidth, pass.textWidth);
    setFloat(TextHeight, pass.textHeight);
    m_props[NumLines] = uint32_t(m_lines.size());
}

void TextFieldNode::layoutRun(LayoutPass& pass, const Run& run)
{
    if (run.text.empty()) {
        pass.textWidth = std::max(pass.textWidth, pass.x);
        pass.textHeight += pass.lineHeight;
        return;
    }
    if (pass.wordWrap)
        findWordBreaks(run.text, m_breaks);
    else
        m_breaks.clear();
    pass.style = run.style ? run.style.get() : &m_defaultStyle;
    pass.size = pass.style->size == -1 ? m_defaultStyle.size : pass.style->size;

    const std::string_view text = run.text;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        layoutSegment(pass, run, start, end);
        if (end == text.size())
            return;
        // The break closes the line; CR LF and LF CR count as one break.
        if (end + 1 < text.size() && isLineBreak(text[end + 1]) && text[end + 1] != text[end])
            ++end;
        start = end + 1;
        pass.closeLine(m_lines.back());
    }
}

void TextFieldNode::layoutSegment(LayoutPass& pass, const Run& run, size_t start, size_t end)
{
    const std::string_view text = run.text;
    auto startLine = [&] {
        m_lines.emplace_back();
        pass.hasLine = true;
        pass.x = 0;
        pass.lineHeight = 0;
    };
    auto place = [&](size_t from, size_t length, float width) {
        m_lines.back().pieces.push_back({ std::string(text.substr(from, length)), pass.style, width });
        m_lines.back().byteCount += int32_t(length);
        pass.x += width;
    };
    if (!pass.hasLine)
        startLine();
    pass.lineHeight = std::max(pass.lineHeight, pass.size);

    size_t position = start;
    while (true) {
        const std::string_view rest = text.substr(position, end - position);
        // Whether the rest fits; when it does not, `window` is a prefix of it
        // that does not fit either.
        std::string_view window = rest;
        float restWidth = 0;
        bool fits = false;
        if (pass.width == -1) {
            restWidth = measure(*pass.style, pass.size, rest);
            fits = true;
        } else {
            for (size_t length = firstWindow;; length *= 4) {
                window = rest.substr(0, length >= rest.size() ? rest.size() : utf8Boundary(rest, length));
                const float windowWidth = measure(*pass.style, pass.size, window);
                if (!(pass.x + windowWidth <= pass.width))
                    break;
                if (window.size() == rest.size()) {
                    restWidth = windowWidth;
                    fits = true;
                    break;
                }
            }
        }
        if (fits) {
            place(position, rest.size(), restWidth);
            return;
        }

        const float room = pass.width - pass.x;
        const size_t windowEnd = position + window.size();
        size_t placed = 0;
        float placedWidth = 0;
        while (!m_breaks.empty() && m_breaks.front() <= int32_t(position))
            m_breaks.pop_front();
        if (pass.wordWrap && !m_breaks.empty()) {
            // The longest prefix ending at a break that fits.
            auto first = m_breaks.begin();
            auto last = std::upper_bound(m_breaks.begin(), m_breaks.end(), int32_t(windowEnd));
            while (first != last) {
                auto middle = first + (last - first) / 2;
                const float width = measure(*pass.style, pass.size, text.substr(position, *middle - position));
                if (width <= room) {
                    placed = size_t(*middle) - position;
                    placedWidth = width;
                    first = middle + 1;
                } else {
                    last = middle;
                }
            }
            if (placed) {
                while (!m_breaks.empty() && m_breaks.front() <= int32_t(position + placed))
                    m_breaks.pop_front();
            }
        }
        if (!placed) {
            const int32_t count = cut(*pass.style, pass.size, window, room);
            if (count > 0) {
                placed = std::min<size_t>(size_t(count), window.size());
                placedWidth = measure(*pass.style, pass.size, text.substr(position, placed));
            } else if (!(count == 0 && pass.x > 0)) {
                log(LogLevel::Warning, "%s measureText warning", "getLinesArr");
                return;
            }
        }
        if (placed)
            place(position, placed, placedWidth);
        position += placed;
        if (position >= end)
            return;
        // The rest goes on a new line.
        pass.closeLine(m_lines.back());
        startLine();
        pass.lineHeight = pass.size;
    }
}

} // namespace vorel
