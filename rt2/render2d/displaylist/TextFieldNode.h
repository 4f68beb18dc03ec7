// TextFieldNode: the native side of the engine's text field. It keeps the
// field's properties and its text (plain, or a flow of styled runs), lays the
// text out into lines (alignment, word wrap, cutting to width) when asked
// after a change, and prepares for the render traversal where each piece of
// text goes and which decorations (background, border, underlines) to draw.
// Text is measured through the current TextMeasurer (the renderer's text
// context). Main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLTexture.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"
#include "rt2/render2d/displaylist/TextLine.h"
#include "rt2/render2d/displaylist/TextStyle.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class TextFieldNode final : public DisplayNode, public TextFieldOperations {
public:
    // The property ids of the command buffer, indexes of `props`.
    enum Property : uint32_t {
        FontSize = 0,
        LineSpacing = 1,
        TextColor = 2,
        Width = 3,
        Height = 4,
        TextWidth = 5,
        TextHeight = 6,
        TextAlign = 8,
        VerticalAlign = 9,
        Bold = 11,
        Italic = 12,
        WordWrap = 13,
        MaxChars = 15,
        Type = 16,
        StrokeColor = 17,
        Stroke = 18,
        ScrollV = 19,
        NumLines = 20,
        Multiline = 21,
        Border = 22,
        BorderColor = 23,
        Background = 24,
        BackgroundColor = 25,
        InputType = 26,
        PropertyCount = 28,
    };

    struct Run {
        std::string text;
        std::unique_ptr<TextStyle> style; // empty: the default style
    };

    TextFieldNode();
    ~TextFieldNode() override;

    // The explicit size, and the width or height property when it differs;
    // the text is drawn again but not laid out again.
    void setWidth(float width) override;
    void setHeight(float height) override;
    // The width property, or when it is −1 the laid-out text's width.
    float getWidth() const override;
    float getHeight() const override;
    // Lays the text out; 0, 0, then the width and height properties, or where
    // they are −1 the text's width and full height.
    void measureContentBounds(DisplayRect& rect) override;

    // TextFieldOperations: each marks the node dirty and the text for layout
    // and drawing again, then stores the property.
    void setFontSize(float size) override;
    void setLineSpacing(int32_t spacing) override;
    void setTextColor(uint32_t rgb) override;
    void setTextFieldWidth(float width) override;
    void setTextFieldHeight(float height) override;
    // A family registered in the custom font map becomes its font file path.
    void setFontFamily(std::string_view family) override;
    void setTextAlign(int32_t align) override;
    void setVerticalAlign(int32_t align) override;
    // One unstyled run with `text`.
    void setText(std::string_view text) override;
    void setBold(bool bold) override;
    void setItalic(bool italic) override;
    void setWordWrap(bool wordWrap) override;
    void setMaxChars(int32_t maxChars) override;
    void setType(int32_t type) override;
    void setStrokeColor(uint32_t rgb) override;
    void setStroke(float stroke) override;
    void setScrollV(int32_t scrollV) override;
    void setMultiline(bool multiline) override;
    void setBorder(bool border) override;
    void setBorderColor(uint32_t rgb) override;
    void setBackground(bool background) override;
    void setBackgroundColor(uint32_t rgb) override;
    void setInputType(int32_t inputType) override;
    // The runs of a text flow; styles with −1 (or an empty family) take the
    // field's stroke, bold, italic and family as they are now.
    void setTextFlow(std::vector<TextFlowElement> elements) override;
    void setIsTyping(bool typing) override;
    void disposeTextData() override;

    // A script colour as 0xRRGGBBAA: −1 gives 0 (none), a value with bits
    // above the low 24 gets 0xFF0000FF OR-ed in, any other value alpha 0xFF.
    static uint32_t textColor(uint32_t value);

    // Lays the runs out into lines, when a change asked for it.
    void layout();
    // The text's height with line spacing; a single-line input field's font size.
    float fullTextHeight();
    // Called by the render traversal before it draws the field: places the
    // pieces, builds the decorations and sets `textBounds`.
    void prepareDraw();

    // Property words as the command buffer set them (and layout computed).
    float floatProperty(Property id) const;
    int32_t intProperty(Property id) const;
    uint32_t wordProperty(Property id) const { return m_props[id]; }
    float textWidth() const { return floatProperty(TextWidth); }
    float textHeight() const { return floatProperty(TextHeight); }
    int32_t numLines() const { return intProperty(NumLines); }
    bool isSingleLineInput() const { return intProperty(Type) == 1 && intProperty(Multiline) == 0; }

    // What the render traversal and the raster read and write.
    // x, y, then the far corner (not a size): the raster spans (x, y) to it.
    const DisplayRect& textBounds() const { return m_textBounds; }
    bool isTyping() const { return m_isTyping; }
    bool rasterOk() const { return m_rasterOk; }
    void setRasterOk(bool ok) { m_rasterOk = ok; }
    const ObjectRef<WebGLTexture>& raster() const { return m_raster; }
    void setRaster(ObjectRef<WebGLTexture> raster) { m_raster = std::move(raster); }
    uint32_t rasterDirty() const { return m_rasterDirty; }
    void clearRasterDirty() { m_rasterDirty = 0; }
    bool isLayoutDirty() const { return m_layoutDirty; }
    const std::string& fontFamily() const { return m_fontFamily; }
    const std::string& text() const { return m_text; }
    const TextStyle& defaultStyle() const { return m_defaultStyle; }
    // Background, border and underlines; null until one was needed.
    GraphicsNode* decoration() const { return m_decoration.get(); }
    const std::vector<TextLine>& lines() const { return m_lines; }
    const std::vector<Run>& runs() const { return m_runs; }
    const std::vector<TextDrawEntry>& drawList() const { return m_drawList; }
    const std::vector<TextUnderline>& underlines() const { return m_underlines; }

private:
    struct LayoutPass;

    void propertyChanged();
    void setWord(Property id, uint32_t word);
    void setFloat(Property id, float value);
    void replaceRuns(std::vector<Run> runs);
    void layoutRun(LayoutPass& pass, const Run& run);
    void layoutSegment(LayoutPass& pass, const Run& run, size_t start, size_t end);
    // The width of `text` in `style` at `size`; 10 without a measurer.
    float measure(const TextStyle& style, float size, std::string_view text) const;
    // The bytes of `text` that fit in `width`, in the field's family.
    int32_t cut(const TextStyle& style, float size, std::string_view text, float width) const;
    void placeRuns();
    void buildDecorations(bool withUnderlines);
    DisplayRect paddedBounds();

    DisplayRect m_textBounds;
    bool m_isTyping { false };
    bool m_rasterOk { true };
    ObjectRef<WebGLTexture> m_raster;
    uint32_t m_rasterDirty { 0xFFFFFFFF };
    std::array<uint32_t, PropertyCount> m_props {};
    uint32_t m_layoutDirty { 0 };
    std::string m_fontFamily { "Arial" };
    std::string m_text;
    TextStyle m_defaultStyle;
    std::unique_ptr<GraphicsNode> m_decoration;
    std::vector<TextLine> m_lines;
    std::vector<Run> m_runs;
    std::vector<TextDrawEntry> m_drawList;
    std::vector<TextUnderline> m_underlines;
    std::deque<int32_t> m_breaks;
};

} // namespace vorel
