#include "plsdk/core/PLDisplayText.h"

#include "rt2/base/Unicode.h"

namespace vorel {

std::string textForDisplay(std::string_view text, size_t maxCharacters)
{
    // Most texts are short: nothing to count.
    if (text.size() <= maxCharacters)
        return std::string(text);
    // A character is at most four bytes: a start of this many bytes holds
    // more than `maxCharacters` units whenever the text is cut at all, so a
    // megabyte's text is never walked whole.
    const std::string_view start = text.substr(0, 4 * (maxCharacters + 1));
    std::string shown = truncateToComposedCharacters(start, maxCharacters);
    if (shown.size() == text.size())
        return shown;
    shown = truncateToComposedCharacters(shown, maxCharacters - 1);
    shown += "…";
    return shown;
}

} // namespace vorel
