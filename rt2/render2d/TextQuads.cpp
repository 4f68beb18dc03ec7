/*
 * Turns text records into textured quads, one record at a time through a single shared bitmap, so
 * each text must be copied into the atlas or uploaded before the next one renders. Corners are
 * written as soon as a record has rendered. Texture coordinates wait in m_inAtlas until the page
 * is uploaded, because they are fractions of its final size.
 */
#include "rt2/render2d/TextQuads.h"

#include "rt2/base/MainThread.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/TextTexture.h"

namespace vorel {

void TextQuads::prepare(std::span<const std::unique_ptr<TextCmd>> records)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Records that are skipped keep their zeroed vertices and texture 0, so indices still match
    // the records.
    m_vertices.assign(records.size() * 4, Vertex {});
    m_textures.assign(records.size(), 0);
    m_inAtlas.clear();
    // Must come before any render or upload: it deletes the textures made so far and sets the size
    // limits.
    beginTextUploads();
    TextBitmap& bitmap = textBitmap();
    TextAtlas& atlas = textAtlas();
    atlas.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        TextQuad quad;
        if (!records[i] || !records[i]->render(bitmap, quad) || !bitmap.hasPixels)
            continue;
        setCorners(i, quad);
        std::optional<TextAtlasRect> rect = atlas.add(bitmap);
        // canHold() asks about an empty atlas, so a page is sent off early only when that makes
        // room for this text.
        if (!rect && !atlas.isEmpty() && atlas.canHold(bitmap.width, bitmap.height)) {
            uploadAtlas();
            rect = atlas.add(bitmap);
        }
        if (rect) {
            m_inAtlas.push_back({ i, *rect });
            continue;
        }
        // Too big for any atlas (or no memory for one): the text alone, as
        // wide as the GL limit lets its bitmap be.
        m_textures[i] = uploadTextTexture(bitmap.pixels.get(), bitmap.width, bitmap.height);
        setTexCoords(i, { 0, 0, bitmap.width, bitmap.height }, bitmap.width, bitmap.height);
    }
    uploadAtlas();
}

void TextQuads::uploadAtlas()
{
    TextAtlas& atlas = textAtlas();
    if (m_inAtlas.empty())
        return;
    // Trimming can change the width, so it precedes both the upload and the coordinates divided by
    // that width.
    atlas.trim();
    const GLuint texture = uploadTextTexture(atlas.pixels(), atlas.width(), atlas.height());
    for (const Placed& placed : m_inAtlas) {
        m_textures[placed.record] = texture;
        setTexCoords(placed.record, placed.rect, atlas.width(), atlas.height());
    }
    m_inAtlas.clear();
    atlas.clear();
}

void TextQuads::setCorners(size_t record, const TextQuad& quad)
{
    Vertex* corners = &m_vertices[record * 4];
    for (size_t i = 0; i < 4; ++i) {
        corners[i].x = quad[i * 2];
        corners[i].y = quad[i * 2 + 1];
    }
}

void TextQuads::setTexCoords(size_t record, const TextAtlasRect& rect, int32_t textureWidth, int32_t textureHeight)
{
    // The gutter stays outside: x = 1 and width 62 in a texture 64 wide give 1/64 to 63/64.
    const float left = float(rect.x) / float(textureWidth);
    const float right = float(rect.x + rect.width) / float(textureWidth);
    const float top = float(rect.y) / float(textureHeight);
    const float bottom = float(rect.y + rect.height) / float(textureHeight);
    // Left-bottom, left-top, right-bottom, right-top, as TextQuad's corners.
    const float coordinates[4][2] = { { left, bottom }, { left, top }, { right, bottom }, { right, top } };
    Vertex* corners = &m_vertices[record * 4];
    for (size_t i = 0; i < 4; ++i) {
        corners[i].u = coordinates[i][0];
        corners[i].v = coordinates[i][1];
    }
}

} // namespace vorel
