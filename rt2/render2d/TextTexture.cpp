// Every upload goes into a texture of its own, under a new name: replacing
// the pixels of a texture that recorded drawing still reads made the GL
// driver finish all that drawing first (a software rasteriser waits for its
// threads). With new textures the drawing goes on, and the old textures go
// when the driver is done with them. One flush's texts share one atlas page,
// so that is one upload per flush, not one per text.
#include "rt2/render2d/TextTexture.h"

#include "platform/eagl/EAGLContext.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/ScopedPixelAlignment.h"
#include "rt2/graphics/TextureSampling.h"
#include "rt2/render2d/TextAtlas.h"
#include "rt2/render2d/TextBitmap.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vorel {

namespace {

struct TextTextures {
    std::vector<GLuint> names; // made since the last flush's uploads began
    // The share group the names belong to; they can only be deleted there.
    std::weak_ptr<EAGLSharegroup> sharegroup;
    bool limitsKnown { false }; // the bitmap and atlas follow the group's GL limit
    TextBitmap bitmap;
    TextAtlas atlas;
};

TextTextures& textTextures()
{
    static TextTextures textures;
    return textures;
}

// Deletes `names` in the current share group, keeping the state cache from
// holding one bound (GL unbinds it, and a later texture may get the same name).
void deleteTextures(std::vector<GLuint>& names)
{
    if (names.empty())
        return;
    const GLuint bound = GLStateCache::boundTexture(0, GL_TEXTURE_2D);
    if (std::find(names.begin(), names.end(), bound) != names.end())
        GLStateCache::bindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(GLsizei(names.size()), names.data());
    names.clear();
}

} // namespace

TextBitmap& textBitmap()
{
    VOREL_ASSERT_MAIN_THREAD();
    return textTextures().bitmap;
}

TextAtlas& textAtlas()
{
    VOREL_ASSERT_MAIN_THREAD();
    return textTextures().atlas;
}

void beginTextUploads()
{
    VOREL_ASSERT_MAIN_THREAD();
    TextTextures& textures = textTextures();
    // Names from another share group (one that is gone, when a context was
    // dropped without the runtime reset) name no texture here: drawing with
    // them showed text as opaque black boxes (pinned by
    // NativeRenderSceneTest.TheNextContextDrawsTheSceneAfterOneDroppedWithoutAStop).
    EAGLContext* current = EAGLContext::currentContext();
    if (current && textures.sharegroup.lock() != current->sharegroup()) {
        textures.names.clear();
        textures.limitsKnown = false;
        textures.sharegroup = current->sharegroup();
    }
    deleteTextures(textures.names);
    if (!textures.limitsKnown) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        maxSize = std::max(maxSize, 1);
        textures.bitmap.maxDimension = maxSize;
        textures.atlas.setMaxSize(std::min(textures.atlas.maxSize(), int32_t(maxSize)));
        textures.limitsKnown = true;
    }
}

GLuint uploadTextTexture(const uint8_t* pixels, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    TextTextures& textures = textTextures();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name)
        return 0;
    textures.names.push_back(name);
    GLStateCache::bindTexture(GL_TEXTURE_2D, name);
    setLinearClampedSampling();
    ScopedPixelAlignment alignment(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

bool releaseTextTextures()
{
    VOREL_ASSERT_MAIN_THREAD();
    TextTextures& textures = textTextures();
    const bool hadTextures = !textures.names.empty();
    const std::shared_ptr<EAGLSharegroup> group = textures.sharegroup.lock();
    EAGLContext* current = EAGLContext::currentContext();
    if (group && current && current->sharegroup() == group) {
        deleteTextures(textures.names);
    } else if (group && hadTextures) {
        vorel::log(LogLevel::Warning, "Text textures: their GL share group is not current; the textures stay with it");
    }
    textures.names.clear();
    textures.sharegroup.reset();
    textures.limitsKnown = false;
    textures.bitmap = {};
    textures.atlas.release();
    return hadTextures;
}

} // namespace vorel
