// Events are polled, not waited for: the main run loop sleeps on its own
// timers and queues, and the host serves the window once a frame.
#include "host/HostWindow.h"

#include "host/WindowViewEvents.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/webkit/SystemOpener.h"
#include "rt2/base/MainThread.h"

#include <SDL2/SDL.h>

namespace vorel {

namespace {

CGSize windowSize(SDL_Window* window)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return { float(width), float(height) };
}

} // namespace

std::unique_ptr<HostWindow> HostWindow::open(const std::string& title, int width, int height)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto window = SDLWindowDrawable::open(title, width, height);
    if (!window)
        return nullptr;
    return std::unique_ptr<HostWindow>(new HostWindow(std::move(window)));
}

HostWindow::HostWindow(std::unique_ptr<SDLWindowDrawable> window)
    : m_window(std::move(window))
    , m_screen(*m_window)
    , m_translator(windowSize(m_window->window()))
{
    VOREL_ASSERT_MAIN_THREAD();
    SystemOpener::shared().setMode(SystemOpener::Mode::Desktop);
}

HostWindow::~HostWindow()
{
    SystemOpener::shared().setMode(SystemOpener::Mode::Record);
}

CGSize HostWindow::size() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return windowSize(m_window->window());
}

void HostWindow::setSize(CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    SDL_SetWindowSize(m_window->window(), int(size.width), int(size.height));
}

bool HostWindow::serveEvents(UIKitPlayerPlatform& platform)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_textInput.sync();
    SDL_Event event;
    while (!m_closed && SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            m_closed = true;
            break;
        }
        if (m_textInput.handle(event) || m_webInput.handle(event))
            continue;
        if (event.type == SDL_APP_LOWMEMORY)
            UIApplication::sharedApplication().receiveMemoryWarning();
        // A minimised or hidden window is an application in the background;
        // restored or shown again, it is active again.
        if (event.type == SDL_WINDOWEVENT) {
            const auto change = event.window.event;
            UIApplication& application = UIApplication::sharedApplication();
            if (change == SDL_WINDOWEVENT_MINIMIZED || change == SDL_WINDOWEVENT_HIDDEN)
                application.setApplicationState(UIApplicationState::Background);
            if (change == SDL_WINDOWEVENT_RESTORED || change == SDL_WINDOWEVENT_SHOWN) {
                m_focusLost = false;
                application.setApplicationState(UIApplicationState::Active);
            }
            // The player comes back from the desktop's browser or a pay app
            // by focusing the window again: on a phone that is the
            // application becoming active. The game keeps running meanwhile.
            if (change == SDL_WINDOWEVENT_FOCUS_LOST)
                m_focusLost = true;
            if (change == SDL_WINDOWEVENT_FOCUS_GAINED && m_focusLost) {
                m_focusLost = false;
                if (application.applicationState() == UIApplicationState::Active)
                    NotificationCenter::defaultCenter().post(UIApplication::didBecomeActiveNotification, &application);
                else
                    application.setApplicationState(UIApplicationState::Active);
            }
        }
        if (auto viewEvent = m_translator.translate(event))
            dispatchViewEvent(*viewEvent, platform);
    }
    return !m_closed;
}

} // namespace vorel
