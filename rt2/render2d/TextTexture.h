// The text textures: each flush of the vector renderer that draws text
// uploads its atlas pages (and any text too big for a page) into textures of
// its own, in the share group of the current GL context, LINEAR and
// CLAMP_TO_EDGE. They live until the next such flush begins its uploads. The
// process's text bitmap and text atlas, which every text passes through on
// its way, live here too.
// REQUIRES: main thread only, with the 2D GL context current.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace vorel {

class TextAtlas;
struct TextBitmap;

// The process's text bitmap, which each text is rasterised into in turn.
TextBitmap& textBitmap();
// The process's text atlas, which collects the texts of one flush.
TextAtlas& textAtlas();

// Starts a flush's uploads: deletes the textures of the last one and, in a
// share group met for the first time, limits the bitmap and the atlas to its
// GL maximum texture size.
void beginTextUploads();

// A new texture holding `width` x `height` premultiplied RGBA `pixels`
// (rows top-down, tightly packed), bound through GLStateCache.
GLuint uploadTextTexture(const uint8_t* pixels, int32_t width, int32_t height);

// Deletes the text textures (when the share group they were made in is
// current; a group that is gone took them along) and frees the bitmap and the
// atlas. Whether any texture existed.
bool releaseTextTextures();

} // namespace vorel
