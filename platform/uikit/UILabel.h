// UILabel: a view that shows read-only text: coloured runs in one font,
// aligned left, centred or right, in one line or wrapped at the label's width
// into as many lines as `numberOfLines` allows (0: any number; wrapping is
// at word boundaries, and between CJK characters, or between any characters
// in the char-wrapping mode). The text block is centred vertically in the
// frame, over the background colour; lines that do not fit the frame's
// height are not drawn. Its line break mode says what becomes of text that
// does not fit: as on the phone, by default the last line shown ends in "…"
// (truncating tail). drawViewTree (ViewTreeRenderer.h) draws it.
//
// The label keeps its last layout, so that a label drawn every frame is laid
// out only when its text, font, number of lines, line break mode or size changes.
// REQUIRES: main thread only.
#pragma once

#include "platform/coretext/CTLine.h"
#include "platform/uikit/AttributedText.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

class CTFont;

enum class NSTextAlignment { Left, Center, Right };

// UIKit's modes, in its order. Wrapping modes wrap even a one-line label
// (the rest goes unseen) and end lines between words or characters;
// clipping shows a line that does not fit cut at the label's edge (a
// multi-line label wraps between words); the truncating modes wrap between
// words and end the last line shown in "…" at its start, end or middle when
// text does not fit.
enum class NSLineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle,
};

class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = {});

    // Plain text: one run in the text colour.
    void setText(std::string_view text);
    std::string text() const { return m_text.string(); }
    void setAttributedText(AttributedText text);
    const AttributedText& attributedText() const { return m_text; }

    UIColor textColor() const { return m_textColor; }
    // Recolours the whole text, as a label without attributes does.
    void setTextColor(UIColor color);
    const UIFont& font() const { return m_font; }
    // The kept layout belongs to the CTFont it was made in, so another font
    // lays the text out anew by itself.
    void setFont(UIFont font);
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    // 0: as many lines as the text needs; 1: one line, laid out unwrapped
    // (a wrapping line break mode shows what wraps within the width).
    int32_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int32_t lines);
    // Truncating tail unless set.
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);

    // The size the text needs, in points rounded up, wrapped within
    // `size.width` when the label has more than one line.
    CGSize sizeThatFits(CGSize size) const;
    // Resizes the frame to sizeThatFits() of its width (its origin kept).
    void sizeToFit();

    // The text, laid out as drawViewTree draws it (centred vertically).
    void drawContent(cairo_t* cr, float scale) const override;
    bool hasContent() const override { return !m_text.empty(); }

    // The text laid out in `font` (this label's font at some scale), wrapped
    // within `width` in the font's units (a one-line label is not wrapped),
    // between words or, when wrapping by characters, characters; a run's
    // attribute is the index of its run in attributedText(), and a run with a
    // font of its own is laid out in that font at its size in points. These
    // are the whole lines, never truncated. The lines are kept, with the
    // fonts (whose faces they borrow), and returned again while `font`, the
    // width and the label's text, number of lines and line break mode stay
    // the same. The reference stays valid until the next call or the next
    // change of the label.
    // REQUIRES: `font` is not null.
    const std::vector<CTLine>& layoutLines(const std::shared_ptr<CTFont>& font, float width) const;
    // The lines drawn in a box of `size` (in the font's units): the first of
    // layoutLines(font, size.width) that fit its height (at least one), the
    // last of them truncated as the line break mode says when it is wider
    // than the box or text after it goes unseen (the ellipsis's run has the
    // attribute of the text beside it); a one-line label in a wrapping mode
    // shows as much of its line as wraps within the box. Kept as
    // layoutLines' lines are, and for the same size; the span stays valid as
    // layoutLines' reference does.
    // REQUIRES: `font` is not null.
    std::span<const CTLine> shownLines(const std::shared_ptr<CTFont>& font, CGSize size) const;

private:
    struct Layout {
        std::shared_ptr<CTFont> font;
        // The font of each attribute run that has one of its own, by index.
        std::vector<std::shared_ptr<CTFont>> runFonts;
        // The width lines were wrapped at (0: not wrapped).
        float wrapWidth { 0 };
        std::vector<CTLine> lines;
        // What shownLines() last found, for the box of `size`: the first
        // `count` lines, or `remade` when it is not empty (copies of the
        // lines before the last, and the last truncated or wrapped).
        struct Shown {
            CGSize size;
            size_t count { 0 };
            std::vector<CTLine> remade;
        };
        std::optional<Shown> shown;
    };

    // Forgets the kept layout, after a change of what is laid out.
    void invalidateLayout() { m_layout.reset(); }
    // `last`, the last line shown of the kept layout, as the line break mode
    // shows it in `width`; none when it shows as laid out.
    std::optional<CTLine> remakeLastLine(CTFont& font, const CTLine& last, float width) const;

    AttributedText m_text;
    UIColor m_textColor { 0, 0, 0, 1 };
    UIFont m_font { UIFont::systemFontOfSize(17) };
    NSTextAlignment m_textAlignment { NSTextAlignment::Left };
    int32_t m_numberOfLines { 1 };
    NSLineBreakMode m_lineBreakMode { NSLineBreakMode::ByTruncatingTail };
    mutable std::optional<Layout> m_layout;
};

} // namespace vorel
