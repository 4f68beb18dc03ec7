// WindowCompositor: draws the application's windows (the SDK's screens, the
// alerts) over the game's frame with GL, lowest level first. A store is
// redrawn and uploaded only where its views changed. Each store is drawn as
// rectangles: where it holds one colour (a dimming cover, a card's plain
// background) the colour is drawn as a constant, opaque colours without
// blending, and only the rest (text, images, edges) is sampled from the
// store's texture: on a software renderer a constant-colour rectangle costs
// a fraction of a sampled one. Where the lowest window's store holds one
// colour across the whole frame but for a box (a dimming cover under a
// card), that colour is drawn over the frame around the box.
// The window that holds the game's own view is left out: the runtime draws
// the game, and the views overlay what sits on it.
// REQUIRES: main thread only; prepare() and draw() run inside a frame's
// present or read (EAGLDrawable::FrameCompositor), on the presenting context.
#pragma once

#include "host/StoreFill.h"
#include "host/StorePatches.h"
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
        // The fill's box cut into patches, kept until the store changes.
        std::vector<StorePatch> patches;
    };
    // One draw call: rectangles of the store's texture, or of one colour
    // (premultiplied), with or without blending.
    struct Draw {
        GLuint texture { 0 };
        float colour[4] {};
        bool blends { true };
        GLint first { 0 };
        GLsizei count { 0 };
    };
    // A rectangle in target pixels (rows top-down) and, sampled, in texture coordinates.
    struct Rect {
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
    // The draws of one window's layer whose store's origin is at (`x`, `y`)
    // in the frame; `floorsFrame`: its fill colour goes over the whole frame.
    void addLayer(const Layer& layer, float x, float y, bool floorsFrame, int width, int height);
    void beginDraw(GLuint texture, uint32_t colour);
    void addRect(const Rect& rect, int width, int height);
    // The rectangles of `outer` around `box` (clipped to it): up to four.
    void addBands(Rect outer, Rect box, int width, int height);
    void endDraw();

    std::function<const UIWindow*()> m_gameWindow;
    // The context the GL objects below belong to.
    EGLContext m_context { EGL_NO_CONTEXT };
    // A store's colour; a store's part.
    GLuint m_colourProgram { 0 };
    GLint m_colourLocation { -1 };
    GLuint m_storeProgram { 0 };
    GLint m_samplerLocation { -1 };
    std::vector<Layer> m_layers;
    // What draw() draws, made by prepare(): the draws, and their vertices
    // (two clip-space coordinates and two texture coordinates each), kept
    // between frames.
    std::vector<Draw> m_draws;
    std::vector<GLfloat> m_positions;
    std::vector<GLfloat> m_texCoords;
    // The context takes GL_UNPACK_ROW_LENGTH (OpenGL ES 3), so a changed part
    // narrower than the store uploads alone.
    bool m_unpacksRows { false };
    uint64_t m_compositeCount { 0 };
};

} // namespace vorel
