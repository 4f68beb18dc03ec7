// DrawingBufferProgram: the program that draws a drawing buffer's texture over
// the screen. One per context tree, owned by the root GLContext, so that every
// drawing buffer of the tree shares it (programs are shared by the group).
#pragma once

#include "rt2/graphics/ShaderProgram.h"

namespace vorel {

struct DrawingBufferProgram : ShaderProgram {
    // Builds the program and looks up its two attributes. False, with a
    // logged error, at the first step that fails; the names made so far stay.
    // REQUIRES: a context of the tree is current.
    bool init();

    GLint positionLocation { -1 }; // "a_position"
    GLint coordLocation { -1 }; // "a_coord"
};

} // namespace vorel
