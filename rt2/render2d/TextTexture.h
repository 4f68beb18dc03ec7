// The shared text texture: one GL texture (LINEAR, CLAMP_TO_EDGE) at a time,
// that every 2D text is uploaded into when its turn comes in the renderer's
// flush (each under a new name, see TextTexture.cpp), and drawn from as one
// transformed quad.
// REQUIRES: main thread only, with the 2D GL context current.
#pragma once

namespace vorel {

class TextCmd;
struct TextBitmap;

// The process's text bitmap.
TextBitmap& textBitmap();

// Makes the text bitmap's limits and the text texture on first use (in the
// share group of the current GL context), then binds the texture.
void ensureTextTexture();

// Uploads the text bitmap into the text texture and draws it as the quad of
// `record`: aligned and placed on its baseline at the record's anchor, scaled
// down by the record's scale and multiplied by its transform. Nothing when the
// bitmap is empty. The renderer has set the program and the text uniforms.
void drawTextQuad(const TextCmd& record);

// Deletes the text texture (when the share group it was made in is current;
// a group that is gone took it along) and frees the bitmap. Whether a texture
// existed.
bool releaseTextTexture();

} // namespace vorel
