// VectorGLBackend: draws what the vector renderer hands it with OpenGL ES 2.
// During a frame it only records calls, path ranges, vertices and uniform
// blocks; flush() uploads the vertices and indices once and issues the draws,
// merging consecutive convex fills (and strokes) with the same paint,
// composite operation, scissor and fringe into one draw, and consecutive
// images from one source with one composite operation into one draw of many
// quads (each quad carries its alpha in its vertices), and consecutive texts
// with one composite operation, alpha and scissor into one draw of their
// quads from the flush's text atlas. A fill of one convex
// path is its fan and its fringe, drawn without the stencil; any other fill
// is a non-zero stencil fill of its own, since separate fills blend one after
// the other where they overlap. A circle comes as an ellipse quad, a convex
// fill of two triangles whose fragments work out their coverage; it merges
// with the other convex fills. Clipped drawing goes into a layer texture
// that is composited onto the target through the stencil of the clip path. Each draw uses the program
// specialised for its paint (VectorGLPrograms), so that a fragment computes
// only what it draws.
//
// Every GL state change goes through GLStateCache; a few caches of the
// backend's own (bound texture, stencil mask and function, blend factors)
// skip redundant calls within one flush.
//
// REQUIRES: main thread only, inside the GL context it was made in.
#pragma once

#include "platform/eagl/GLHandle.h"
#include "rt2/render2d/FragUniforms.h"
#include "rt2/render2d/TextQuads.h"
#include "rt2/render2d/VectorBackendInterface.h"
#include "rt2/render2d/VectorGLProgram.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel {

class VectorGLBackend final : public VectorBackendInterface {
public:
    // NarrowIndices keeps 16-bit indices where 32-bit ones are offered: the
    // form used where OES_element_index_uint is missing, for its tests.
    // GeneralProgram draws everything with the general program instead of
    // the one specialised for each draw: the reference the specialised
    // programs' pixels are held to. FlattenCircles takes no ellipse quads,
    // so that circles are flattened as where OES_standard_derivatives is
    // missing: the reference the ellipse quads' pixels are held to.
    enum Flags : int32_t {
        EdgeAntiAlias = 1,
        StencilStrokes = 2,
        Debug = 4,
        NarrowIndices = 8,
        GeneralProgram = 16,
        FlattenCircles = 32
    };

    // `targetFramebuffer` is the 2D target's framebuffer, `stencilRenderbuffer`
    // the stencil buffer it shares with the clip layer. Nothing GL happens
    // before create().
    VectorGLBackend(int32_t flags, bool yDownMode, GLuint targetFramebuffer, GLuint stencilRenderbuffer);
    ~VectorGLBackend() override;

    bool edgeAntiAlias() const override { return m_flags & EdgeAntiAlias; }
    // With edge anti-aliasing where the fragment shaders have derivatives.
    bool analyticEllipses() const override { return m_ellipses; }
    bool create() override;
    int32_t createTexture(
        VectorTextureType, int32_t width, int32_t height, int32_t imageFlags, const uint8_t* pixels) override;
    bool deleteTexture(int32_t id) override;
    // Replaces rows y to y + height of the texture from `pixels` (whole rows).
    bool updateTexture(int32_t id, int32_t y, int32_t height, const uint8_t* pixels);
    bool getTextureSize(int32_t id, int32_t& width, int32_t& height) const;
    void viewport(float width, float height, float devicePixelRatio) override;
    void flush(bool yDown) override;
    void fill(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe,
        const PathBounds& bounds, const PathCache&) override;
    void stroke(const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe,
        float strokeWidth, const PathCache&) override;
    void clip(const VectorCompositeOperation&, const PathCache&) override;
    void clipPop() override;
    bool clearTarget(const VectorColor& premultiplied) override;
    void text(
        std::unique_ptr<TextCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&) override;
    void image(
        std::unique_ptr<ImageCmd>, const VectorCompositeOperation&, const VectorPaint&, const VectorScissor&) override;

    // The GL name of a texture id, 0 when none.
    GLuint textureName(int32_t id) const;
    // Calls recorded in this frame so far (merged fills count once).
    size_t callCount() const { return m_calls.size(); }
    // Whether indices are 32-bit (OES_element_index_uint) rather than 16-bit.
    bool hasWideIndices() const { return m_indexType == GL_UNSIGNED_INT; }

private:
    enum class CallType : int32_t {
        Fill = 1,
        ConvexFill = 2,
        Stroke = 3,
        ClipPush = 5,
        ClipPop = 6,
        Text = 7,
        Image = 8,
        Clear = 9
    };

    struct DrawCall {
        CallType type { CallType::Fill };
        int32_t record { -1 }; // image record index; text calls: their first record
        GLuint texture { 0 };
        int32_t firstPath { 0 };
        int32_t pathCount { 0 };
        int32_t coverFirst { 0 }; // six cover vertices
        int32_t uniformBlock { 0 };
        std::array<GLenum, 4> blend {};
        int32_t fanFirst { 0 };
        int32_t fanCount { 0 };
        // Convex fills: each path's fan and then its fringe, as triangles.
        int32_t triangleFirst { 0 };
        int32_t triangleCount { 0 };
        int32_t stripFirst { 0 };
        int32_t stripCount { 0 };
        int32_t quadFirst { 0 }; // image calls: their quads in m_imageVertices
        int32_t quadCount { 0 }; // image and text calls: the quads (records) they draw
        std::array<GLfloat, 4> clearColor {}; // Clear calls: premultiplied
        bool ellipses { false }; // convex fills: some paths are ellipse quads
        bool finalized { false };
    };

    // A corner of an image quad: canvas position, texture coordinate, alpha.
    struct ImageVertex {
        float x { 0 };
        float y { 0 };
        float u { 0 };
        float v { 0 };
        float alpha { 0 };
    };

    // How the vertex attributes are fed during a flush.
    enum class ArraySource { Paths, Texts, ImageQuads };

    struct PathRange {
        int32_t fillFirst { 0 };
        int32_t fillCount { 0 };
        int32_t strokeFirst { 0 };
        int32_t strokeCount { 0 };
    };

    struct Texture {
        int32_t id { 0 }; // 0: a free slot
        GLTexture name;
        int32_t width { 0 };
        int32_t height { 0 };
        VectorTextureType type { VectorTextureType::Rgba };
        int32_t flags { 0 };
    };

    struct ClipLayer {
        GLFramebuffer framebuffer;
        GLTexture texture;
        int32_t width { 0 };
        int32_t height { 0 };
        bool active { false };
        bool dirty { false };
        int32_t quadFirst { -1 }; // six screen vertices, -1 until made in this flush
    };

    Texture* findTexture(int32_t id);
    const Texture* findTexture(int32_t id) const;
    bool convertCallPaint(FragUniforms&, GLuint& texture, const VectorPaint&, const VectorScissor&, float width,
        float fringe, float threshold);
    bool hasRoomFor(uint64_t vertices) const;
    // Room for `vertices` more; with 16-bit indices by drawing the recorded
    // calls first when needed. False when they cannot fit at all.
    bool makeRoomFor(uint64_t vertices);
    void recordClipPush(const std::array<GLenum, 4>& blend, const std::vector<std::span<const Vertex>>& outlines);
    void checkError(const char* label) const;
    static std::array<GLenum, 4> blendFor(const VectorCompositeOperation&);
    // `width` is the stroke width the uniforms fade the edges with (the fringe for fills).
    bool canMerge(CallType, const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe,
        float width) const;
    void rememberMergeKey(
        const VectorPaint&, const VectorCompositeOperation&, const VectorScissor&, float fringe, float width);
    void appendPaths(const PathCache&, bool withFill, bool withStroke);
    void finalizeLastCall();
    void appendFans(DrawCall&);
    void appendConvexTriangles(DrawCall&);
    void appendStrip(DrawCall&);
    void ensureClipLayer();

    void setBlend(const std::array<GLenum, 4>&);
    void setUniforms(int32_t block, GLuint texture, bool ellipses = false);
    void bindTexture(GLuint texture);
    void setStencilMask(GLuint mask);
    void setStencilFunc(GLenum func, GLint ref, GLuint mask);
    bool canMergeText(const FragUniforms&, const std::array<GLenum, 4>& blend) const;
    bool canMergeImage(const ImageCmd&, const std::array<GLenum, 4>& blend) const;
    void appendImageQuad(const ImageCmd&, float alpha);

    // Flush steps.
    void drawIndices(GLenum mode, int32_t first, int32_t count);
    void bindVertexArrays();
    void useArraySource(ArraySource);
    void uploadImageQuads();
    void uploadTextQuads();
    // Grows the shared quad indices to the longest image or text run.
    void uploadQuadIndices();
    void drawFill(const DrawCall&);
    void drawConvexFill(const DrawCall&);
    void drawStroke(const DrawCall&);
    void drawClipPush(const DrawCall&);
    void drawClipPop();
    void drawText(const DrawCall&);
    void drawClear(const DrawCall&);
    void drawImage(const DrawCall&);
    void compositeClipLayer();
    void resetFrame();

    int32_t m_flags;
    bool m_yDownMode;
    GLenum m_frontFace;
    GLuint m_targetFramebuffer;
    GLuint m_stencilRenderbuffer;
    GLenum m_indexType { GL_UNSIGNED_SHORT };
    bool m_ellipses { false };

    VectorGLPrograms m_programs;
    bool m_flushYDown { false };
    GLBuffer m_vertexBuffer;
    GLBuffer m_indexBuffer;
    float m_viewSize[2] {};
    std::vector<Texture> m_textures;
    int32_t m_textureCounter { 0 };
    // Textures deleted while recorded calls may still draw them: they go at the end of the flush.
    std::vector<GLTexture> m_retiredTextures;

    std::vector<DrawCall> m_calls;
    std::vector<PathRange> m_paths;
    std::vector<Vertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<uint16_t> m_shortIndices;
    std::vector<FragUniforms> m_uniforms;
    std::vector<std::unique_ptr<TextCmd>> m_textRecords;
    // The flush's texts as quads; their vertices go up once per flush.
    TextQuads m_textQuads;
    GLBuffer m_textVertexBuffer;
    std::vector<std::unique_ptr<ImageCmd>> m_imageRecords;
    // Four corners per image quad, uploaded once per flush; each image call
    // draws its run from its own offset, so its indices are the same pattern
    // for every run (m_quadIndexBuffer, grown to the longest run drawn yet;
    // text runs draw with it too).
    std::vector<ImageVertex> m_imageVertices;
    GLBuffer m_imageVertexBuffer;
    GLBuffer m_quadIndexBuffer;
    int32_t m_quadIndexCapacity { 0 };
    ArraySource m_arraySource { ArraySource::Paths };
    std::vector<DrawCall> m_clipStack;
    std::unique_ptr<ClipLayer> m_clipLayer;

    // Flush-time caches on top of GLStateCache.
    GLuint m_boundTexture { 0 };
    GLuint m_stencilMask { 0xffffffff };
    GLenum m_stencilFunc { GL_ALWAYS };
    GLint m_stencilFuncRef { 0 };
    GLuint m_stencilFuncMask { 0xffffffff };
    std::array<GLenum, 4> m_blend {};

    // What the last fill or stroke was made with, for merging.
    VectorPaint m_lastPaint;
    VectorCompositeOperation m_lastComposite;
    VectorScissor m_lastScissor;
    float m_lastFringe { 0 };
    float m_lastWidth { 0 };
    // The last fill's bounds: a stencilled fill's cover quad.
    PathBounds m_fillBounds;
};

} // namespace vorel
