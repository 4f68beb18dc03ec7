#include "rt2/graphics/GLBatchExecutor.h"

#include "rt2/base/Log.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/GLBatchContextEntry.h"
#include "rt2/graphics/ImageSystemRegistry.h"

#include <array>
#include <cstring>

namespace vorel {

namespace {

constexpr uint32_t selectContextCommand = 4001;
constexpr uint32_t drawImageCommand = 3027;

// How a command's length is found: `fixed` words, plus a string at word
// `stringAt` when that is not 0. Unknown ids have neither.
struct CommandShape {
    uint8_t fixed { 0 };
    uint8_t stringAt { 0 };
};

// Ids 1 to 98; 37 and 38 (finish, flush) are unknown.
constexpr uint8_t webGLLengths[] = {
    2, 3, 3, 3, 3, 3, 5, 2, 3, 3, // 1-10
    5, 2, 5, 2, 2, 5, 2, 9, 9, 2, // 11-20
    2, 2, 2, 2, 2, 2, 2, 2, 3, 3, // 21-30
    2, 2, 4, 5, 2, 2, 0, 0, 5, 6, // 31-40
    2, 2, 3, 2, 2, 3, 3, 5, 3, 5, // 41-50
    4, 5, 2, 3, 4, 5, 4, 4, 3, 3, // 51-60
    3, 3, 4, 4, 4, 4, 5, 5, 5, 5, // 61-70
    6, 6, 6, 6, 7, 12, 19, 2, 2, 3, // 71-80
    3, 4, 4, 5, 5, 6, 6, 7, 5, 2, // 81-90
    2, 2, 2, 3, 2, 7, 8, 3, // 91-98, the last followed by a string
};

// Ids 3001 to 3042; 3008, 3016, 3021, 3023, 3026 and 3040 are unknown, and
// drawImage (3027) takes 2 + its operand count.
constexpr CommandShape canvasShapes[] = {
    { 2, 0 }, { 3, 0 }, { 3, 0 }, { 7, 0 }, { 7, 0 }, { 1, 0 }, { 1, 0 }, { 0, 0 }, { 4, 0 }, { 5, 0 }, // 3001-3010
    { 1, 0 }, { 1, 0 }, { 3, 0 }, { 3, 0 }, { 1, 0 }, { 0, 0 }, { 1, 0 }, { 7, 0 }, { 5, 0 }, { 7, 0 }, // 3011-3020
    { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 1, 1 }, { 0, 0 }, { 2, 0 }, { 2, 0 }, { 2, 0 }, { 2, 0 }, // 3021-3030
    { 2, 0 }, { 2, 0 }, { 4, 0 }, { 5, 0 }, { 1, 0 }, { 5, 0 }, { 5, 0 }, { 3, 3 }, { 3, 3 }, { 0, 0 }, // 3031-3040
    { 2, 0 }, { 2, 0 }, // 3041-3042
};

constexpr CommandShape contextShapes[] = { { 2, 0 }, { 4, 0 }, { 1, 0 }, { 2, 0 }, { 2, 0 } }; // 4001-4005

CommandShape shapeOf(uint32_t id)
{
    if (id >= 1 && id <= std::size(webGLLengths))
        return { webGLLengths[id - 1], uint8_t(id == 98 ? 3 : 0) };
    if (id >= 3001 && id - 3001 < std::size(canvasShapes))
        return canvasShapes[id - 3001];
    if (id >= selectContextCommand && id - selectContextCommand < std::size(contextShapes))
        return contextShapes[id - selectContextCommand];
    return {};
}

bool isWebGLCommand(uint32_t id)
{
    return id < 3001 || id > 3042;
}

Image* findImage(uint32_t imageId)
{
    if (!currentNativeContext || !currentNativeContext->imageSystem)
        return nullptr;
    auto* registry = dynamic_cast<ImageSystemRegistry*>(currentNativeContext->imageSystem.get());
    return registry ? registry->findImage(imageId) : nullptr;
}

} // namespace

GLBatchExecutor::GLBatchExecutor(GLBatch& batch, const void* words, size_t byteLength)
    : m_batch(batch)
    , m_bytes(static_cast<const unsigned char*>(words))
    , m_bufferWords(words ? byteLength / 4 : 0)
{
}

uint32_t GLBatchExecutor::word(size_t index) const
{
    VOREL_ASSERT(index < m_end && "read a word past the run; check the command's length first");
    uint32_t value;
    std::memcpy(&value, m_bytes + index * 4, sizeof value);
    return value;
}

float GLBatchExecutor::float32(size_t index) const
{
    const uint32_t bits = word(index);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

size_t GLBatchExecutor::stringLength(size_t index, std::string& text) const
{
    if (index >= m_end)
        return 0;
    const unsigned char* start = m_bytes + index * 4;
    const auto* nul = static_cast<const unsigned char*>(std::memchr(start, 0, (m_end - index) * 4));
    if (!nul)
        return 0;
    const auto byteLength = size_t(nul - start);
    text.assign(reinterpret_cast<const char*>(start), byteLength);
    return byteLength / 4 + 1;
}

size_t GLBatchExecutor::commandLength(uint32_t id, std::string& text) const
{
    const size_t left = m_end - m_position;
    const CommandShape shape = shapeOf(id);
    uint64_t length = shape.fixed;
    if (id == drawImageCommand) {
        if (left < 2)
            return 0;
        length += word(m_position + 1);
    } else if (shape.stringAt) {
        if (left <= shape.stringAt)
            return 0;
        const size_t stringWords = stringLength(m_position + shape.stringAt, text);
        if (!stringWords)
            return 0;
        length += stringWords;
    }
    return length <= left ? size_t(length) : 0;
}

void GLBatchExecutor::run(int32_t count)
{
    if (count < 1) {
        if (count < 0)
            log(LogLevel::Error, "glbatch: bad word count %d", count);
        return;
    }
    m_end = size_t(count);
    if (m_end > m_bufferWords) {
        log(LogLevel::Error, "glbatch: word count %d is more than the buffer's %zu words", count, m_bufferWords);
        m_end = m_bufferWords;
    }
    if (!m_end)
        return;
    GLBatchContextEntry* entry = m_batch.currentEntry();
    if (!entry && word(0) != selectContextCommand) {
        log(LogLevel::Error, "glbatch: gl context is lost");
        return;
    }
    if (entry)
        m_context = ObjectRef<WebGLRenderingContext>(entry->webGLContext());

    std::string text;
    while (m_position < m_end) {
        const uint32_t id = word(m_position);
        if (!shapeOf(id).fixed) {
            log(LogLevel::Debug, "glbatch unknown command: %u", id);
            return;
        }
        const size_t length = commandLength(id, text);
        if (!length) {
            log(LogLevel::Error, "glbatch: command %u at word %zu runs past the end of the stream", id, m_position);
            return;
        }
        if (id == selectContextCommand) {
            if (!selectContext(word(m_position + 1)))
                return;
        } else if (isWebGLCommand(id) && m_context)
            runWebGLCommand(id, text);
        m_position += length;
    }
}

bool GLBatchExecutor::selectContext(uint32_t id)
{
    GLBatchContextEntry* entry = m_batch.contextEntry(id);
    m_batch.setCurrentEntry(entry);
    if (!entry) {
        m_context.reset();
        log(LogLevel::Error, "glbatch: gl context is lost");
        return false;
    }
    m_context = ObjectRef<WebGLRenderingContext>(entry->webGLContext());
    return true;
}

BatchObject* GLBatchExecutor::lookup(size_t index) const
{
    BatchObject* object = m_batch.object(word(index));
    if (!object)
        log(LogLevel::Error, "glbatch: batch object is lost");
    return object;
}

template <typename T> T* GLBatchExecutor::resolve(size_t index) const
{
    BatchObject* object = lookup(index);
    if (!object)
        return nullptr;
    T* resolved = object->as<T>();
    if (!resolved)
        log(LogLevel::Error, "glbatch: webgl object is lost");
    return resolved;
}

template <typename T> bool GLBatchExecutor::resolveOptional(size_t index, T*& object) const
{
    object = word(index) ? resolve<T>(index) : nullptr;
    return !word(index) || object;
}

template <typename T> bool GLBatchExecutor::resolveForDelete(size_t index, T*& object) const
{
    BatchObject* batchObject = m_batch.object(word(index));
    object = batchObject ? batchObject->as<T>() : nullptr;
    return batchObject;
}

void GLBatchExecutor::runWebGLCommand(uint32_t id, const std::string& text)
{
    WebGLRenderingContext& gl = *m_context;
    const size_t p = m_position;
    switch (id) {
    case 1:
        gl.activeTexture(word(p + 1));
        break;
    case 2:
    case 30: {
        WebGLProgram* program = resolve<WebGLProgram>(p + 1);
        WebGLShader* shader = program ? resolve<WebGLShader>(p + 2) : nullptr;
        if (shader && id == 2)
            gl.attachShader(program, shader);
        else if (shader)
            gl.detachShader(program, shader);
        break;
    }
    case 3:
        if (WebGLBuffer * buffer; resolveOptional(p + 2, buffer))
            gl.bindBuffer(word(p + 1), buffer);
        break;
    case 4:
        if (WebGLFramebuffer * framebuffer; resolveOptional(p + 2, framebuffer))
            gl.bindFramebuffer(word(p + 1), framebuffer);
        break;
    case 5:
        if (WebGLRenderbuffer * renderbuffer; resolveOptional(p + 2, renderbuffer))
            gl.bindRenderbuffer(word(p + 1), renderbuffer);
        break;
    case 6:
        if (WebGLTexture * texture; resolveOptional(p + 2, texture))
            gl.bindTexture(word(p + 1), texture);
        break;
    case 7:
        gl.blendColor(float32(p + 1), float32(p + 2), float32(p + 3), float32(p + 4));
        break;
    case 8:
        gl.blendEquation(word(p + 1));
        break;
    case 9:
        gl.blendEquationSeparate(word(p + 1), word(p + 2));
        break;
    case 10:
        gl.blendFunc(word(p + 1), word(p + 2));
        break;
    case 11:
        gl.blendFuncSeparate(word(p + 1), word(p + 2), word(p + 3), word(p + 4));
        break;
    case 12:
        gl.clear(word(p + 1));
        break;
    case 13:
        gl.clearColor(float32(p + 1), float32(p + 2), float32(p + 3), float32(p + 4));
        break;
    case 14:
        gl.clearDepth(float32(p + 1));
        break;
    case 15:
        gl.clearStencil(int32(p + 1));
        break;
    case 16:
        gl.colorMask(word(p + 1), word(p + 2), word(p + 3), word(p + 4));
        break;
    case 17:
        if (WebGLShader* shader = resolve<WebGLShader>(p + 1))
            gl.compileShader(shader);
        break;
    case 18:
        gl.copyTexImage2D(word(p + 1), int32(p + 2), word(p + 3), int32(p + 4), int32(p + 5), int32(p + 6),
            int32(p + 7), int32(p + 8));
        break;
    case 19:
        gl.copyTexSubImage2D(word(p + 1), int32(p + 2), int32(p + 3), int32(p + 4), int32(p + 5), int32(p + 6),
            int32(p + 7), int32(p + 8));
        break;
    case 20:
        gl.cullFace(word(p + 1));
        break;
    case 21:
        if (WebGLBuffer * buffer; resolveForDelete(p + 1, buffer))
            gl.deleteBuffer(buffer);
        break;
    case 22:
        if (WebGLFramebuffer * framebuffer; resolveForDelete(p + 1, framebuffer))
            gl.deleteFramebuffer(framebuffer);
        break;
    case 23:
        if (WebGLProgram * program; resolveForDelete(p + 1, program))
            gl.deleteProgram(program);
        break;
    case 24:
        if (WebGLRenderbuffer * renderbuffer; resolveForDelete(p + 1, renderbuffer))
            gl.deleteRenderbuffer(renderbuffer);
        break;
    case 25:
        // Only a shader is deleted; any other object is left alone.
        if (WebGLShader * shader; resolveForDelete(p + 1, shader) && shader)
            gl.deleteShader(shader);
        break;
    case 26:
        if (WebGLTexture * texture; resolveForDelete(p + 1, texture))
            gl.deleteTexture(texture);
        break;
    case 27:
        gl.depthFunc(word(p + 1));
        break;
    case 28:
        gl.depthMask(boolean(p + 1));
        break;
    case 29:
        gl.depthRange(float32(p + 1), float32(p + 2));
        break;
    case 31:
        gl.disable(word(p + 1));
        break;
    case 32:
        gl.disableVertexAttribArray(word(p + 1));
        break;
    case 33:
        gl.drawArrays(word(p + 1), int32(p + 2), int32(p + 3));
        break;
    case 34:
        gl.drawElements(word(p + 1), int32(p + 2), word(p + 3), int32(p + 4));
        break;
    case 35:
        gl.enable(word(p + 1));
        break;
    case 36:
        gl.enableVertexAttribArray(word(p + 1));
        break;
    case 39:
        if (WebGLRenderbuffer* renderbuffer = resolve<WebGLRenderbuffer>(p + 4))
            gl.framebufferRenderbuffer(word(p + 1), word(p + 2), word(p + 3), renderbuffer);
        break;
    case 40:
        if (WebGLTexture* texture = resolve<WebGLTexture>(p + 4))
            gl.framebufferTexture2D(word(p + 1), word(p + 2), word(p + 3), texture, int32(p + 5));
        break;
    case 41:
        gl.frontFace(word(p + 1));
        break;
    case 42:
        gl.generateMipmap(word(p + 1));
        break;
    case 43:
        gl.hint(word(p + 1), word(p + 2));
        break;
    case 44:
        gl.lineWidth(float32(p + 1));
        break;
    case 45:
        if (WebGLProgram* program = resolve<WebGLProgram>(p + 1))
            gl.linkProgram(program);
        break;
    case 46:
        gl.pixelStorei(word(p + 1), int32(p + 2));
        break;
    case 47:
        gl.polygonOffset(float32(p + 1), float32(p + 2));
        break;
    case 48:
        gl.makeCurrent();
        if (word(p + 1) == GL_RENDERBUFFER)
            gl.renderbufferStorage(word(p + 1), word(p + 2), int32(p + 3), int32(p + 4));
        break;
    case 49:
        gl.sampleCoverage(float32(p + 1), boolean(p + 2));
        break;
    case 50:
        gl.scissor(int32(p + 1), int32(p + 2), int32(p + 3), int32(p + 4));
        break;
    case 51:
        gl.stencilFunc(word(p + 1), int32(p + 2), word(p + 3));
        break;
    case 52:
        gl.stencilFuncSeparate(word(p + 1), word(p + 2), int32(p + 3), word(p + 4));
        break;
    case 53:
        gl.stencilMask(word(p + 1));
        break;
    case 54:
        gl.stencilMaskSeparate(word(p + 1), word(p + 2));
        break;
    case 55:
        gl.stencilOp(word(p + 1), word(p + 2), word(p + 3));
        break;
    case 56:
        gl.stencilOpSeparate(word(p + 1), word(p + 2), word(p + 3), word(p + 4));
        break;
    case 57:
        gl.texParameterf(word(p + 1), word(p + 2), float32(p + 3));
        break;
    case 58:
        gl.texParameteri(word(p + 1), word(p + 2), int32(p + 3));
        break;
    case 78:
        // The lookup must succeed; another kind of object unbinds the program.
        if (BatchObject* object = lookup(p + 1))
            gl.useProgram(object->as<WebGLProgram>());
        break;
    case 79:
        if (WebGLProgram* program = resolve<WebGLProgram>(p + 1))
            gl.validateProgram(program);
        break;
    case 88:
        gl.vertexAttribPointer(word(p + 1), int32(p + 2), word(p + 3), boolean(p + 4), int32(p + 5), int32(p + 6));
        break;
    case 89:
        gl.viewport(int32(p + 1), int32(p + 2), int32(p + 3), int32(p + 4));
        break;
    case 96:
        gl.texImage2DImage(word(p + 1), int32(p + 2), int32(p + 3), word(p + 4), word(p + 5), findImage(word(p + 6)));
        break;
    case 97:
        gl.texSubImage2DImage(
            word(p + 1), int32(p + 2), int32(p + 3), int32(p + 4), word(p + 5), word(p + 6), findImage(word(p + 7)));
        break;
    case 98:
        if (WebGLProgram* program = resolve<WebGLProgram>(p + 1))
            gl.bindAttribLocation(program, word(p + 2), text);
        break;
    case 4002:
        // Written by the context's own copy into the current texture; nothing to run.
        break;
    case 4003:
        gl.drawToDrawingBuffer();
        break;
    case 4004:
        gl.setCanvasWidth(word(p + 1));
        break;
    case 4005:
        gl.setCanvasHeight(word(p + 1));
        break;
    default:
        if (id >= 59 && id <= 77)
            runUniform(id);
        else if (id >= 80 && id <= 87)
            runVertexAttrib(id);
        else if (id >= 90 && id <= 95)
            runCreate(id);
        break;
    }
}

void GLBatchExecutor::runUniform(uint32_t id)
{
    WebGLRenderingContext& gl = *m_context;
    const size_t p = m_position;
    const GLint location = int32(p + 1);
    std::array<GLfloat, 16> floats {};
    std::array<GLint, 4> ints {};
    // Vector forms carry one element; the matrices their transpose flag first.
    const auto readFloats = [&](size_t first, size_t count) {
        for (size_t i = 0; i < count; ++i)
            floats[i] = float32(first + i);
        return floats.data();
    };
    const auto readInts = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
            ints[i] = int32(p + 2 + i);
        return ints.data();
    };
    switch (id) {
    case 59:
        gl.uniform1f(location, float32(p + 2));
        break;
    case 60:
        gl.uniform1fv(location, readFloats(p + 2, 1), 1);
        break;
    case 61:
        gl.uniform1i(location, int32(p + 2));
        break;
    case 62:
        gl.uniform1iv(location, readInts(1), 1);
        break;
    case 63:
        gl.uniform2f(location, float32(p + 2), float32(p + 3));
        break;
    case 64:
        gl.uniform2fv(location, readFloats(p + 2, 2), 2);
        break;
    case 65:
        gl.uniform2i(location, int32(p + 2), int32(p + 3));
        break;
    case 66:
        gl.uniform2iv(location, readInts(2), 2);
        break;
    case 67:
        gl.uniform3f(location, float32(p + 2), float32(p + 3), float32(p + 4));
        break;
    case 68:
        gl.uniform3fv(location, readFloats(p + 2, 3), 3);
        break;
    case 69:
        gl.uniform3i(location, int32(p + 2), int32(p + 3), int32(p + 4));
        break;
    case 70:
        gl.uniform3iv(location, readInts(3), 3);
        break;
    case 71:
        gl.uniform4f(location, float32(p + 2), float32(p + 3), float32(p + 4), float32(p + 5));
        break;
    case 72:
        gl.uniform4fv(location, readFloats(p + 2, 4), 4);
        break;
    case 73:
        gl.uniform4i(location, int32(p + 2), int32(p + 3), int32(p + 4), int32(p + 5));
        break;
    case 74:
        gl.uniform4iv(location, readInts(4), 4);
        break;
    case 75:
        gl.uniformMatrix2fv(location, boolean(p + 2), readFloats(p + 3, 4), 4);
        break;
    case 76:
        gl.uniformMatrix3fv(location, boolean(p + 2), readFloats(p + 3, 9), 9);
        break;
    case 77:
        gl.uniformMatrix4fv(location, boolean(p + 2), readFloats(p + 3, 16), 16);
        break;
    default:
        break;
    }
}

void GLBatchExecutor::runVertexAttrib(uint32_t id)
{
    WebGLRenderingContext& gl = *m_context;
    const size_t p = m_position;
    const GLuint index = word(p + 1);
    std::array<GLfloat, 4> values {};
    const size_t count = (id - 80) / 2 + 1;
    for (size_t i = 0; i < count; ++i)
        values[i] = float32(p + 2 + i);
    switch (id) {
    case 80:
        gl.vertexAttrib1f(index, values[0]);
        break;
    case 81:
        gl.vertexAttrib1fv(index, values.data(), 1);
        break;
    case 82:
        gl.vertexAttrib2f(index, values[0], values[1]);
        break;
    case 83:
        gl.vertexAttrib2fv(index, values.data(), 2);
        break;
    case 84:
        gl.vertexAttrib3f(index, values[0], values[1], values[2]);
        break;
    case 85:
        gl.vertexAttrib3fv(index, values.data(), 3);
        break;
    case 86:
        gl.vertexAttrib4f(index, values[0], values[1], values[2], values[3]);
        break;
    case 87:
        gl.vertexAttrib4fv(index, values.data(), 4);
        break;
    default:
        break;
    }
}

void GLBatchExecutor::runCreate(uint32_t id)
{
    WebGLRenderingContext& gl = *m_context;
    BatchObject* target = lookup(m_position + 1);
    if (!target)
        return;
    switch (id) {
    case 90:
        target->setObject(gl.createBuffer());
        break;
    case 91:
        target->setObject(gl.createFramebuffer());
        break;
    case 92:
        target->setObject(gl.createProgram());
        break;
    case 93:
        target->setObject(gl.createRenderbuffer());
        break;
    case 94:
        target->setObject(gl.createShader(word(m_position + 2)));
        break;
    case 95:
        target->setObject(gl.createTexture());
        break;
    default:
        break;
    }
}

} // namespace vorel
