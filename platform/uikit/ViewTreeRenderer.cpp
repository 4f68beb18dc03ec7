// The software renderer of labels and image views. Labels are few and small
// (the FPS board) and are drawn over every frame, so a draw must not allocate:
// a label keeps its laid-out lines until its text, font or width changes, and
// each glyph's coverage is kept by its face (at the frame's scale), so a frame
// only blends kept coverage. (Laying every label out anew for each frame made
// dozens of allocations a frame; pinned by
// ViewTreeRenderer.RedrawingAnUnchangedLabelAllocatesNothingAndDrawsTheSame.)
#include "platform/uikit/ViewTreeRenderer.h"

#include "platform/coretext/CTFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "rt2/base/Log.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// A rectangle of pixels: [left, right) × [top, bottom).
struct PixelRect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    bool isEmpty() const { return right <= left || bottom <= top; }
};

class Canvas {
public:
    Canvas(std::span<uint8_t> rgba, int width, int height)
        : m_pixels(rgba)
        , m_width(width)
        , m_height(height)
    {
    }

    // A coordinate in pixels clamped into [0, limit]; NaN reads as 0.
    static int edge(double value, int limit)
    {
        if (!(value > 0))
            return 0;
        return value >= limit ? limit : int(std::lround(value));
    }

    PixelRect pixelsOf(CGRect frame, float scale) const
    {
        const double s = scale;
        return { edge(frame.x * s, m_width), edge(frame.y * s, m_height),
            edge((double(frame.x) + frame.width) * s, m_width), edge((double(frame.y) + frame.height) * s, m_height) };
    }

    // Source-over of `color` at `coverage` (0 to 255) onto one pixel.
    void blend(int x, int y, UIColor color, uint8_t coverage)
    {
        const float a = std::clamp(color.alpha, 0.0f, 1.0f) * float(coverage) / 255.0f;
        if (a <= 0)
            return;
        uint8_t* pixel = m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
        const float source[3] = { color.red, color.green, color.blue };
        for (int c = 0; c < 3; ++c) {
            const float value = std::clamp(source[c], 0.0f, 1.0f) * 255.0f;
            pixel[c] = uint8_t(std::lround(value * a + float(pixel[c]) * (1 - a)));
        }
        pixel[3] = uint8_t(std::lround(255.0f * a + float(pixel[3]) * (1 - a)));
    }

    void fill(const PixelRect& rect, UIColor color)
    {
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x)
                blend(x, y, color, 255);
        }
    }

    // The glyph's coverage with its top-left pixel at (x, y), inside `clip`.
    void drawGlyph(const CTGlyphBitmap& glyph, int x, int y, const PixelRect& clip, UIColor color)
    {
        for (int row = std::max(0, clip.top - y); row < glyph.height && y + row < clip.bottom; ++row) {
            for (int column = std::max(0, clip.left - x); column < glyph.width && x + column < clip.right; ++column) {
                blend(x + column, y + row, color, glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)]);
            }
        }
    }

private:
    std::span<uint8_t> m_pixels;
    int m_width;
    int m_height;
};

// A glyph's pen position in whole pixels; far off positions only need to stay
// off the frame, and NaN (a frame of NaN) goes to 0, where the clip is empty.
int pixel(float value)
{
    if (!std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp(value, -1e6f, 1e6f)));
}

// The text is laid out in points, as sizeThatFits measured it, and only its
// glyphs come from the font at the frame's scale: laid out in pixels, glyph
// advances rounded at another size could wrap a line that was measured to fit.
void drawLabel(const UILabel& label, CGRect frame, float scale, Canvas& canvas)
{
    const PixelRect clip = canvas.pixelsOf(frame, scale);
    if (clip.isEmpty())
        return;
    if (label.backgroundColor().alpha > 0)
        canvas.fill(clip, label.backgroundColor());
    if (label.attributedText().empty())
        return;
    const auto layoutFont = label.font().ctFont();
    const auto glyphFont = label.font().ctFont(scale);
    if (!layoutFont || !glyphFont)
        return;
    const std::vector<CTLine>& lines = label.layoutLines(layoutFont, frame.width);
    // The lines that fit the frame, the first always.
    float textHeight = 0;
    size_t shown = 0;
    for (; shown < lines.size() && (!shown || textHeight + lines[shown].height() <= frame.height); ++shown)
        textHeight += lines[shown].height();

    const auto& runs = label.attributedText().runs();
    float top = frame.y + (frame.height - textHeight) / 2;
    for (size_t i = 0; i < shown; ++i) {
        const CTLine& line = lines[i];
        float left = frame.x;
        if (label.textAlignment() == NSTextAlignment::Center)
            left += (frame.width - line.typographicWidth()) / 2;
        else if (label.textAlignment() == NSTextAlignment::Right)
            left += frame.width - line.typographicWidth();
        const float baseline = top + line.ascent();
        for (const CTRun& run : line.runs()) {
            CTFontFace* face = glyphFont->faceAt(layoutFont->chainIndexOf(run.face));
            if (!face)
                continue;
            const UIColor color = run.attribute < runs.size() ? runs[run.attribute].color : label.textColor();
            for (const CTGlyph& glyph : run.glyphs) {
                const CTGlyphBitmap& bitmap = face->rasterizeGlyph(glyph.index);
                if (bitmap.coverage.empty())
                    continue;
                const int x = pixel((left + glyph.x) * scale) + bitmap.left;
                const int y = pixel((baseline - glyph.y) * scale) - bitmap.top;
                canvas.drawGlyph(bitmap, x, y, clip, color);
            }
        }
        top += line.height();
    }
}

// Aspect fill: the image covers the frame, centred, its proportions kept;
// each pixel takes its nearest image pixel.
void drawImageView(const UIImageView& view, CGRect frame, float scale, Canvas& canvas)
{
    const UIImage* image = view.image();
    const PixelRect clip = canvas.pixelsOf(frame, scale);
    if (!image || image->width() < 1 || image->height() < 1 || clip.isEmpty())
        return;
    const double fill
        = std::max(double(frame.width) * scale / image->width(), double(frame.height) * scale / image->height());
    const double left = (double(frame.x) + frame.width / 2.0) * scale - image->width() * fill / 2;
    const double top = (double(frame.y) + frame.height / 2.0) * scale - image->height() * fill / 2;
    const std::vector<uint8_t>& pixels = image->pixels();
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int row = std::clamp(int((y + 0.5 - top) / fill), 0, image->height() - 1);
        for (int x = clip.left; x < clip.right; ++x) {
            const int column = std::clamp(int((x + 0.5 - left) / fill), 0, image->width() - 1);
            const uint8_t* p = &pixels[(size_t(row) * size_t(image->width()) + size_t(column)) * 4];
            canvas.blend(x, y, { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f }, p[3]);
        }
    }
}

void drawView(UIView& view, CGPoint origin, float scale, Canvas& canvas)
{
    if (view.isHidden())
        return;
    const CGRect frame = view.frame().offsetBy(origin.x, origin.y);
    if (const auto* label = dynamic_cast<const UILabel*>(&view))
        drawLabel(*label, frame, scale, canvas);
    else if (const auto* imageView = dynamic_cast<const UIImageView*>(&view))
        drawImageView(*imageView, frame, scale, canvas);
    for (UIView* subview : view.subviews())
        drawView(*subview, { frame.x, frame.y }, scale, canvas);
}

bool viewDraws(UIView& view)
{
    if (view.isHidden())
        return false;
    const CGRect frame = view.frame();
    if (frame.width > 0 && frame.height > 0) {
        if (const auto* label = dynamic_cast<const UILabel*>(&view);
            label && (label->backgroundColor().alpha > 0 || !label->attributedText().empty()))
            return true;
        if (const auto* imageView = dynamic_cast<const UIImageView*>(&view);
            imageView && imageView->image() && imageView->image()->width() > 0 && imageView->image()->height() > 0)
            return true;
    }
    for (UIView* subview : view.subviews()) {
        if (viewDraws(*subview))
            return true;
    }
    return false;
}

} // namespace

void drawViewTree(UIView& root, float scale, std::span<uint8_t> rgba, int width, int height)
{
    size_t bytes = 0;
    if (width <= 0 || height <= 0 || __builtin_mul_overflow(size_t(width), size_t(height), &bytes)
        || __builtin_mul_overflow(bytes, size_t(4), &bytes) || rgba.size() < bytes) {
        vorel::log(LogLevel::Error, "drawViewTree: %d x %d pixels do not fit a buffer of %zu bytes", width, height,
            rgba.size());
        return;
    }
    if (!(scale > 0) || !std::isfinite(scale)) {
        vorel::log(LogLevel::Error, "drawViewTree: bad scale %f", double(scale));
        return;
    }
    Canvas canvas(rgba, width, height);
    // The root's own origin is its place in its window, which the frame does not include.
    const CGRect rootFrame = root.frame();
    drawView(root, { -rootFrame.x, -rootFrame.y }, scale, canvas);
}

bool viewTreeDraws(UIView& root)
{
    return viewDraws(root);
}

} // namespace vorel
