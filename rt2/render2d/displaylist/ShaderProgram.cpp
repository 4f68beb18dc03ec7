// The display-list program records: what the GL reports of a linked program,
// and the upload of a filter's uniform values, which scripts hold as doubles.
#include "rt2/render2d/displaylist/ShaderProgram.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"

#include <bit>

namespace vorel::displaylist {

// Records what GL reports about a linked program and uploads script doubles to its uniforms. The
// collect methods run after linking; the type and location they store for each uniform later steer
// setValues, which sorts the type into float or integer, converts into a reused buffer and picks
// the matching upload call. It does not make the program current, so the caller must have done so.
void ProgramUniform::setValues(WebGLRenderingContext& context, const double* values, uint32_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    enum class Kind { Float, Int, None };
    Kind kind = Kind::None;
    switch (type) {
    case GL_FLOAT:
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT4:
        kind = Kind::Float;
        break;
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        kind = Kind::Int;
        break;
    default:
        return; // FLOAT_MAT2 and anything else: nothing is set
    }

    // Widened before multiplying, so a count of 0x40000000 gives 4294967296 bytes instead of
    // wrapping to 0.
    const uint64_t bytes = uint64_t(count) * 4;
    if (bytes != m_scratchBytes) {
        m_scratch = count ? std::make_unique<uint32_t[]>(count) : nullptr;
        m_scratchBytes = bytes;
    }
    // Both kinds share the 32-bit slots: 1.0 is stored as the bit pattern 0x3F800000 for a float
    // type and as the integer 1 otherwise. Integers out of range are clamped first.
    for (uint32_t i = 0; i < count; ++i) {
        m_scratch[i] = kind == Kind::Float ? std::bit_cast<uint32_t>(float(values[i]))
                                           : uint32_t(clampToInteger<int32_t>(values[i]));
    }
    const auto* floats = reinterpret_cast<const GLfloat*>(m_scratch.get());
    const auto* ints = reinterpret_cast<const GLint*>(m_scratch.get());
    switch (type) {
    case GL_FLOAT:
        context.uniform1fv(location, floats, count);
        break;
    case GL_FLOAT_VEC2:
        context.uniform2fv(location, floats, count);
        break;
    case GL_FLOAT_VEC3:
        context.uniform3fv(location, floats, count);
        break;
    case GL_FLOAT_VEC4:
        context.uniform4fv(location, floats, count);
        break;
    case GL_FLOAT_MAT3:
        // The false is the transpose flag, so the values must already be in column-major order.
        context.uniformMatrix3fv(location, false, floats, count);
        break;
    case GL_FLOAT_MAT4:
        context.uniformMatrix4fv(location, false, floats, count);
        break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        context.uniform2iv(location, ints, count);
        break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        context.uniform3iv(location, ints, count);
        break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        context.uniform4iv(location, ints, count);
        break;
    default:
        // Only GL_INT, GL_BOOL and the two sampler types get here, as the first switch returned
        // for unlisted types.
        context.uniform1iv(location, ints, count);
        break;
    }
}

ShaderProgram::ShaderProgram(WebGLRenderingContext& context, std::string vertexSource, std::string fragmentSource,
    uint32_t vertexHash, uint32_t fragmentHash, ObjectRef<WebGLShader> vertexShader,
    ObjectRef<WebGLShader> fragmentShader, ObjectRef<WebGLProgram> program)
    : m_vertexSource(std::move(vertexSource))
    , m_fragmentSource(std::move(fragmentSource))
    , m_vertexHash(vertexHash)
    , m_fragmentHash(fragmentHash)
    , m_vertexShader(std::move(vertexShader))
    , m_fragmentShader(std::move(fragmentShader))
    , m_program(std::move(program))
    , m_context(context)
{
    VOREL_ASSERT_MAIN_THREAD();
}

ShaderProgram::~ShaderProgram()
{
    // Each object is deleted through the context while its reference is still held, then the
    // reference is dropped. The context must therefore still be alive here.
    m_uniforms.clear();
    m_context.deleteShader(m_vertexShader.get());
    m_vertexShader = {};
    m_context.deleteShader(m_fragmentShader.get());
    m_fragmentShader = {};
    m_context.deleteProgram(m_program.get());
    m_program = {};
}

void ShaderProgram::collectAttributes()
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLint count = m_context.getProgramParameter(m_program.get(), GL_ACTIVE_ATTRIBUTES);
    // Entries are appended without clearing the list, so a second call would duplicate them.
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info = m_context.getActiveAttrib(m_program.get(), GLuint(i));
        const GLint location = m_context.getAttribLocation(m_program.get(), info.name);
        // The name is moved out only after the location lookup above has used it.
        m_attributes.push_back({ std::move(info.name), location });
    }
}

void ShaderProgram::collectUniforms()
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLint count = m_context.getProgramParameter(m_program.get(), GL_ACTIVE_UNIFORMS);
    for (GLint i = 0; i < count; ++i) {
        // Allocated singly, so a pointer to a uniform stays valid while the vector grows.
        auto uniform = std::make_unique<ProgramUniform>();
        GLActiveInfo info = m_context.getActiveUniform(m_program.get(), GLuint(i));
        uniform->name = std::move(info.name);
        uniform->type = info.type;
        uniform->size = info.size;
        // Looks up by the record's name, since info.name has already been moved from.
        uniform->location = m_context.uniformLocationOf(m_program.get(), uniform->name);
        m_uniforms.push_back(std::move(uniform));
    }
}

} // namespace vorel::displaylist
