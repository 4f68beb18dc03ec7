// TextQuads: the texts of one flush made ready to draw. Each record renders
// into the text bitmap and goes into the text atlas; the atlas is uploaded
// once, as one texture, when the flush's texts are all in, or earlier when
// it is full (the next texts start it again: another texture). A text that
// even an empty atlas cannot hold goes up in a texture of its own. Each
// record gets a quad: four vertices (canvas x, y; texture u, v) in the order
// TextQuad gives its corners.
// REQUIRES: main thread only, inside the backend's flush with its GL context current.
#pragma once

#include "rt2/render2d/PathCache.h"
#include "rt2/render2d/TextAtlas.h"
#include "rt2/render2d/TextCmd.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace vorel {

class TextQuads {
public:
    // Renders, packs and uploads `records`, binding textures through
    // GLStateCache. Record i's quad is vertices 4i to 4i + 3.
    void prepare(std::span<const std::unique_ptr<TextCmd>> records);

    const std::vector<Vertex>& vertices() const { return m_vertices; }
    // The texture record `index` draws from; 0 when it draws nothing.
    GLuint texture(size_t index) const { return m_textures[index]; }

private:
    struct Placed {
        size_t record;
        TextAtlasRect rect;
    };

    // Uploads the atlas, gives its texts their texture and coordinates, and empties it.
    void uploadAtlas();
    void setCorners(size_t record, const TextQuad&);
    void setTexCoords(size_t record, const TextAtlasRect&, int32_t textureWidth, int32_t textureHeight);

    // Grow-only: reused by every flush.
    std::vector<Vertex> m_vertices;
    std::vector<GLuint> m_textures;
    std::vector<Placed> m_inAtlas;
};

} // namespace vorel
