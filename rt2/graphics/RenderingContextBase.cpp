#include "rt2/graphics/RenderingContextBase.h"

#include <atomic>

namespace vorel {

namespace {

std::atomic<uint32_t> s_nextContextId { 0 };

} // namespace

RenderingContextBase::RenderingContextBase(const RenderingRuntime& runtime, RenderingCanvas* canvas, uint32_t kind)
    : m_runtime(runtime)
    , m_canvas(canvas)
    , m_kind(kind)
    , m_id(s_nextContextId.fetch_add(1))
{
}

RenderingContextBase::~RenderingContextBase()
{
    if (m_canvas)
        m_canvas->contextDestroyed(*this);
}

} // namespace vorel
