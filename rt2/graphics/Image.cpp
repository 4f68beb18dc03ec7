/*
 * Takes an image's source in, reads its encoded header and keeps the size, channel count and pixel
 * format without decoding pixels. An asynchronous load passes through a shared request: the main
 * thread fills in the source, a worker adds the header, and a completion back on the main thread
 * applies the result and fires the event. The synchronous setters read the header in place and
 * fire no event. Both ways end in setInfo, which decides whether the new values are taken.
 */
#include "rt2/graphics/Image.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Base64.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/ScriptRef.h"
#include "rt2/graphics/ImageBinding.h"
#include "rt2/graphics/ImagePixelFormat.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/resources/FileUtils.h"

#include <atomic>
#include <memory>

namespace vorel {

namespace {

// fetch_add returns the value before the addition, so the first image gets id 1.
std::atomic<uint32_t> nextImageId { 1 };

// What a worker found; handed to the main thread, which alone touches the image
// (pinned by the completion until its event, or until the pool drops it unrun).
struct ImageLoadRequest {
    std::string source; // the path, or the data-URL text
    // Stays empty when the worker gives up at any step; the completion takes that as failure and
    // fires "onerror".
    std::optional<ImageHeader> header;
    // Filled by data-URL loads only; a path load leaves the bytes in the file.
    DataBuffer encodedBytes;
};

// The column is a pointer to member, so the three GL getters share one lookup. A pixel format
// without a table entry yields GL_INVALID_VALUE, which callers must not pass on as a format.
GLenum formatColumn(int32_t pixelFormat, GLenum PixelFormatInfo::*column)
{
    const PixelFormatInfo* info = pixelFormatInfo(pixelFormat);
    return info ? info->*column : GL_INVALID_VALUE;
}

} // namespace

ObjectRef<Image> Image::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<Image>(Adopt, new Image);
}

Image::Image()
    : m_imageId(nextImageId.fetch_add(1))
{
    ImageSystemRegistry::registerImage(this);
}

Image::~Image()
{
    // -1 marks an image for which no texture was set. Deleting the name needs a current GL
    // context.
    if (m_textureName != -1) {
        GLuint name = static_cast<GLuint>(m_textureName);
        glDeleteTextures(1, &name);
    }
    // An image that was disposed explicitly comes through dispose a second time here, so every
    // step in it, unregisterImage included, has to tolerate repetition.
    dispose();
}

void Image::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, imageClass(), this);
}

// The texture name is left alone: the texture lives on until the destructor, even after the source
// is gone.
void Image::dispose()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_encodedBytes.clear();
    m_width = m_height = m_channels = 0;
    m_isCompressed = false;
    m_pixelFormat = 0;
    m_sourcePath.clear();
    ImageSystemRegistry::unregisterImage(this);
}

void Image::loadByPath(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isHttpUrl(path))
        return;
    // Cleared before the task is submitted, so a reload reads as not loaded until its event, and a
    // failed one stays that way.
    m_loaded = false;
    // Both lambdas hold the same request, which keeps it alive across the threads. The worker
    // writes it and the completion reads it afterwards, so it needs no lock.
    auto request = std::make_shared<ImageLoadRequest>();
    request->source = path;
    AsyncTaskPool::submit(
        [request] {
            // Comes before any file access, so a refused path is not even probed for existence.
            // Returning leaves the header empty, which turns into "onerror".
            if (!isImagePathInsideGameRoots(request->source)) {
                log(LogLevel::Error, "Image: refused path outside the game folders: %s", request->source.c_str());
                return;
            }
            if (!FileUtils::getInstance().isFileExist(request->source)) {
                log(LogLevel::Debug, "------>>>>>>>>> %s", request->source.c_str());
                return;
            }
            request->header = readImageFileHeader(request->source);
        },
        [image = ScriptRef<Image>(this), request] {
            if (request->header)
                image->applyFileSource(request->source, *request->header);
            // Reads the path applied just above, so success takes both a readable header and a
            // non-empty path; loading an empty path ends in "onerror".
            image->fireLoadEvent(request->header && !image->m_sourcePath.empty());
        });
}

void Image::loadByBase64(const std::string& dataUrl)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (isHttpUrl(dataUrl))
        return;
    m_loaded = false;
    auto request = std::make_shared<ImageLoadRequest>();
    request->source = dataUrl;
    AsyncTaskPool::submit(
        [request] {
            std::string payload = extractDataURLPayload(request->source);
            // Without a payload the header stays empty, and the completion reports the failure.
            if (payload.empty())
                return;
            std::string bytes = base64DecodeToString(payload.data(), payload.size());
            request->header = readImageHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            // The decoded bytes are local to the worker, so they are copied into the request, and
            // only when their header could be read.
            if (request->header)
                request->encodedBytes.copy(bytes.data(), bytes.size());
        },
        [image = ScriptRef<Image>(this), request] {
            // The && keeps an empty header from being dereferenced; a failed load leaves the
            // image's earlier source and size as they were.
            bool ok = request->header && image->applyEncodedSource(request->encodedBytes, *request->header);
            image->fireLoadEvent(ok);
        });
}

// Reads the file's header on the main thread, so the caller waits for it. The loaded flag is not
// touched; only fireLoadEvent sets it.
bool Image::setSourceFile(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto header = readImageFileHeader(path);
    if (!header)
        return false;
    applyFileSource(path, *header);
    return true;
}

bool Image::setEncodedData(const uint8_t* bytes, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto header = readImageHeader(bytes, length);
    if (!header)
        return false;
    setInfo(bytes, length, header->width, header->height, header->channels);
    m_sourceType = EncodedSource;
    return !m_encodedBytes.isNull();
}

void Image::applyFileSource(const std::string& path, const ImageHeader& header)
{
    // Null bytes make setInfo record the size and format without storing any data.
    setInfo(nullptr, 0, header.width, header.height, header.channels);
    m_sourcePath = path;
    m_sourceType = FileSource;
}

bool Image::applyEncodedSource(const DataBuffer& bytes, const ImageHeader& header)
{
    setInfo(bytes.getBytes(), bytes.getSize(), header.width, header.height, header.channels);
    m_sourceType = EncodedSource;
    return !m_encodedBytes.isNull();
}

bool Image::setInfo(const uint8_t* bytes, size_t length, int32_t width, int32_t height, int32_t channels)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Both conditions are tested before anything is written, so a refused call changes no field.
    if (!m_encodedBytes.isNull() || channels > 4)
        return false;
    if (bytes)
        m_encodedBytes.copy(bytes, length);
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_pixelFormat = pixelFormatForChannels(channels);
    return true;
}

void Image::fireLoadEvent(bool ok)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The flag is set before the script runs, so an "onload" handler already sees the image as
    // loaded. A failure does not clear it here; the load functions did so at their start.
    if (ok)
        m_loaded = true;
    callJSMethod(this, ok ? "onload" : "onerror");
}

GLenum Image::glInternalFormat() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return formatColumn(m_pixelFormat, &PixelFormatInfo::internalFormat);
}

GLenum Image::glFormat() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return formatColumn(m_pixelFormat, &PixelFormatInfo::format);
}

GLenum Image::glType() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return formatColumn(m_pixelFormat, &PixelFormatInfo::type);
}

} // namespace vorel
