// TestCard: the picture the host draws until it can play a game: a background
// colour with a quad over the middle half of each side, so that a screenshot
// shows at a glance that GL, the drawable and the read-back all work.
#pragma once

#include "platform/eagl/GLHandle.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vorel {

class TestCard {
public:
    static constexpr std::array<uint8_t, 4> backgroundColor { 0, 102, 153, 255 };
    static constexpr std::array<uint8_t, 4> quadColor { 255, 140, 0, 255 };

    // Null, with a logged error, when the shaders do not build.
    // REQUIRES: a GLContext is current (its state cache records the card's
    // state changes); the card is used and destroyed with a context of the
    // same share group current.
    static std::unique_ptr<TestCard> create();

    // Clears the bound framebuffer and draws the quad, over a viewport of
    // `width` x `height`, with every state change through the state cache.
    void draw(int width, int height);

private:
    TestCard() = default;

    GLProgram m_program;
    GLBuffer m_vertices;
    GLint m_positionLocation { -1 };
    GLint m_colorLocation { -1 };
};

} // namespace vorel
