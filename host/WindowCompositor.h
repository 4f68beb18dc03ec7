// WindowCompositor: draws the application's windows (the SDK's screens, the
// alerts) over the game's frame with GL, each window's backing store as one
// textured quad of the store's drawn area, lowest level first. A store is
// redrawn and uploaded only where its views changed, so an unchanged screen
// costs one quad a frame.
// The window that holds the game's own view is left out: the runtime draws
// the game, and the views overlay what sits on it.
// REQUIRES: main thread only; composite() runs inside a frame's present
// (EAGLDrawable::Compositor), on the presenting context.
#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorel {

class UIWindow;

class WindowCompositor {
public:
    // `gameWindow` names the window to leave out (null: none); asked each frame.
    explicit WindowCompositor(std::function<const UIWindow*()> gameWindow);
    ~WindowCompositor();
    WindowCompositor(const WindowCompositor&) = delete;
    WindowCompositor& operator=(const WindowCompositor&) = delete;

    // Draws every visible window over the bound framebuffer of `width` ×
    // `height` pixels (the screen's bounds map onto it); false when there was
    // none to draw.
    bool composite(int width, int height);

    // Whether the next composite() would draw something other than the last
    // one did: a shown window changed (its views marked an area), came or went.
    bool hasChanges() const;
    // How many times composite() has run: the host sees from it whether the
    // game presented (each present composites).
    uint64_t compositeCount() const { return m_compositeCount; }
    // While set, composite() is of a frame presented again without the game
    // (EAGLDrawable::presentAgain), over the frame presented last: the game's
    // frame kept from under the windows then is put back first (this needs
    // OpenGL ES 3's framebuffer blit), else that frame had no windows and is
    // the game's, and is kept now.
    void setPresentingAgain(bool again) { m_presentingAgain = again; }

private:
    struct Layer {
        uint64_t serial { 0 };
        GLuint texture { 0 };
        int width { 0 };
        int height { 0 };
        bool used { false };
    };

    bool shows(const UIWindow& window, const UIWindow* game) const;
    // Notes the current context: another one drops the objects of the old.
    void noteContext();
    bool prepare();
    Layer& layerFor(const UIWindow& window);
    void upload(Layer& layer, UIWindow& window, float scale);
    void releaseAll();
    // Keeps the bound framebuffer's pixels as the game's frame, or puts the
    // kept frame back into it when a frame is presented again.
    void keepOrRestoreGameFrame(int width, int height);

    std::function<const UIWindow*()> m_gameWindow;
    // The context the GL objects below belong to.
    EGLContext m_context { EGL_NO_CONTEXT };
    GLuint m_program { 0 };
    GLint m_positionLocation { -1 };
    GLint m_texCoordLocation { -1 };
    GLint m_samplerLocation { -1 };
    std::vector<Layer> m_layers;
    // The context takes GL_UNPACK_ROW_LENGTH (OpenGL ES 3), so a changed part
    // narrower than the store uploads alone.
    bool m_unpacksRows { false };
    uint64_t m_compositeCount { 0 };
    // The game's frame as it was under the windows last composited, kept
    // while windows are shown (OpenGL ES 3 only), to present again over.
    GLuint m_gameFrame { 0 };
    GLuint m_gameFrameTarget { 0 };
    int m_gameFrameWidth { 0 };
    int m_gameFrameHeight { 0 };
    bool m_gameFrameKept { false };
    bool m_presentingAgain { false };
};

} // namespace vorel
