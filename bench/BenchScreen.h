// The GL benchmarks' screen: an offscreen Mesa context (surfaceless EGL) on a
// headless drawable of `width` x `height`, with the screen metrics set to that
// view. Going, it makes its context current (so that its GL objects are freed
// there, whichever context a benchmark left current) and resets the metrics.
#pragma once

#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/iOSGLContext.h"

#include <cstdlib>
#include <memory>

namespace vorel::bench {

class BenchScreen {
public:
    BenchScreen(int width, int height)
        : m_drawable(width, height)
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        ScreenMetrics::reset(nullptr);
        ScreenMetrics::setViewSize(float(width), float(height), 1);
        m_context = iOSGLContext::create();
        if (m_context && !m_context->attachDrawableStorage(m_drawable))
            m_context = nullptr;
    }
    ~BenchScreen()
    {
        if (m_context)
            m_context->makeCurrent();
        m_context = nullptr;
        ScreenMetrics::reset(nullptr);
    }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;

    // Null when Mesa gave no OpenGL ES 2 context.
    iOSGLContext* context() const { return m_context.get(); }
    HeadlessDrawable& drawable() { return m_drawable; }

private:
    HeadlessDrawable m_drawable;
    std::unique_ptr<iOSGLContext> m_context;
};

} // namespace vorel::bench
