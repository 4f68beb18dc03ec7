// The context's texture and pixel operations: pixel storage, uploads from
// typed arrays, images and canvases, compressed images, copies, read-back,
// data URLs and temporary files, and the copies through which another context
// uses this one's surface as an image.
//
// Every length GL reads from or writes to script memory is checked first
// against the rectangle, the format's pixel size and the pack or unpack
// alignment (PixelStoreLayout), so that GL never runs past a typed array.
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/graphics/CompressedTextureFormat.h"
#include "rt2/graphics/DefaultFramebufferBinding.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/PixelReadback.h"
#include "rt2/graphics/PixelStoreLayout.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TempFilePath.h"
#include "rt2/graphics/TextureSampling.h"
#include "rt2/graphics/UnpackedPixels.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace vorel {

namespace {

// Moves pixels between script memory, images, canvases, framebuffers and textures. An upload
// typically makes the context current, leaves if there is still no GL context, validates sizes and
// formats, hands GL the pixels and then calls forgetTextureSource. The length checks take their
// alignments from the context's state cache, and the canvas copies take the bound texture from it,
// so changes to either must go through GLStateCache or be recorded with it. A check that fails
// logs through validationError and ends the call before GL sees the pixels. For canvases the roles
// turn round: the source context copies its surface into a texture this context names.
constexpr GLenum unpackFlipYWebGL = 37440;
constexpr GLenum unpackPremultiplyAlphaWebGL = 37441;

// Largest pixel size of an upload: four FLOAT components.
constexpr size_t maxBytesPerPixel = 16;

// Decodes no more than a texture of `maxDimension` can hold.
ImagePixelBlock decodeImagePixels(const Image& image, int32_t& width, int32_t& height, GLenum format, GLenum type,
    bool premultiply, bool flipY, int32_t maxDimension)
{
    const int32_t channels = bytesPerPixelForFormat(format);
    if (image.sourceType() == Image::FileSource)
        return decodeImageFile(
            image.sourcePath().c_str(), width, height, type, channels, premultiply, flipY, maxDimension);
    if (image.sourceType() == Image::EncodedSource && image.data())
        return decodeImageData(
            image.data(), size_t(image.dataSize()), width, height, type, channels, premultiply, flipY, maxDimension);
    return nullptr;
}

} // namespace

// Sorts settings by who applies them. Alignments go through GLStateCache, whose record the length
// checks read; the two WebGL flags stay in members, to be applied when pixels are unpacked or
// decoded. Other names, and alignments that fail the test, are ignored without a logged error.
void WebGLRenderingContext::pixelStorei(GLenum pname, GLint param)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    switch (pname) {
    case GL_UNPACK_ALIGNMENT:
    case GL_PACK_ALIGNMENT:
        if (isPixelStoreAlignment(param))
            GLStateCache::pixelStorei(pname, param);
        return;
    case unpackFlipYWebGL:
        m_unpackFlipY = param != 0;
        return;
    case unpackPremultiplyAlphaWebGL:
        m_unpackPremultiplyAlpha = param != 0;
        return;
    default:
        return;
    }
}

// Checks in an order that lets each step rely on the last: a known pixel size, then a usable
// rectangle, then the byte length. bytesPerPixel is written even on failure, where it may be 0, so
// callers should use it just after a true result.
bool WebGLRenderingContext::validateTexPixels(const char* operation, GLsizei width, GLsizei height, GLenum format,
    GLenum type, size_t byteLength, uint32_t& bytesPerPixel) const
{
    bytesPerPixel = uploadBytesPerPixel(format, type);
    if (!bytesPerPixel) {
        validationError(operation, GL_INVALID_VALUE, "format or type invalid");
        return false;
    }
    if (!validateSize(operation, width, height))
        return false;
    const uint32_t alignment = uint32_t(m_glContext->stateCache().record().unpackAlignment);
    // Rows are padded to the alignment, except the last. RGB bytes, 3 wide and 2 high at alignment
    // 4, take 12 + 9 = 21 bytes, so an array of 18 is refused. An empty result counts as too long.
    const std::optional<uint64_t> needed = pixelRectByteLength(width, height, bytesPerPixel, alignment);
    if (!needed || *needed > byteLength) {
        validationError(operation, GL_INVALID_OPERATION, "buffer size not big enough");
        return false;
    }
    return true;
}

std::optional<UnpackedPixels> WebGLRenderingContext::unpackTexPixels(const char* operation, GLsizei width,
    GLsizei height, GLenum format, GLenum type, const void* pixels, size_t byteLength)
{
    uint32_t bytesPerPixel = 0;
    if (!validateTexPixels(operation, width, height, format, type, byteLength, bytesPerPixel))
        return std::nullopt;
    UnpackedPixels unpacked(pixels, byteLength, width, height, bytesPerPixel,
        uint32_t(m_glContext->stateCache().record().unpackAlignment), format == GL_RGBA && type == GL_UNSIGNED_BYTE,
        m_unpackPremultiplyAlpha, m_unpackFlipY);
    if (!unpacked.data()) {
        validationError(operation, GL_OUT_OF_MEMORY, "no memory for the unpacked pixels");
        return std::nullopt;
    }
    return unpacked;
}

// UNSIGNED_BYTE goes with every format here, 5_6_5 with RGB, and 4_4_4_4 and 5_5_5_1 with RGBA.
// Anything else, such as FLOAT or 5_6_5 with RGBA, is logged and refused.
bool WebGLRenderingContext::validateImageType(const char* operation, GLenum format, GLenum type) const
{
    const bool matched = type == GL_UNSIGNED_BYTE || (type == GL_UNSIGNED_SHORT_5_6_5 && format == GL_RGB)
        || ((type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1) && format == GL_RGBA);
    if (!matched)
        validationError(operation, GL_INVALID_ENUM, "type must be matched with format");
    return matched;
}

// Returns 0 both without a GL context and with no texture bound, and logs either, so callers just
// return on 0. The canvas uploads need the name because the copy is made by the source's context,
// which has its own bindings.
GLuint WebGLRenderingContext::validateBoundTexture(const char* operation, GLenum target) const
{
    const GLuint name = m_glContext ? m_glContext->stateCache().boundTextureName(target) : 0;
    if (!name)
        validationError(operation, GL_INVALID_OPERATION, "no texture bound to target");
    return name;
}

// Called when a texture's pixels come from somewhere other than its source file, so that it does
// not keep a path that no longer matches them. The cast gives null when nothing is bound or the
// object is of another class, and then nothing happens. m_glContext must not be null; callers test
// it first.
void WebGLRenderingContext::forgetTextureSource(GLenum target)
{
    if (auto* texture = dynamic_cast<WebGLTexture*>(m_glContext->stateCache().boundTextureObject(target)))
        texture->clearSourcePath();
}

// Typed arrays ---------------------------------------------------------------

void WebGLRenderingContext::texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const void* pixels, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texImage2D";
    makeCurrent();
    if (!m_glContext)
        return;
    // Null pixels ask GL to allocate the level without filling it, so there is no length to check
    // and no row to flip.
    if (!pixels) {
        texImage2DUnchecked(target, level, internalformat, width, height, border, format, type, nullptr);
        forgetTextureSource(target);
        return;
    }
    const std::optional<UnpackedPixels> unpacked
        = unpackTexPixels(operation, width, height, format, type, pixels, byteLength);
    if (!unpacked)
        return;
    // unpacked has to outlive this call, since GL reads through the pointer it returns.
    texImage2DUnchecked(target, level, internalformat, width, height, border, format, type, unpacked->data());
    forgetTextureSource(target);
}

void WebGLRenderingContext::texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
    GLsizei height, GLenum format, GLenum type, const void* pixels, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texSubImage2D";
    makeCurrent();
    if (!m_glContext)
        return;
    // Before: without pixels GL was called with a null client pointer, which
    // asks it to read the rectangle from address 0 (sub-images allocate
    // nothing). Now that is refused. Pinned by
    // WebGLTextureTest.InvalidUploadsAreLoggedAndSkipped.
    if (!pixels) {
        validationError(operation, GL_INVALID_VALUE, "no pixels");
        return;
    }
    const std::optional<UnpackedPixels> unpacked
        = unpackTexPixels(operation, width, height, format, type, pixels, byteLength);
    if (!unpacked)
        return;
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, unpacked->data());
    forgetTextureSource(target);
}

// Images ---------------------------------------------------------------------

void WebGLRenderingContext::texImage2DImage(
    GLenum target, GLint level, GLint internalformat, GLenum format, GLenum type, Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texImage2D";
    makeCurrent();
    if (!m_glContext)
        return;
    if (!image || !image->loaded()) {
        // An image that is missing or not loaded yet gives a single zero texel. One pixel has no
        // row padding to count, and 16 bytes cover RGBA FLOAT, so GL stays inside the array. This
        // comes before the format checks, which apply to loaded images.
        const std::array<uint8_t, maxBytesPerPixel> zeros {};
        glTexImage2D(target, level, internalformat, 1, 1, 0, format, type, zeros.data());
        forgetTextureSource(target);
        return;
    }
    if (GLenum(internalformat) != format) {
        validationError(operation, GL_INVALID_ENUM, "format must be the same as internalformat");
        return;
    }
    if (!validateImageType(operation, format, type))
        return;
    auto* texture = dynamic_cast<WebGLTexture*>(m_glContext->stateCache().boundTextureObject(target));
    if (!texture) {
        validationError(operation, GL_INVALID_OPERATION, "no texture bound to target");
        return;
    }
    ImageCacheManager* cache = ImageCacheManager::current();
    if (!cache) {
        validationError(operation, GL_INVALID_OPERATION, "no texture memory manager");
        return;
    }
    // The cache gets the texture object as well as the image, and forgetTextureSource is not
    // called afterwards, since here the pixels do come from the image. The premultiply and flip
    // flags are passed as they stand now.
    cache->uploadImage(*texture, target, level, format, type, *image, m_unpackPremultiplyAlpha, m_unpackFlipY);
}

void WebGLRenderingContext::texSubImage2DImage(
    GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type, Image* image)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texSubImage2D";
    makeCurrent();
    if (!m_glContext)
        return;
    if (!image) {
        validationError(operation, GL_INVALID_VALUE, "no image data");
        return;
    }
    // Before: any type went to GL with pixels decoded to one byte a channel,
    // so FLOAT made GL read four times the decoded block. Now the image form
    // of texSubImage2D takes the types its decoder makes, as texImage2D does.
    // Pinned by WebGLTextureTest.InvalidUploadsAreLoggedAndSkipped.
    if (!validateImageType(operation, format, type))
        return;
    int32_t width = 0;
    int32_t height = 0;
    // width and height are set by the decoder and become the size of the sub-image, so they mean
    // nothing until it returns. The device's largest texture side limits what is decoded. A null
    // result ends the call without a validation error.
    ImagePixelBlock pixels = decodeImagePixels(
        *image, width, height, format, type, m_unpackPremultiplyAlpha, m_unpackFlipY, m_glContext->maxTextureSize());
    if (!pixels)
        return;
    // Alignment 1 makes GL step exactly one row of pixels at a time. Tightly packed RGB bytes 5
    // wide take 15 bytes a row; at alignment 4 GL would step 16 and run past the block's end.
    ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels.get());
    forgetTextureSource(target);
}

// Canvases -------------------------------------------------------------------

void WebGLRenderingContext::texImage2D_canvas(
    GLenum target, GLint level, GLint internalformat, GLenum format, GLenum type, RenderingCanvas* canvas)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texImage2D";
    // makeCurrent is called here just to obtain a GL context if there is none. With a source
    // canvas the copying happens in the other context, so switching to this one first would be
    // wasted.
    if (!m_glContext)
        makeCurrent();
    if (!m_glContext)
        return;
    RenderingContextBase* source = canvas ? canvas->renderingContext() : nullptr;
    if (source) {
        // The copy runs in the source's GL context, which shares our textures.
        const GLuint texture = validateBoundTexture(operation, target);
        if (!texture)
            return;
        forgetTextureSource(target);
        source->copyToTexture(texture, target, level, GLenum(internalformat));
        return;
    }
    makeCurrent();
    // A missing canvas or a side of 0 counts as 1, so a 0 by 20 canvas gives 1 by 20. The upper
    // bound keeps a large unsigned side from turning negative in GLsizei.
    const GLsizei width = canvas && canvas->width() ? GLsizei(std::min<uint32_t>(canvas->width(), INT32_MAX)) : 1;
    const GLsizei height = canvas && canvas->height() ? GLsizei(std::min<uint32_t>(canvas->height(), INT32_MAX)) : 1;
    glTexImage2D(target, level, internalformat, width, height, 0, format, type, nullptr);
    forgetTextureSource(target);
}

// The two unnamed parameters, format and type, have no effect: copyToSubTexture takes neither.
// Without a source context the texture stays as it is, because there is nothing to copy and a
// sub-image allocates nothing.
void WebGLRenderingContext::texSubImage2D_canvas(
    GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum, GLenum, RenderingCanvas* canvas)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "texSubImage2D";
    if (!m_glContext)
        makeCurrent();
    if (!m_glContext)
        return;
    RenderingContextBase* source = canvas ? canvas->renderingContext() : nullptr;
    if (!source) {
        makeCurrent();
        return;
    }
    const GLuint texture = validateBoundTexture(operation, target);
    if (!texture)
        return;
    forgetTextureSource(target);
    source->copyToSubTexture(texture, target, level, xoffset, yoffset);
}

// Compressed images and copies -------------------------------------------------

bool WebGLRenderingContext::validateCompressedData(
    const char* operation, GLenum format, GLsizei width, GLsizei height, size_t length) const
{
    const std::optional<int32_t> extension = compressedFormatExtension(format);
    if (!extension || !m_enabledExtensions.contains(*extension)) {
        validationError(operation, GL_INVALID_ENUM, "invalid format");
        return false;
    }
    if (!validateSize(operation, width, height))
        return false;
    const std::optional<uint64_t> needed = compressedImageByteLength(format, width, height);
    // The length must match exactly, so a longer array is refused as well as a shorter one. The
    // last test guards the cast to GLsizei made by both callers.
    if (!needed || *needed != length || length > uint64_t(std::numeric_limits<GLsizei>::max())) {
        validationError(operation, GL_INVALID_VALUE, "data size does not match dimensions");
        return false;
    }
    return true;
}

void WebGLRenderingContext::compressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
    GLsizei height, GLint border, const void* data, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext || !validateCompressedData("compressedTexImage2D", internalformat, width, height, length))
        return;
    glCompressedTexImage2D(target, level, internalformat, width, height, border, GLsizei(length), data);
    forgetTextureSource(target);
}

void WebGLRenderingContext::compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
    GLsizei width, GLsizei height, GLenum format, const void* data, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext || !validateCompressedData("compressedTexSubImage2D", format, width, height, length))
        return;
    glCompressedTexSubImage2D(target, level, xoffset, yoffset, width, height, format, GLsizei(length), data);
    forgetTextureSource(target);
}

void WebGLRenderingContext::copyTexImage2D(
    GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext)
        return;
    const GLBox box = toTarget({ x, y, width, height });
    glCopyTexImage2D(target, level, internalformat, box.x, box.y, box.width, box.height, border);
    forgetTextureSource(target);
}

void WebGLRenderingContext::copyTexSubImage2D(
    GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext)
        return;
    const GLBox box = toTarget({ x, y, width, height });
    glCopyTexSubImage2D(target, level, xoffset, yoffset, box.x, box.y, box.width, box.height);
    forgetTextureSource(target);
}

void WebGLRenderingContext::texParameterf(GLenum target, GLenum pname, GLfloat param)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glTexParameterf(target, pname, param);
}

void WebGLRenderingContext::texParameteri(GLenum target, GLenum pname, GLint param)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glTexParameteri(target, pname, param);
}

// The four accepted names have GL enum values, which are not negative, so -1 marks a name that is
// not answered. If GL refuses the target, the value stays 0.
GLint WebGLRenderingContext::getTexParameter(GLenum target, GLenum pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    switch (pname) {
    case GL_TEXTURE_MAG_FILTER:
    case GL_TEXTURE_MIN_FILTER:
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T: {
        GLint value = 0;
        glGetTexParameteriv(target, pname, &value);
        return value;
    }
    default:
        return -1;
    }
}

void WebGLRenderingContext::generateMipmap(GLenum target)
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    glGenerateMipmap(target);
}

// Read-back --------------------------------------------------------------------

// Before: the destination only had to hold width x height x components bytes,
// which ignores the row padding of the pack alignment, so GL wrote past the
// end of the array (RGB, width 1, height 2, alignment 4 writes 7 bytes); the
// products could also wrap in 32 bits. Now the length with padding is checked
// in 64 bits. Pinned by WebGLTextureScriptTest.ReadPixelsChecksLengthWithPackAlignment.
void WebGLRenderingContext::readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
    void* destination, size_t byteLength, TypedArrayViewType kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "readPixels";
    makeCurrent();
    if (!m_glContext)
        return;
    // Formats other than these three give 0 and end the call with no error logged, as does an
    // unknown type below.
    const uint32_t components = format == GL_ALPHA ? 1 : format == GL_RGB ? 3 : format == GL_RGBA ? 4 : 0;
    if (!components)
        return;
    // The defaults suit the packed 16-bit types, and the switch changes them for the rest. RGBA
    // FLOAT needs a Float32Array at 16 bytes a pixel; RGB half floats keep the Uint16Array but
    // take 3 x 2 = 6.
    TypedArrayViewType needed = TypedArrayViewType::Uint16;
    uint32_t bytesPerPixel = 2;
    const char* wrongKind = "need Uint16Array for type";
    const char* tooShort = "buffer size not big enough";
    switch (type) {
    case GL_UNSIGNED_BYTE:
        needed = TypedArrayViewType::Uint8;
        bytesPerPixel = components;
        wrongKind = "need Uint8Array for type";
        tooShort = "buffer size not enough";
        break;
    case GL_FLOAT:
        needed = TypedArrayViewType::Float32;
        bytesPerPixel = components * 4;
        wrongKind = "need Float32Array for type";
        break;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_5_6_5:
        break;
    case glHalfFloatOES:
        bytesPerPixel = components * 2;
        break;
    default:
        return;
    }
    if (kind != needed) {
        validationError(operation, GL_INVALID_OPERATION, wrongKind);
        return;
    }
    if (!validateSize(operation, width, height))
        return;
    const uint32_t alignment = uint32_t(m_glContext->stateCache().record().packAlignment);
    const std::optional<uint64_t> length = pixelRectByteLength(width, height, bytesPerPixel, alignment);
    if (!length || *length > byteLength) {
        validationError(operation, GL_INVALID_OPERATION, tooShort);
        return;
    }
    glFlush();
    if (!destination)
        return;
    readClippedPixels(x, y, width, height, format, type, destination, bytesPerPixel, alignment, *length);
}

// Does the same job as readPixels, but is told the element size instead of the array kind, and
// logs a missing destination or an unusable format. The size cannot tell signed from unsigned
// arrays: a one-byte element passes for UNSIGNED_BYTE whatever its sign.
void WebGLRenderingContext::readPixelsInto(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
    void* destination, size_t byteLength, uint32_t elementSize)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "readPixels";
    makeCurrent();
    if (!m_glContext)
        return;
    if (!destination) {
        validationError(operation, GL_INVALID_VALUE, "no destination ArrayBufferView");
        return;
    }
    const bool sixteenBit = type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1
        || type == GL_UNSIGNED_SHORT_5_6_5 || type == glHalfFloatOES;
    // Packed pixels and half floats are read as 2-byte elements, FLOAT as 4-byte ones and the rest
    // as single bytes. This is the element, not the pixel: RGBA FLOAT wants 4 here but takes 16
    // bytes a pixel.
    const uint32_t wanted = sixteenBit ? 2 : type == GL_FLOAT ? 4 : 1;
    if (elementSize != wanted) {
        validationError(operation, GL_INVALID_OPERATION, "ArrayBufferView was the wrong type for the pixel format");
        return;
    }
    const uint32_t bytesPerPixel
        = type == glHalfFloatOES ? formatComponents(format) * 2 : uploadBytesPerPixel(format, type);
    if (!bytesPerPixel) {
        validationError(operation, GL_INVALID_ENUM, "invalid format or type");
        return;
    }
    if (!validateSize(operation, width, height))
        return;
    const uint32_t alignment = uint32_t(m_glContext->stateCache().record().packAlignment);
    const std::optional<uint64_t> length = pixelRectByteLength(width, height, bytesPerPixel, alignment);
    if (!length || *length > byteLength) {
        validationError(operation, GL_INVALID_OPERATION, "buffer size not big enough");
        return;
    }
    glFlush();
    readClippedPixels(x, y, width, height, format, type, destination, bytesPerPixel, alignment, *length);
}

// Before, the rectangle went to GL as given, and Mesa computes x + width and
// y + height in 32 bits: (2147483647, 0, 2, 2) wrapped past its clipping and
// crashed inside the driver. Now the rectangle is clipped in 64 bits to the
// largest framebuffer GL can make; GL clips what remains to the real one.
// Pixels outside either read as zero, as getImageData's do. Pinned by
// WebGLTextureTest.ReadPixelsOutsideTheFramebufferReadsZero.
void WebGLRenderingContext::readClippedPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
    GLenum type, void* destination, uint32_t bytesPerPixel, uint32_t alignment, uint64_t byteLength)
{
    auto* bytes = static_cast<uint8_t*>(destination);
    // Zeroing first means the clipping below just has to leave pixels out. byteLength is the
    // length the caller checked against the array, so the fill stays inside it.
    std::memset(bytes, 0, size_t(byteLength));
    std::array<GLint, 2> viewport { 0, 0 };
    GLint renderbuffer = 0;
    GLint texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport.data());
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    const int64_t largest
        = std::max({ int64_t(viewport[0]), int64_t(viewport[1]), int64_t(renderbuffer), int64_t(texture) });
    // x = -2 with width 4 gives left 0 and right 2, so two columns remain. x = 2147483647 with
    // width 2 has its right edge cut to largest, which is not above left, and the call ends with
    // the zeros in place.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, largest);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, largest);
    if (right <= left || bottom <= top)
        return;
    const auto readWidth = GLsizei(right - left);
    const auto readHeight = GLsizei(bottom - top);
    // Equal sizes mean nothing was cut off, so left is x and top is y, and GL can write straight
    // into the destination with its own row padding.
    if (readWidth == width && readHeight == height) {
        glReadPixels(x, y, width, height, format, type, destination);
        return;
    }
    // Both fit: the part is no larger than the checked destination.
    const uint64_t partRow = *paddedRowBytes(readWidth, bytesPerPixel, alignment);
    const uint64_t destinationRow = *paddedRowBytes(width, bytesPerPixel, alignment);
    // OpenGL ES 2 has no pack row length, so GL cannot leave gaps for the clipped columns; the
    // part is read into a buffer of its own and spread out row by row.
    std::vector<uint8_t> part(size_t(*pixelRectByteLength(readWidth, readHeight, bytesPerPixel, alignment)));
    glReadPixels(GLint(left), GLint(top), readWidth, readHeight, format, type, part.data());
    const size_t rowBytes = size_t(readWidth) * bytesPerPixel;
    for (GLsizei row = 0; row < readHeight; ++row) {
        // top - y and left - x are the rows and columns cut off at the start. RGBA bytes with x =
        // -2, y = 0, width 4 and alignment 4 have 16-byte rows; row 1 of the part goes to 1 x 16 +
        // 2 x 4 = byte 24, from byte 8 of the part.
        uint8_t* to = bytes + size_t(uint64_t(top - y + row) * destinationRow + uint64_t(left - x) * bytesPerPixel);
        std::memcpy(to, part.data() + size_t(uint64_t(row) * partRow), rowBytes);
    }
}

std::string WebGLRenderingContext::toDataURL()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext)
        return "data:,";
    // A GL context without a parent draws on the screen, whose pixels are the canvas size times
    // the screen scale: a 300 by 150 canvas at scale 2 is read as 600 by 300. The canvas size is
    // passed to makePngDataURL as well.
    const bool onScreen = !m_glContext->parent();
    int32_t width = int32_t(m_width);
    int32_t height = int32_t(m_height);
    if (onScreen) {
        width = int32_t(float(width) * ScreenMetrics::getScaleX());
        height = int32_t(float(height) * ScreenMetrics::getScaleY());
    }
    // The surface, not whatever framebuffer the script has bound.
    DefaultFramebufferBinding binding(m_defaultFramebuffer);
    ImagePixelBlock pixels = readRgbaPixels(0, 0, width, height);
    if (!pixels)
        return "data:,";
    return makePngDataURL(pixels.get(), width, height, onScreen, int32_t(m_width), int32_t(m_height));
}

std::string WebGLRenderingContext::toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height,
    GLsizei destinationWidth, GLsizei destinationHeight, bool asJpeg, float quality)
{
    VOREL_ASSERT_MAIN_THREAD();
    static constexpr const char* operation = "toTempFilePathSync";
    makeCurrent();
    // The path is made first and returned on each way out, so a script gets a path even when a
    // check or the read-back fails and no file is written.
    const TempFilePath path = makeTempFilePath(asJpeg ? ".jpg" : ".png");
    if (!m_glContext)
        return path.virtualPath;
    const bool onScreen = !m_glContext->parent();
    // On screen the rectangle is given in canvas units but read in screen pixels, so it is mapped
    // first, and the mapped size is the one bounded below.
    const GLBox box = onScreen ? mapCanvasBoxToScreen({ x, y, width, height }) : GLBox { x, y, width, height };
    // Script sizes are bounded before anything is allocated for them: no side
    // beyond what a texture of this device can have.
    const auto fits = [this](int32_t side) { return side > 0 && side <= m_maxTextureSize; };
    // Sides must be at least 1. m_maxTextureSize starts at 0, and until it has been set no side
    // passes.
    if (!fits(box.width) || !fits(box.height) || !fits(destinationWidth) || !fits(destinationHeight)) {
        validationError(operation, GL_INVALID_VALUE, "width or height out of range");
        return path.virtualPath;
    }
    ImagePixelBlock pixels = readRgbaPixels(box.x, box.y, box.width, box.height);
    if (!pixels)
        return path.virtualPath;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.diskPath).parent_path(), ignored);
    savePixelsToFile(path.diskPath.c_str(), pixels.get(), box.width, box.height, onScreen, destinationWidth,
        destinationHeight, 4, asJpeg, quality);
    return path.virtualPath;
}

// This context as an image for others ----------------------------------------

void WebGLRenderingContext::copySurfaceToTexture(
    GLuint texture, GLenum target, GLint level, GLenum internalformat, bool sub, GLint xoffset, GLint yoffset)
{
    // This context is the source, so its own GL context has to be current; the texture may have
    // been made by another context and is reached through its shared name.
    makeCurrent();
    if (!m_glContext)
        return;
    // A cube face is a target for uploads but not for binding: GL_TEXTURE_CUBE_MAP_POSITIVE_X
    // binds at GL_TEXTURE_CUBE_MAP.
    const GLenum bindTarget = GLStateCache::textureTargetOf(target);
    const GLuint previous = m_glContext->stateCache().boundTextureName(bindTarget);
    glBindTexture(bindTarget, texture);
    // A direct glBindTexture bypasses the cache, so each one here is paired with a record of it.
    // Without that, boundTextureName would later answer with a stale texture.
    GLStateCache::recordTextureBinding(bindTarget, texture);
    const GLsizei width = GLsizei(m_width);
    const GLsizei height = GLsizei(m_height);
    if (!m_glContext->parent()) {
        // The screen's rows come back bottom up; the texture wants them top down.
        ImagePixelBlock pixels = readRgbaPixels(0, 0, width, height);
        if (pixels) {
            flipRowsVertically(pixels.get(), pixels.get(), size_t(width) * 4, size_t(height));
            // RGBA rows are multiples of 4 bytes, so alignment 4 adds no padding. With a script's
            // 8 left in force, a row 3 wide would be stepped as 16 bytes instead of 12.
            ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 4);
            if (sub)
                glTexSubImage2D(target, 0, xoffset, yoffset, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
            else
                glTexImage2D(target, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
        }
    } else {
        // The glCopyTex calls read the bound framebuffer, so the context's own is needed rather
        // than one of the script's. The copy stays inside GL, and its rows are not flipped.
        DefaultFramebufferBinding binding(m_defaultFramebuffer);
        if (sub)
            glCopyTexSubImage2D(target, level, xoffset, yoffset, 0, 0, width, height);
        else
            glCopyTexImage2D(target, level, internalformat, 0, 0, width, height, 0);
    }
    glBindTexture(bindTarget, previous);
    GLStateCache::recordTextureBinding(bindTarget, previous);
}

void WebGLRenderingContext::copyToTexture(GLuint texture, GLenum target, GLint level, GLenum internalformat)
{
    VOREL_ASSERT_MAIN_THREAD();
    copySurfaceToTexture(texture, target, level, internalformat, false, 0, 0);
}

void WebGLRenderingContext::copyToSubTexture(GLuint texture, GLenum target, GLint level, GLint xoffset, GLint yoffset)
{
    VOREL_ASSERT_MAIN_THREAD();
    // GL_RGBA is a filler for internalformat, which the sub-image branches do not use.
    copySurfaceToTexture(texture, target, level, GL_RGBA, true, xoffset, yoffset);
}

// Before: the new texture was made on unit 0, which became the active unit,
// and left 0 bound there, so a script's texture on unit 0 and its active unit
// were lost. Now both are put back. Pinned by
// WebGLTextureTest.CreateTextureObjectCopiesTheSurfaceAndKeepsBindings.
ObjectRef<WebGLTexture> WebGLRenderingContext::createTextureObject()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_glContext)
        return {};
    ObjectRef<WebGLTexture> texture = WebGLTexture::create(m_objectHome);
    const GLStateRecord& record = m_glContext->stateCache().record();
    const uint32_t previousUnit = record.activeUnit;
    GLStateCache::activeTexture(GL_TEXTURE0);
    // Asked after the switch to unit 0, so this is that unit's texture.
    const GLuint previous = m_glContext->stateCache().boundTextureName(GL_TEXTURE_2D);
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture->name());
    // Sampling settings belong to the bound texture. GL's default minifying filter needs mipmaps,
    // and just level 0 is filled below.
    setLinearClampedSampling();
    // Unit 0 gets its texture back before the copy, which does its own binding and restoring.
    GLStateCache::bindTexture(GL_TEXTURE_2D, previous);
    copyToTexture(texture->name(), GL_TEXTURE_2D, 0, GL_RGBA);
    // The record holds a unit index counting from 0, while activeTexture takes the enum, so index
    // 3 becomes GL_TEXTURE3.
    GLStateCache::activeTexture(GL_TEXTURE0 + previousUnit);
    return texture;
}

} // namespace vorel
