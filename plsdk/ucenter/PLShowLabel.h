// PLShowLabel: a label that shows the first line of its text and knows how
// far it would unfold: how many lines the text takes within `w` (`rows`) and
// the whole text's height rounded up (`maxHeight`), and how high its first
// lines stand (`heightOfLines`). The welfare page uses them to fold the
// label to its first lines and to open it to its full text.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"

#include <cstdint>
#include <string_view>

namespace vorel {

class PLShowLabel : public UILabel {
public:
    using UILabel::UILabel;

    // The width the text is laid out in.
    double w() const { return m_w; }
    void setW(double width) { m_w = width; }
    int32_t rows() const { return m_rows; }
    int32_t maxHeight() const { return m_maxHeight; }
    // The frame values recorded by setFrame() (x, y, width) and setText() (height).
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Records x, y and width; the label may then show any number of lines.
    void setFrame(CGRect frame) override;
    // Sets the text, shows its first line only and measures it within `w`.
    void setText(std::string_view text);
    // The height of the text's first `count` lines laid out within `w`,
    // rounded up: a line holding characters of a fallback face (Chinese in a
    // Latin font) stands taller than the font's own line height.
    int32_t heightOfLines(int32_t count) const;

private:
    double m_w { 0 };
    int32_t m_rows { 0 };
    int32_t m_maxHeight { 0 };
    double m_x { 0 };
    double m_y { 0 };
    double m_width { 0 };
    double m_height { 0 };
};

} // namespace vorel
