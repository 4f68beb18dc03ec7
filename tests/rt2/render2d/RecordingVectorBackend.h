// A vector backend that records what the context hands it, for tests of the
// renderer's front end without GL.
#pragma once

#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/TextCmd.h"
#include "rt2/render2d/VectorBackendInterface.h"

#include <string>
#include <vector>

namespace vorel::test {

// One entry for each recorded call. Fields the call does not supply keep their defaults, so a
// "text" entry has a paint but no paths, and a "clip" entry has paths but a default paint.
struct RecordedDraw {
    std::string kind; // "fill", "stroke", "clip", "clipPop", "text", "image"
    VectorPaint paint;
    VectorCompositeOperation composite;
    float strokeWidth { 0 };
    size_t pathCount { 0 };
    // Copies of the cache's vectors, so an entry stays readable after the cache is refilled for
    // the next path.
    std::vector<VectorPath> paths;
    std::vector<Vertex> vertices;
};

class RecordingVectorBackend final : public VectorBackendInterface {
public:
    explicit RecordingVectorBackend(bool antiAlias = true)
        : m_antiAlias(antiAlias)
    {
    }

    bool edgeAntiAlias() const override { return m_antiAlias; }
    bool analyticEllipses() const override { return ellipses; }
    bool create() override { return createSucceeds; }
    // Ids count up from 1, so 0 is never handed out. The texture type is ignored: non-null
    // `pixels` must hold 4 bytes per texel, so a 2 x 3 texture copies 24 bytes. With null `pixels`
    // the texture is still recorded, its pixel vector empty.
    int32_t createTexture(
        VectorTextureType, int32_t width, int32_t height, int32_t flags, const uint8_t* pixels) override
    {
        Texture texture { ++lastTextureId, width, height, flags, {} };
        // Widened before multiplying, so the byte count is not computed in 32-bit int.
        if (pixels)
            texture.pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
        textures.push_back(texture);
        return texture.id;
    }
    // Only logs the id: the entry in `textures` stays, and an unknown or repeated id also returns
    // true.
    bool deleteTexture(int32_t id) override
    {
        deletedTextures.push_back(id);
        return true;
    }
    void viewport(float, float, float) override { }
    // Takes a place in `draws` like any draw, so it counts towards the size and shows where
    // flushes fell between draws.
    void flush(bool) override { note("flush"); }
    // The scissor, the unnamed float and the bounds are dropped; a test cannot check them here.
    void fill(const VectorPaint& paint, const VectorCompositeOperation& composite, const VectorScissor&, float,
        const PathBounds&, const PathCache& cache) override
    {
        record("fill", paint, composite, 0, cache);
    }
    void stroke(const VectorPaint& paint, const VectorCompositeOperation& composite, const VectorScissor&, float,
        float width, const PathCache& cache) override
    {
        record("stroke", paint, composite, width, cache);
    }
    void clip(const VectorCompositeOperation& composite, const PathCache& cache) override
    {
        record("clip", {}, composite, 0, cache);
    }
    void clipPop() override { note("clipPop"); }
    // Recorded as the fill it stands for, so that what a context hands over
    // does not depend on the size of the frame.
    bool clearTarget(const VectorColor&) override { return false; }
    // The command is owned by the parameter and destroyed with it, never rendered, so only its
    // paint and composite operation can be checked.
    void text(std::unique_ptr<TextCmd>, const VectorCompositeOperation& composite, const VectorPaint& paint,
        const VectorScissor&) override
    {
        note("text", paint, composite);
    }
    void image(std::unique_ptr<ImageCmd>, const VectorCompositeOperation& composite, const VectorPaint& paint,
        const VectorScissor&) override
    {
        note("image", paint, composite);
    }

    struct Texture {
        int32_t id;
        int32_t width;
        int32_t height;
        int32_t flags;
        std::vector<uint8_t> pixels;
    };

    bool createSucceeds { true };
    bool ellipses { false }; // takes ellipse quads
    int32_t lastTextureId { 0 };
    std::vector<Texture> textures;
    std::vector<int32_t> deletedTextures;
    // In call order, and never emptied here; a test looking at a later phase has to clear it or
    // remember its size.
    std::vector<RecordedDraw> draws;

private:
    void note(const char* kind, const VectorPaint& paint = {}, const VectorCompositeOperation& composite = {})
    {
        RecordedDraw draw;
        draw.kind = kind;
        draw.paint = paint;
        draw.composite = composite;
        draws.push_back(draw);
    }
    void record(const char* kind, const VectorPaint& paint, const VectorCompositeOperation& composite, float width,
        const PathCache& cache)
    {
        RecordedDraw draw;
        draw.kind = kind;
        draw.paint = paint;
        draw.composite = composite;
        draw.strokeWidth = width;
        draw.pathCount = cache.paths.size();
        draw.paths = cache.paths;
        draw.vertices = cache.vertices;
        draws.push_back(draw);
    }

    bool m_antiAlias;
};

} // namespace vorel::test
