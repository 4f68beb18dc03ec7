// VectorRenderer: the 2D context's handle on the vector path renderer. It
// makes the GLES2 backend and the VectorContext on it, and forwards the 2D
// context's operations to the context. All setters act on the top state.
//
// REQUIRES: main thread only, with the 2D GL context current for creation,
// every drawing operation, endFrame and destruction.
#pragma once

#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/TextCmd.h"
#include "rt2/render2d/VectorContext.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorel {

class VectorRenderer {
public:
    // The backend flags the 2D context uses: edge anti-aliasing, stencilled
    // strokes and GL error checks.
    static constexpr int32_t backendFlags = 7;

    // A renderer drawing into `framebuffer`, whose stencil is
    // `stencilRenderbuffer`; null when the program does not build (logged).
    static std::unique_ptr<VectorRenderer> create(bool yDownMode, GLuint framebuffer, GLuint stencilRenderbuffer);

    void beginFrame(float width, float height, float devicePixelRatio)
    {
        m_context->beginFrame(width, height, devicePixelRatio);
    }
    void endFrame(bool yDown) { m_context->endFrame(yDown); }

    void save() { m_context->save(); }
    void restore() { m_context->restore(); }

    void scale(float sx, float sy) { m_context->scale(sx, sy); }
    void rotate(float angle) { m_context->rotate(angle); }
    void translate(float tx, float ty) { m_context->translate(tx, ty); }
    void transform(float a, float b, float c, float d, float e, float f) { m_context->transform(a, b, c, d, e, f); }
    void setTransform(float a, float b, float c, float d, float e, float f)
    {
        m_context->setTransform(a, b, c, d, e, f);
    }

    void setFillColor(uint32_t rgba) { m_context->setFillColor(rgba); }
    void setStrokeColor(uint32_t rgba) { m_context->setStrokeColor(rgba); }
    void setFillPaint(int32_t type, const void* buffer, size_t byteLength)
    {
        m_context->setFillPaint(type, buffer, byteLength);
    }
    void setStrokePaint(int32_t type, const void* buffer, size_t byteLength)
    {
        m_context->setStrokePaint(type, buffer, byteLength);
    }
    void setLineWidth(float width) { m_context->setLineWidth(width); }
    float getLineWidth() const { return m_context->getLineWidth(); }
    void setLineCap(int32_t cap) { m_context->setLineCap(cap); }
    void setGlobalAlpha(float alpha) { m_context->setGlobalAlpha(alpha); }
    void setCompositeOperation(int32_t index) { m_context->setCompositeOperation(index); }

    void beginPath() { m_context->beginPath(); }
    void moveTo(float x, float y) { m_context->moveTo(x, y); }
    void lineTo(float x, float y) { m_context->lineTo(x, y); }
    void quadTo(float cx, float cy, float x, float y) { m_context->quadTo(cx, cy, x, y); }
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
    {
        m_context->bezierTo(c1x, c1y, c2x, c2y, x, y);
    }
    void arc(bool anticlockwise, float cx, float cy, float r, float a0, float a1)
    {
        m_context->arc(anticlockwise, cx, cy, r, a0, a1);
    }
    void rect(float x, float y, float w, float h) { m_context->rect(x, y, w, h); }
    void closePath() { m_context->closePath(); }

    void fill() { m_context->fill(); }
    void stroke() { m_context->stroke(); }
    void clip() { m_context->clip(); }
    void fillRect(float x, float y, float w, float h) { m_context->fillRect(x, y, w, h); }
    void clearRect(float x, float y, float w, float h) { m_context->clearRect(x, y, w, h); }
    // The renderer takes the record and draws it at the end of the frame.
    void drawText(std::unique_ptr<TextCmd> record) { m_context->drawText(std::move(record)); }
    void drawImage(std::unique_ptr<ImageCmd> record) { m_context->drawImage(std::move(record)); }

    VectorContext& context() const { return *m_context; }

private:
    explicit VectorRenderer(std::unique_ptr<VectorContext> context)
        : m_context(std::move(context))
    {
    }

    std::unique_ptr<VectorContext> m_context;
};

} // namespace vorel
