// VorelInputEditDelegate: what the input box asks of its two edit views (the
// one-line field and the multi-line view), whichever is in use.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <string>

namespace vorel {

class UITextInputView;

class VorelInputEditDelegate {
public:
    virtual ~VorelInputEditDelegate() = default;

    // Lays the view out at the frame (points, in the root view) and styles it
    // for editing; `maxLength` < 0: no limit. `returnType` is the page's and
    // is not used by either view.
    virtual void startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(float x, float y, float width,
        float height, float textSize, UIColor textColor, int32_t maxLength, const std::string& returnType)
        = 0;
    // 0 left, 1 centre, 2 right.
    virtual void setTextAlignment(int32_t alignment) = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setInputType(const std::string& inputType) = 0;
    virtual void updateBoundWithYHeight(float y, float height) = 0;
    virtual void updateTextColor(UIColor color) = 0;
    virtual void updateConfig() = 0;

    // The view itself, for placing it and handing it the keyboard.
    virtual UITextInputView& editView() = 0;
};

// 0xRRGGBB as an opaque colour.
UIColor colorFromRGB(int32_t rgb);

} // namespace vorel
