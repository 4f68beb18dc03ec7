// The program cache: programs are looked up by the hashes of their two texts
// and then compared byte for byte, so that two texts that hash alike still get
// their own programs. Failures are logged and the broken program is cached, so
// that a broken custom filter does not recompile (and log) on every draw.
#include "rt2/render2d/displaylist/ProgramCache.h"

#include "rt2/base/Assert.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel::displaylist {

uint32_t hashProgramSource(std::string_view text)
{
    uint32_t hash = 0;
    for (const char c : text)
        hash = hash * 131 + uint32_t(int32_t(static_cast<signed char>(c)));
    return hash;
}

ProgramCache::ProgramCache(WebGLRenderingContext& context)
    : m_context(context)
{
    VOREL_ASSERT_MAIN_THREAD();
}

ProgramCache::~ProgramCache()
{
    m_context.makeCurrent();
    m_programs.clear();
}

ShaderProgram* ProgramCache::getBuiltin(size_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(index < builtinProgramCount && "built-in program numbers are 0 to 6");
    if (!m_builtins[index]) {
        const BuiltinProgramSource& row = builtinProgramTable[index];
        m_builtins[index] = getProgram(row.name, row.vertexSource, row.fragmentSource);
    }
    return m_builtins[index];
}

ShaderProgram* ProgramCache::getProgram(
    std::string_view name, std::string_view vertexSource, std::string_view fragmentSource)
{
    VOREL_ASSERT_MAIN_THREAD();
    const uint32_t vertexHash = hashProgramSource(vertexSource);
    const uint32_t fragmentHash = hashProgramSource(fragmentSource);
    for (const auto& program : m_programs) {
        if (program->vertexHash() == vertexHash && program->fragmentHash() == fragmentHash
            && program->vertexSource() == vertexSource && program->fragmentSource() == fragmentSource)
            return program.get();
    }

    ObjectRef<WebGLShader> vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    ObjectRef<WebGLShader> fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    ObjectRef<WebGLProgram> program = m_context.createProgram();
    m_context.attachShader(program.get(), vertexShader.get());
    m_context.attachShader(program.get(), fragmentShader.get());
    m_context.linkProgram(program.get());
    if (m_context.getProgramParameter(program.get(), GL_LINK_STATUS) != GL_TRUE) {
        const std::string name0(name);
        log(LogLevel::Error, "ERROR::SHADER(%s)::PROGRAM::LINKING_FAILED::%s", name0.c_str(),
            m_context.getProgramInfoLog(program.get()).c_str());
    }

    auto made = std::make_unique<ShaderProgram>(m_context, std::string(vertexSource), std::string(fragmentSource),
        vertexHash, fragmentHash, std::move(vertexShader), std::move(fragmentShader), std::move(program));
    made->collectAttributes();
    made->collectUniforms();
    m_programs.push_back(std::move(made));
    return m_programs.back().get();
}

ObjectRef<WebGLShader> ProgramCache::compileShader(GLenum type, std::string_view source)
{
    VOREL_ASSERT_MAIN_THREAD();
    ObjectRef<WebGLShader> shader = m_context.createShader(type);
    m_context.shaderSource(shader.get(), source);
    m_context.compileShader(shader.get());
    if (m_context.getShaderParameter(shader.get(), GL_COMPILE_STATUS) != GL_TRUE) {
        // One text for both kinds of shader, as the engine's tools expect.
        log(LogLevel::Error, "ERROR::SHADER::VERTEX::COMPILATION_FAILED: msg: %s",
            m_context.getShaderInfoLog(shader.get()).c_str());
    }
    return shader;
}

} // namespace vorel::displaylist
