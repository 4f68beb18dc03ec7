// One bitmap and one texture serve every text of every canvas: a text is
// rasterised and uploaded just before its quad is drawn, so texts of one frame
// never need room side by side. Each upload after the first goes into a new
// texture name: replacing the pixels of a texture that recorded drawing still
// reads made the GL driver finish all that drawing first (a software
// rasteriser waits for its threads), once per text; with a new texture the
// drawing goes on, and the old texture goes when the driver is done with it.
#include "rt2/render2d/TextTexture.h"

#include "platform/eagl/EAGLContext.h"
#include "rt2/base/Log.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/TextCmd.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <array>

namespace vorel {

namespace {

struct TextTexture {
    GLuint name { 0 };
    bool drawnFrom { false }; // a quad was drawn from the texture's pixels
    // The share group the texture belongs to; it can only be deleted there.
    std::weak_ptr<EAGLSharegroup> sharegroup;
    TextBitmap bitmap;
    // The quad's four vertices (x, y, u, v): left-bottom, left-top,
    // right-bottom, right-top of the bitmap.
    std::array<float, 16> quad { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0 };
};

TextTexture& textTexture()
{
    static TextTexture texture;
    return texture;
}

GLuint makeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::bindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

// Deletes `name` in the current share group, keeping the state cache from
// holding it bound (GL unbinds it, and a later texture may get the same name).
void deleteTexture(GLuint name)
{
    if (GLStateCache::boundTexture(0, GL_TEXTURE_2D) == name)
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

} // namespace

TextBitmap& textBitmap()
{
    return textTexture().bitmap;
}

void ensureTextTexture()
{
    TextTexture& texture = textTexture();
    // A name from another share group (one that is gone, when a context was
    // dropped without the runtime reset) names no texture here: drawing with
    // it showed text as opaque black boxes (pinned by
    // NativeRenderSceneTest.TheNextContextDrawsTheSceneAfterOneDroppedWithoutAStop).
    EAGLContext* current = EAGLContext::currentContext();
    if (texture.name && current && texture.sharegroup.lock() != current->sharegroup())
        texture.name = 0;
    if (!texture.name) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        texture.bitmap = {};
        texture.bitmap.maxDimension = std::max(maxSize, 1);
        texture.name = makeTexture();
        texture.drawnFrom = false;
        if (current)
            texture.sharegroup = current->sharegroup();
    }
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture.name);
}

void drawTextQuad(const TextCmd& record)
{
    TextTexture& texture = textTexture();
    const TextBitmap& bitmap = texture.bitmap;
    if (bitmap.width < 1 || bitmap.height < 1 || !texture.name || !record.face)
        return;
    if (texture.drawnFrom) {
        deleteTexture(texture.name);
        texture.name = makeTexture();
    }
    texture.drawnFrom = true;
    GLStateCache::bindTexture(GL_TEXTURE_2D, texture.name);
    {
        ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bitmap.width, bitmap.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
            bitmap.hasPixels ? bitmap.pixels.get() : nullptr);
    }

    const double scale = record.scale;
    const double quadWidth = bitmap.width / scale;
    const double quadHeight = bitmap.height / scale;
    double x0 = record.x;
    if (record.align == 2)
        x0 -= quadWidth;
    else if (record.align == 1)
        x0 -= quadWidth / 2;
    const double baseline = bitmap.baseline / scale;
    const double ascent = record.face->ascent() / scale;
    const double descent = record.face->descent() / scale;
    double top = record.y - baseline;
    switch (record.baseline) {
    case 1: // top
    case 2: // hanging
        top = record.y - (baseline - ascent);
        break;
    case 3: // middle
        top = record.y - (baseline + (descent - ascent) / 2);
        break;
    case 4: // ideographic
    case 5: // bottom
        top = record.y - (descent + baseline);
        break;
    default: // alphabetic
        break;
    }

    const VectorTransform& t = record.transform;
    const double corners[4][2]
        = { { x0, top + quadHeight }, { x0, top }, { x0 + quadWidth, top + quadHeight }, { x0 + quadWidth, top } };
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0];
        const double y = corners[i][1];
        texture.quad[size_t(i) * 4] = float(double(t[0]) * x + double(t[2]) * y + double(t[4]));
        texture.quad[size_t(i) * 4 + 1] = float(double(t[1]) * x + double(t[3]) * y + double(t[5]));
    }
    GLStateCache::vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, texture.quad.data());
    GLStateCache::vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, texture.quad.data() + 2);
    // A mirroring transform turns the quad over.
    GLStateCache::disable(GL_CULL_FACE);
    static constexpr GLushort quadIndices[6] = { 2, 1, 0, 1, 2, 3 };
    GLStateCache::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, quadIndices);
    GLStateCache::enable(GL_CULL_FACE);
}

bool releaseTextTexture()
{
    TextTexture& texture = textTexture();
    if (!texture.name)
        return false;
    const std::shared_ptr<EAGLSharegroup> group = texture.sharegroup.lock();
    EAGLContext* current = EAGLContext::currentContext();
    if (group && current && current->sharegroup() == group) {
        deleteTexture(texture.name);
    } else if (group) {
        vorel::log(LogLevel::Warning, "Text texture: its GL share group is not current; the texture stays with it");
    }
    texture.name = 0;
    texture.drawnFrom = false;
    texture.sharegroup.reset();
    texture.bitmap = {};
    return true;
}

} // namespace vorel
