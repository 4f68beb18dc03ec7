/*
 * Checks how ImageCacheManager gives up texture contents under a memory warning and brings them
 * back. A texture uploaded from a file can be shrunk by update(true) and is reloaded from that
 * file when it is next drawn; one uploaded from bytes in memory has no path to reload from and
 * stays. The fixture prepares the same small red image in both forms, and the tests compare the
 * eviction flags with texels read back from GL.
 */
#include "rt2/graphics/GLObjectHome.h"
#include "rt2/graphics/GLStateCache.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageCacheManager.h"
#include "rt2/graphics/ImageEncoding.h"
#include "rt2/graphics/WebGLTexture.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"
#include "tests/support/TempDir.h"

#include <string>

namespace vorel {
namespace {

// The colour channels all differ, so a swapped channel would show. PNG is lossless and alpha is
// full, so the texel can be compared exactly.
const uint8_t red[4] = { 250, 10, 20, 255 };

class ImageCacheTest : public test::ScreenContextFixture {
protected:
    void SetUp() override
    {
        ScreenContextFixture::SetUp();
        m_screen->makeCurrent();
        m_home = GLObjectHome::create(*m_screen);
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 4 * 4; ++i)
            pixels.insert(pixels.end(), red, red + 4);
        m_path = (m_dir.path() / "red.png").string();
        savePixelsToFile(m_path.c_str(), pixels.data(), 4, 4, false, 4, 4, 4, false, 0);
        size_t length = 0;
        m_png = encodePngToMemory(false, pixels.data(), 4, 4, length);
        m_pngLength = length;
    }
    void TearDown() override
    {
        // The home was made from m_screen, so it is let go before the base class tears down.
        m_home = nullptr;
        ScreenContextFixture::TearDown();
    }

    // A texture in the cache with the red image uploaded from its file or its bytes.
    ObjectRef<WebGLTexture> uploadedTexture(ImageCacheManager& cache, bool fromFile)
    {
        // The order matters: the texture joins the cache, is bound in GL and is named to the cache
        // as bound, and only then is the image uploaded to that target. It is still the cache's
        // bound texture on return.
        ObjectRef<WebGLTexture> texture = WebGLTexture::create(m_home);
        cache.addTexture(texture.get());
        GLStateCache::bindTexture(GL_TEXTURE_2D, texture->name());
        cache.setBoundTexture(texture.get());
        ObjectRef<Image> image = Image::create();
        EXPECT_TRUE(fromFile ? image->setSourceFile(m_path) : image->setEncodedData(m_png.get(), m_pngLength));
        EXPECT_TRUE(cache.uploadImage(*texture, GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false));
        return texture;
    }
    // The first texel of `texture`, read through a framebuffer.
    test::Rgba texel(const WebGLTexture& texture)
    {
        // Uses raw GL and leaves framebuffer 0 bound. The texture is attached by name, so the
        // texture binding that later draws depend on does not change.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
        test::Rgba out {};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return out;
    }
    // A count of 0 draws no primitives, so no program or index buffer has to be set up, yet the
    // cache still treats the texture as drawn.
    void draw(ImageCacheManager& cache, WebGLTexture* texture)
    {
        cache.setBoundTexture(texture);
        cache.drawElementsWithTexture(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
    }

    test::TempDir m_dir;
    std::shared_ptr<GLObjectHome> m_home;
    std::string m_path;
    ImagePixelBlock m_png;
    size_t m_pngLength { 0 };
};

const test::Rgba redTexel = { 250, 10, 20, 255 };
// What a shrunk texture reads back as: transparent black.
const test::Rgba emptyTexel = { 0, 0, 0, 0 };

// The two textures differ only in where their pixels came from, so the source path alone explains
// why one is shrunk and the other kept.
TEST_F(ImageCacheTest, WarningShrinksUndrawnFileTexturesAndADrawBringsThemBack)
{
    ImageCacheManager cache;
    ObjectRef<WebGLTexture> fromFile = uploadedTexture(cache, true);
    ObjectRef<WebGLTexture> fromBytes = uploadedTexture(cache, false);
    EXPECT_EQ(redTexel, texel(*fromFile));
    EXPECT_TRUE(fromFile->hasSourcePath());
    EXPECT_FALSE(fromBytes->hasSourcePath());

    cache.update(true);
    EXPECT_TRUE(fromFile->isEvicted());
    EXPECT_EQ(emptyTexel, texel(*fromFile));
    EXPECT_FALSE(fromBytes->isEvicted());
    EXPECT_EQ(redTexel, texel(*fromBytes));

    // Drawn while shrunk: restored from its file before the draw, while the
    // warning is still raised.
    draw(cache, fromFile.get());
    EXPECT_FALSE(fromFile->isEvicted());
    EXPECT_FALSE(fromFile->isEvictWanted());
    EXPECT_EQ(redTexel, texel(*fromFile));
    // The draw restores the texture itself and leaves no work behind in the queue.
    EXPECT_EQ(0u, cache.queuedCount());
    cache.update(true);
    EXPECT_FALSE(fromFile->isEvicted());

    // Drawn textures stay at the next warning.
    cache.update(false);
    // The update(false) before this ends the first warning, so this one counts as new.
    cache.update(true);
    EXPECT_FALSE(fromFile->isEvicted());
}

// A drawn texture counts as in use for a while; left undrawn longer, it is
// shrunk at a later warning, and comes back when it is drawn again.
TEST_F(ImageCacheTest, ATextureLeftUndrawnIsShrunkAgainAtALaterWarning)
{
    ImageCacheManager cache;
    ObjectRef<WebGLTexture> everyFrame = uploadedTexture(cache, true);
    ObjectRef<WebGLTexture> onceOnly = uploadedTexture(cache, true);
    draw(cache, onceOnly.get());
    auto frame = [&](bool lowMemory) {
        draw(cache, everyFrame.get());
        cache.update(lowMemory);
    };
    frame(true);
    EXPECT_FALSE(onceOnly->isEvicted()) << "drawn just now";
    frame(false);
    // Together with the frame before it, this makes more than inUseFrames updates without a draw,
    // so the texture is past the limit when the warning comes.
    for (uint32_t i = 0; i < ImageCacheManager::inUseFrames; ++i)
        frame(false);
    frame(true);
    EXPECT_TRUE(onceOnly->isEvicted()) << "not drawn for " << ImageCacheManager::inUseFrames << " frames";
    EXPECT_EQ(emptyTexel, texel(*onceOnly));
    EXPECT_FALSE(everyFrame->isEvicted());
    EXPECT_EQ(redTexel, texel(*everyFrame));

    draw(cache, onceOnly.get());
    EXPECT_FALSE(onceOnly->isEvicted());
    EXPECT_EQ(redTexel, texel(*onceOnly));
}

// drawArrays marks the bound texture as drawElements does: a texture drawn
// only that way is kept at a warning, and one drawn that way after it was
// shrunk comes back at once.
TEST_F(ImageCacheTest, DrawArraysMarksItsTextureAsDrawn)
{
    ImageCacheManager cache;
    ObjectRef<WebGLTexture> drawn = uploadedTexture(cache, true);
    ObjectRef<WebGLTexture> shrunk = uploadedTexture(cache, true);
    cache.setBoundTexture(drawn.get());
    cache.drawArraysWithTexture(GL_TRIANGLES, 0, 0);
    cache.update(true);
    EXPECT_FALSE(drawn->isEvicted());
    EXPECT_EQ(redTexel, texel(*drawn));
    ASSERT_TRUE(shrunk->isEvicted());

    cache.setBoundTexture(shrunk.get());
    cache.drawArraysWithTexture(GL_TRIANGLES, 0, 0);
    EXPECT_EQ(0u, cache.queuedCount());
    EXPECT_FALSE(shrunk->isEvicted());
    EXPECT_EQ(redTexel, texel(*shrunk));
}

TEST_F(ImageCacheTest, PassStopsWhenOverBudget)
{
    // A clock that moves 20000 forward at each reading (20000, 40000, 60000), so a pass finds its
    // time budget spent after one texture. It is declared before the cache, which calls the lambda
    // that refers to it.
    int64_t now = 0;
    ImageCacheManager cache([&now] { return now += 20000; });
    std::vector<ObjectRef<WebGLTexture>> textures;
    for (int i = 0; i < 3; ++i)
        textures.push_back(uploadedTexture(cache, true));
    cache.update(true);
    EXPECT_TRUE(textures[0]->isEvicted());
    EXPECT_FALSE(textures[1]->isEvicted());
    // Three textures were queued and one was handled in the order they were added, so two are
    // left; processQueue takes the next one and leaves one.
    EXPECT_EQ(2u, cache.queuedCount());
    EXPECT_TRUE(textures[2]->isQueued());
    cache.processQueue();
    EXPECT_TRUE(textures[1]->isEvicted());
    EXPECT_EQ(1u, cache.queuedCount());
}

TEST_F(ImageCacheTest, RemovedTextureIsForgotten)
{
    ImageCacheManager cache;
    ObjectRef<WebGLTexture> texture = uploadedTexture(cache, true);
    cache.update(true);
    // The upload left this texture bound in the cache, so removing it has to clear that pointer as
    // well as the list entry.
    EXPECT_EQ(texture.get(), cache.boundTexture());
    cache.removeTexture(texture.get());
    EXPECT_EQ(nullptr, cache.boundTexture());
    EXPECT_EQ(0u, cache.textureCount());
    // Nothing is bound now, so the draw must not queue the removed texture for restoring, although
    // it had been shrunk. The test's own reference keeps it alive for the check below.
    cache.drawElementsWithTexture(GL_TRIANGLES, 0, GL_UNSIGNED_SHORT, nullptr);
    EXPECT_EQ(0u, cache.queuedCount());
    EXPECT_FALSE(texture->isQueued());
    // An image without a source uploads nothing.
    ObjectRef<Image> image = Image::create();
    EXPECT_FALSE(cache.uploadImage(*texture, GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, *image, false, false));
}

} // namespace
} // namespace vorel
