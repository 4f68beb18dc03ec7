// GLBatch: the native end of the GL batch command stream. Scripts write WebGL
// and 2D canvas calls as fixed-layout commands into one word buffer and hand it over in one
// call (execute); the batch runs it in place on the rendering contexts the
// commands select. Objects that the stream creates are named by BatchObject
// ids, contexts by the ids of their GLBatchContextEntry; both are slots of the
// batch's handle tables.
//
// The synchronous operations answer the calls a script needs a result from at
// once, each on the context whose batch id the script passes, through that
// context's own operation: a page gets the answer and the GL errors that the
// direct call gives, on the context it asked.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/HandleTable.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLStateCache.h"

#include <GLES2/gl2.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel {

class BatchObject;
class GLBatchContextEntry;
class WebGLRenderingContext;

class GLBatch final : public CoreObject {
public:
    // Words of the buffer the writer makes; the executor takes any size.
    static constexpr size_t bufferWords = 80000;
    // The most BatchObjects one createBatchObjects call makes.
    static constexpr int32_t maxBatchObjectsPerCall = 10000;

    static ObjectRef<GLBatch> create();
    ~GLBatch() override;

    // Runs the first `count` 32-bit words of the `byteLength` bytes at `words`.
    void execute(const void* words, size_t byteLength, int32_t count);
    // `count` new empty BatchObjects, with one reference each; none for a
    // count below 1 or above maxBatchObjectsPerCall.
    std::vector<ObjectRef<BatchObject>> createBatchObjects(int32_t count);
    // The batch id of `context`, registering it on first use; 0 when it is
    // not a rendering context the stream can draw on.
    uint32_t getContextBatchId(CoreObject* context);

    // Synchronous operations on the context with batch id `contextId`; an id
    // that names no WebGL context is logged and answers as a null object.
    void bindBuffer(int32_t contextId, GLenum target, BatchObject* buffer);
    GLActiveInfo getActiveAttrib(int32_t contextId, BatchObject* program, GLuint index);
    GLActiveInfo getActiveUniform(int32_t contextId, BatchObject* program, GLuint index);
    GLint getAttribLocation(int32_t contextId, BatchObject* program, const std::string& name);
    std::string getProgramInfoLog(int32_t contextId, BatchObject* program);
    GLint getProgramParameter(int32_t contextId, BatchObject* program, GLenum pname);
    std::string getShaderInfoLog(int32_t contextId, BatchObject* shader);
    GLint getShaderParameter(int32_t contextId, BatchObject* shader, GLenum pname);
    GLint getUniformLocation(int32_t contextId, BatchObject* program, const std::string& name);
    bool isBuffer(int32_t contextId, BatchObject* object);
    bool isFramebuffer(int32_t contextId, BatchObject* object);
    bool isProgram(int32_t contextId, BatchObject* object);
    bool isRenderbuffer(int32_t contextId, BatchObject* object);
    bool isShader(int32_t contextId, BatchObject* object);
    bool isTexture(int32_t contextId, BatchObject* object);
    void shaderSource(int32_t contextId, BatchObject* shader, std::string_view source);

    // The BatchObject that stands for the WebGL object `object` (which a
    // context answered, e.g. a binding from getParameter), so that the page
    // gets back the object it made. One is made, holding it, when none does
    // (the page's was collected); null when `object` is no WebGL object.
    ObjectRef<BatchObject> batchObjectFor(CoreObject* object);
    // Kept by BatchObject: which BatchObject holds which WebGL object.
    void objectFilled(BatchObject& holder, CoreObject& object) { m_holders[&object] = &holder; }
    void objectReleased(BatchObject& holder, CoreObject& object);

    // The tables, for BatchObject, GLBatchContextEntry and the executor.
    uint32_t addObject(BatchObject& object) { return m_objects.add(&object); }
    void removeObject(uint32_t id) { m_objects.remove(id); }
    BatchObject* object(uint32_t id) const { return m_objects.getAs<BatchObject>(id); }
    uint32_t addContextEntry(GLBatchContextEntry& entry) { return m_contexts.add(&entry); }
    void removeContextEntry(GLBatchContextEntry& entry);
    GLBatchContextEntry* contextEntry(uint32_t id) const { return m_contexts.getAs<GLBatchContextEntry>(id); }
    GLBatchContextEntry* currentEntry() const { return m_currentEntry; }
    void setCurrentEntry(GLBatchContextEntry* entry) { m_currentEntry = entry; }

private:
    GLBatch() = default;

    // The WebGL context of entry `contextId`; logged and null without one.
    WebGLRenderingContext* webGLContext(int32_t contextId) const;

    // Borrowed: the entry's context destroys it, clearing this first.
    GLBatchContextEntry* m_currentEntry { nullptr };
    HandleTable m_objects;
    HandleTable m_contexts;
    // Borrowed both ways: a BatchObject removes its entry before it lets go.
    std::unordered_map<const CoreObject*, BatchObject*> m_holders;
};

} // namespace vorel
