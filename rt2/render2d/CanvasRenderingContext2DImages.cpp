// The 2D context's images, pixels and copies: images, other canvases and
// pixel uploads are drawn as ImageCmd quads through the renderer; reading
// back and copying flush the context into its target first.
#include "rt2/base/MainThread.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include "rt2/base/Log.h"
#include "rt2/graphics/DrawingBufferProgram.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/ImagePixels.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TempFilePath.h"
#include "rt2/graphics/TextureSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorel {

namespace {

// Whether a size truncates to a non-zero integer (NaN does not).
bool truncatesToNonZero(float value)
{
    // A size of 0.9 or -0.9 fails and -1.5 passes, so negative sizes survive this test and are
    // dealt with by the callers.
    return std::fabs(value) >= 1;
}

// A float as a 32-bit integer, truncated and clamped (NaN is 0).
int32_t toInt32(float value)
{
    // NaN has to be caught first: every comparison in clamp is false for it, so it would reach the
    // cast, where converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // The clamp runs in double because a float cannot hold INT32_MAX: it rounds up to 2147483648,
    // which no longer fits the cast.
    return int32_t(std::clamp<double>(std::trunc(double(value)), INT32_MIN, INT32_MAX));
}

bool isCubeMapFace(GLenum target)
{
    // The six face enums are consecutive values from POSITIVE_X to NEGATIVE_Z, so one range test
    // covers them. A face names an image in upload and copy calls, but binding needs
    // GL_TEXTURE_CUBE_MAP.
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

void logNullImage()
{
    log(LogLevel::Error, "nativeDrawImage: image is null");
}

} // namespace

// Turns a source rectangle in pixels and a destination rectangle into a transformed quad plus
// texture coordinates as fractions of the source size. An empty result means there is nothing to
// draw, and callers test it before they open a frame or copy a source. The source rectangle is not
// clamped, so one that reaches past the edge gives coordinates below 0 or above 1.
std::optional<CanvasRenderingContext2D::SourceQuad> CanvasRenderingContext2D::sourceQuad(float sourceWidth,
    float sourceHeight, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) const
{
    if (!truncatesToNonZero(sw) || !truncatesToNonZero(sh) || !truncatesToNonZero(dw) || !truncatesToNonZero(dh))
        return std::nullopt;
    // A source without pixels has no texture coordinates.
    if (!(sourceWidth > 0) || !(sourceHeight > 0))
        return std::nullopt;
    // The destination goes in with its signs as given; only the source rectangle is normalised
    // below.
    std::optional<Quad> quad = transformQuad(dx, dy, dw, dh);
    if (!quad)
        return std::nullopt;
    // A negative size extends left or up from the given point. With a source 100 wide, sx 80 and
    // sw -40 give sx0 40, hence u0 0.4 and u1 0.8: the same pixels as sx 40 and sw 40, not a
    // mirrored copy.
    const float sx0 = sw < 0 ? sx + sw : sx;
    const float sy0 = sh < 0 ? sy + sh : sy;
    return SourceQuad { *quad, sx0 / sourceWidth, sy0 / sourceHeight, (sx0 + std::fabs(sw)) / sourceWidth,
        (sy0 + std::fabs(sh)) / sourceHeight };
}

// The shared last step of image, canvas and pixel draws. The caller must have set the record's
// image or texture already, because the record is moved into the renderer here.
void CanvasRenderingContext2D::drawTexturedQuad(
    Quad quad, float u0, float v0, float u1, float v1, std::unique_ptr<ImageCmd> record)
{
    // Left-bottom, left-top, right-bottom, right-top.
    quad[0].u = u0;
    // The bottom corners take v1 and the top corners v0, so v grows downwards in step with a
    // source whose first row is its top.
    quad[0].v = v1;
    quad[1].u = u0;
    quad[1].v = v0;
    quad[2].u = u1;
    quad[2].v = v1;
    quad[3].u = u1;
    quad[3].v = v0;
    // The vertices are stored only now, once all four corners carry their texture coordinates,
    // since this assignment copies the quad.
    record->vertices = quad;
    m_renderer->drawImage(std::move(record));
}

// Images ----------------------------------------------------------------------

void CanvasRenderingContext2D::drawImage(Image* image, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!image) {
        logNullImage();
        return;
    }
    if (!image->width() || !image->height())
        return;
    const auto w = float(image->width());
    const auto h = float(image->height());
    // The source size doubles as the destination size, so the image is drawn at one unit per pixel
    // before the transform.
    drawImage(image, 0, 0, w, h, dx, dy, w, h);
}

void CanvasRenderingContext2D::drawImage(Image* image, float dx, float dy, float dw, float dh)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!image) {
        logNullImage();
        return;
    }
    // This only catches exact zeros early; a destination size such as 0.5 gets through and is
    // refused by sourceQuad.
    if (dw == 0 || dh == 0 || !image->width() || !image->height())
        return;
    drawImage(image, 0, 0, float(image->width()), float(image->height()), dx, dy, dw, dh);
}

void CanvasRenderingContext2D::drawImage(
    Image* image, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!image) {
        logNullImage();
        return;
    }
    std::optional<SourceQuad> source
        = sourceQuad(float(image->width()), float(image->height()), sx, sy, sw, sh, dx, dy, dw, dh);
    // The order matters: a draw refused by sourceQuad returns before openFrame is called.
    if (!source || !openFrame())
        return;
    auto record = std::make_unique<ImageCmd>();
    record->image = ObjectRef<Image>(image);
    drawTexturedQuad(source->quad, source->u0, source->v0, source->u1, source->v1, std::move(record));
}

// Other canvases --------------------------------------------------------------

void CanvasRenderingContext2D::drawCanvas(RenderingCanvas* canvas, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!canvas) {
        log(LogLevel::Error, "nativeDrawCanvas: canvas is null");
        return;
    }
    // An empty canvas needs no check of its own here: its zero size becomes sw and sh, which
    // sourceQuad refuses.
    const auto w = float(canvas->width());
    const auto h = float(canvas->height());
    drawCanvas(canvas, 0, 0, w, h, dx, dy, w, h);
}

void CanvasRenderingContext2D::drawCanvas(RenderingCanvas* canvas, float dx, float dy, float dw, float dh)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!canvas) {
        log(LogLevel::Error, "nativeDrawCanvas: canvas is null");
        return;
    }
    drawCanvas(canvas, 0, 0, float(canvas->width()), float(canvas->height()), dx, dy, dw, dh);
}

void CanvasRenderingContext2D::drawCanvas(
    RenderingCanvas* canvas, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!canvas) {
        log(LogLevel::Error, "nativeDrawCanvas: canvas is null");
        return;
    }
    // The geometry is settled first, so a draw that would show nothing costs no copy of the source
    // canvas.
    std::optional<SourceQuad> source
        = sourceQuad(float(canvas->width()), float(canvas->height()), sx, sy, sw, sh, dx, dy, dw, dh);
    if (!source)
        return;
    RenderingContextBase* sourceContext = canvas->renderingContext();
    if (!sourceContext) {
        // A canvas that never drew is transparent.
        clearRect(toInt32(dx), toInt32(dy), toInt32(dw), toInt32(dh));
        return;
    }
    // The draw samples a copy, not the source's live target: GL leaves it undefined to sample a
    // texture that is attached to the framebuffer being drawn, as when a canvas is drawn into
    // itself. For a 2D source this call may make the source's context current and flush it, so it
    // comes before this context's frame is opened.
    ObjectRef<WebGLTexture> copy = sourceContext->createTextureObject();
    if (!copy || !openFrame())
        return;
    // A WebGL surface's first row is its bottom; a 2D canvas's is its top.
    if (sourceContext->kind() != Context2D) {
        // Flipping both coordinates keeps the same rows and reverses their direction: v0 0 and v1
        // 0.25, the top quarter, become 1 and 0.75.
        source->v0 = 1 - source->v0;
        source->v1 = 1 - source->v1;
    }
    auto record = std::make_unique<ImageCmd>();
    // The command holds its own reference, so the copy stays alive even if the source context
    // replaces its cached texture before the quad is drawn.
    record->textureObject = std::move(copy);
    drawTexturedQuad(source->quad, source->u0, source->v0, source->u1, source->v1, std::move(record));
}

// Pixel uploads -----------------------------------------------------------------

void CanvasRenderingContext2D::putImageData(std::span<const uint8_t> pixels, int32_t width, int32_t height, int32_t dx,
    int32_t dy, int32_t dirtyX, int32_t dirtyY, int32_t dirtyWidth, int32_t dirtyHeight)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Negative sizes must be gone before the casts to unsigned below, which would turn them into
    // huge values.
    if (width < 1 || height < 1)
        return;
    // In 64 bits: width x height x 4 can pass 32 bits.
    if (uint64_t(width) * uint64_t(height) * 4 > pixels.size())
        return;
    if (width > maxSize() || height > maxSize()) {
        log(LogLevel::Error, "putImageData: %d x %d is larger than a texture can be (%d)", width, height, maxSize());
        return;
    }
    // The dirty rectangle, normalised and kept inside the pixels: before, a
    // rectangle past their edge smeared the edge pixels over the canvas.
    // Pinned by Canvas2DPixels.PutImageDataDrawsTheDirtyRectangle.
    int64_t left = dirtyWidth < 0 ? int64_t(dirtyX) + dirtyWidth : dirtyX;
    // Sums are made in 64 bits because dirtyY + dirtyHeight can overflow 32. A dirtyY of 10 with a
    // dirtyHeight of -4 gives top 6 and, below, bottom 10.
    int64_t top = dirtyHeight < 0 ? int64_t(dirtyY) + dirtyHeight : dirtyY;
    // The far edges are taken from the unclamped near ones. A rectangle at -5 with width 10 must
    // end at 5; clamping left to 0 first would make it end at 10. Widening before abs matters too,
    // as -INT32_MIN does not fit 32 bits.
    int64_t right = left + std::abs(int64_t(dirtyWidth));
    int64_t bottom = top + std::abs(int64_t(dirtyHeight));
    left = std::clamp<int64_t>(left, 0, width);
    top = std::clamp<int64_t>(top, 0, height);
    right = std::clamp<int64_t>(right, 0, width);
    bottom = std::clamp<int64_t>(bottom, 0, height);
    // A rectangle wholly outside the pixels has both edges clamped to the same side, so it ends up
    // empty here.
    if (right <= left || bottom <= top)
        return;
    // The dirty offset is added to dx and dy, so each source pixel lands where it would if the
    // whole block were drawn; only the part shown shrinks.
    std::optional<Quad> quad
        = transformQuad(float(int64_t(dx) + left), float(int64_t(dy) + top), float(right - left), float(bottom - top));
    // Both checks come before the texture is made, so returning here leaves no GL name behind.
    if (!quad || !openFrame())
        return;
    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(GL_TEXTURE_2D, name);
    {
        // Rows of 4-byte pixels are already multiples of 4, so GL reads them without gaps. Under
        // an alignment of 8, a row of 3 pixels would be taken as 16 bytes instead of 12 and the
        // upload would run past what the size check covered.
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The texture has a single level, and GL's default minifying filter expects mipmaps; without
    // other sampling state it would be incomplete and not sample its pixels.
    setLinearClampedSampling();
    auto record = std::make_unique<ImageCmd>();
    // The name is not deleted here, because the command still has to sample it.
    record->texture = GLint(name);
    // The whole block was uploaded, so the coordinates pick out the dirty part: columns 50 to 150
    // of 200 give u 0.25 to 0.75.
    drawTexturedQuad(*quad, float(left) / float(width), float(top) / float(height), float(right) / float(width),
        float(bottom) / float(height), std::move(record));
}

// Reading back ----------------------------------------------------------------

void CanvasRenderingContext2D::readPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination)
{
    // Nothing is checked here: callers must pass sizes that are not negative and a destination of
    // at least width x height x 4 bytes.
    const size_t rowBytes = size_t(width) * 4;
    // Clearing first makes everything outside the canvas transparent, including when the early
    // return below reads nothing at all.
    std::memset(destination, 0, rowBytes * size_t(height));
    makeCurrent();
    // Recorded commands have to reach the target before glReadPixels, or the result would miss the
    // latest drawing.
    flush(true);
    glFlush();
    // Only the part inside the canvas is read: GL leaves what lies outside undefined.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    // The far edges are summed in 64 bits, since x + width can pass INT32_MAX for a rectangle far
    // to the right.
    const int64_t right = std::min<int64_t>(int64_t(x) + width, m_target->width());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, m_target->height());
    if (right <= left || bottom <= top)
        return;
    ScopedPixelAlignment alignment(GL_PACK_ALIGNMENT, 4);
    const auto readWidth = GLsizei(right - left);
    const auto readHeight = GLsizei(bottom - top);
    // Clipping can only shrink the rectangle, so equal sizes mean nothing was cut off and GL can
    // write straight into the destination.
    if (readWidth == width && readHeight == height) {
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
        return;
    }
    // A clipped read has shorter rows than the destination, so it goes through a tightly packed
    // buffer and is spread out row by row.
    std::vector<uint8_t> part(size_t(readWidth) * size_t(readHeight) * 4);
    glReadPixels(GLint(left), GLint(top), readWidth, readHeight, GL_RGBA, GL_UNSIGNED_BYTE, part.data());
    for (GLsizei row = 0; row < readHeight; ++row) {
        // With x -2 and width 5 on a canvas 10 wide, left is 0 and readWidth 3: each 12-byte piece
        // starts at byte 8 of its 20-byte row, leaving two transparent pixels before it.
        uint8_t* to = destination + size_t(top - y + row) * rowBytes + size_t(left - x) * 4;
        std::memcpy(to, part.data() + size_t(row) * size_t(readWidth) * 4, size_t(readWidth) * 4);
    }
}

// Before, the pixels were read into whatever the destination was, so a
// destination shorter than width x height x 4 bytes was written past its end,
// and pixels outside the canvas kept what GL left there. Now a short
// destination gets nothing and the outside reads as transparent. Pinned by
// Canvas2DPixels.GetImageDataChecksItsDestination.
bool CanvasRenderingContext2D::getImageData(
    int32_t x, int32_t y, int32_t width, int32_t height, std::span<uint8_t> destination)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (width < 1 || height < 1) {
        log(LogLevel::Error, "getImageData: bad size %d x %d", width, height);
        return false;
    }
    const uint64_t needed = uint64_t(width) * uint64_t(height) * 4;
    // A longer destination is accepted; only its first `needed` bytes are written.
    if (needed > destination.size()) {
        log(LogLevel::Error, "getImageData: %d x %d pixels need %llu bytes, the destination has %zu", width, height,
            static_cast<unsigned long long>(needed), destination.size());
        return false;
    }
    readPixels(x, y, width, height, destination.data());
    return true;
}

std::string CanvasRenderingContext2D::toDataURL()
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto width = int32_t(m_target->width());
    const auto height = int32_t(m_target->height());
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    readPixels(0, 0, width, height, pixels.data());
    // The output size equals the canvas size, so the picture is not scaled.
    return makePngDataURL(pixels.data(), width, height, false, width, height);
}

std::string CanvasRenderingContext2D::toTempFilePathSync(int32_t x, int32_t y, int32_t width, int32_t height,
    int32_t destinationWidth, int32_t destinationHeight, bool jpeg, float quality)
{
    VOREL_ASSERT_MAIN_THREAD();
    // In 64 bits, and within what an image block may hold, for both sizes.
    const size_t bytes = checkedImageByteCount(width, height, 4);
    if (!bytes || !checkedImageByteCount(destinationWidth, destinationHeight, 4)) {
        log(LogLevel::Error, "toTempFilePathSync: bad size %d x %d to %d x %d", width, height, destinationWidth,
            destinationHeight);
        return {};
    }
    const TempFilePath path = makeTempFilePath(jpeg ? ".jpg" : ".png");
    std::vector<uint8_t> pixels(bytes);
    readPixels(x, y, width, height, pixels.data());
    savePixelsToFile(path.diskPath.c_str(), pixels.data(), width, height, false, destinationWidth, destinationHeight, 4,
        jpeg, quality);
    // The file is written under the disk path, while the caller is given the matching virtual
    // path.
    return path.virtualPath;
}

// Copies ------------------------------------------------------------------------

void CanvasRenderingContext2D::copyToTexture(GLuint texture, GLenum target, GLint level, GLenum)
{
    // The last parameter is ignored: whichever way the level is filled, its storage is GL_RGBA at
    // the canvas's size.
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    flush(true);
    const auto width = GLsizei(m_target->width());
    const auto height = GLsizei(m_target->height());
    // A cube face is bound through its whole cube map, while the image calls below still take the
    // face itself as `target`.
    const GLenum bindTarget = isCubeMapFace(target) ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(bindTarget, texture);
    if (level != 0) {
        // Only level 0 can be drawn into (a framebuffer attachment); a copy
        // from the canvas's framebuffer keeps the same row order.
        glCopyTexImage2D(target, level, GL_RGBA, 0, 0, width, height, 0);
        GLStateCache::bindTexture(bindTarget, 0);
        return;
    }
    const DrawingBufferProgram& program = m_target->glContext().drawingBufferProgram();
    // The texture gets storage and becomes the colour attachment, cleared.
    glTexImage2D(target, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
    // The quad spans -1 to 1, so the viewport must match the new storage for it to cover every
    // pixel.
    GLStateCache::viewport(0, 0, width, height);
    // glClear obeys the colour mask. Storage made from a null pointer has undefined contents, and
    // a masked channel would keep them.
    GLStateCache::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLStateCache::clearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The canvas texture drawn over it, unblended.
    GLStateCache::bindTexture(GL_TEXTURE_2D, m_target->colorTexture());
    // Any of these left on by earlier drawing could drop parts of the quad, and blending would mix
    // the canvas's alpha instead of copying it.
    for (GLenum cap : { GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_BLEND })
        GLStateCache::disable(cap);
    // Four vertices of x, y, u, v, in the order left-top, left-bottom, right-top, right-bottom. y
    // -1 goes with v 0 and y 1 with v 1, so the row order is kept. The two triangles share the
    // edge between vertices 1 and 2.
    static constexpr GLfloat vertices[16] = { -1, 1, 0, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0 };
    static constexpr GLushort indices[6] = { 2, 1, 0, 1, 2, 3 };
    GLStateCache::useProgram(program.program.get());
    // The vertices and indices are in client memory. With a buffer bound, GL would read these
    // pointers as byte offsets into it.
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const GLint position = program.positionLocation;
    const GLint coord = program.coordLocation;
    // A location is -1 when the linked program has no such attribute, and the cast would turn that
    // into an invalid index.
    if (position >= 0) {
        GLStateCache::enableVertexAttribArray(GLuint(position));
        GLStateCache::vertexAttribPointer(GLuint(position), 2, GL_FLOAT, GL_FALSE, 16, vertices);
    }
    if (coord >= 0) {
        GLStateCache::enableVertexAttribArray(GLuint(coord));
        // The stride is 16 bytes, four floats; starting two floats in skips x and y to reach u and
        // v.
        GLStateCache::vertexAttribPointer(GLuint(coord), 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
    }
    GLStateCache::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    if (position >= 0)
        GLStateCache::disableVertexAttribArray(GLuint(position));
    if (coord >= 0)
        GLStateCache::disableVertexAttribArray(GLuint(coord));
    GLStateCache::useProgram(0);
    GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    // The unbind above covers only the 2D target, so a cube map bound at the start is released
    // separately.
    if (bindTarget != GL_TEXTURE_2D)
        GLStateCache::bindTexture(bindTarget, 0);
}

void CanvasRenderingContext2D::copyToSubTexture(
    GLuint texture, GLenum target, GLint level, GLint xoffset, GLint yoffset)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    flush(true);
    const GLenum bindTarget = isCubeMapFace(target) ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLStateCache::activeTexture(GL_TEXTURE0);
    GLStateCache::bindTexture(bindTarget, texture);
    // The level must already have storage that holds the whole canvas at this offset; otherwise GL
    // raises an error and copies nothing.
    glCopyTexSubImage2D(target, level, xoffset, yoffset, 0, 0, GLsizei(m_target->width()), GLsizei(m_target->height()));
    glFlush();
    GLStateCache::bindTexture(bindTarget, 0);
}

ObjectRef<WebGLTexture> CanvasRenderingContext2D::wrapTexture(GLuint name)
{
    return WebGLTexture::adopt(m_target->shared().objectHome(), name);
}

// Gives a texture with the canvas's current picture and caches it: while m_textureCopyValid holds,
// repeated calls return the same object without copying again.
ObjectRef<WebGLTexture> CanvasRenderingContext2D::createTextureObject()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_textureCopyValid) {
        makeCurrent();
        GLuint name = 0;
        // Each new copy gets a fresh name instead of overwriting the last one, so commands that
        // still hold the older object keep the picture they were recorded with.
        glGenTextures(1, &name);
        m_textureObject = wrapTexture(name);
        GLStateCache::activeTexture(GL_TEXTURE0);
        GLStateCache::bindTexture(GL_TEXTURE_2D, name);
        // Sampling state belongs to the texture object, so it can be set before copyToTexture
        // gives the texture its storage.
        setLinearClampedSampling();
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
        copyToTexture(name, GL_TEXTURE_2D, 0, GL_RGBA);
        m_textureCopyValid = true;
    }
    return m_textureObject;
}

// Hands the canvas's colour texture over to the caller. Given a texture, the target first switches
// to that one and the same object comes back; given null, the target's own texture is wrapped and
// returned.
ObjectRef<WebGLTexture> CanvasRenderingContext2D::takeTexture(WebGLTexture* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (texture) {
        // Before, the target's own texture was forgotten here and leaked;
        // now it is deleted. Pinned by Canvas2DCopies.TakeTextureIntoAGivenTexture.
        if (m_target->colorTexture() != texture->name())
            GLStateCache::deleteTexture(m_target->colorTexture());
        // The switch comes before the flush, so pending commands are flushed with the given
        // texture as the target's colour texture.
        m_target->setColorTexture(texture->name());
        m_target->setDirty();
    }
    flush(true);
    // The name is read before the target is set to 0, which makes it let go of a texture that now
    // belongs to the caller.
    const GLuint taken = m_target->colorTexture();
    m_target->setColorTexture(0);
    m_target->setDirty();
    // The cached copy shows the picture just handed over, so the next createTextureObject has to
    // copy again.
    m_textureCopyValid = false;
    if (texture)
        return ObjectRef<WebGLTexture>(texture);
    // Only the target's own texture needs a new wrapper; the given one already has its object, and
    // a second would mean two owners of one GL name.
    return wrapTexture(taken);
}

} // namespace vorel
