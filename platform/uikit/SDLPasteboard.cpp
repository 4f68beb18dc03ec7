#include "platform/uikit/SDLPasteboard.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ValidUtf8.h"

#include <SDL2/SDL.h>
#include <memory>

namespace vorel {

bool SDLPasteboard::hasStrings() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::optional<std::string> SDLPasteboard::string() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // SDL hands out its own copy, freed with SDL_free; an empty one on failure.
    std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
    if (!text || !*text)
        return std::nullopt;
    // Whatever another program left there: held to valid UTF-8.
    return validUtf8(text.get());
}

void SDLPasteboard::setString(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    SDL_SetClipboardText(text.c_str());
}

} // namespace vorel
