// TextFieldOperations: the text-field properties the command buffer sets,
// decoded from their words. The text-field node class implements them; the
// executor finds them with a dynamic_cast, so text commands decode in full even
// before that class exists. Booleans are true only for a word of exactly 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

// One piece of a text flow: plain text, or text with its own style where −1
// (and an empty family) means "as the field".
struct TextFlowElement {
    bool styled { false };
    int32_t textColor { -1 };
    int32_t strokeColor { -1 };
    float size { -1 };
    float stroke { -1 };
    int32_t bold { -1 };
    int32_t italic { -1 };
    bool underline { false };
    std::string fontFamily;
    std::string text;
};

class TextFieldOperations {
public:
    virtual void setFontSize(float size) = 0;
    virtual void setLineSpacing(int32_t spacing) = 0;
    virtual void setTextColor(uint32_t rgb) = 0;
    // −1 when the script's value was NaN.
    virtual void setTextFieldWidth(float width) = 0;
    virtual void setTextFieldHeight(float height) = 0;
    virtual void setFontFamily(std::string_view family) = 0;
    // 0 left, 1 right, 2 center, 3 justify, 4 contentJustify.
    virtual void setTextAlign(int32_t align) = 0;
    // 0 top, 1 bottom, 2 middle, 3 justify, 4 contentJustify.
    virtual void setVerticalAlign(int32_t align) = 0;
    virtual void setText(std::string_view text) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setItalic(bool italic) = 0;
    virtual void setWordWrap(bool wordWrap) = 0;
    virtual void setMaxChars(int32_t maxChars) = 0;
    // 1 input, 0 anything else.
    virtual void setType(int32_t type) = 0;
    virtual void setStrokeColor(uint32_t rgb) = 0;
    virtual void setStroke(float stroke) = 0;
    virtual void setScrollV(int32_t scrollV) = 0;
    virtual void setMultiline(bool multiline) = 0;
    virtual void setBorder(bool border) = 0;
    virtual void setBorderColor(uint32_t rgb) = 0;
    virtual void setBackground(bool background) = 0;
    virtual void setBackgroundColor(uint32_t rgb) = 0;
    // 1 tel, 2 password, 0 anything else.
    virtual void setInputType(int32_t inputType) = 0;
    virtual void setTextFlow(std::vector<TextFlowElement> elements) = 0;
    virtual void setIsTyping(bool typing) = 0;
    // Drops the raster and marks the text for layout and drawing again.
    virtual void disposeTextData() = 0;

protected:
    ~TextFieldOperations() = default;
};

} // namespace vorel
