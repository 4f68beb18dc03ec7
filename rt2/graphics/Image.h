// Image: the native object behind the script class "Image". It keeps where its
// pixels come from (a file path, or the encoded bytes of a data URL) and the
// size and channel count of the encoded header; whoever needs pixels decodes
// them then. Loads check the source on a worker and report "onload" or
// "onerror" on the main thread at a later drain of the pool's list.
// REQUIRES: main thread only, except the header readers the workers call.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/ImageSource.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vorel {

class Image final : public CoreObject {
public:
    enum SourceType : int32_t { NoSource = 0, FileSource = 1, EncodedSource = 2 };

    // A new image with the next process-wide id, registered in the current
    // context's image registry.
    static ObjectRef<Image> create();
    ~Image() override;

    void createScriptObject(JSContextRef ctx) override;

    // Start a load; http and https texts are ignored (no event ever fires), and
    // paths outside the game's folders fail with "onerror".
    void loadByPath(const std::string& path);
    void loadByBase64(const std::string& dataUrl);
    // Frees the source, zeroes the size and leaves the registry.
    void dispose();

    // Read the header and keep the source. False (logged) when unreadable.
    bool setSourceFile(const std::string& path);
    bool setEncodedData(const uint8_t* bytes, size_t length);
    // Applies only while there are no encoded bytes and channels <= 4.
    bool setInfo(const uint8_t* bytes, size_t length, int32_t width, int32_t height, int32_t channels);

    // Marks the image loaded (ok) and calls "onload", or calls "onerror".
    void fireLoadEvent(bool ok);

    uint32_t imageId() const { return m_imageId; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t channels() const { return m_channels; }
    int32_t pixelFormat() const { return m_pixelFormat; }
    bool isCompressed() const { return m_isCompressed; }
    bool loaded() const { return m_loaded; }
    SourceType sourceType() const { return m_sourceType; }
    // Empty when the source is not a file.
    const std::string& sourcePath() const { return m_sourcePath; }
    const uint8_t* data() const { return m_encodedBytes.getBytes(); }
    uint64_t dataSize() const { return m_encodedBytes.getSize(); }
    GLenum glInternalFormat() const;
    GLenum glFormat() const;
    GLenum glType() const;
    // The texture the 2D drawing made from this image; deleted with the image.
    GLint textureName() const { return m_textureName; }
    void setTextureName(GLint name) { m_textureName = name; }

private:
    Image();
    void applyFileSource(const std::string& path, const ImageHeader& header);
    bool applyEncodedSource(const DataBuffer& bytes, const ImageHeader& header);

    GLint m_textureName { -1 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    int32_t m_channels { 0 };
    bool m_isCompressed { false };
    int32_t m_pixelFormat { 0 };
    DataBuffer m_encodedBytes;
    std::string m_sourcePath;
    SourceType m_sourceType { NoSource };
    uint32_t m_imageId;
    bool m_loaded { false };
};

} // namespace vorel
