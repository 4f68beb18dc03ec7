// What the emoji keyboard's delete key removes. The emoji pattern has four
// alternatives, tried in this order at each position: a flag (two regional
// indicators, U+1F1E6-U+1F1FF), a base followed by a skin tone
// (U+1F3FB-U+1F3FF), a base followed by U+FE0F, and a base alone, where a
// base is one code point in U+2600-U+27BF, U+1F300-U+1F77F or U+1F900-U+1F9FF.
#pragma once

#include "platform/uikit/UITextInputView.h"

#include <optional>
#include <string>

namespace vorel {

struct PLEmojiPattern {
    // The first match (left to right, not overlapping) that ends at `end`.
    static std::optional<NSRange> matchEndingAt(const std::u16string& text, size_t end);
    // The range the delete key removes with `selection` (UTF-16 units):
    // none with the caret at the start; the selection; else the emoji that
    // ends at the caret, else the character before it: one unit, or a whole
    // surrogate pair (never half of one).
    static std::optional<NSRange> deleteRange(const std::u16string& text, NSRange selection);
};

} // namespace vorel
