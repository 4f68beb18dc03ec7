// Colours of the platform screens from hex texts and hex values.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <string_view>

namespace vorel {

struct UIColorExtension {
    // "#4988FD", "0x4988FD" or "4988FD", white space and line ends around it
    // ignored, any case; anything else (too short, too long, not hex) gives
    // the clear colour. Never reads outside `text`.
    static UIColor colorWithHexString(std::string_view text);
    // 0xAARRGGBB; alpha 1 when the alpha bits are 0.
    static UIColor fromHexValue(uint32_t value);
    static UIColor fromHexValueAlpha(uint32_t value, float alpha);
    // 0xRGB, each part / 15; alpha 1.
    static UIColor fromShortHexValue(uint32_t value);
    static UIColor fromShortHexValueAlpha(uint32_t value, float alpha);
};

} // namespace vorel
