// VectorContext: the vector path renderer's state and operations. It keeps a
// stack of 32 drawing states, the current path as commands already in device
// space, and two caches of flattened paths (the current path's and a scratch
// one for fillRect and clearRect). Drawing operations tessellate at once and
// hand the result to the backend, which draws the frame at endFrame(). A
// path that is one whole circle is filled as an ellipse quad instead where
// the backend can draw one (PathTessellator::expandEllipse).
//
// Outside a frame (beginFrame .. endFrame) the owner calls no drawing operation.
// REQUIRES: main thread only, inside the GL context the backend was made in.
#pragma once

#include "rt2/render2d/PathCache.h"
#include "rt2/render2d/PathTessellator.h"
#include "rt2/render2d/VectorBackendInterface.h"
#include "rt2/render2d/VectorTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorel {

class TextCmd;
struct ImageCmd;

class VectorContext {
public:
    static constexpr int32_t maxStates = 32;
    // The most command values (floats) a path records between two draws of
    // a frame: enough for a path of PathTessellator::maxPathPoints lines,
    // which is all it could flatten to. Later commands of the path are dropped.
    static constexpr size_t maxPathCommandValues = 3 * PathTessellator::maxPathPoints;

    // A context drawing through `backend`; null when the backend's create()
    // fails or memory runs out.
    static std::unique_ptr<VectorContext> create(std::unique_ptr<VectorBackendInterface> backend);
    // Deletes the gradient texture, then the backend.
    ~VectorContext();
    VectorContext(const VectorContext&) = delete;
    VectorContext& operator=(const VectorContext&) = delete;

    // The state stack starts again from one reset state; tolerances follow the ratio.
    void beginFrame(float width, float height, float devicePixelRatio);
    // Drops the commands (the flattened current path stays) and draws the frame.
    void endFrame(bool yDown);

    // A copy of the top state; nothing when 32 states are in use.
    void save();
    // Pops the top state's clip; then the top state unless it is the last one.
    void restore();
    void reset();

    void scale(float sx, float sy);
    void rotate(float angle);
    void translate(float tx, float ty);
    void transform(float a, float b, float c, float d, float e, float f);
    void setTransform(float a, float b, float c, float d, float e, float f);

    void setFillColor(uint32_t rgba);
    void setStrokeColor(uint32_t rgba);
    // A gradient buffer (see GradientBake.h) of `byteLength` bytes; a buffer
    // shorter than its header, or a type other than 0 or 1, sets no paint.
    // Each gradient paint has a texture of its own, kept while a state of the
    // stack holds the paint.
    void setFillPaint(int32_t type, const void* buffer, size_t byteLength);
    void setStrokePaint(int32_t type, const void* buffer, size_t byteLength);
    void setLineWidth(float width);
    float getLineWidth() const;
    void setLineCap(int32_t cap); // 1 round, 2 square, anything else butt
    void setGlobalAlpha(float alpha);
    void setCompositeOperation(int32_t index); // the 2D composite code - 1

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void arc(bool anticlockwise, float cx, float cy, float r, float a0, float a1);
    void rect(float x, float y, float w, float h);
    void closePath();

    void fill();
    void stroke();
    void clip();
    void fillRect(float x, float y, float w, float h);
    void clearRect(float x, float y, float w, float h);
    void drawText(std::unique_ptr<TextCmd>);
    void drawImage(std::unique_ptr<ImageCmd>);

    // For inspection.
    const std::vector<float>& commands() const { return m_commands; }
    int32_t stateCount() const { return m_stateCount; }
    const VectorState& state() const { return m_states[size_t(m_stateCount > 0 ? m_stateCount - 1 : 0)]; }
    const PathCache& currentCache() const { return m_cache; }
    const TessellationTolerances& tolerances() const { return m_tolerances; }
    VectorBackendInterface& backend() const { return *m_backend; }

private:
    explicit VectorContext(std::unique_ptr<VectorBackendInterface>);
    VectorState& top() { return m_states[size_t(m_stateCount - 1)]; }
    void appendCommands(const float* values, size_t count);
    void flattenCurrentPath();
    void logPathCut(const char* what);
    bool makeGradientPaint(int32_t type, const void* buffer, size_t byteLength, VectorPaint& paint);
    // Deletes the gradient textures that no state in use holds as its fill or
    // stroke paint any more.
    void releaseUnusedGradients();
    VectorPaint fillPaintForDrawing() const;
    void fillRectangle(float x, float y, float w, float h, const VectorPaint&, const VectorCompositeOperation&);
    // Whether the rectangle, in the current transform, covers the whole frame
    // with `paint` so that nothing under it shows: then it is a clear.
    bool replacesFrame(float x, float y, float w, float h, const VectorPaint&, const VectorCompositeOperation&) const;
    // The current path is one whole circle and nothing else.
    bool isLoneCircle() const;
    // Fills the current path as an ellipse quad where it is a lone circle the
    // backend can draw that way; false when it is to be flattened instead.
    bool fillCircle(const VectorPaint&);

    std::unique_ptr<VectorBackendInterface> m_backend;
    bool m_edgeAntiAlias { false };
    std::vector<float> m_commands;
    float m_lastCommandX { 0 };
    float m_lastCommandY { 0 };
    std::array<VectorState, maxStates> m_states {};
    int32_t m_stateCount { 0 };
    PathCache m_cache;
    PathCache m_scratchCache;
    TessellationTolerances m_tolerances;
    float m_devicePixelRatio { 1 };
    float m_frameWidth { 0 };
    float m_frameHeight { 0 };
    std::vector<int32_t> m_gradientTextures; // textures of the gradient paints made and not yet released
    int32_t m_flattenedCommands { 0 };
    // A full-turn arc() that began the path, with its centre and axes in
    // device space; the path is that circle while no command but a close
    // follows it.
    struct PathCircle {
        float cx { 0 };
        float cy { 0 };
        std::array<float, 4> axes {};
        size_t commandEnd { 0 }; // the commands' size after the arc
        bool filled { false }; // drawn as a quad, its commands not flattened
    };
    std::optional<PathCircle> m_circle;
    // The current path lost commands or points: logged once per path.
    bool m_pathCutLogged { false };
};

} // namespace vorel
