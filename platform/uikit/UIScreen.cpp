/*
 * Builds the one shared screen on first use and resets it in place, so references to it stay
 * valid.
 */
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIScreen& UIScreen::mainScreen()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIScreen screen;
    return screen;
}

void UIScreen::reset()
{
    VOREL_ASSERT_MAIN_THREAD();
    *this = UIScreen();
}

} // namespace vorel
