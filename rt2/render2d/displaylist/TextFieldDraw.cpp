// What a text field hands the render traversal: each laid-out piece at its
// place (alignment, vertical alignment, scrolling), the underlines, and the
// decoration node (background, border, underlines) over the padded bounds
// that the raster covers.
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorel {

namespace {

// Whole pixels, defined for every float.
int32_t wholePixels(float value)
{
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(double(value), double(INT32_MIN), double(INT32_MAX)));
}

float alignFactor(int32_t align)
{
    return align == 2 ? 0.5f : align == 1 ? 1.0f : 0.0f;
}

} // namespace

void TextFieldNode::placeRuns()
{
    layout();
    m_drawList.clear();
    m_underlines.clear();
    const float width = floatProperty(Width);
    const float height = floatProperty(Height);
    const float boxWidth = width == -1 ? textWidth() : width;
    const float factor = isSingleLineInput() && m_lines.size() >= 2 ? 0 : alignFactor(intProperty(TextAlign));
    const float fullHeight = fullTextHeight();
    float y
        = height != -1 && height >= fullHeight ? (height - fullHeight) * alignFactor(intProperty(VerticalAlign)) : 0;

    size_t first = 0;
    if (height != -1 && !m_lines.empty()) {
        const bool multilineFits = intProperty(Multiline) == 1 && fullHeight <= height;
        if (!multilineFits)
            first = size_t(std::clamp<int64_t>(int64_t(intProperty(ScrollV)) - 1, 0, int64_t(m_lines.size()) - 1));
    }
    const float fontSize = floatProperty(FontSize);
    for (size_t i = first; i < m_lines.size(); ++i) {
        const TextLine& line = m_lines[i];
        const float middle = y + line.height / 2;
        if (i > first && (isSingleLineInput() || (height != -1 && middle > height)))
            break;
        float x = std::round(factor * (boxWidth - line.width));
        for (const TextPiece& piece : line.pieces) {
            const float size = piece.style->size > 0 ? piece.style->size : fontSize;
            m_drawList.push_back({ x, middle + (line.height - size) / 2, piece });
            if (piece.style->underline) {
                const uint32_t color = piece.style->textColor ? piece.style->textColor : m_defaultStyle.textColor;
                m_underlines.push_back(
                    { wholePixels(x), wholePixels(y + line.height), wholePixels(piece.width), color });
            }
            x += piece.width;
        }
        y += line.height + float(intProperty(LineSpacing));
    }
}

DisplayRect TextFieldNode::paddedBounds()
{
    DisplayRect bounds;
    measureContentBounds(bounds);
    if (intProperty(Border) == 1) {
        bounds.width += 2;
        bounds.height += 2;
    }
    // A negative or unusable stroke draws nothing and takes no room.
    const float s = std::max(0.0f, 2 * finiteOrZero(floatProperty(Stroke)));
    bounds.width += 2 * s;
    bounds.height += 2 * s;
    bounds.x -= s + 2;
    bounds.y -= s + 2;
    // A size a script made infinite gives an empty box, which draws nothing.
    bounds.width = finiteOrZero(std::ceil(bounds.width) + 4);
    bounds.height = finiteOrZero(std::ceil(bounds.height) + 4);
    return bounds;
}

void TextFieldNode::buildDecorations(bool withUnderlines)
{
    const bool background = intProperty(Background) == 1;
    const bool border = intProperty(Border) == 1;
    const bool underlines = withUnderlines && !m_underlines.empty();
    if (!m_decoration) {
        if (!background && !border && !underlines)
            return;
        m_decoration = std::make_unique<GraphicsNode>();
        m_decoration->setOwnerId(id());
        // The field owns it: a script naming its id must not delete it (it
        // was freed twice). Pinned by TextFieldLayout.DecorationsAndPaddedBounds.
        markOwnedByNode(*m_decoration);
    }
    GraphicsNode& decoration = *m_decoration;
    decoration.clear();
    const float width = getWidth();
    const float height = getHeight();
    if (background) {
        decoration.beginFill(m_props[BackgroundColor], 1);
        decoration.drawRect(0, 0, width, height);
        decoration.endFill();
    }
    if (border) {
        decoration.lineStyle(1, m_props[BorderColor], 1);
        decoration.drawRect(0, 0, width - 1, height - 1);
    }
    if (underlines) {
        bool first = true;
        uint32_t color = 0;
        for (const TextUnderline& underline : m_underlines) {
            if (first || underline.color != color) {
                decoration.lineStyleColor(2, underline.color);
                color = underline.color;
                first = false;
            }
            decoration.moveTo(float(underline.x), float(underline.y));
            decoration.lineTo(float(underline.x) + float(underline.width), float(underline.y));
        }
    }
    decoration.lineStyle(0, 0, 0);
    decoration.setBounds(paddedBounds());
}

void TextFieldNode::prepareDraw()
{
    const bool isInput = intProperty(Type) == 1;
    if (isInput && m_isTyping) {
        m_drawList.clear();
        m_underlines.clear();
        buildDecorations(false);
        return;
    }
    if (!isInput && floatProperty(Width) == 0) {
        // Nothing to draw: no pieces either from an earlier, wider layout.
        m_drawList.clear();
        m_underlines.clear();
        return;
    }
    placeRuns();
    buildDecorations(true);
    const DisplayRect padded = paddedBounds();
    m_textBounds = { padded.x, padded.y, std::ceil(padded.width), std::ceil(padded.height) };
}

} // namespace vorel
