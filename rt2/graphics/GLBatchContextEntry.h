// GLBatchContextEntry: how a GL batch stream names one rendering context. The
// entry's id (its slot in the batch's context table) is the number the stream's
// select command (4001) carries. An entry names either a WebGL context or a
// 2D context (the one its rendering context's kind gives).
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

class Canvas2DContextBase;
class GLBatch;
class RenderingContextBase;
class WebGLRenderingContext;

class GLBatchContextEntry {
public:
    static constexpr uint32_t noId = ~uint32_t(0);

    // An entry for `context` registered in `owner`'s context table; it keeps
    // `owner` alive. `context` owns the entry and outlives it.
    static std::unique_ptr<GLBatchContextEntry> create(GLBatch& owner, WebGLRenderingContext& context);
    static std::unique_ptr<GLBatchContextEntry> create(GLBatch& owner, Canvas2DContextBase& context);
    // Frees the id and stops being the batch's current entry.
    ~GLBatchContextEntry();
    GLBatchContextEntry(const GLBatchContextEntry&) = delete;
    GLBatchContextEntry& operator=(const GLBatchContextEntry&) = delete;

    uint32_t id() const { return m_id; }
    GLBatch& owner() const { return *m_owner; }
    // Exactly one of the two is set.
    WebGLRenderingContext* webGLContext() const { return m_webGLContext; }
    Canvas2DContextBase* context2D() const { return m_context2D; }
    // The context the entry names, whichever kind it is.
    RenderingContextBase& renderingContext() const;

private:
    GLBatchContextEntry(GLBatch& owner, WebGLRenderingContext* webGL, Canvas2DContextBase* context2D);
    static std::unique_ptr<GLBatchContextEntry> registered(std::unique_ptr<GLBatchContextEntry> entry);

    ObjectRef<GLBatch> m_owner;
    uint32_t m_id { noId };
    WebGLRenderingContext* m_webGLContext;
    Canvas2DContextBase* m_context2D;
};

} // namespace vorel
