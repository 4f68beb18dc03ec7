// PLEmoji: one entry of the emoji keyboard: its stored escape form and the
// emoji itself, which the keyboard shows as a title and the bar inserts.
#pragma once

#include <string>

namespace vorel {

struct PLEmoji {
    // 12 ASCII characters: the "\uXXXX" escapes of the emoji's UTF-16 pair.
    std::string text;
    // The emoji character (UTF-8).
    std::string image;
};

} // namespace vorel
