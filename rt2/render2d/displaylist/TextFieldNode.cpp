// A text field's properties, text and size. Every property change marks the
// text for layout and drawing again; layout itself runs lazily, on the first
// query or draw after a change (TextFieldLayout.cpp), and the draw
// preparation is in TextFieldDraw.cpp.
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include "rt2/render2d/displaylist/CustomFontMap.h"

#include <bit>

namespace vorel {

// Holds a text field's state as 32-bit words in `m_props`, with floats stored by their bits and
// colours partly converted to 0xRRGGBBAA, and its text as a list of runs. Most setters go through
// `setWord`, which marks the node, raster and layout dirty; `setWidth` and `setHeight` ask only
// for a new raster. The size queries run `layout()` first and then read the text size it left in
// the same words, with −1 in Width or Height meaning "use the text's own size". `setText` and
// `setTextFlow` both end in `replaceRuns`, which drops the lines and placed pieces built from the
// old runs.
TextFieldNode::TextFieldNode()
    : DisplayNode(NodeType::TextField)
{
    setFloat(FontSize, 30);
    m_props[TextColor] = 0xFFFFFFFF;
    setFloat(Width, -1);
    setFloat(Height, -1);
    m_props[BackgroundColor] = 0xFFFFFF;
    m_runs.push_back({});
}

TextFieldNode::~TextFieldNode() = default;

uint32_t TextFieldNode::textColor(uint32_t value)
{
    // This test must come before the range test: −1 also lies above 0xFFFFFF and would otherwise
    // come out as 0xFFFFFFFF, opaque white, instead of 0 for "none".
    if (value == 0xFFFFFFFF)
        return 0;
    if (value > 0xFFFFFF)
        return ((value & 0xFFFFFF) << 8) | 0xFF0000FF;
    // The colour moves up one byte to make room for alpha: 0x123456 becomes 0x123456FF.
    return (value << 8) | 0xFF;
}

float TextFieldNode::floatProperty(Property id) const
{
    return std::bit_cast<float>(m_props[id]);
}

int32_t TextFieldNode::intProperty(Property id) const
{
    return int32_t(m_props[id]);
}

// Marks everything dirty even when the word is unchanged, so setting the same value again still
// costs a layout and a raster.
void TextFieldNode::setWord(Property id, uint32_t word)
{
    propertyChanged();
    m_props[id] = word;
}

// Stores the bits without marking anything, so a caller outside the constructor has to set the
// dirty flags it needs itself.
void TextFieldNode::setFloat(Property id, float value)
{
    m_props[id] = std::bit_cast<uint32_t>(value);
}

void TextFieldNode::propertyChanged()
{
    markDirty(true);
    m_rasterDirty = 1;
    m_layoutDirty = 1;
}

void TextFieldNode::setWidth(float width)
{
    DisplayNode::setWidth(width);
    // An unchanged width keeps the raster. `m_layoutDirty` is left alone here, unlike in
    // `setTextFieldWidth`, which writes the same word through `setWord` and so asks for a new
    // layout.
    if (width != floatProperty(Width)) {
        setFloat(Width, width);
        m_rasterDirty = 1;
    }
}

void TextFieldNode::setHeight(float height)
{
    DisplayNode::setHeight(height);
    if (height != floatProperty(Height)) {
        setFloat(Height, height);
        m_rasterDirty = 1;
    }
}

float TextFieldNode::getWidth() const
{
    const float width = floatProperty(Width);
    // Only exactly −1 selects the measured size; other negative values count as an explicit width.
    if (width != -1)
        return finiteOrZero(width);
    // Measuring lays the text out, which only fills the layout cache.
    auto& self = const_cast<TextFieldNode&>(*this);
    // `lastBounds()` is passed as the output, so the next line reads the width just measured.
    self.measureContentBounds(self.lastBounds());
    return finiteOrZero(self.lastBounds().width);
}

float TextFieldNode::getHeight() const
{
    const float height = floatProperty(Height);
    if (height != -1)
        return finiteOrZero(height);
    auto& self = const_cast<TextFieldNode&>(*this);
    self.measureContentBounds(self.lastBounds());
    return finiteOrZero(self.lastBounds().height);
}

void TextFieldNode::measureContentBounds(DisplayRect& rect)
{
    // Must run before the rectangle is built, because `textWidth()` only reads the word that
    // layout stored.
    layout();
    const float width = floatProperty(Width);
    const float height = floatProperty(Height);
    rect = { 0, 0, width == -1 ? textWidth() : width, height == -1 ? fullTextHeight() : height };
}

float TextFieldNode::fullTextHeight()
{
    // A single-line input's height doesn't depend on its text, so this path needs no layout.
    if (isSingleLineInput())
        return floatProperty(FontSize);
    layout();
    // Spacing counts only between lines: a text height of 90 with 3 lines and a spacing of 5 gives
    // 90 + 2 * 5 = 100.
    return textHeight() + float(numLines() - 1) * float(intProperty(LineSpacing));
}

void TextFieldNode::setFontSize(float size)
{
    setWord(FontSize, std::bit_cast<uint32_t>(size));
}

void TextFieldNode::setLineSpacing(int32_t spacing)
{
    setWord(LineSpacing, uint32_t(spacing));
}

void TextFieldNode::setTextColor(uint32_t rgb)
{
    // The stored word is already 0xRRGGBBAA, so readers must not convert it again.
    setWord(TextColor, textColor(rgb));
}

void TextFieldNode::setTextFieldWidth(float width)
{
    setWord(Width, std::bit_cast<uint32_t>(width));
}

void TextFieldNode::setTextFieldHeight(float height)
{
    setWord(Height, std::bit_cast<uint32_t>(height));
}

void TextFieldNode::setFontFamily(std::string_view family)
{
    // The family is a string outside `m_props`, so `setWord` can't do the marking. Styled runs
    // that already exist keep the family copied into their style.
    propertyChanged();
    m_fontFamily = customFontPathOr(std::string(family));
}

void TextFieldNode::setTextAlign(int32_t align)
{
    setWord(TextAlign, uint32_t(align));
}

void TextFieldNode::setVerticalAlign(int32_t align)
{
    setWord(VerticalAlign, uint32_t(align));
}

void TextFieldNode::setText(std::string_view text)
{
    propertyChanged();
    m_text = text;
    std::vector<Run> runs;
    runs.push_back({ m_text, nullptr });
    replaceRuns(std::move(runs));
}

void TextFieldNode::setBold(bool bold)
{
    setWord(Bold, bold);
}

void TextFieldNode::setItalic(bool italic)
{
    setWord(Italic, italic);
}

void TextFieldNode::setWordWrap(bool wordWrap)
{
    setWord(WordWrap, wordWrap);
}

void TextFieldNode::setMaxChars(int32_t maxChars)
{
    setWord(MaxChars, uint32_t(maxChars));
}

void TextFieldNode::setType(int32_t type)
{
    setWord(Type, uint32_t(type));
}

void TextFieldNode::setStrokeColor(uint32_t rgb)
{
    setWord(StrokeColor, textColor(rgb));
}

void TextFieldNode::setStroke(float stroke)
{
    setWord(Stroke, std::bit_cast<uint32_t>(stroke));
}

void TextFieldNode::setScrollV(int32_t scrollV)
{
    setWord(ScrollV, uint32_t(scrollV));
}

void TextFieldNode::setMultiline(bool multiline)
{
    // Together with Type this decides `isSingleLineInput()`, and so which way `fullTextHeight()`
    // computes the height.
    setWord(Multiline, multiline);
}

void TextFieldNode::setBorder(bool border)
{
    setWord(Border, border);
}

void TextFieldNode::setBorderColor(uint32_t rgb)
{
    // Border and background colours are stored as given, without the `textColor` conversion that
    // text and stroke colours get.
    setWord(BorderColor, rgb);
}

void TextFieldNode::setBackground(bool background)
{
    setWord(Background, background);
}

void TextFieldNode::setBackgroundColor(uint32_t rgb)
{
    setWord(BackgroundColor, rgb);
}

void TextFieldNode::setInputType(int32_t inputType)
{
    setWord(InputType, uint32_t(inputType));
}

void TextFieldNode::setTextFlow(std::vector<TextFlowElement> elements)
{
    propertyChanged();
    std::vector<Run> runs;
    runs.reserve(elements.size());
    for (TextFlowElement& element : elements) {
        Run run { std::move(element.text), nullptr };
        if (element.styled) {
            // The style lives on the heap, so its address stays the same when the run is moved
            // into the vector and pieces can point at it.
            auto style = std::make_unique<TextStyle>();
            // −1 becomes 0 here, which in a `TextStyle` means the default style's colour; a
            // negative size is likewise kept for later.
            style->textColor = textColor(uint32_t(element.textColor));
            style->strokeColor = textColor(uint32_t(element.strokeColor));
            style->size = element.size;
            // Stroke, bold, italic and family are resolved now, so later changes to the field's
            // own values don't reach this run.
            style->stroke = element.stroke == -1 ? floatProperty(Stroke) : element.stroke;
            style->bold = element.bold == -1 ? intProperty(Bold) : element.bold;
            style->italic = element.italic == -1 ? intProperty(Italic) : element.italic;
            style->underline = element.underline;
            style->family = element.fontFamily.empty() ? m_fontFamily : std::move(element.fontFamily);
            run.style = std::move(style);
        }
        runs.push_back(std::move(run));
    }
    replaceRuns(std::move(runs));
}

void TextFieldNode::replaceRuns(std::vector<Run> runs)
{
    // Lines and placed pieces point at the old runs' styles: they go with them
    // rather than wait for the next layout.
    m_lines.clear();
    m_drawList.clear();
    // Underlines hold no style pointer, but their positions belong to the old text.
    m_underlines.clear();
    m_runs = std::move(runs);
}

void TextFieldNode::setIsTyping(bool typing)
{
    m_isTyping = typing;
    propertyChanged();
}

void TextFieldNode::disposeTextData()
{
    m_rasterDirty = 1;
    m_layoutDirty = 1;
    // Only the raster is released; text, runs and properties stay, so the field can be laid out
    // and drawn again from them.
    m_raster.reset();
}

} // namespace vorel
