#include "platform/uikit/UIScreen.h"

namespace vorel {

UIScreen& UIScreen::mainScreen()
{
    static UIScreen screen;
    return screen;
}

void UIScreen::reset()
{
    *this = UIScreen();
}

} // namespace vorel
