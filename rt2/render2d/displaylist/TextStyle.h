// TextStyle: how one run of a text field is drawn. The field's default style
// follows its properties; a styled run of a text flow has its own.
#pragma once

#include <cstdint>
#include <string>

namespace vorel {

struct TextStyle {
    uint32_t textColor { 0xFFFFFFFF }; // 0xRRGGBBAA; 0 takes the default style's
    uint32_t strokeColor { 0 }; // 0xRRGGBBAA; 0 takes the default style's
    float size { 30 }; // −1 (any negative) takes the default style's
    float stroke { 0 };
    int32_t bold { 0 }; // negative takes the default style's
    int32_t italic { 0 }; // negative takes the default style's
    int32_t underline { 0 };
    std::string family { "Arial" };
};

} // namespace vorel
