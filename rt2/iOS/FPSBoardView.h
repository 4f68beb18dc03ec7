// FPSBoardView: the game view as the FPS board sees it: its size in points,
// the labels placed on it (front-most last), the main screen's size, and how
// a text is measured in the system font.
//
// Headless, text is measured with fixed glyph metrics (an advance of 0.6 and
// a line height of 1.2 times the font size, wrapped at the given width); the
// window gives the measure of its fonts.
// REQUIRES: main thread only.
#pragma once

#include "rt2/iOS/FPSLabel.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel {

class FPSBoardView {
public:
    // The bounding box of `text` in the system font of `fontSize`, laid out in
    // lines within `bounds`.
    using TextMeasure = std::function<LabelSize(std::string_view text, float fontSize, LabelSize bounds)>;

    // `measure` null: the headless metrics.
    FPSBoardView(LabelSize size, LabelSize mainScreenSize, TextMeasure measure = nullptr);

    LabelSize size() const { return m_size; }
    LabelSize mainScreenSize() const { return m_mainScreenSize; }
    LabelSize measureText(std::string_view text, float fontSize, LabelSize bounds) const;

    void addSubview(std::shared_ptr<FPSLabel> label);
    // Does nothing for a label that is not on the view.
    void removeSubview(const FPSLabel* label);
    const std::vector<std::shared_ptr<FPSLabel>>& subviews() const { return m_subviews; }

    // The headless metrics.
    static LabelSize estimateText(std::string_view text, float fontSize, LabelSize bounds);

private:
    LabelSize m_size;
    LabelSize m_mainScreenSize;
    TextMeasure m_measure;
    std::vector<std::shared_ptr<FPSLabel>> m_subviews;
};

} // namespace vorel
