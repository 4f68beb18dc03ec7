// The sampler uniform is never set: it reads texture unit 0, which the
// drawing buffer binds its texture to before every draw.
#include "rt2/graphics/DrawingBufferProgram.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/DrawingBuffer.h"
namespace vorel {

namespace {

constexpr const char* vertexShaderSource = "attribute vec4 a_position; attribute vec2 a_coord; varying vec2 v_coord; "
                                           "void main() { gl_Position = a_position; v_coord = a_coord; }";
constexpr const char* fragmentShaderSource
    = "precision mediump float; varying vec2 v_coord; uniform sampler2D texture; "
      "void main() { gl_FragColor = texture2D(texture, v_coord); }";

} // namespace

bool DrawingBufferProgram::init()
{
    if (!build("DrawingBuffer", vertexShaderSource, fragmentShaderSource))
        return false;
    positionLocation = glGetAttribLocation(program.get(), "a_position");
    coordLocation = glGetAttribLocation(program.get(), "a_coord");
    return true;
}

} // namespace vorel
