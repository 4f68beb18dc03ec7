// VorelLogoSplash: the runtime's logo drawn over the screen while a game
// starts and, when the option asks for it, for a moment after a pause.
//
// The runtime option "vorel.logo" is a mask: bit 0 (1) shows the logo at
// start, centred on a cleared screen, fading in over a second, held until
// second 2, then fading out; bit 1 (2) shows it again in the bottom-left
// corner over the game's frame after every pause and resume, fading out at
// once, and keeps the GL objects between showings. 0 never shows it.
//
// Every draw goes straight to GL and puts back what it changed from the
// screen context's GLStateCache record, so the record and the game's drawing
// are as they were.
//
// REQUIRES: main thread only, with the runtime's GL context entered.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/graphics/ShaderProgram.h"

namespace vorel {

class GLContext;

class VorelLogoSplash final : public VorelSplash {
public:
    // Reads "vorel.logo". `screen` is the screen context the logo is drawn
    // into, borrowed: it must outlive the splash. Null draws nothing.
    explicit VorelLogoSplash(GLContext* screen);
    // Releases the GL objects.
    ~VorelLogoSplash() override;
    VorelLogoSplash(const VorelLogoSplash&) = delete;
    VorelLogoSplash& operator=(const VorelLogoSplash&) = delete;

    void pause() override;
    // Without bit 1, releases the GL objects; with it, after a pause, re-shows
    // the logo in the bottom-left corner, fading out from full opacity.
    void resume() override;
    // Advances the fade by `dt` seconds and draws the logo over the screen's
    // default framebuffer.
    void draw(float dt) override;
    bool drawsOverNextFrame() const override;
    // The game drew its first frame: the logo shows at full opacity and fades
    // out; once it has, the splash is done.
    void showRunningStep() override;

    // Deletes the texture, program, shaders and vertex buffer; the next draw
    // that shows the logo makes them again.
    void releaseGL();
    bool holdsGLObjects() const;

private:
    void setUp();
    void drawQuad();
    // Not started, or faded out once shown.
    bool isOver() const { return m_time < 0 || (m_alpha <= 0 && m_showing); }
    void setUpTexture();
    bool setUpProgram();
    void placeCentred();

    GLContext* m_screen;
    int m_options;
    bool m_showing { false };
    bool m_startScreen { true };
    bool m_paused { false };
    float m_alpha { 0 };
    float m_time; // seconds since the logo started; negative: not shown

    GLTexture m_texture;
    int m_logoWidth { 0 };
    int m_logoHeight { 0 };
    ShaderProgram m_shaders;
    GLBuffer m_vbo;
    GLint m_positionLocation { -1 }; // "a_position"
    GLint m_coordLocation { -1 }; // "a_coord"
    GLint m_alphaLocation { -1 }; // "u_alpha"

    // The quad in normalised device coordinates: size and bottom-left corner.
    float m_quadWidth { 0 };
    float m_quadHeight { 0 };
    float m_quadX { 0 };
    float m_quadY { 0 };
};

} // namespace vorel
