/*
 * Counts the live contexts, numbers them, and keeps the canvas and the collector informed about
 * each.
 */
#include "rt2/graphics/RenderingContextBase.h"

#include "rt2/base/MainThread.h"

#include <atomic>

namespace vorel {

namespace {

std::atomic<uint32_t> s_nextContextId { 0 };
size_t s_liveCount { 0 };

} // namespace

RenderingContextBase::RenderingContextBase(const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t kind)
    : m_runtime(runtime)
    , m_canvas(canvas)
    , m_kind(kind)
    , m_id(s_nextContextId.fetch_add(1))
{
    ++s_liveCount;
}

RenderingContextBase::~RenderingContextBase()
{
    --s_liveCount;
    // m_canvas is released only after this body, so the canvas is still held during the call; the
    // derived part of the context is already gone.
    if (m_canvas)
        m_canvas->contextDestroyed(*this);
}

size_t RenderingContextBase::liveCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_liveCount;
}

void RenderingContextBase::surfaceSized(uint32_t width, uint32_t height, size_t bytesPerPixel)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(size_t(width), size_t(height), &bytes)
        || __builtin_mul_overflow(bytes, bytesPerPixel, &bytes))
        return; // no such surface is ever made
    // Surfaces of 100, 60 and 150 bytes in turn report 100, nothing and 50: shrinking takes
    // nothing back.
    if (bytes <= m_reportedSurfaceBytes)
        return;
    reportExtraMemory(bytes - m_reportedSurfaceBytes);
    m_reportedSurfaceBytes = bytes;
}

} // namespace vorel
