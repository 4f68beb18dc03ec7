// WebGLRenderingContext::getParameter: a fixed table of names, each answered
// in the kind a script expects. Most are asked of GL; the viewport, the
// bindings and the WebGL-only flags come from the context's own records.
#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <GLES2/gl2ext.h>
#include <vector>

namespace vorel {

namespace {

// Answers a script's query for a state value in two steps. answerFor sorts the name into an
// Answer, which says where the value comes from and what shape it has; getParameter then fetches
// it in the branch for that kind and wraps it in a ScriptValue, with typedArray and text as
// helpers for lists and strings. Names not in the table end as undefined without reaching GL. The
// context is made current before the switch, since GL queries read whichever context is current. A
// new name of a known kind therefore usually needs just a case label.
constexpr GLenum unpackFlipY = 37440;
constexpr GLenum unpackPremultiplyAlpha = 37441;
constexpr GLenum unpackColorspaceConversion = 37443;

// Names that share a kind share a branch in getParameter, so the kind fixes both the query and the
// script type. A kind added here needs its own branch there, or its names fall through to the
// closing undefined.
enum class Answer {
    None,
    IntegerArray2,
    IntegerArray4,
    Viewport,
    FloatArray2,
    FloatArray4,
    BooleanArray4,
    CompressedFormats,
    Boolean,
    Integer,
    MaxTextureSize,
    Unsigned,
    Float,
    Text,
    Version,
    Binding,
    TextureBinding,
    ContextFlag,
};

Answer answerFor(GLenum pname)
{
    switch (pname) {
    case GL_MAX_VIEWPORT_DIMS:
        return Answer::IntegerArray2;
    case GL_SCISSOR_BOX:
        return Answer::IntegerArray4;
    case GL_VIEWPORT:
        return Answer::Viewport;
    case GL_DEPTH_RANGE:
    case GL_ALIASED_POINT_SIZE_RANGE:
    case GL_ALIASED_LINE_WIDTH_RANGE:
        return Answer::FloatArray2;
    case GL_COLOR_CLEAR_VALUE:
    case GL_BLEND_COLOR:
        return Answer::FloatArray4;
    case GL_COLOR_WRITEMASK:
        return Answer::BooleanArray4;
    case GL_COMPRESSED_TEXTURE_FORMATS:
        return Answer::CompressedFormats;
    case GL_CULL_FACE:
    case GL_DEPTH_TEST:
    case GL_DEPTH_WRITEMASK:
    case GL_STENCIL_TEST:
    case GL_DITHER:
    case GL_BLEND:
    case GL_SCISSOR_TEST:
    case GL_POLYGON_OFFSET_FILL:
    case GL_SAMPLE_COVERAGE_INVERT:
        return Answer::Boolean;
    // GL does not know these two WebGL names and would raise GL_INVALID_ENUM, so they are answered
    // from the members that pixelStorei sets.
    case unpackFlipY:
    case unpackPremultiplyAlpha:
        return Answer::ContextFlag;
    case GL_STENCIL_CLEAR_VALUE:
    case GL_STENCIL_REF:
    case GL_UNPACK_ALIGNMENT:
    case GL_PACK_ALIGNMENT:
    case GL_SUBPIXEL_BITS:
    case GL_RED_BITS:
    case GL_GREEN_BITS:
    case GL_BLUE_BITS:
    case GL_ALPHA_BITS:
    case GL_DEPTH_BITS:
    case GL_STENCIL_BITS:
    case GL_SAMPLE_BUFFERS:
    case GL_SAMPLES:
    case GL_MAX_RENDERBUFFER_SIZE:
    case GL_MAX_CUBE_MAP_TEXTURE_SIZE:
    case GL_MAX_VERTEX_ATTRIBS:
    case GL_MAX_TEXTURE_IMAGE_UNITS:
    case GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS:
    case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS:
    case GL_STENCIL_BACK_REF:
    case GL_MAX_VERTEX_UNIFORM_VECTORS:
    case GL_MAX_VARYING_VECTORS:
    case GL_MAX_FRAGMENT_UNIFORM_VECTORS:
        return Answer::Integer;
    case GL_MAX_TEXTURE_SIZE:
        return Answer::MaxTextureSize;
    case GL_CULL_FACE_MODE:
    case GL_FRONT_FACE:
    case GL_DEPTH_FUNC:
    case GL_STENCIL_FUNC:
    case GL_STENCIL_VALUE_MASK:
    case GL_STENCIL_FAIL:
    case GL_STENCIL_PASS_DEPTH_FAIL:
    case GL_STENCIL_PASS_DEPTH_PASS:
    case GL_STENCIL_WRITEMASK:
    case GL_BLEND_EQUATION_RGB:
    case GL_BLEND_DST_RGB:
    case GL_BLEND_SRC_RGB:
    case GL_BLEND_DST_ALPHA:
    case GL_BLEND_SRC_ALPHA:
    case GL_GENERATE_MIPMAP_HINT:
    case GL_ACTIVE_TEXTURE:
    case GL_STENCIL_BACK_FUNC:
    case GL_STENCIL_BACK_FAIL:
    case GL_STENCIL_BACK_PASS_DEPTH_FAIL:
    case GL_STENCIL_BACK_PASS_DEPTH_PASS:
    case GL_BLEND_EQUATION_ALPHA:
    case GL_IMPLEMENTATION_COLOR_READ_TYPE:
    case GL_IMPLEMENTATION_COLOR_READ_FORMAT:
    case GL_STENCIL_BACK_VALUE_MASK:
    case GL_STENCIL_BACK_WRITEMASK:
    case unpackColorspaceConversion:
        return Answer::Unsigned;
    case GL_LINE_WIDTH:
    case GL_DEPTH_CLEAR_VALUE:
    case GL_POLYGON_OFFSET_UNITS:
    case GL_POLYGON_OFFSET_FACTOR:
    case GL_SAMPLE_COVERAGE_VALUE:
        return Answer::Float;
    case GL_VENDOR:
    case GL_RENDERER:
    case GL_SHADING_LANGUAGE_VERSION:
        return Answer::Text;
    case GL_VERSION:
        return Answer::Version;
    case GL_CURRENT_PROGRAM:
    case GL_ARRAY_BUFFER_BINDING:
    case GL_ELEMENT_ARRAY_BUFFER_BINDING:
    case GL_FRAMEBUFFER_BINDING:
    case GL_RENDERBUFFER_BINDING:
        return Answer::Binding;
    case GL_TEXTURE_BINDING_2D:
    case GL_TEXTURE_BINDING_CUBE_MAP:
        return Answer::TextureBinding;
    default:
        return Answer::None;
    }
}

template <typename T> ScriptValue typedArray(ScriptValueType type, T* values, size_t count)
{
    ScriptValue value;
    // setTypedArray is given a length in bytes, not elements: four GLint values give 16, four
    // GLboolean values give 4.
    value.setTypedArray(type, values, count * sizeof(T), false);
    return value;
}

ScriptValue text(const GLubyte* string)
{
    ScriptValue value;
    // glGetString returns null when it fails, and the script then gets an empty string.
    value.setString(string ? reinterpret_cast<const char*>(string) : "", false);
    return value;
}

} // namespace

ScriptValue WebGLRenderingContext::getParameter(GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    switch (answerFor(pname)) {
    case Answer::None:
        return ScriptValue::undefined();
    case Answer::IntegerArray2: {
        // The zeros are what the script sees if GL raises an error, because a failed query leaves
        // its output untouched. The other queries into locals start from zero to the same effect.
        GLint values[2] = { 0, 0 };
        glGetIntegerv(pname, values);
        return typedArray(ScriptValueType::Int32, values, 2);
    }
    case Answer::IntegerArray4: {
        GLint values[4] = { 0, 0, 0, 0 };
        glGetIntegerv(pname, values);
        return typedArray(ScriptValueType::Int32, values, 4);
    }
    case Answer::Viewport: {
        std::array<GLint, 4> values = m_glContext->stateCache().record().viewport;
        return typedArray(ScriptValueType::Int32, values.data(), 4);
    }
    case Answer::FloatArray2: {
        GLfloat values[2] = { 0, 0 };
        glGetFloatv(pname, values);
        return typedArray(ScriptValueType::Float32, values, 2);
    }
    case Answer::FloatArray4: {
        GLfloat values[4] = { 0, 0, 0, 0 };
        glGetFloatv(pname, values);
        return typedArray(ScriptValueType::Float32, values, 4);
    }
    case Answer::BooleanArray4: {
        GLboolean values[4] = { 0, 0, 0, 0 };
        glGetBooleanv(pname, values);
        return typedArray(ScriptValueType::Uint8, values, 4);
    }
    case Answer::CompressedFormats: {
        GLint count = 0;
        glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &count);
        // A negative count would turn into a huge size_t, so it is clamped to 0 before it sizes
        // the vector. With 0 formats the second query is skipped and the script gets an empty
        // array, not undefined.
        std::vector<GLint> formats(size_t(std::max(count, 0)));
        if (!formats.empty())
            glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
        return typedArray(ScriptValueType::Uint32, formats.data(), formats.size());
    }
    case Answer::Boolean: {
        GLboolean value = GL_FALSE;
        glGetBooleanv(pname, &value);
        return ScriptValue::boolean(value != GL_FALSE);
    }
    case Answer::ContextFlag:
        return ScriptValue::boolean(pname == unpackFlipY ? m_unpackFlipY : m_unpackPremultiplyAlpha);
    case Answer::Integer: {
        GLint value = 0;
        glGetIntegerv(pname, &value);
        return ScriptValue::number(value);
    }
    case Answer::MaxTextureSize:
        return ScriptValue::number(m_maxTextureSize);
    case Answer::Unsigned: {
        GLint value = 0;
        glGetIntegerv(pname, &value);
        // The bits are reread as unsigned, so a stencil mask of all ones, which arrives as -1,
        // reaches the script as 4294967295.
        return ScriptValue::number(uint32_t(value));
    }
    case Answer::Float: {
        GLfloat value = 0;
        glGetFloatv(pname, &value);
        return ScriptValue::number(value);
    }
    case Answer::Text:
        return text(glGetString(pname));
    case Answer::Version: {
        // The driver's own string goes between the parentheses; if it is null they stay empty. The
        // finished string has to outlive the call to text, which takes a bare pointer into it.
        const GLubyte* version = glGetString(GL_VERSION);
        const std::string formatted
            = "WebGL 1.0 (" + std::string(version ? reinterpret_cast<const char*>(version) : "") + ")";
        return text(reinterpret_cast<const GLubyte*>(formatted.c_str()));
    }
    case Answer::Binding: {
        // The script gets the bound object itself, not the GL name, or null when nothing is bound.
        // The last else stands for GL_RENDERBUFFER_BINDING, so another name sorted into this kind
        // needs its own test, or it would be answered with the renderbuffer.
        CoreObject* object = nullptr;
        if (pname == GL_CURRENT_PROGRAM)
            object = m_boundProgram.get();
        else if (pname == GL_ARRAY_BUFFER_BINDING)
            object = m_boundArrayBuffer.get();
        else if (pname == GL_ELEMENT_ARRAY_BUFFER_BINDING)
            object = m_boundElementArrayBuffer.get();
        else if (pname == GL_FRAMEBUFFER_BINDING)
            object = m_boundFramebuffer.get();
        else
            object = m_boundRenderbuffer.get();
        ScriptValue value;
        // get() lends the pointer, so the context's counted reference stays its own; getExtension
        // passes true because it gives its reference away.
        value.setObject(object, false);
        return value;
    }
    case Answer::TextureBinding: {
        const GLStateRecord& record = m_glContext->stateCache().record();
        // Slot 0 holds the 2D texture and slot 1 the cube map, both for the active unit; textures
        // on other units are not reported.
        const size_t slot = pname == GL_TEXTURE_BINDING_2D ? 0 : 1;
        ScriptValue value;
        value.setObject(record.units[record.activeUnit].objects[slot].get(), false);
        return value;
    }
    }
    // Reached just when an Answer has no branch above; each current kind returns from the switch.
    return ScriptValue::undefined();
}

} // namespace vorel
