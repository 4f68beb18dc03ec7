// GLBatchContextEntry: how a GL batch stream names one rendering context. The
// entry's id (its slot in the batch's context table) is the number the stream's
// select command (4001) carries.
//
// The rendering context owns its entry and destroys it with itself, which
// frees the id, so a stream can never reach a context that is gone. The entry
// only borrows the context.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"

#include <cstdint>
#include <memory>

namespace vorel {

class GLBatch;
class WebGLRenderingContext;

class GLBatchContextEntry {
public:
    static constexpr uint32_t noId = ~uint32_t(0);

    // An entry for `context` registered in `owner`'s context table; it keeps
    // `owner` alive. `context` owns the entry and outlives it.
    static std::unique_ptr<GLBatchContextEntry> create(GLBatch& owner, WebGLRenderingContext& context);
    // Frees the id and stops being the batch's current entry.
    ~GLBatchContextEntry();
    GLBatchContextEntry(const GLBatchContextEntry&) = delete;
    GLBatchContextEntry& operator=(const GLBatchContextEntry&) = delete;

    uint32_t id() const { return m_id; }
    GLBatch& owner() const { return *m_owner; }
    WebGLRenderingContext* webGLContext() const { return m_webGLContext; }

private:
    GLBatchContextEntry(GLBatch& owner, WebGLRenderingContext& context);

    ObjectRef<GLBatch> m_owner;
    uint32_t m_id { noId };
    WebGLRenderingContext* m_webGLContext;
};

} // namespace vorel
