/*
 * Turns a font path or family name into faces, and texts into measurements or drawable records.
 * setFontPath fixes the family that the other methods look up, so it comes before them. Measuring
 * uses the face at the plain font size, while a text record gets a face enlarged by its transform
 * and carries that scale with it. Nothing is rasterised when a record is made: that happens when
 * its render is called.
 */
#include "rt2/render2d/CanvasFont.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/render2d/FontFace.h"
#include "rt2/render2d/FontFamilyMap.h"
#include "rt2/render2d/TextBitmap.h"
#include "rt2/render2d/TextMeasure.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Network.h"
#include "rt2/resources/ResourceCache.h"

#include <algorithm>

namespace vorel {

namespace {

// A text record of the font system: it sets itself in its face.
class FontTextCmd final : public TextCmd {
public:
    bool render(TextBitmap& bitmap, TextQuad& quad) const override
    {
        if (!face)
            return false;
        rasterizeText(*face, text, color, stroke != 0, bitmap);
        // A text that leaves no pixels gives false, and `quad` stays unwritten; read it only after
        // true.
        if (bitmap.width < 1 || bitmap.height < 1)
            return false;
        quad = placeBitmap(bitmap);
        return true;
    }
};

std::shared_ptr<const FontFace> faceFor(
    const std::string& family, float size, float strokeWidth, bool bold, bool italic)
{
    // Measuring and drawing both come through here, so they map the family name alike.
    return getFontFace({ size, strokeWidth, mapFontFamily(family), bold, italic });
}

// The local file a game path or URL names, through the running game's
// resource cache; the path itself without a runtime.
std::string resolveLocalPath(const std::string& path)
{
    Network* network = currentNativeContext ? currentNativeContext->network.get() : nullptr;
    if (!network)
        return path;
    CacheRecord record;
    return network->getResourceCache().lookup(path, record) ? record.path : path;
}

} // namespace

CanvasFont::CanvasFont() = default;
CanvasFont::~CanvasFont() = default;

void CanvasFont::setFontPath(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    // An equal path keeps the family found earlier, without another lookup or file check.
    if (path == m_fontPath)
        return;
    m_fontPath = path;
    const std::string local = resolveLocalPath(path);
    m_family = !local.empty() && FileUtils::getInstance().isFileExist(local) ? local : path;
}

float CanvasFont::measureWidth(std::string_view text, bool bold, bool italic, float size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stroke width 0 and the unscaled size keep the result independent of the transform and line
    // width.
    return measureString(*faceFor(m_family, size, 0, bold, italic), text);
}

float CanvasFont::fontHeight(std::string_view, bool bold, bool italic, float size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return faceFor(m_family, size, 0, bold, italic)->height();
}

int32_t CanvasFont::cutTextToWidth(std::string_view text, bool bold, bool italic, float width, float size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return cutText(*faceFor(m_family, size, 0, bold, italic), text, width);
}

std::unique_ptr<TextCmd> CanvasFont::makeStrokeText(std::string_view text, uint32_t color, bool bold, bool italic,
    int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
    float lineWidth) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return makeText(true, text, color, bold, italic, baseline, align, transform, x, y, fontSize, lineWidth);
}

std::unique_ptr<TextCmd> CanvasFont::makeFillText(std::string_view text, uint32_t color, bool bold, bool italic,
    int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
    float lineWidth) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return makeText(false, text, color, bold, italic, baseline, align, transform, x, y, fontSize, lineWidth);
}

std::unique_ptr<TextCmd> CanvasFont::makeText(bool stroke, std::string_view text, uint32_t color, bool bold,
    bool italic, int32_t baseline, int32_t align, const VectorTransform& transform, float x, float y, float fontSize,
    float lineWidth) const
{
    auto record = std::make_unique<FontTextCmd>();
    // NaN fails the comparisons and leaves the scale at 1.
    const float scale = std::max({ transform[0], transform[3], 1.0f });
    // Scales of 2 and 3 give 3, so a 20 pixel font is rasterised at 60; 0.5 and 0.5 give 1, so a
    // face is not made smaller than its font size.
    record->scale = scale >= 1 ? scale : 1;
    // The line width grows with the size, which keeps the outline in proportion to the glyphs.
    record->face = faceFor(m_family, fontSize * record->scale, lineWidth * record->scale, bold, italic);
    // Drops the low alpha byte: 0xFF8000CC becomes 0xFF8000.
    record->color = color >> 8;
    record->x = x;
    record->y = y;
    // Copied, because the record can outlive the caller's view.
    record->text = std::string(text);
    record->stroke = stroke ? 1 : 0;
    record->transform = transform;
    record->align = align;
    record->baseline = baseline;
    return record;
}

} // namespace vorel
