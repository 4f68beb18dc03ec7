// Image records. An image's texture is made the first time a record draws it
// and then belongs to the image (deleted with it), so drawing one image many
// times decodes it once.
#include "rt2/render2d/ImageCmd.h"

#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ImageCodec.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TextureSampling.h"

#include <algorithm>

namespace vorel {

namespace {

GLuint makeImageTexture(Image& image)
{
    if (image.sourceType() == Image::NoSource)
        return 0;
    int32_t width = 0;
    int32_t height = 0;
    const int32_t channels = image.channels() > 0 ? image.channels() : 4;
    // Premultiplied: the renderer blends with ONE, ONE_MINUS_SRC_ALPHA.
    ImagePixelBlock pixels = image.sourceType() == Image::FileSource
        ? decodeImageFile(image.sourcePath().c_str(), width, height, GL_UNSIGNED_BYTE, channels, channels == 4, false)
        : decodeImageData(
            image.data(), size_t(image.dataSize()), width, height, GL_UNSIGNED_BYTE, channels, channels == 4, false);
    if (!pixels)
        return 0;
    static constexpr GLenum formats[] = { GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA };
    const GLenum format = formats[std::clamp(channels, 1, 4) - 1];
    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::bindTexture(GL_TEXTURE_2D, name);
    setLinearClampedSampling();
    {
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels.get());
    }
    image.setTextureName(GLint(name));
    return name;
}

} // namespace

ImageCmd::~ImageCmd()
{
    if (!image && texture != -1)
        GLStateCache::deleteTexture(GLuint(texture));
}

GLuint ImageCmd::resolveTexture()
{
    if (texture != -1)
        return GLuint(texture);
    if (textureObject)
        return textureObject->name();
    if (!image)
        return 0;
    if (image->textureName() != -1)
        return GLuint(image->textureName());
    return makeImageTexture(*image);
}

} // namespace vorel
