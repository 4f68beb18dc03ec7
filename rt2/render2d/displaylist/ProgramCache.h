// ProgramCache: compiles, links and keeps the display-list renderer's programs,
// found again by their two source texts, so that each distinct pair is built
// (and a failure logged) once. One cache per renderer.
// REQUIRES: main thread only.
#pragma once

#include "rt2/render2d/displaylist/BuiltinPrograms.h"
#include "rt2/render2d/displaylist/ShaderProgram.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel::displaylist {

// The source hash: h = h * 131 + c over the text's bytes taken as signed, in
// unsigned 32-bit arithmetic.
uint32_t hashProgramSource(std::string_view text);

class ProgramCache {
public:
    // `context` is borrowed: it outlives the cache.
    explicit ProgramCache(WebGLRenderingContext& context);
    // Makes the context current, then destroys every program in creation order.
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The built-in program of row `index`, built on first use.
    // REQUIRES: index < builtinProgramCount.
    ShaderProgram* getBuiltin(size_t index);
    // The program built from the same two texts, or a new one; `name` appears
    // only in the link-failure message. A program that failed to build is
    // kept and returned like any other (its lists are empty or partial).
    // The pointer stays valid for the cache's life.
    ShaderProgram* getProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    // A shader of `type` (VERTEX_SHADER or FRAGMENT_SHADER), compiled or not.
    ObjectRef<WebGLShader> compileShader(GLenum type, std::string_view source);

    size_t programCount() const { return m_programs.size(); }

private:
    WebGLRenderingContext& m_context;
    std::vector<std::unique_ptr<ShaderProgram>> m_programs;
    std::array<ShaderProgram*, builtinProgramCount> m_builtins {};
};

} // namespace vorel::displaylist
