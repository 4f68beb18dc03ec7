// GLBatchExecutor: walks a run of the GL batch command stream, finding each
// command in the command table, checking that it fits in the run and handing
// its operands to the row's handler on the selected context.
#include "rt2/graphics/GLBatchExecutor.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/Canvas2DContextBase.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/GLBatchContextEntry.h"
#include "rt2/graphics/GLBatchOperands.h"

#include <cstring>

namespace vorel {

// A null buffer counts as zero words, and trailing bytes short of a word are dropped: 10 bytes
// give 2 words.
GLBatchExecutor::GLBatchExecutor(GLBatch& batch, const void* words, size_t byteLength)
    : m_batch(batch)
    , m_bytes(static_cast<const unsigned char*>(words))
    , m_bufferWords(words ? byteLength / 4 : 0)
{
    VOREL_ASSERT_MAIN_THREAD();
}

uint32_t GLBatchExecutor::word(size_t index) const
{
    VOREL_ASSERT(index < m_end && "read a word past the run; check the command's length first");
    uint32_t value;
    // Copying the bytes means the buffer need not be aligned for uint32_t.
    std::memcpy(&value, m_bytes + index * 4, sizeof value);
    return value;
}

size_t GLBatchExecutor::stringLength(size_t index, std::string& text) const
{
    if (index >= m_end)
        return 0;
    const unsigned char* start = m_bytes + index * 4;
    // The search stops at the end of the run, so a NUL further on in the buffer does not count.
    const auto* nul = static_cast<const unsigned char*>(std::memchr(start, 0, (m_end - index) * 4));
    if (!nul)
        return 0;
    const auto byteLength = size_t(nul - start);
    text.assign(reinterpret_cast<const char*>(start), byteLength);
    // The added word makes room for the NUL: "abc" takes 1 word, "abcd" takes 2. Even an empty
    // string takes 1, which leaves 0 free to mean failure.
    return byteLength / 4 + 1;
}

size_t GLBatchExecutor::commandLength(const GLBatchCommand& command, std::string& text) const
{
    const size_t left = m_end - m_position;
    if (left < command.fixedWords)
        return 0;
    // Summed in 64 bits, because a count near the u32 maximum could wrap a 32-bit size_t and pass
    // the check below.
    uint64_t length = command.fixedWords;
    // The count is the last fixed word. With the shape "n" there are 2 fixed words, so a count of
    // 9 makes 11.
    if (command.hasCountedTail)
        length += word(m_position + command.fixedWords - 1);
    else if (command.hasString) {
        const size_t stringWords = stringLength(m_position + command.fixedWords, text);
        if (!stringWords)
            return 0;
        length += stringWords;
    }
    return length <= left ? size_t(length) : 0;
}

void GLBatchExecutor::run(int32_t count)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (count < 1) {
        if (count < 0)
            log(LogLevel::Error, "glbatch: bad word count %d", count);
        return;
    }
    // Set before any call to word(), which asserts against it.
    m_end = size_t(count);
    if (m_end > m_bufferWords) {
        log(LogLevel::Error, "glbatch: word count %d is more than the buffer's %zu words", count, m_bufferWords);
        m_end = m_bufferWords;
    }
    if (!m_end)
        return;
    // The selection left by an earlier run carries over. Having none is logged only if the first
    // command does not select one itself.
    GLBatchContextEntry* entry = m_batch.currentEntry();
    if (!entry && word(0) != GLBatchCommandId::selectContext)
        log(LogLevel::Error, "glbatch: gl context is lost");
    useEntry(entry);

    std::string text;
    while (m_position < m_end) {
        const uint32_t id = word(m_position);
        const GLBatchCommand* command = findGLBatchCommand(id);
        if (!command) {
            log(LogLevel::Debug, "glbatch unknown command: %u", id);
            return;
        }
        // Keeps a command without a string from seeing the text of the one before.
        text.clear();
        const size_t length = commandLength(*command, text);
        if (!length) {
            log(LogLevel::Error, "glbatch: command %u at word %zu runs past the end of the stream", id, m_position);
            return;
        }
        // The length check above has already covered the operand read here, given that the row's
        // shape has one.
        if (command->target == GLBatchTarget::Selection) {
            selectContext(word(m_position + 1));
        } else if (command->run
            && ((command->target == GLBatchTarget::WebGL && m_webGL)
                || (command->target == GLBatchTarget::Canvas2D && m_context2D))) {
            command->run(GLBatchOperands(m_batch, m_webGL, m_context2D, m_bytes + m_position * 4, length, text));
        }
        // Commands that were stepped over advance too. The length is at least 1 and at most what
        // is left, so the loop ends without passing m_end.
        m_position += length;
    }
}

void GLBatchExecutor::selectContext(uint32_t id)
{
    GLBatchContextEntry* entry = m_batch.contextEntry(id);
    // Stored even when null, so later runs also start from this selection.
    m_batch.setCurrentEntry(entry);
    useEntry(entry);
    if (!entry)
        log(LogLevel::Error, "glbatch: gl context is lost");
}

void GLBatchExecutor::useEntry(GLBatchContextEntry* entry)
{
    // Both views are replaced before m_context lets go of the previous context, so they never
    // outlast the reference that holds it.
    m_webGL = entry ? entry->webGLContext() : nullptr;
    m_context2D = entry ? entry->context2D() : nullptr;
    m_context = entry ? ObjectRef<RenderingContextBase>(&entry->renderingContext()) : ObjectRef<RenderingContextBase>();
}

} // namespace vorel
