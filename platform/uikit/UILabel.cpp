// The label's model and its layout through the text stand-in.
#include "platform/uikit/UILabel.h"

#include "platform/coretext/CTFont.h"
#include "platform/coretext/CTFontFace.h"
#include "platform/coretext/CTFramesetter.h"
#include "platform/uikit/CairoGlyph.h"
#include "rt2/base/MainThread.h"

#include <bit>
#include <cairo.h>
#include <cmath>
#include <optional>
#include <string>

namespace vorel {

UILabel::UILabel(CGRect frame)
    : UIView(frame)
{
    // As on the phone: a label's touches belong to the view under it.
    setUserInteractionEnabled(false);
}

// Goes through setAttributedText() so that plain and styled text share one path for comparing,
// forgetting the layout and redrawing. The text becomes a single run in the colour set at this
// moment.
void UILabel::setText(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    setAttributedText(AttributedText(text, m_textColor));
}

void UILabel::setAttributedText(AttributedText text)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Setting an equal text changes nothing, so a caller may set the same text every frame without
    // losing the kept layout.
    if (text == m_text)
        return;
    m_text = std::move(text);
    invalidateLayout();
    setNeedsDisplay();
}

// Does not call invalidateLayout(): layoutLines() compares the CTFont it is given with the one in
// the kept layout, and a different one makes it lay the text out again.
void UILabel::setFont(UIFont font)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (font == m_font)
        return;
    m_font = std::move(font);
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (alignment == m_textAlignment)
        return;
    m_textAlignment = alignment;
    // Alignment enters only in drawContent(), as an offset of whole lines, so the kept lines stay
    // right and a redraw is enough.
    setNeedsDisplay();
}

void UILabel::setTextColor(UIColor color)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stored even when the text is empty or already has this colour, because setText() and runs
    // without a style of their own read it later.
    m_textColor = color;
    // Rebuilding from the bare string leaves one run, so the colours, fonts and strikethrough of
    // earlier runs are gone after this.
    setAttributedText(AttributedText(m_text.string(), color));
}

void UILabel::setNumberOfLines(int32_t lines)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (lines == m_numberOfLines)
        return;
    m_numberOfLines = lines;
    invalidateLayout();
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (mode == m_lineBreakMode)
        return;
    m_lineBreakMode = mode;
    invalidateLayout();
    setNeedsDisplay();
}

namespace {

// Compared as bits, so that a NaN size finds its layout again.
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Clipping is not a wrapping mode here: a one-line label that clips keeps its whole line and
// leaves the cutting to the clip in drawContent().
bool wraps(NSLineBreakMode mode)
{
    return mode == NSLineBreakMode::ByWordWrapping || mode == NSLineBreakMode::ByCharWrapping;
}

// Clipping and the truncating modes also come out as Words, which decides how a label of several
// lines breaks in them.
CTLineWrapping wrappingOf(NSLineBreakMode mode)
{
    return mode == NSLineBreakMode::ByCharWrapping ? CTLineWrapping::Characters : CTLineWrapping::Words;
}

// No value means the last line gets no ellipsis; remakeLastLine() then only has the one-line
// wrapping case left to handle.
std::optional<CTLineTruncation> truncationOf(NSLineBreakMode mode)
{
    switch (mode) {
    case NSLineBreakMode::ByTruncatingHead:
        return CTLineTruncation::Start;
    case NSLineBreakMode::ByTruncatingTail:
        return CTLineTruncation::End;
    case NSLineBreakMode::ByTruncatingMiddle:
        return CTLineTruncation::Middle;
    default:
        return std::nullopt;
    }
}

// The byte length of each attribute run, and its own font (null: the
// label's), as the framesetter takes them.
std::vector<size_t> runLengths(const AttributedText& text)
{
    std::vector<size_t> lengths;
    lengths.reserve(text.runs().size());
    for (const auto& run : text.runs())
        lengths.push_back(run.text.size());
    return lengths;
}

// The pointers own nothing, and a null entry stays null to mean the label's font. `fonts` must
// outlive every use of the result.
std::vector<CTFont*> borrowed(const std::vector<std::shared_ptr<CTFont>>& fonts)
{
    std::vector<CTFont*> raw;
    raw.reserve(fonts.size());
    for (const auto& font : fonts)
        raw.push_back(font.get());
    return raw;
}

} // namespace

const std::vector<CTLine>& UILabel::layoutLines(const std::shared_ptr<CTFont>& font, float width) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // A one-line label is laid out with 0, "not wrapped", whatever the width, so resizing it finds
    // the same layout again. With two or more lines, or 0 for any number, the real width becomes
    // part of the key.
    const float wrapWidth = m_numberOfLines == 1 ? 0 : width;
    // The kept shared_ptr keeps the font alive, so an equal pointer is the same font and not a new
    // one at a reused address.
    if (m_layout && m_layout->font == font && sameBits(m_layout->wrapWidth, wrapWidth))
        return m_layout->lines;
    const std::string text = m_text.string();
    const std::vector<size_t> lengths = runLengths(m_text);
    std::vector<std::shared_ptr<CTFont>> runFonts;
    for (const auto& run : m_text.runs())
        runFonts.push_back(run.font ? run.font->ctFont() : nullptr);
    const std::vector<CTFont*> fonts = borrowed(runFonts);
    // Zero or a negative number of lines both become 0, no limit.
    const size_t maxLines = m_numberOfLines > 0 ? size_t(m_numberOfLines) : 0;
    auto lines
        = CTFramesetter(*font, text, lengths, fonts).createLines(wrapWidth, maxLines, wrappingOf(m_lineBreakMode));
    // The lines borrow faces from these fonts, so `font` and `runFonts` are stored along with
    // them. The empty last member drops what shownLines() found for the previous lines.
    m_layout = Layout { font, std::move(runFonts), wrapWidth, std::move(lines), std::nullopt };
    return m_layout->lines;
}

std::span<const CTLine> UILabel::shownLines(const std::shared_ptr<CTFont>& font, CGSize size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::vector<CTLine>& lines = layoutLines(font, size.width);
    // Either the first `count` lines as laid out, or the remade copies. Both live inside m_layout,
    // so the span may only be built from a Shown that is already stored there, not from the local
    // one below.
    auto span = [&](const Layout::Shown& shown) {
        return shown.remade.empty() ? std::span<const CTLine>(lines.data(), shown.count)
                                    : std::span<const CTLine>(shown.remade);
    };
    if (m_layout->shown && sameBits(m_layout->shown->size.width, size.width)
        && sameBits(m_layout->shown->size.height, size.height))
        return span(*m_layout->shown);
    Layout::Shown shown { size, 0, {} };
    float height = 0;
    for (; shown.count < lines.size() && (!shown.count || height + lines[shown.count].height() <= size.height);
         ++shown.count)
        height += lines[shown.count].height();
    if (shown.count) {
        if (std::optional<CTLine> last = remakeLastLine(*font, lines[shown.count - 1], size.width)) {
            // Only the last shown line differs, so the ones before it are copied unchanged to give
            // one contiguous span.
            shown.remade.assign(lines.begin(), lines.begin() + std::ptrdiff_t(shown.count - 1));
            shown.remade.push_back(std::move(*last));
        }
    }
    m_layout->shown = std::move(shown);
    return span(*m_layout->shown);
}

std::optional<CTLine> UILabel::remakeLastLine(CTFont& font, const CTLine& last, float width) const
{
    const std::optional<CTLineTruncation> truncation = truncationOf(m_lineBreakMode);
    const bool wrapsOneLine = m_numberOfLines == 1 && wraps(m_lineBreakMode);
    // In a truncating mode the line is always handed to the framesetter. Otherwise only a one-line
    // label in a wrapping mode whose unwrapped line is wider than the box needs another line.
    if (!truncation && !(wrapsOneLine && last.typographicWidth() > width))
        return std::nullopt;
    const std::string text = m_text.string();
    const std::vector<size_t> lengths = runLengths(m_text);
    const std::vector<CTFont*> fonts = borrowed(m_layout->runFonts);
    const CTFramesetter framesetter(font, text, lengths, fonts);
    if (!truncation) {
        // The kept line was laid out unwrapped, so the text is wrapped here at the real width and
        // only its first line is kept.
        std::vector<CTLine> wrapped = framesetter.createLines(width, 1, wrappingOf(m_lineBreakMode));
        return wrapped.empty() ? std::nullopt : std::optional<CTLine>(std::move(wrapped.front()));
    }
    // The last line shown takes the rest of its paragraph, and says when a
    // paragraph after it goes unseen.
    const size_t start = last.stringStart();
    const size_t newline = text.find('\n', start);
    const size_t end = newline == std::string::npos ? text.size() : newline;
    // `end + 1` steps over the newline. In "one\ntwo" the first paragraph ends at 3 and 4 < 7, so
    // text goes unseen; in "one\n" 4 < 4 is false, so a closing newline alone does not count.
    return framesetter.createTruncatedLine(start, end, width, *truncation, end + 1 < text.size());
}

// Takes the widest line and the sum of the heights, from the same lines that drawing starts from.
// The height of `size` is not read, and without a font the result is zero.
CGSize UILabel::sizeThatFits(CGSize size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto font = m_font.ctFont();
    if (!font)
        return {};
    CGSize fits;
    for (const CTLine& line : layoutLines(font, size.width)) {
        fits.width = std::max(fits.width, line.typographicWidth());
        fits.height += line.height();
    }
    // Rounded up so that a frame of this size still holds the widest line: 40.2 becomes 41.
    return { std::ceil(fits.width), std::ceil(fits.height) };
}

void UILabel::sizeToFit()
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGSize fits = sizeThatFits({ frame().width, 0 });
    setFrame({ frame().x, frame().y, fits.width, fits.height });
}

// Laid out in points, as sizeThatFits measured it; only the glyphs come from
// the font at the store's scale, so a line measured to fit never wraps.
void UILabel::drawContent(cairo_t* cr, float scale) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect box = bounds();
    if (m_text.empty() || box.width <= 0 || box.height <= 0)
        return;
    const auto layoutFont = m_font.ctFont();
    const auto glyphFont = m_font.ctFont(scale);
    if (!layoutFont || !glyphFont)
        return;
    // Also makes sure m_layout is set and belongs to layoutFont, which the lookup of the run fonts
    // below relies on.
    const std::span<const CTLine> lines = shownLines(layoutFont, { box.width, box.height });
    float textHeight = 0;
    for (const CTLine& line : lines)
        textHeight += line.height();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, box.width, box.height);
    cairo_clip(cr);
    const auto& runs = m_text.runs();
    // Negative when a first line taller than the box is shown: 20 in a box of 12 starts at -4, and
    // the clip cuts it evenly above and below.
    float top = (box.height - textHeight) / 2;
    for (const CTLine& line : lines) {
        float left = 0;
        if (m_textAlignment == NSTextAlignment::Center)
            left = (box.width - line.typographicWidth()) / 2;
        else if (m_textAlignment == NSTextAlignment::Right)
            left = box.width - line.typographicWidth();
        const float baseline = top + line.ascent();
        const auto& lineRuns = line.runs();
        for (size_t r = 0; r < lineRuns.size(); ++r) {
            const CTRun& run = lineRuns[r];
            // An attribute past the end of the runs gives no style, and the run is then drawn in
            // the label's text colour.
            const AttributedTextRun* style = run.attribute < runs.size() ? &runs[run.attribute] : nullptr;
            CTFontFace* face = nullptr;
            // A run in a font of its own takes its glyphs from that font at the store's scale.
            std::shared_ptr<CTFont> runGlyphFont;
            // Null for a run without a font of its own. That is what tells the two cases below
            // apart.
            CTFont* runFont
                = run.attribute < m_layout->runFonts.size() ? m_layout->runFonts[run.attribute].get() : nullptr;
            // run.face belongs to the font the line was laid out in. Its index in that font's
            // chain picks the matching face in the font at the store's scale, because a glyph
            // index only means something within its own face.
            if (runFont && style && style->font && (runGlyphFont = style->font->ctFont(scale)))
                face = runGlyphFont->faceAt(runFont->chainIndexOf(run.face));
            else if (!runFont)
                face = glyphFont->faceAt(layoutFont->chainIndexOf(run.face));
            if (!face)
                continue;
            const UIColor color = style ? style->color : m_textColor;
            for (const CTGlyph& glyph : run.glyphs)
                drawGlyph(cr, face->rasterizeGlyph(glyph.index), left + glyph.x, baseline - glyph.y, scale, color);
            if (style && style->strikethrough && !run.glyphs.empty()) {
                // The run ends where the next one starts, or with the line.
                const bool followed = r + 1 < lineRuns.size() && !lineRuns[r + 1].glyphs.empty();
                const float to = left + (followed ? lineRuns[r + 1].glyphs.front().x : line.typographicWidth());
                cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
                cairo_set_line_width(cr, 1);
                // Through the middle of the run's lower-case letters, in its own face.
                const double middle = baseline - (run.face ? run.face->ascent() : line.ascent()) * 0.3;
                cairo_move_to(cr, left + run.glyphs.front().x, middle);
                cairo_line_to(cr, to, middle);
                cairo_stroke(cr);
            }
        }
        top += line.height();
    }
    cairo_restore(cr);
}

} // namespace vorel
