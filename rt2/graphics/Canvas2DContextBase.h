// Canvas2DContextBase: the 2D canvas context (kind 0) as graphics knows it:
// the operations the GL batch stream's 2D commands (3001 to 3042) run, and the
// batch entry that names the context in a stream. The context itself,
// CanvasRenderingContext2D, draws with the vector renderer one layer up
// (rt2/render2d) and implements every operation here.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/graphics/GLBatchContextEntry.h"
#include "rt2/graphics/RenderingContextBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class Image;

class Canvas2DContextBase : public RenderingContextBase {
public:
    // Destroys the batch entry (freeing its id) if the context still has one.
    ~Canvas2DContextBase() override = default;

    // The entry that names this context in a GL batch stream, or null. The
    // context owns it; a new one replaces (and destroys) the old one.
    GLBatchContextEntry* batchEntry() const { return m_batchEntry.get(); }
    void setBatchEntry(std::unique_ptr<GLBatchContextEntry> entry) { m_batchEntry = std::move(entry); }

    virtual void rotate(float angle) = 0;
    virtual void scale(float sx, float sy) = 0;
    virtual void translate(float tx, float ty) = 0;
    virtual void transform(float a, float b, float c, float d, float e, float f) = 0;
    virtual void setTransform(float a, float b, float c, float d, float e, float f) = 0;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void beginPath() = 0;
    virtual void closePath() = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void fill() = 0;
    virtual void stroke() = 0;
    virtual void clip() = 0;
    virtual void bezierCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
    virtual void quadraticCurveTo(float cx, float cy, float x, float y) = 0;
    virtual void arc(bool anticlockwise, float x, float y, float radius, float startAngle, float endAngle) = 0;
    virtual void rect(float x, float y, float width, float height) = 0;
    virtual void fillRect(float x, float y, float width, float height) = 0;
    virtual void clearRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void setFontPath(const std::string& path) = 0;
    virtual void setFontInfo(float size, bool bold, bool italic) = 0;
    virtual void setTextBaseline(const std::string& name) = 0;
    virtual void setTextAlign(const std::string& name) = 0;
    virtual void fillText(const std::string& text, float x, float y) = 0;
    virtual void strokeText(const std::string& text, float x, float y) = 0;
    virtual void setGlobalAlpha(float alpha) = 0;
    virtual void setFillColor(uint32_t rgba) = 0;
    virtual void setStrokeColor(uint32_t rgba) = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setLineCap(int32_t cap) = 0;
    // (image, dx, dy), (image, dx, dy, dw, dh) and the nine-value form; a null
    // image is logged and draws nothing.
    virtual void drawImage(Image* image, float dx, float dy) = 0;
    virtual void drawImage(Image* image, float dx, float dy, float dw, float dh) = 0;
    virtual void drawImage(Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh)
        = 0;
    // Change one side of the surface only (no flush, unlike resize()).
    virtual void setWidth(uint32_t width) = 0;
    virtual void setHeight(uint32_t height) = 0;

protected:
    Canvas2DContextBase(const RenderingRuntime& runtime, RenderingCanvas* canvas)
        : RenderingContextBase(runtime, canvas, Context2D)
    {
    }

    // The derived context destroys the entry first among its parts.
    void destroyBatchEntry() { m_batchEntry = nullptr; }

private:
    std::unique_ptr<GLBatchContextEntry> m_batchEntry;
};

} // namespace vorel
