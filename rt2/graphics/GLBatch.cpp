#include "rt2/graphics/GLBatch.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/Canvas2DContextBase.h"
#include "rt2/graphics/GLBatchContextEntry.h"
#include "rt2/graphics/GLBatchExecutor.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <cstdint>

namespace vorel {

ObjectRef<GLBatch> GLBatch::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<GLBatch>(Adopt, new GLBatch);
}

// Every BatchObject and entry holds a reference, so both tables are empty here.
GLBatch::~GLBatch() = default;

void GLBatch::execute(const void* words, size_t byteLength, int32_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLBatchExecutor(*this, words, byteLength).run(count);
}

std::vector<ObjectRef<BatchObject>> GLBatch::createBatchObjects(int32_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<ObjectRef<BatchObject>> objects;
    if (count > maxBatchObjectsPerCall) {
        log(LogLevel::Error, "glbatch: cannot make %d batch objects at once (at most %d)", count,
            maxBatchObjectsPerCall);
        return objects;
    }
    if (count < 1)
        return objects;
    objects.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        objects.push_back(BatchObject::create(*this));
    return objects;
}

namespace {

// A context keeps one entry: a second request gives the id it has, and a
// request from another batch moves the context to that batch.
template <typename Context> uint32_t batchIdOf(GLBatch& batch, Context& context)
{
    if (GLBatchContextEntry* entry = context.batchEntry(); entry && &entry->owner() == &batch)
        return entry->id();
    context.setBatchEntry(GLBatchContextEntry::create(batch, context));
    return context.batchEntry()->id();
}

} // namespace

uint32_t GLBatch::getContextBatchId(CoreObject* context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (auto* webGL = dynamic_cast<WebGLRenderingContext*>(context))
        return batchIdOf(*this, *webGL);
    if (auto* context2D = dynamic_cast<Canvas2DContextBase*>(context))
        return batchIdOf(*this, *context2D);
    return 0;
}

void GLBatch::removeContextEntry(GLBatchContextEntry& entry)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_currentEntry == &entry)
        m_currentEntry = nullptr;
    m_contexts.remove(entry.id());
}

WebGLRenderingContext* GLBatch::currentWebGLContext() const
{
    WebGLRenderingContext* context = m_currentEntry ? m_currentEntry->webGLContext() : nullptr;
    if (context)
        context->makeCurrent();
    return context;
}

void GLBatch::bindBuffer(int32_t contextId, GLenum target, BatchObject* buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLBatchContextEntry* entry = contextEntry(uint32_t(contextId));
    if (!entry || !entry->webGLContext()) {
        log(LogLevel::Error, "get context failed: context lost");
        return;
    }
    WebGLRenderingContext& context = *entry->webGLContext();
    if (entry != m_currentEntry && !context.glContext())
        context.attachGLContext(nullptr);
    context.bindBuffer(target, buffer ? buffer->as<WebGLBuffer>() : nullptr);
}

namespace {

WebGLProgram* programOf(BatchObject* object)
{
    return object ? object->as<WebGLProgram>() : nullptr;
}

WebGLShader* shaderOf(BatchObject* object)
{
    return object ? object->as<WebGLShader>() : nullptr;
}

} // namespace

GLActiveInfo GLBatch::getActiveAttrib(BatchObject* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLActiveInfo info;
    if (currentWebGLContext() && programOf(program))
        GLStateCache::getActiveAttrib(programOf(program)->name(), index, info);
    return info;
}

GLActiveInfo GLBatch::getActiveUniform(BatchObject* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLActiveInfo info;
    if (currentWebGLContext() && programOf(program))
        GLStateCache::getActiveUniform(programOf(program)->name(), index, info);
    return info;
}

GLint GLBatch::getAttribLocation(BatchObject* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentWebGLContext() || !programOf(program))
        return -1;
    return glGetAttribLocation(programOf(program)->name(), name.c_str());
}

std::string GLBatch::getProgramInfoLog(BatchObject* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentWebGLContext() || !programOf(program))
        return {};
    return GLStateCache::getProgramInfoLog(programOf(program)->name());
}

GLint GLBatch::getProgramParameter(BatchObject* program, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLint value = -1;
    if (currentWebGLContext() && programOf(program))
        glGetProgramiv(programOf(program)->name(), pname, &value);
    return value;
}

std::string GLBatch::getShaderInfoLog(BatchObject* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentWebGLContext() || !shaderOf(shader))
        return {};
    return GLStateCache::getShaderInfoLog(shaderOf(shader)->name());
}

GLint GLBatch::getShaderParameter(BatchObject* shader, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLint value = -1;
    if (currentWebGLContext() && shaderOf(shader))
        glGetShaderiv(shaderOf(shader)->name(), pname, &value);
    return value;
}

GLint GLBatch::getUniformLocation(BatchObject* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!currentWebGLContext() || !programOf(program))
        return -1;
    return glGetUniformLocation(programOf(program)->name(), name.c_str());
}

bool GLBatch::isBuffer(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLBuffer* buffer = object ? object->as<WebGLBuffer>() : nullptr;
    WebGLRenderingContext* context = buffer ? currentWebGLContext() : nullptr;
    return context && context->isBuffer(buffer);
}

bool GLBatch::isFramebuffer(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLFramebuffer* framebuffer = object ? object->as<WebGLFramebuffer>() : nullptr;
    WebGLRenderingContext* context = framebuffer ? currentWebGLContext() : nullptr;
    return context && context->isFramebuffer(framebuffer);
}

bool GLBatch::isProgram(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLProgram* program = programOf(object);
    WebGLRenderingContext* context = program ? currentWebGLContext() : nullptr;
    return context && context->isProgram(program);
}

bool GLBatch::isRenderbuffer(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderbuffer* renderbuffer = object ? object->as<WebGLRenderbuffer>() : nullptr;
    WebGLRenderingContext* context = renderbuffer ? currentWebGLContext() : nullptr;
    return context && context->isRenderbuffer(renderbuffer);
}

bool GLBatch::isShader(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLShader* shader = shaderOf(object);
    WebGLRenderingContext* context = shader ? currentWebGLContext() : nullptr;
    return context && context->isShader(shader);
}

bool GLBatch::isTexture(BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLTexture* texture = object ? object->as<WebGLTexture>() : nullptr;
    WebGLRenderingContext* context = texture ? currentWebGLContext() : nullptr;
    return context && context->isTexture(texture);
}

void GLBatch::shaderSource(BatchObject* shader, std::string_view source)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = currentWebGLContext();
    if (!context || !shaderOf(shader))
        return;
    // The context's shaderSource, so that the batched page's sources pass the
    // same guard (ShaderSourceGuard) as the direct page's. It reads the text
    // up to its first NUL, as this did.
    context->shaderSource(shaderOf(shader), source);
}

} // namespace vorel
