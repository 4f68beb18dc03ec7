// ShaderProgram: one linked program of the display-list renderer with its
// active attributes and uniforms, as the renderer's WebGL context reports them.
// The records live in namespace displaylist because vorel::ShaderProgram is the
// graphics layer's own GL program (drawing buffer, logo).
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLProgram.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/WebGLShader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel::displaylist {

struct ProgramAttribute {
    std::string name;
    int32_t location { -1 };
};

class ProgramUniform {
public:
    std::string name;
    GLenum type { 0 };
    int32_t size { 0 };
    int32_t location { -1 };

    // Uploads `count` values converted to the uniform's type (floats, or
    // integers truncated toward zero) through `context`. FLOAT_MAT2 and types
    // outside the table set nothing. The conversion buffer is kept and
    // reallocated only when `count` changes.
    // REQUIRES: `values` holds `count` doubles.
    void setValues(WebGLRenderingContext& context, const double* values, uint32_t count);

    // Byte size of the conversion buffer.
    uint64_t scratchBytes() const { return m_scratchBytes; }

private:
    // 32-bit floats or integers, by the uniform's type.
    std::unique_ptr<uint32_t[]> m_scratch;
    uint64_t m_scratchBytes { 0 };
};

class ShaderProgram {
public:
    ShaderProgram(WebGLRenderingContext& context, std::string vertexSource, std::string fragmentSource,
        uint32_t vertexHash, uint32_t fragmentHash, ObjectRef<WebGLShader> vertexShader,
        ObjectRef<WebGLShader> fragmentShader, ObjectRef<WebGLProgram> program);
    // Deletes the shaders and the program through the context.
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Fill the two lists (in GL index order) after linking.
    void collectAttributes();
    void collectUniforms();

    const std::vector<ProgramAttribute>& attributes() const { return m_attributes; }
    std::vector<std::unique_ptr<ProgramUniform>>& uniforms() { return m_uniforms; }
    const std::string& vertexSource() const { return m_vertexSource; }
    const std::string& fragmentSource() const { return m_fragmentSource; }
    uint32_t vertexHash() const { return m_vertexHash; }
    uint32_t fragmentHash() const { return m_fragmentHash; }
    WebGLProgram* program() const { return m_program.get(); }

private:
    std::vector<std::unique_ptr<ProgramUniform>> m_uniforms;
    std::vector<ProgramAttribute> m_attributes;
    std::string m_vertexSource;
    std::string m_fragmentSource;
    uint32_t m_vertexHash;
    uint32_t m_fragmentHash;
    ObjectRef<WebGLShader> m_vertexShader;
    ObjectRef<WebGLShader> m_fragmentShader;
    ObjectRef<WebGLProgram> m_program;
    // The renderer's context, which outlives the cache that owns this program.
    WebGLRenderingContext& m_context;
};

} // namespace vorel::displaylist
