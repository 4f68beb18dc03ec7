// ImageCmd: an image, another canvas's texture or a pixel upload handed to
// the vector renderer as one textured quad. The backend owns the record once
// it is handed over and releases it after drawing it at the end of the frame,
// or at once when the quad joins the run of an earlier record of the same
// source (that record keeps the source alive).
#pragma once

#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/WebGLTexture.h"
#include "rt2/render2d/PathCache.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>

namespace vorel {

struct ImageCmd {
    // A texture name owned by the record (a pixel upload's temporary texture,
    // deleted with the record), or -1 to draw the image or texture object.
    GLint texture { -1 };
    ObjectRef<Image> image;
    ObjectRef<WebGLTexture> textureObject;
    // Canvas pixels after the transform: left-bottom, left-top, right-bottom, right-top.
    std::array<Vertex, 4> vertices {};

    ImageCmd() = default;
    // Deletes the record's own texture (none when it draws an image).
    ~ImageCmd();
    ImageCmd(const ImageCmd&) = delete;
    ImageCmd& operator=(const ImageCmd&) = delete;

    // The GL texture to draw: the record's own, the texture object's, or the
    // image's, which is decoded and uploaded on first use. 0 when there is none.
    // REQUIRES: the 2D GL context is current.
    GLuint resolveTexture();
};

} // namespace vorel
