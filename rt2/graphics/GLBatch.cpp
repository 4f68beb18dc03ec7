/*
 * Runs command streams on rendering contexts and answers direct queries about them. A stream goes
 * to a GLBatchExecutor, which is given this batch and so can reach its id tables. A context gets
 * its id from getContextBatchId; the synchronous operations turn such an id back into a WebGL
 * context, unwrap the BatchObject they are given and forward to the context's own method, or
 * return a fixed answer when the id finds no such context. In the other direction, m_holders leads
 * from a WebGL object to the BatchObject that holds it, for batchObjectFor to look up and
 * objectReleased to prune.
 */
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
    // The executor lives for this one call; m_currentEntry is a field of the batch and so outlives
    // it.
    GLBatchExecutor(*this, words, byteLength).run(count);
}

std::vector<ObjectRef<BatchObject>> GLBatch::createBatchObjects(int32_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<ObjectRef<BatchObject>> objects;
    // Checked before the reserve below, so an oversized count allocates nothing: 10000 is served
    // in full, while 10001 is logged and gives an empty vector, not a shortened one. A count of 0
    // or less gives an empty vector too, but without a log line.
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
    // The new entry is made before setBatchEntry destroys the old one, so for that moment the
    // context has two. An id handed out by the previous batch stops naming this context here.
    context.setBatchEntry(GLBatchContextEntry::create(batch, context));
    return context.batchEntry()->id();
}

} // namespace

uint32_t GLBatch::getContextBatchId(CoreObject* context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The casts pick the overload of GLBatchContextEntry::create through the template's Context
    // type. A null context fails both casts and so ends at 0, like an object of another kind.
    if (auto* webGL = dynamic_cast<WebGLRenderingContext*>(context))
        return batchIdOf(*this, *webGL);
    if (auto* context2D = dynamic_cast<Canvas2DContextBase*>(context))
        return batchIdOf(*this, *context2D);
    return 0;
}

void GLBatch::removeContextEntry(GLBatchContextEntry& entry)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The pointer is borrowed, so it must be cleared while the entry still exists; otherwise
    // currentEntry() would hand out a dangling pointer. The entry's id is also read here, which
    // needs it alive.
    if (m_currentEntry == &entry)
        m_currentEntry = nullptr;
    m_contexts.remove(entry.id());
}

WebGLRenderingContext* GLBatch::webGLContext(int32_t contextId) const
{
    // Ids are unsigned in the table, so a script's -1 is looked up as 4294967295. An id without an
    // entry and an entry whose context is not WebGL end in the same log message and the same null.
    GLBatchContextEntry* entry = contextEntry(uint32_t(contextId));
    if (!entry || !entry->webGLContext()) {
        log(LogLevel::Error, "get context failed: context lost");
        return nullptr;
    }
    return entry->webGLContext();
}

void GLBatch::bindBuffer(int32_t contextId, GLenum target, BatchObject* buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (WebGLRenderingContext* context = webGLContext(contextId))
        context->bindBuffer(target, buffer ? buffer->as<WebGLBuffer>() : nullptr);
}

namespace {

// Lets a script pass no object: null stays null and still reaches the context, whose own method
// then decides the answer. The fixed answers below are for a missing context, not for a missing
// object.
template <typename T> T* objectOf(BatchObject* object)
{
    return object ? object->as<T>() : nullptr;
}

} // namespace

GLActiveInfo GLBatch::getActiveAttrib(int32_t contextId, BatchObject* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    // Without a context the result is a value-initialised GLActiveInfo, so its numeric fields are
    // zero.
    return context ? context->getActiveAttrib(objectOf<WebGLProgram>(program), index) : GLActiveInfo {};
}

GLActiveInfo GLBatch::getActiveUniform(int32_t contextId, BatchObject* program, GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context ? context->getActiveUniform(objectOf<WebGLProgram>(program), index) : GLActiveInfo {};
}

GLint GLBatch::getAttribLocation(int32_t contextId, BatchObject* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    // GL also answers -1 for a name that is not an active attribute, so the caller cannot tell the
    // two cases apart by the value.
    return context ? context->getAttribLocation(objectOf<WebGLProgram>(program), name) : -1;
}

std::string GLBatch::getProgramInfoLog(int32_t contextId, BatchObject* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context ? context->getProgramInfoLog(objectOf<WebGLProgram>(program)) : std::string();
}

GLint GLBatch::getProgramParameter(int32_t contextId, BatchObject* program, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    // The fallback is -1, which differs from GL_FALSE (0): a caller that tests for non-zero would
    // take a missing context for success.
    return context ? context->getProgramParameter(objectOf<WebGLProgram>(program), pname) : -1;
}

std::string GLBatch::getShaderInfoLog(int32_t contextId, BatchObject* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context ? context->getShaderInfoLog(objectOf<WebGLShader>(shader)) : std::string();
}

GLint GLBatch::getShaderParameter(int32_t contextId, BatchObject* shader, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context ? context->getShaderParameter(objectOf<WebGLShader>(shader), pname) : -1;
}

GLint GLBatch::getUniformLocation(int32_t contextId, BatchObject* program, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    // Goes through uniformLocationOf, which gives the location as a plain integer that can be
    // returned to the script.
    return context ? context->uniformLocationOf(objectOf<WebGLProgram>(program), name) : -1;
}

bool GLBatch::isBuffer(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    // The && stops at a null context, so an unknown id reads as "not a buffer"; the other is...
    // queries work the same way.
    return context && context->isBuffer(objectOf<WebGLBuffer>(object));
}

bool GLBatch::isFramebuffer(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context && context->isFramebuffer(objectOf<WebGLFramebuffer>(object));
}

bool GLBatch::isProgram(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context && context->isProgram(objectOf<WebGLProgram>(object));
}

bool GLBatch::isRenderbuffer(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context && context->isRenderbuffer(objectOf<WebGLRenderbuffer>(object));
}

bool GLBatch::isShader(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context && context->isShader(objectOf<WebGLShader>(object));
}

bool GLBatch::isTexture(int32_t contextId, BatchObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebGLRenderingContext* context = webGLContext(contextId);
    return context && context->isTexture(objectOf<WebGLTexture>(object));
}

void GLBatch::shaderSource(int32_t contextId, BatchObject* shader, std::string_view source)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The context's shaderSource, so that the batched page's sources pass the
    // same guard (ShaderSourceGuard) as the direct page's. It reads the text
    // up to its first NUL, as this did.
    if (WebGLRenderingContext* context = webGLContext(contextId))
        context->shaderSource(objectOf<WebGLShader>(shader), source);
}

namespace {

// A new BatchObject of `batch` holding `object`, when it is a T.
template <typename T> ObjectRef<BatchObject> holderAs(GLBatch& batch, CoreObject* object)
{
    // The cast comes before the create, so a kind that does not match makes no BatchObject and
    // uses up no id.
    auto* typed = dynamic_cast<T*>(object);
    if (!typed)
        return {};
    ObjectRef<BatchObject> holder = BatchObject::create(batch);
    holder->setObject(ObjectRef<T>(typed));
    return holder;
}

} // namespace

ObjectRef<BatchObject> GLBatch::batchObjectFor(CoreObject* object)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!object)
        return {};
    // Looked up first, because making a holder for an object that already has one would give the
    // page a second BatchObject for the same thing.
    if (auto found = m_holders.find(object); found != m_holders.end())
        return ObjectRef<BatchObject>(found->second);
    // The instantiations share one signature, so the list can hold them as function pointers. Each
    // is tried until one gives a holder: for a WebGLProgram the first two return empty and the
    // third makes it, and a rendering context falls through them all to the empty result.
    for (auto holderOf : { holderAs<WebGLBuffer>, holderAs<WebGLFramebuffer>, holderAs<WebGLProgram>,
             holderAs<WebGLRenderbuffer>, holderAs<WebGLShader>, holderAs<WebGLTexture> }) {
        if (ObjectRef<BatchObject> holder = holderOf(*this, object))
            return holder;
    }
    return {};
}

void GLBatch::objectReleased(BatchObject& holder, CoreObject& object)
{
    // The holder is compared as well as the key, because objectFilled overwrites: if A and then B
    // are filled with the same object, the map names B, and releasing A must leave that entry
    // alone. Erasing by key alone would make batchObjectFor create another holder although B still
    // has the object.
    if (auto found = m_holders.find(&object); found != m_holders.end() && found->second == &holder)
        m_holders.erase(found);
}

} // namespace vorel
