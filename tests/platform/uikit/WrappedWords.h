// Where a text of words and single spaces wraps, found as a reader breaks it
// by measuring the words, apart from the layout the kit draws with: tests of
// carets at a wrapped line's end check the kit against it.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/NSStringDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorel::test {

// The byte offsets where the lines of `text` start when wrapped at `width`
// in `font`: before each first word that no longer fits its line.
inline std::vector<size_t> wrappedLineStarts(const std::string& text, float width, const UIFont& font)
{
    std::vector<size_t> starts { 0 };
    for (size_t word = text.find(' ') + 1; word && word < text.size(); word = text.find(' ', word) + 1) {
        const size_t wordEnd = std::min(text.find(' ', word), text.size());
        if (boundingRectWithSize(text.substr(starts.back(), wordEnd - starts.back()), {}, font).width > width)
            starts.push_back(word);
    }
    return starts;
}

} // namespace vorel::test
