// The GLES2 backend of the vector renderer: its GL objects, its textures, and
// the recording of calls during a frame (VectorGLBackendFlush.cpp draws them).
// A call that cannot be recorded whole (memory, or the frame's vertex limit)
// is rolled back and dropped.
#include "rt2/render2d/VectorGLBackend.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TextureSampling.h"
#include "rt2/render2d/ImageCmd.h"
#include "rt2/render2d/TextCmd.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

namespace vorel {

namespace {

// The vertices one frame may address: 32-bit indices reach far beyond what a
// frame can upload; 16-bit ones stop at 65,536 instead of wrapping.
constexpr uint64_t maxWideVertices = uint64_t(1) << 26;
// Compared with a vertex count, not an index: 65,536 vertices have 65,535 as their last index,
// which still fits 16 bits.
constexpr uint64_t maxShortVertices = uint64_t(1) << 16;
// Cover quad and clip-layer quad that a call may add at finalisation.
constexpr uint64_t extraVertices = 12;
// The longest run of image or text quads one draw takes: its 16-bit indices
// reach 4 x 16,384 - 1. A longer run goes on in a new call.
constexpr int32_t maxQuadsPerDraw = 16384;

// What an image record draws from, for merging: the image or texture object
// it holds. Null for a pixel upload's own texture, which no other record shares.
const void* imageSource(const ImageCmd& record)
{
    if (record.texture != -1)
        return nullptr;
    // The pointer serves as an identity to compare, so its type is dropped and nothing reads
    // through it. A texture object wins over an image when a record holds both.
    if (record.textureObject)
        return record.textureObject.get();
    return record.image.get();
}

// A power of two has a single bit set, which subtracting one clears: 64 & 63 is 0, while 96 & 95
// leaves 64. Zero would pass the bit test, so it is ruled out first along with negative sizes.
bool isPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Translates one factor of a composite operation. GL_INVALID_ENUM is not a blend factor but the
// mark for an unknown value; blendFor looks for it and must replace it before the result reaches a
// draw call.
GLenum glBlendFactor(int32_t factor)
{
    switch (factor) {
    case BlendZero:
        return GL_ZERO;
    case BlendOne:
        return GL_ONE;
    case BlendSrcColor:
        return GL_SRC_COLOR;
    case BlendOneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendDstColor:
        return GL_DST_COLOR;
    case BlendOneMinusDstColor:
        return GL_ONE_MINUS_DST_COLOR;
    case BlendSrcAlpha:
        return GL_SRC_ALPHA;
    case BlendOneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendDstAlpha:
        return GL_DST_ALPHA;
    case BlendOneMinusDstAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendSrcAlphaSaturate:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_INVALID_ENUM;
    }
}

// Whether two paints colour the same pixels: byte for byte the same, or one
// colour each (no image, inner and outer colour the same), whatever the
// transforms and extents that only a gradient or an image would read.
bool samePixels(const VectorPaint& a, const VectorPaint& b)
{
    // A byte comparison can only err towards "different", through padding or 0.0 against -0.0.
    // That costs a merge and leaves the picture as it was.
    if (std::memcmp(&a, &b, sizeof a) == 0)
        return true;
    auto oneColour = [](const VectorPaint& paint) {
        return paint.image == 0 && std::memcmp(&paint.innerColor, &paint.outerColor, sizeof paint.innerColor) == 0;
    };
    return oneColour(a) && oneColour(b) && std::memcmp(&a.innerColor, &b.innerColor, sizeof a.innerColor) == 0;
}

// Looks for the name as a whole word in the space-separated extension list. It needs a current GL
// context; without one the list may be null, which counts as not supported.
bool hasExtension(std::string_view name)
{
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions)
        return false;
    std::string_view all(extensions);
    size_t at = 0;
    while ((at = all.find(name, at)) != std::string_view::npos) {
        const size_t end = at + name.size();
        // A hit counts only between spaces or the ends of the list. A longer name that merely
        // starts with the wanted one is passed over, and the search goes on behind it.
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' '))
            return true;
        at = end;
    }
    return false;
}

} // namespace

// Stores the settings and creates no GL objects; create() does that and has to succeed before
// anything is recorded. The front-face winding is tied to yDownMode here, counter-clockwise when
// it is set and clockwise otherwise.
VectorGLBackend::VectorGLBackend(int32_t flags, bool yDownMode, GLuint targetFramebuffer, GLuint stencilRenderbuffer)
    : m_flags(flags)
    , m_yDownMode(yDownMode)
    , m_frontFace(yDownMode ? GL_CCW : GL_CW)
    , m_targetFramebuffer(targetFramebuffer)
    , m_stencilRenderbuffer(stencilRenderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
}

VectorGLBackend::~VectorGLBackend() = default;

// Does nothing without the Debug flag. glGetError hands back an error raised at some earlier point
// and clears it, so a label names the step after which the error was noticed, not necessarily the
// call that raised it.
void VectorGLBackend::checkError(const char* label) const
{
    if (!(m_flags & Debug))
        return;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        log(LogLevel::Error, "Error %08x after %s\n", error, label);
}

// Builds the programs first, so that a failure returns before any buffer is generated. It needs a
// current GL context, since both the extension queries and the object creation go to GL.
bool VectorGLBackend::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Collects an error left over from before this point, so that it is logged as "init" and not
    // blamed on the programs.
    checkError("init");
    // Ellipses need the edge fringe and the derivatives extension, and FlattenCircles turns them
    // off. This is settled before the programs are created because the result is passed to them.
    m_ellipses = edgeAntiAlias() && !(m_flags & FlattenCircles) && hasExtension("GL_OES_standard_derivatives");
    if (!m_programs.create(edgeAntiAlias(), m_flags & GeneralProgram, m_ellipses))
        return false;
    checkError("uniform locations");
    m_vertexBuffer = GLBuffer::generate();
    m_indexBuffer = GLBuffer::generate();
    m_imageVertexBuffer = GLBuffer::generate();
    m_textVertexBuffer = GLBuffer::generate();
    m_quadIndexBuffer = GLBuffer::generate();
    // The index type chosen here also sets the frame's vertex limit in hasRoomFor, and whether
    // makeRoomFor may flush early: 32-bit indices allow 67,108,864 vertices, 16-bit ones 65,536.
    m_indexType
        = !(m_flags & NarrowIndices) && hasExtension("GL_OES_element_index_uint") ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    checkError("create done");
    glFinish();
    return true;
}

// A linear search over the slots. The result points into m_textures, which createTexture can grow,
// so use it at once and do not keep it.
VectorGLBackend::Texture* VectorGLBackend::findTexture(int32_t id)
{
    // Id 0 marks a free slot. Without this test, looking up 0 would return a deleted texture's
    // slot as if it were live.
    if (id == 0)
        return nullptr;
    for (Texture& texture : m_textures)
        if (texture.id == id)
            return &texture;
    return nullptr;
}

const VectorGLBackend::Texture* VectorGLBackend::findTexture(int32_t id) const
{
    // Casting const away is sound because the other overload only reads, and its result becomes
    // const again on return.
    return const_cast<VectorGLBackend*>(this)->findTexture(id);
}

// Returns the GL name behind an id, or 0, which GL takes as no texture, when the id is unknown or
// deleted.
GLuint VectorGLBackend::textureName(int32_t id) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const Texture* texture = findTexture(id);
    return texture ? texture->name.get() : 0;
}

// Takes a free slot or adds one, uploads the pixels and returns the new id, or 0 if the slot list
// cannot grow. Null pixels are allowed: glTexImage2D then reserves storage with undefined
// contents, which updateTexture can fill later.
int32_t VectorGLBackend::createTexture(
    VectorTextureType type, int32_t width, int32_t height, int32_t imageFlags, const uint8_t* pixels)
{
    VOREL_ASSERT_MAIN_THREAD();
    Texture* slot = nullptr;
    for (Texture& texture : m_textures)
        if (texture.id == 0) {
            slot = &texture;
            break;
        }
    try {
        if (!slot)
            slot = &m_textures.emplace_back();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Core GLES2 samples a texture with other sizes as black if it repeats or uses mipmaps, so
    // both flags are taken off before they are stored or used. A 96 x 64 texture loses them, a 128
    // x 64 one keeps them.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        if (imageFlags & (ImageRepeatX | ImageRepeatY)) {
            std::printf("Repeat X/Y is not supported for non power-of-two textures (%d x %d)\n", width, height);
            imageFlags &= ~(ImageRepeatX | ImageRepeatY);
        }
        if (imageFlags & ImageGenerateMipmaps) {
            std::printf("Mip-maps is not support for non power-of-two textures (%d x %d)\n", width, height);
            imageFlags &= ~ImageGenerateMipmaps;
        }
    }
    // Ids come from a counter, not from the slot's position. A reused slot therefore gets a new
    // id, and a paint that still holds the old one finds nothing instead of somebody else's
    // texture.
    slot->id = ++m_textureCounter;
    slot->name = GLTexture::generate();
    slot->width = width;
    slot->height = height;
    slot->type = type;
    slot->flags = imageFlags;

    GLStateCache::bindTexture(GL_TEXTURE_2D, slot->name.get());
    {
        // Rows arrive tightly packed. With GL's default alignment of 4, a one-byte-per-pixel image
        // 5 wide would be read as if each row took 8 bytes, skewing the picture.
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
        // GLES2 wants the internal format to equal the pixel format, so one value serves for both.
        // GL_LUMINANCE repeats the single byte in red, green and blue and gives an alpha of 1.
        const GLenum format = type == VectorTextureType::Rgba ? GL_RGBA : GL_LUMINANCE;
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    }
    const bool nearest = imageFlags & ImageNearest;
    GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
    // A mipmap filter without a full mipmap chain makes the texture incomplete, so the filter
    // depends on the same flag as glGenerateMipmap below, which in turn has to come after the
    // upload of level 0.
    if (imageFlags & ImageGenerateMipmaps)
        minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (imageFlags & ImageRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (imageFlags & ImageRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (imageFlags & ImageGenerateMipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    checkError("create tex");
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    return slot->id;
}

// Frees the slot at once but keeps the GL texture alive while recorded calls may need it. Returns
// false for an unknown id, so a second delete of the same id does no harm.
bool VectorGLBackend::deleteTexture(int32_t id)
{
    VOREL_ASSERT_MAIN_THREAD();
    Texture* texture = findTexture(id);
    if (!texture)
        return false;
    // Calls recorded in this frame may still draw it: it goes after the flush.
    try {
        // A recorded call holds the GL name, not the id, so the name has to outlive the slot. With
        // no calls recorded nothing refers to it, and the reset below lets it go straight away.
        if (!m_calls.empty())
            m_retiredTextures.push_back(std::move(texture->name));
    } catch (const std::bad_alloc&) {
    }
    texture->name.reset();
    // This is what makes the slot free: findTexture stops finding the old id, and createTexture
    // may take the slot and overwrites its remaining fields.
    texture->id = 0;
    return true;
}

// Replaces a band of full-width rows. The upload happens at once while recorded calls are drawn
// later, so calls already recorded this frame sample the new texels too.
bool VectorGLBackend::updateTexture(int32_t id, int32_t y, int32_t height, const uint8_t* pixels)
{
    VOREL_ASSERT_MAIN_THREAD();
    Texture* texture = findTexture(id);
    // Once y is known to lie within the texture, height - y cannot be negative, and comparing
    // against it avoids the overflow that y + height could have. A band of zero rows is accepted.
    if (!texture || !pixels || y < 0 || height < 0 || y > texture->height || height > texture->height - y)
        return false;
    const size_t bytesPerPixel = texture->type == VectorTextureType::Rgba ? 4 : 1;
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture->name.get());
    {
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
        const GLenum format = texture->type == VectorTextureType::Rgba ? GL_RGBA : GL_LUMINANCE;
        // The pixels argument is the start of the whole image, not of the band, so the rows above
        // are skipped: for an RGBA texture 100 wide and y = 10, reading starts 4,000 bytes in.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, texture->width, height, format, GL_UNSIGNED_BYTE,
            pixels + size_t(y) * size_t(texture->width) * bytesPerPixel);
    }
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Leaves width and height untouched when the id is unknown, so callers must check the result
// before reading them.
bool VectorGLBackend::getTextureSize(int32_t id, int32_t& width, int32_t& height) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const Texture* texture = findTexture(id);
    if (!texture)
        return false;
    width = texture->width;
    height = texture->height;
    return true;
}

// Stores the size and ignores the third argument. The clip layer and its quad take their
// dimensions from here, so it has to be set before the first clip of a frame.
void VectorGLBackend::viewport(float width, float height, float)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_viewSize[0] = width;
    m_viewSize[1] = height;
}

// Maps the four factors in the order source RGB, destination RGB, source alpha, destination alpha.
std::array<GLenum, 4> VectorGLBackend::blendFor(const VectorCompositeOperation& op)
{
    std::array<GLenum, 4> blend = { glBlendFactor(op.srcRGB), glBlendFactor(op.dstRGB), glBlendFactor(op.srcAlpha),
        glBlendFactor(op.dstAlpha) };
    // One unknown factor replaces all four with source-over for premultiplied colours. Keeping the
    // three valid ones would mix two operations into a blend nobody asked for.
    if (std::find(blend.begin(), blend.end(), GLenum(GL_INVALID_ENUM)) != blend.end())
        blend = { GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA };
    return blend;
}

// Resolves the paint's image id to a GL name and builds the uniforms. The name goes into the draw
// call, so a later deleteTexture cannot change what the call refers to. Returns false when the
// image is gone; callers then return before they have recorded anything.
bool VectorGLBackend::convertCallPaint(FragUniforms& out, GLuint& texture, const VectorPaint& paint,
    const VectorScissor& scissor, float width, float fringe, float threshold)
{
    PaintTexture described;
    texture = 0;
    if (paint.image != 0) {
        const Texture* found = findTexture(paint.image);
        // The paint's gradient was replaced by a later one: it draws nothing.
        if (!found)
            return false;
        described.found = true;
        described.rgba = found->type == VectorTextureType::Rgba;
        described.premultiplied = found->flags & ImagePremultiplied;
        texture = found->name.get();
    }
    convertPaint(out, paint, scissor, width, fringe, threshold, described);
    return true;
}

// Counts the extra vertices with each request because finalisation adds them later without asking
// again. With 16-bit indices and 65,000 vertices recorded, 524 more fit (65,000 + 524 + 12 =
// 65,536) and 525 do not. The sum is 64-bit, so it cannot wrap.
bool VectorGLBackend::hasRoomFor(uint64_t vertices) const
{
    const uint64_t limit = m_indexType == GL_UNSIGNED_INT ? maxWideVertices : maxShortVertices;
    return uint64_t(m_vertices.size()) + vertices + extraVertices <= limit;
}

// Decides whether a new shape can join the last call and share its uniforms and texture. The
// m_last fields describe the latest fill or stroke, so they are consulted only after the type test
// has shown that the last call is of that kind.
bool VectorGLBackend::canMerge(CallType type, const VectorPaint& paint, const VectorCompositeOperation& composite,
    const VectorScissor& scissor, float fringe, float width) const
{
    if (m_calls.empty())
        return false;
    // Separate fills blend one after the other where they overlap: only
    // convex ones, which need no stencil, share a draw.
    const CallType lastType = m_calls.back().type;
    if (!(lastType == CallType::ConvexFill && type == CallType::ConvexFill)
        && !(lastType == CallType::Stroke && type == CallType::Stroke))
        return false;
    // Everything that goes into the uniforms or the blend state has to agree. Fringe and width are
    // compared exactly, since even a small difference would give other uniforms.
    return samePixels(paint, m_lastPaint) && std::memcmp(&composite, &m_lastComposite, sizeof composite) == 0
        && std::memcmp(&scissor, &m_lastScissor, sizeof scissor) == 0 && fringe == m_lastFringe && width == m_lastWidth;
}

void VectorGLBackend::rememberMergeKey(const VectorPaint& paint, const VectorCompositeOperation& composite,
    const VectorScissor& scissor, float fringe, float width)
{
    // Copied as raw bytes because canMerge compares raw bytes: plain assignment need not carry
    // padding over, and equal paints could then look different.
    std::memcpy(&m_lastPaint, &paint, sizeof paint);
    m_lastComposite = composite;
    std::memcpy(&m_lastScissor, &scissor, sizeof scissor);
    m_lastFringe = fringe;
    m_lastWidth = width;
}

// Copies each path's vertices into the frame's list and notes where they landed. With 100 vertices
// recorded, a path of 8 fill and 18 stroke vertices gets fillFirst 100 and strokeFirst 108, and
// the next path starts at 126.
void VectorGLBackend::appendPaths(const PathCache& cache, bool withFill, bool withStroke)
{
    for (const VectorPath& path : cache.paths) {
        PathRange range;
        if (withFill) {
            range.fillFirst = int32_t(m_vertices.size());
            range.fillCount = path.fillCount;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.fill,
                cache.vertices.begin() + path.fill + path.fillCount);
        }
        if (withStroke) {
            range.strokeFirst = int32_t(m_vertices.size());
            range.strokeCount = path.strokeCount;
            m_vertices.insert(m_vertices.end(), cache.vertices.begin() + path.stroke,
                cache.vertices.begin() + path.stroke + path.strokeCount);
        }
        // Added even when the path has no vertices, so that the number of ranges equals
        // cache.paths.size(), which fill and stroke add to the call's pathCount.
        m_paths.push_back(range);
    }
}

namespace {

// Counts just what appendPaths will copy for the same two switches; they have to agree, or the
// vertex limit would be checked against the wrong number.
uint64_t vertexCount(const PathCache& cache, bool fill, bool stroke)
{
    uint64_t total = 0;
    for (const VectorPath& path : cache.paths)
        total += uint64_t(fill ? path.fillCount : 0) + uint64_t(stroke ? path.strokeCount : 0);
    return total;
}

} // namespace

// Records a fill, either by extending the last call or as a new one. A single convex path becomes
// a ConvexFill; several paths, or a concave one, become a Fill, which goes through the stencil and
// gets a cover quad when it is finalised.
void VectorGLBackend::fill(const VectorPaint& paint, const VectorCompositeOperation& composite,
    const VectorScissor& scissor, float fringe, const PathBounds& bounds, const PathCache& cache)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (cache.paths.empty())
        return;
    const CallType type = cache.paths.size() == 1 && cache.paths[0].convex ? CallType::ConvexFill : CallType::Fill;
    // Comes before the paint conversion and the marks below, because it may flush the frame and so
    // change the lists whose sizes they record.
    if (!makeRoomFor(vertexCount(cache, true, true))) {
        log(LogLevel::Error, "VectorGLBackend: a fill past the frame's vertex limit is dropped");
        return;
    }
    FragUniforms paintBlock;
    GLuint texture = 0;
    if (!convertCallPaint(paintBlock, texture, paint, scissor, fringe, fringe, -1.0f))
        return;

    // The sizes to return to if memory runs out halfway. Nothing may be added to these lists
    // between here and the try block.
    const size_t callMark = m_calls.size(), pathMark = m_paths.size(), vertexMark = m_vertices.size(),
                 uniformMark = m_uniforms.size();
    try {
        const bool ellipse = cache.paths[0].ellipse;
        if (canMerge(type, paint, composite, scissor, fringe, fringe)) {
            appendPaths(cache, true, true);
            // Raised after the paths are in place: if appendPaths throws, the call still covers
            // its old range and the rollback removes the surplus. The merged paths follow the
            // call's own directly, as m_paths grows only with the newest call.
            m_calls.back().pathCount += int32_t(cache.paths.size());
            m_calls.back().ellipses |= ellipse;
            return;
        }
        // Closes the previous call before this one adds vertices, because finalising a Fill
        // appends its cover quad to the same list.
        finalizeLastCall();
        DrawCall call;
        call.type = type;
        call.texture = texture;
        call.firstPath = int32_t(m_paths.size());
        call.pathCount = int32_t(cache.paths.size());
        call.blend = blendFor(composite);
        call.uniformBlock = int32_t(m_uniforms.size());
        call.ellipses = ellipse;
        appendPaths(cache, true, true);
        // A Fill owns two consecutive blocks, the stencil one first and the paint after it, and
        // uniformBlock points at the first. A ConvexFill has the paint block alone.
        if (type == CallType::Fill)
            m_uniforms.push_back(FragUniforms::stencil());
        m_uniforms.push_back(paintBlock);
        // Pushed after its paths, vertices and uniforms, so that a failure in any of those cannot
        // leave a call in the list that points at missing data.
        m_calls.push_back(call);
        rememberMergeKey(paint, composite, scissor, fringe, fringe);
        // Kept for finalizeLastCall, which turns it into the cover quad. One field is enough
        // because a Fill never merges and is finalised before the next call is recorded.
        m_fillBounds = bounds;
    } catch (const std::bad_alloc&) {
        // These shrink the lists or leave them as they are, so the rollback needs no memory
        // itself.
        m_calls.resize(callMark);
        m_paths.resize(pathMark);
        m_vertices.resize(vertexMark);
        m_uniforms.resize(uniformMark);
    }
}

// Works like fill but copies only the stroke strips, and its merge key holds the real stroke
// width. Successive strokes with the same paint, scissor, composite operation and widths become
// one call.
void VectorGLBackend::stroke(const VectorPaint& paint, const VectorCompositeOperation& composite,
    const VectorScissor& scissor, float fringe, float strokeWidth, const PathCache& cache)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (cache.paths.empty())
        return;
    if (!makeRoomFor(vertexCount(cache, false, true))) {
        log(LogLevel::Error, "VectorGLBackend: a stroke past the frame's vertex limit is dropped");
        return;
    }
    FragUniforms firstBlock;
    GLuint texture = 0;
    if (!convertCallPaint(firstBlock, texture, paint, scissor, strokeWidth, fringe, -1.0f))
        return;
    const size_t callMark = m_calls.size(), pathMark = m_paths.size(), vertexMark = m_vertices.size(),
                 uniformMark = m_uniforms.size();
    try {
        if (canMerge(CallType::Stroke, paint, composite, scissor, fringe, strokeWidth)) {
            appendPaths(cache, false, true);
            m_calls.back().pathCount += int32_t(cache.paths.size());
            return;
        }
        finalizeLastCall();
        DrawCall call;
        call.type = CallType::Stroke;
        call.texture = texture;
        call.firstPath = int32_t(m_paths.size());
        call.pathCount = int32_t(cache.paths.size());
        call.blend = blendFor(composite);
        call.uniformBlock = int32_t(m_uniforms.size());
        appendPaths(cache, false, true);
        m_uniforms.push_back(firstBlock);
        // Stencil strokes use two consecutive blocks that differ in the threshold alone. The
        // second is 1 - 0.5/255, about 0.998, half an 8-bit step below 1.
        if (m_flags & StencilStrokes) {
            FragUniforms secondBlock = firstBlock;
            secondBlock.setStrokeThreshold(1.0f - 0.5f / 255.0f);
            m_uniforms.push_back(secondBlock);
        }
        m_calls.push_back(call);
        rememberMergeKey(paint, composite, scissor, fringe, strokeWidth);
    } catch (const std::bad_alloc&) {
        m_calls.resize(callMark);
        m_paths.resize(pathMark);
        m_vertices.resize(vertexMark);
        m_uniforms.resize(uniformMark);
    }
}

// Turns each path's fan into separate triangles around its first vertex, so that one indexed draw
// can take all paths. Five vertices from 100 on give (100,101,102), (100,102,103) and
// (100,103,104), nine indices in all.
void VectorGLBackend::appendFans(DrawCall& call)
{
    call.fanFirst = int32_t(m_indices.size());
    call.fanCount = 0;
    for (int32_t p = call.firstPath; p < call.firstPath + call.pathCount; p++) {
        const PathRange& range = m_paths[size_t(p)];
        // Fewer than three vertices make no triangle, and the count below would go wrong: an empty
        // path would take 6 off fanCount.
        if (range.fillCount < 3)
            continue;
        const uint32_t first = uint32_t(range.fillFirst);
        for (int32_t i = 0; i < range.fillCount - 2; i++) {
            m_indices.push_back(first);
            m_indices.push_back(first + uint32_t(i) + 1);
            m_indices.push_back(first + uint32_t(i) + 2);
        }
        call.fanCount += 3 * (range.fillCount - 2);
    }
}

void VectorGLBackend::appendConvexTriangles(DrawCall& call)
{
    // Path after path, its fan and then its fringe, so that one draw blends
    // them in the order of the fills. Odd triangles of the fringe's strip
    // swap their first two corners to keep the strip's winding.
    call.triangleFirst = int32_t(m_indices.size());
    for (int32_t p = call.firstPath; p < call.firstPath + call.pathCount; p++) {
        const PathRange& range = m_paths[size_t(p)];
        const auto fan = uint32_t(range.fillFirst);
        // The comparison is made in 64 bits and adds to i instead of subtracting from the count,
        // so paths with 0, 1 or 2 vertices end the loop at once. Four vertices at 10 give
        // (10,11,12) and (10,12,13).
        for (uint32_t i = 1; int64_t(i) + 1 < range.fillCount; i++)
            m_indices.insert(m_indices.end(), { fan, fan + i, fan + i + 1 });
        if (!edgeAntiAlias())
            continue;
        const auto strip = uint32_t(range.strokeFirst);
        // A strip of n vertices holds n - 2 triangles. Six vertices from 20 on give (20,21,22),
        // (22,21,23), (22,23,24) and (24,23,25), all wound the same way.
        for (uint32_t i = 0; int64_t(i) + 2 < range.strokeCount; i++) {
            const uint32_t at = strip + i;
            if (i % 2 == 0)
                m_indices.insert(m_indices.end(), { at, at + 1, at + 2 });
            else
                m_indices.insert(m_indices.end(), { at + 1, at, at + 2 });
        }
    }
    call.triangleCount = int32_t(m_indices.size()) - call.triangleFirst;
}

void VectorGLBackend::appendStrip(DrawCall& call)
{
    // One strip through every fringe, joined by repeating the last vertex of
    // one path and the first of the next (degenerate triangles; each path
    // keeps an even start, so its winding is unchanged).
    call.stripFirst = int32_t(m_indices.size());
    bool first = true;
    uint32_t previousLast = 0;
    for (int32_t p = call.firstPath; p < call.firstPath + call.pathCount; p++) {
        const PathRange& range = m_paths[size_t(p)];
        // An empty strip has no last vertex. Letting it through would set previousLast to the
        // vertex before its start, or wrap around at 0, and join the next path to the wrong place.
        if (range.strokeCount == 0)
            continue;
        const uint32_t start = uint32_t(range.strokeFirst);
        // The first strip needs no join. Two strips of four vertices at 0 and 4 become 0 1 2 3 3 4
        // 4 5 6 7, where the second begins at position 6, an even one as the winding requires.
        if (!first) {
            m_indices.push_back(previousLast);
            m_indices.push_back(start);
        }
        for (int32_t i = 0; i < range.strokeCount; i++)
            m_indices.push_back(start + uint32_t(i));
        previousLast = start + uint32_t(range.strokeCount) - 1;
        first = false;
    }
    call.stripCount = int32_t(m_indices.size()) - call.stripFirst;
}

// Builds the indices of the newest call once nothing more can join it. Fills and strokes stay open
// for merging until then, so each recorder runs this before it starts a new call. A second run
// does nothing.
void VectorGLBackend::finalizeLastCall()
{
    if (m_calls.empty() || m_calls.back().finalized)
        return;
    DrawCall& call = m_calls.back();
    call.finalized = true;
    if (call.type == CallType::ConvexFill) {
        appendConvexTriangles(call);
    } else if (call.type == CallType::Fill) {
        appendFans(call);
        appendStrip(call);
        // The bounds of the whole fill as two triangles that share the diagonal from (minX, maxY)
        // to (maxX, minY). hasRoomFor has already set these six vertices aside.
        const PathBounds& b = m_fillBounds;
        call.coverFirst = int32_t(m_vertices.size());
        const Vertex cover[6] = { { b.minX, b.maxY, 0.5f, 1 }, { b.maxX, b.maxY, 0.5f, 1 }, { b.maxX, b.minY, 0.5f, 1 },
            { b.minX, b.maxY, 0.5f, 1 }, { b.maxX, b.minY, 0.5f, 1 }, { b.minX, b.minY, 0.5f, 1 } };
        m_vertices.insert(m_vertices.end(), std::begin(cover), std::end(cover));
    } else if (call.type == CallType::Stroke) {
        appendStrip(call);
    }
}

// Makes the offscreen layer for clips on first use and gives it new storage when the view size
// changes; at the same size it returns without touching GL. The view size is cut down to whole
// pixels.
void VectorGLBackend::ensureClipLayer()
{
    const int32_t width = int32_t(m_viewSize[0]);
    const int32_t height = int32_t(m_viewSize[1]);
    const bool made = m_clipLayer != nullptr;
    if (made && m_clipLayer->width == width && m_clipLayer->height == height)
        return;
    if (!made) {
        m_clipLayer = std::make_unique<ClipLayer>();
        m_clipLayer->texture = GLTexture::generate();
        m_clipLayer->framebuffer = GLFramebuffer::generate();
    }
    m_clipLayer->width = width;
    m_clipLayer->height = height;
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_clipLayer->texture.get());
    // Sampling parameters belong to the texture object and survive new storage, so they are set
    // once, when the texture is made.
    if (!made) {
        setLinearClampedSampling();
    }
    {
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    // Attached again after each new allocation. The layer shares the target's stencil
    // renderbuffer, and GLES2 requires attachments of equal size, so the view size has to match
    // that renderbuffer.
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_clipLayer->framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_clipLayer->texture.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilRenderbuffer);
    // Binds the target framebuffer, not whichever one was bound before, so callers cannot rely on
    // another binding lasting through this method.
    GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_targetFramebuffer);
}

// Passes the clip outlines on as views into the cache. recordClipPush copies the vertices, so the
// cache need not outlive this call.
void VectorGLBackend::clip(const VectorCompositeOperation& composite, const PathCache& cache)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<std::span<const Vertex>> outlines;
    try {
        for (const VectorPath& path : cache.paths)
            outlines.emplace_back(cache.vertices.data() + path.clipVertices, size_t(path.clipVertexCount));
    } catch (const std::bad_alloc&) {
        return;
    }
    recordClipPush(blendFor(composite), outlines);
}

// Records a clip from outlines, both for clip() and for makeRoomFor, which pushes open clips again
// after a flush. Clips never merge, so the fans are built here and the call is marked finalized at
// once; that is why the index list needs a mark as well.
void VectorGLBackend::recordClipPush(
    const std::array<GLenum, 4>& blend, const std::vector<std::span<const Vertex>>& outlines)
{
    uint64_t needed = 0;
    for (const auto& outline : outlines)
        needed += outline.size();
    if (!makeRoomFor(needed)) {
        log(LogLevel::Error, "VectorGLBackend: a clip past the frame's vertex limit is dropped");
        return;
    }
    const size_t callMark = m_calls.size(), pathMark = m_paths.size(), vertexMark = m_vertices.size(),
                 uniformMark = m_uniforms.size(), indexMark = m_indices.size();
    try {
        finalizeLastCall();
        DrawCall call;
        call.type = CallType::ClipPush;
        call.firstPath = int32_t(m_paths.size());
        call.pathCount = int32_t(outlines.size());
        call.blend = blend;
        call.uniformBlock = int32_t(m_uniforms.size());
        call.finalized = true;
        for (const auto& outline : outlines) {
            PathRange range;
            range.fillFirst = int32_t(m_vertices.size());
            range.fillCount = int32_t(outline.size());
            m_vertices.insert(m_vertices.end(), outline.begin(), outline.end());
            m_paths.push_back(range);
        }
        appendFans(call);
        m_uniforms.push_back(FragUniforms::stencil());
        ensureClipLayer();
        // A negative quadFirst means the quad is not recorded yet. The first push that finds it so
        // adds the quad, and later ones share it. It spans the view, with texture coordinates from
        // 0 to 1 and v growing with y.
        if (m_clipLayer->quadFirst < 0) {
            const float w = m_viewSize[0];
            const float h = m_viewSize[1];
            m_clipLayer->quadFirst = int32_t(m_vertices.size());
            const Vertex quad[6]
                = { { 0, h, 0, 1 }, { w, h, 1, 1 }, { w, 0, 1, 0 }, { 0, h, 0, 1 }, { w, 0, 1, 0 }, { 0, 0, 0, 0 } };
            m_vertices.insert(m_vertices.end(), std::begin(quad), std::end(quad));
        }
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        m_calls.resize(callMark);
        m_paths.resize(pathMark);
        m_vertices.resize(vertexMark);
        m_uniforms.resize(uniformMark);
        m_indices.resize(indexMark);
    }
}

// Returns whether the vertices fit, flushing the frame early if 16-bit indices leave no other way.
// After a flush the recorded lists are no longer what they were, so callers must take marks and
// positions after this call.
bool VectorGLBackend::makeRoomFor(uint64_t vertices)
{
    if (hasRoomFor(vertices))
        return true;
    // Flushing with no calls recorded would gain nothing, and with 32-bit indices the limit is
    // meant to bound the frame itself.
    if (m_indexType == GL_UNSIGNED_INT || m_calls.empty())
        return false;
    // 16-bit indices: draw what is recorded and start again, rather than let
    // the indices wrap. The clips still pushed are recorded again, so that
    // what follows stays clipped.
    struct PendingClip {
        std::array<GLenum, 4> blend;
        // Full copies, because the flush uses up the vertices and calls that the open clips refer
        // to.
        std::vector<std::vector<Vertex>> outlines;
    };
    std::vector<PendingClip> pending;
    try {
        // Used as a stack: each pop removes the latest push, so push A, push B, pop leaves A. The
        // pointers into m_calls stay valid because nothing is added to it before the flush.
        std::vector<const DrawCall*> pushed;
        for (const DrawCall& call : m_calls) {
            if (call.type == CallType::ClipPush)
                pushed.push_back(&call);
            else if (call.type == CallType::ClipPop && !pushed.empty())
                pushed.pop_back();
        }
        for (const DrawCall* call : pushed) {
            PendingClip clip { call->blend, {} };
            for (int32_t p = call->firstPath; p < call->firstPath + call->pathCount; p++) {
                const PathRange& range = m_paths[size_t(p)];
                clip.outlines.emplace_back(
                    m_vertices.begin() + range.fillFirst, m_vertices.begin() + range.fillFirst + range.fillCount);
            }
            pending.push_back(std::move(clip));
        }
    } catch (const std::bad_alloc&) {
        // Nothing has been flushed or changed at this point, so the frame recorded so far stays
        // whole and only the new shape is dropped.
        return false;
    }
    flush(false);
    // Pushed again from the outermost clip inwards, the order in which they were first recorded,
    // so that later pops match them as before.
    for (const PendingClip& clip : pending)
        recordClipPush(clip.blend, { clip.outlines.begin(), clip.outlines.end() });
    // Checked again because the repeated clips take up room, and because a shape can be too large
    // even for an empty frame: 65,525 vertices plus the 12 extra ones exceed 65,536.
    return hasRoomFor(vertices);
}

// Closes the latest clip. The call needs no vertices or uniforms of its own, but its place among
// the calls matters, since it ends the range that the clip applies to.
void VectorGLBackend::clipPop()
{
    VOREL_ASSERT_MAIN_THREAD();
    try {
        finalizeLastCall();
        DrawCall call;
        call.type = CallType::ClipPop;
        call.finalized = true;
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
    }
}

// Records a clear of the target and returns false, with no clear recorded, while a clip is open or
// when memory runs out. On success the earlier text records are emptied but keep their places, so
// the indices held by recorded calls stay valid.
bool VectorGLBackend::clearTarget(const VectorColor& premultiplied)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A clip draws into its layer, which a clear would not reach as a fill does.
    int32_t clipDepth = 0;
    // Replays the pushes and pops to find the open clips. A pop without a push is ignored, so that
    // pop followed by push counts as one open clip and not as zero.
    for (const DrawCall& call : m_calls) {
        if (call.type == CallType::ClipPush)
            clipDepth++;
        else if (call.type == CallType::ClipPop && clipDepth > 0)
            clipDepth--;
    }
    if (clipDepth > 0)
        return false;
    try {
        finalizeLastCall();
        DrawCall call;
        call.type = CallType::Clear;
        call.clearColor = { premultiplied.r, premultiplied.g, premultiplied.b, premultiplied.a };
        call.finalized = true;
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The texts it covers are never drawn, so they need no rasterising either.
    for (std::unique_ptr<TextCmd>& record : m_textRecords)
        record.reset();
    return true;
}

// Joins a text to the last call only if blend and uniform values are equal and the run is below
// the quad limit: 16,384 quads have 65,536 corners, the most that 16-bit indices can address.
bool VectorGLBackend::canMergeText(const FragUniforms& block, const std::array<GLenum, 4>& blend) const
{
    if (m_calls.empty())
        return false;
    const DrawCall& last = m_calls.back();
    return last.type == CallType::Text && last.blend == blend && last.quadCount < maxQuadsPerDraw
        && m_uniforms[size_t(last.uniformBlock)].values == block.values;
}

// Before, every text was a call of its own, uploaded into a texture of its
// own and drawn alone: 100 uploads and draws for 100 fillText. Now the texts
// of a flush share one atlas texture, and consecutive texts with one
// composite operation, alpha and scissor share one call, drawn as one draw
// of their quads. Their uniforms hold only what the text program reads (the
// paint's alpha and the scissor): a text's colour is in its bitmap. Pinned by
// TextAtlasGLTest.
void VectorGLBackend::text(std::unique_ptr<TextCmd> record, const VectorCompositeOperation& composite,
    const VectorPaint& paint, const VectorScissor& scissor)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!record)
        return;
    const std::array<GLenum, 4> blend = blendFor(composite);
    FragUniforms block;
    // Black stands in for the paint's colour and only the alpha is kept. A red and a blue text
    // with the same alpha and scissor thus give equal blocks and can share a call.
    convertPaint(block, VectorPaint::solid({ 0, 0, 0, paint.innerColor.a }), scissor, 1, 1, -1, {});
    block.setShaderType(VectorShaderType::Text);
    const size_t callMark = m_calls.size(), uniformMark = m_uniforms.size(), recordMark = m_textRecords.size();
    try {
        if (canMergeText(block, blend)) {
            // Stored before the count goes up, so a failed push leaves the call as it was. A
            // call's records lie next to each other, from call.record on for quadCount entries.
            m_textRecords.push_back(std::move(record));
            m_calls.back().quadCount++;
            return;
        }
        finalizeLastCall();
        DrawCall call;
        call.type = CallType::Text;
        call.record = int32_t(m_textRecords.size());
        call.quadCount = 1;
        call.blend = blend;
        call.uniformBlock = int32_t(m_uniforms.size());
        // Text and image calls have no paths to index, so there is nothing left to finalise. They
        // can still grow, because their merging depends on quadCount and not on this flag.
        call.finalized = true;
        m_textRecords.push_back(std::move(record));
        m_uniforms.push_back(block);
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        m_calls.resize(callMark);
        m_uniforms.resize(uniformMark);
        m_textRecords.resize(recordMark);
    }
}

bool VectorGLBackend::canMergeImage(const ImageCmd& record, const std::array<GLenum, 4>& blend) const
{
    if (m_calls.empty())
        return false;
    const DrawCall& last = m_calls.back();
    // The cheap tests come first. They also make sure that last.record is an index into the image
    // records, which holds for Image calls and not for the other types.
    if (last.type != CallType::Image || last.blend != blend || last.quadCount >= maxQuadsPerDraw)
        return false;
    const ImageCmd* first = m_imageRecords[size_t(last.record)].get();
    const void* source = imageSource(record);
    // A null source must not match another null one: it stands for a texture that belongs to a
    // single record, and two of those hold different pixels.
    return first && source && imageSource(*first) == source;
}

void VectorGLBackend::appendImageQuad(const ImageCmd& record, float alpha)
{
    // The alpha is repeated at each corner, so images of different opacity can be drawn together
    // in one call.
    for (const Vertex& corner : record.vertices)
        m_imageVertices.push_back({ corner.x, corner.y, corner.u, corner.v, alpha });
}

// Before, every image record was a call of its own, drawn from client memory
// with its alpha in the uniforms: one GL draw per drawImage. Now consecutive
// records from one image (or texture object) with one composite operation
// share one call, whose quads carry their alpha in their vertices; the texels
// and the blending are the same, so the pixels are too (the scissor never
// applied to images). Pinned by VectorGLTest.ImageRunsDrawAsOneCallWithTheSamePixels.
void VectorGLBackend::image(std::unique_ptr<ImageCmd> record, const VectorCompositeOperation& composite,
    const VectorPaint& paint, const VectorScissor& scissor)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!record)
        return;
    const std::array<GLenum, 4> blend = blendFor(composite);
    // The alpha the uniforms gave the image before: the paint's inner alpha.
    const float alpha = paint.innerColor.a;
    const size_t callMark = m_calls.size(), uniformMark = m_uniforms.size(), recordMark = m_imageRecords.size(),
                 quadMark = m_imageVertices.size();
    try {
        if (canMergeImage(*record, blend)) {
            // The run's first record keeps the source alive; this one's
            // references go with it here.
            appendImageQuad(*record, alpha);
            m_calls.back().quadCount++;
            return;
        }
        finalizeLastCall();
        FragUniforms block;
        convertPaint(block, paint, scissor, 1, 1, -1, {});
        block.setShaderType(VectorShaderType::ImageQuads);
        DrawCall call;
        call.type = CallType::Image;
        call.record = int32_t(m_imageRecords.size());
        call.blend = blend;
        call.uniformBlock = int32_t(m_uniforms.size());
        // Counted in quads, not vertices: with 12 vertices stored, the new run starts at quad 3.
        // This relies on appendImageQuad adding four corners per record.
        call.quadFirst = int32_t(m_imageVertices.size() / 4);
        call.quadCount = 1;
        call.finalized = true;
        // Has to come before the record is moved into the list, which leaves the local pointer
        // null.
        appendImageQuad(*record, alpha);
        m_imageRecords.push_back(std::move(record));
        m_uniforms.push_back(block);
        m_calls.push_back(call);
    } catch (const std::bad_alloc&) {
        // Removes the quad and the record along with the call, so that m_imageVertices stays in
        // step with the quad positions of the calls that remain.
        m_calls.resize(callMark);
        m_uniforms.resize(uniformMark);
        m_imageRecords.resize(recordMark);
        m_imageVertices.resize(quadMark);
    }
}

} // namespace vorel
