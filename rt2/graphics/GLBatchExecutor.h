// GLBatchExecutor: runs one buffer of the GL batch command stream in place.
//
// A command is an id word and its operands; its row in the command table
// (GLBatchCommandTable) gives its length, save for strings (NUL-terminated
// UTF-8 padded to whole words) and the 2D drawImage's operand count, and the
// handler that runs it. The run never reads past the words the script said it wrote
// nor past the buffer: a command that would is dropped with the rest of the
// run. An unknown id ends the run; a bad object id skips its command.
//
// WebGL commands run on a selected WebGL context and 2D commands on a selected
// 2D context; a command for the other kind of context is stepped over, and so
// is every command after the selection of a context that has gone, up to the
// next selection.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/GLBatchCommandTable.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorel {

class Canvas2DContextBase;
class GLBatch;
class GLBatchContextEntry;

class GLBatchExecutor {
public:
    // `words` is borrowed for the executor's life.
    GLBatchExecutor(GLBatch& batch, const void* words, size_t byteLength);

    // Runs the first `count` words.
    void run(int32_t count);

private:
    uint32_t word(size_t index) const;
    // Words `command` at m_position takes (its string's text left in
    // `text`), or 0 when it would run past the end of the run.
    size_t commandLength(const GLBatchCommand& command, std::string& text) const;
    // Words of the NUL-terminated string starting at word `index`; 0 when it
    // has no NUL before the end of the run.
    size_t stringLength(size_t index, std::string& text) const;

    // Selects the context with batch id `id` (none when it has gone) for the
    // commands up to the next selection.
    void selectContext(uint32_t id);

    GLBatch& m_batch;
    const unsigned char* m_bytes;
    size_t m_bufferWords;
    size_t m_end { 0 };
    size_t m_position { 0 };
    // Makes `entry`'s context (or none) the run's context.
    void useEntry(GLBatchContextEntry* entry);

    // Held for the run, so that no command can destroy the context under it;
    // one of the two views below is set with it.
    ObjectRef<RenderingContextBase> m_context;
    WebGLRenderingContext* m_webGL { nullptr };
    Canvas2DContextBase* m_context2D { nullptr };
};

} // namespace vorel
