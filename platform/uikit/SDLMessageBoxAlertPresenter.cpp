/*
 * Builds an SDL message box from an alert's actions, using each action's index as its button id,
 * and queues the chosen action's handler on the main run loop.
 */
#include "platform/uikit/SDLMessageBoxAlertPresenter.h"

#include "platform/foundation/RunLoop.h"

#include <SDL2/SDL.h>
#include <vector>

namespace vorel {

bool SDLMessageBoxAlertPresenter::presentAlert(std::shared_ptr<UIAlertController> alert, bool)
{
    if (!alert)
        return false;
    const auto& actions = alert->actions();
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < actions.size(); ++i) {
        // A lone button answers both Return and Escape, whatever its style.
        Uint32 flags = 0;
        if (actions[i].style == UIAlertAction::Style::Cancel || actions.size() == 1)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        if (i == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.push_back({ flags, int(i), actions[i].title.c_str() });
    }
    const SDL_MessageBoxData data { SDL_MESSAGEBOX_INFORMATION, m_window, alert->title().c_str(),
        alert->message().c_str(), int(buttons.size()), buttons.data(), nullptr };
    int chosen = -1;
    // The index stays negative when the box closes without a button, and is checked before it is
    // used on the actions.
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0 || size_t(chosen) >= actions.size())
        return false;
    // The handler is copied, so the queued call does not need the alert to live on.
    if (std::function<void()> handler = actions[size_t(chosen)].handler)
        RunLoop::main().perform(std::move(handler));
    return true;
}

} // namespace vorel
