// BuiltinPrograms: the GLSL ES 1.00 programs the display-list renderer draws
// every node with, carried as source text. The row index is the program's
// number; the renderer names programs by it.
#pragma once

#include <array>
#include <cstddef>

namespace vorel::displaylist {

enum BuiltinProgram : size_t {
    TextureProgram = 0, // texture colour times vertex colour
    ColorTransformProgram = 1, // colour matrix and offset on the un-premultiplied texture colour
    BlurProgram = 2, // 11-tap linear blur along one direction
    GlowProgram = 3, // glow and drop shadow
    EtcAlphaProgram = 4, // colour texture with a separate alpha-mask texture
    ColorTransformEtcAlphaProgram = 5, // rows 1 and 4 together
    PrimitiveProgram = 6, // vertex colour only (stencil mask shapes)
};

struct BuiltinProgramSource {
    const char* name;
    const char* vertexSource;
    const char* fragmentSource;
};

inline constexpr size_t builtinProgramCount = 7;

// The seven rows, filled before main() runs.
extern const std::array<BuiltinProgramSource, builtinProgramCount> builtinProgramTable;

} // namespace vorel::displaylist
