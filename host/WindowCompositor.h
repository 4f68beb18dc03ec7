// WindowCompositor: draws the application's windows (the SDK's screens, the
// alerts) over the game's frame with GL, each window's backing store as a
// textured quad of the store's drawn area, lowest level first. A store is
// redrawn and uploaded only where its views changed. Where the lowest
// window's store holds one colour across the whole frame but for a box (a
// dimming cover under a card), that colour is drawn as a constant and only
// the box is read from the store: sampling a screen-wide texture is most of
// what a software renderer spends on an unchanged screen.
// The window that holds the game's own view is left out: the runtime draws
// the game, and the views overlay what sits on it.
// REQUIRES: main thread only; prepare() and draw() run inside a frame's
// present or read (EAGLDrawable::FrameCompositor), on the presenting context.
#pragma once

#include "host/StoreFill.h"
#include "platform/eagl/EAGLDrawable.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorel {

class UIWindow;

class WindowCompositor final : public EAGLDrawable::FrameCompositor {
public:
    // `gameWindow` names the window to leave out (null: none); asked each frame.
    explicit WindowCompositor(std::function<const UIWindow*()> gameWindow);
    ~WindowCompositor() override;
    WindowCompositor(const WindowCompositor&) = delete;
    WindowCompositor& operator=(const WindowCompositor&) = delete;

    // Brings every visible window's texture up to date for a frame of
    // `width` × `height` pixels (the screen's bounds map onto it); false
    // when there is none to draw.
    bool prepare(int width, int height) override;
    // The windows over the frame in the bound framebuffer.
    void draw(int width, int height) override;

    // Whether the next prepare() would draw something other than the last
    // one did: a shown window changed (its views marked an area), came or went.
    bool hasChanges() const;
    // How many times prepare() has run: the host sees from it whether the
    // game presented (each present prepares).
    uint64_t compositeCount() const { return m_compositeCount; }

private:
    struct Layer {
        uint64_t serial { 0 };
        GLuint texture { 0 };
        int width { 0 };
        int height { 0 };
        bool used { false };
        StoreFill fill;
    };
    // A store's part drawn: target pixels (rows top-down) and store pixels.
    struct Quad {
        GLuint texture { 0 };
        float left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
        float s0 { 0 }, t0 { 0 }, s1 { 0 }, t1 { 0 };
    };

    bool shows(const UIWindow& window, const UIWindow* game) const;
    // Notes the current context: another one drops the objects of the old.
    void noteContext();
    bool preparePrograms();
    Layer& layerFor(const UIWindow& window);
    void upload(Layer& layer, UIWindow& window, float scale);
    void releaseAll();
    void drawQuad(const Quad& quad, int width, int height) const;

    std::function<const UIWindow*()> m_gameWindow;
    // The context the GL objects below belong to.
    EGLContext m_context { EGL_NO_CONTEXT };
    // A store's colour; a store's part.
    GLuint m_colourProgram { 0 };
    GLint m_colourLocation { -1 };
    GLuint m_storeProgram { 0 };
    GLint m_samplerLocation { -1 };
    std::vector<Layer> m_layers;
    // What draw() draws, made by prepare(): the lowest window's colour over
    // the whole frame but its base quad (premultiplied; clear for none), that
    // quad (none when its texture is 0), and the quads over those.
    float m_floor[4] {};
    Quad m_base;
    std::vector<Quad> m_quads;
    // The vertices of the frame's bands around the base quad, kept between frames.
    std::vector<GLfloat> m_bandVertices;
    // The context takes GL_UNPACK_ROW_LENGTH (OpenGL ES 3), so a changed part
    // narrower than the store uploads alone.
    bool m_unpacksRows { false };
    uint64_t m_compositeCount { 0 };
};

} // namespace vorel
