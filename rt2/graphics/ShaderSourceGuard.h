// ShaderSourceGuard: the check a page's shader source passes before GL sees it.
//
// The GLSL compiler of the driver (Mesa's) walks expressions, blocks and
// inlined calls by recursion, a few hundred bytes of stack per level, so a
// source nested deep enough ends the process however big the stack is. The
// guard bounds that depth from the source text alone, before any GL call:
// it measures each statement's nesting (operators, brackets, calls, member
// selections, control keywords, enclosing blocks, and what its macros expand
// to) and the whole source's (a call chain visits each function at most once,
// so the sum over the functions of each one's deepest statement bounds it).
// ShaderCompileStack gives glCompileShader and glLinkProgram a stack big
// enough for everything the guard lets through.
//
// The measure is an upper bound on the compiler's depth: it counts every
// operator of a statement as one more level, which a balanced expression does
// not need, so it errs on the side of refusing, and its limits sit far above
// what real shaders reach (ordinary ones stay below a hundred per statement).
//
// REQUIRES: nothing; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

// What the guard found in one source.
struct ShaderSourceVerdict {
    // Empty when the source is accepted, else why it is refused, one line.
    std::string refusal;
    // The deepest statement's nesting, and the whole source's (see above).
    uint64_t deepestStatement { 0 };
    uint64_t wholeSource { 0 };

    bool accepted() const { return refusal.empty(); }
};

class ShaderSourceGuard {
public:
    // Longest source accepted, in bytes: fifty times the largest shaders of
    // the engines we run (three.js's physical material, all chunks in, is
    // about 80 KB) and far more than many thousands of lines.
    static constexpr size_t maxSourceBytes = size_t(4) << 20;
    // Deepest nesting accepted in one statement: twice what the sum of 4,097
    // array elements counts (8,193: each '+' and each '['); real shaders stay
    // below a few hundred.
    static constexpr uint64_t maxStatementDepth = 16384;
    // Deepest nesting accepted over the whole source (every function's
    // deepest statement added up).
    static constexpr uint64_t maxSourceDepth = 65536;

    // Measures `source` (GLSL ES 1.00, the text up to its end; a NUL is an
    // ordinary character here) against the limits above.
    static ShaderSourceVerdict check(std::string_view source);

    // A shader source that fails to compile at once, with `refusal` in its
    // info log: what GL gets instead of a refused source, so that every query
    // of the shader and of a program linked with it sees a failed compile.
    static std::string failingSource(const std::string& refusal);
};

} // namespace vorel
