// The emoji list's stored form: each emoji kept as the ASCII escape of its
// UTF-16 units ("\uD83D\uDE20"), read back without any system text encoding.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

struct NSStringEmoji {
    // Decodes every "\uXXXX" escape (four hex digits, any case) as one UTF-16
    // unit and "\\" as a backslash; other ASCII characters stand for
    // themselves. Empty when the text holds a byte outside ASCII (it is not
    // in the stored form).
    static std::string emojiImage(std::string_view text);
    // The reverse: ASCII stays (a backslash doubled), every other UTF-16
    // unit becomes "\uXXXX" with upper-case hex digits.
    static std::string emojiText(std::string_view text);
};

} // namespace vorel
