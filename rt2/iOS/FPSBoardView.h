// FPSBoardView: the game view as the FPS board sees it: a view whose size is
// the game's, holding the board's labels (front-most last) for as long as
// they are on it, together with the main screen's size and how a text is
// measured in the system font. Drawn with drawViewTree over the game's frame
// in the window; headless, tests read its labels.
//
// Text is measured with the system's fonts unless a measure is given (tests
// give fixed metrics, so that heights add up exactly).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel {

class FPSBoardView : public UIView {
public:
    // The bounding box of `text` in the system font of `fontSize`, laid out in
    // lines within `bounds`.
    using TextMeasure = std::function<CGSize(std::string_view text, float fontSize, CGSize bounds)>;

    // `measure` null: the system font's metrics.
    FPSBoardView(CGSize size, CGSize mainScreenSize, TextMeasure measure = nullptr);

    CGSize mainScreenSize() const { return m_mainScreenSize; }
    CGSize measureText(std::string_view text, float fontSize, CGSize bounds) const;

    // Puts `label` on top of the view and keeps it while it is there.
    void addLabel(std::shared_ptr<UILabel> label);
    // Does nothing for a label that is not on the view.
    void removeLabel(const UILabel* label);

    // The system font's metrics: the text wrapped within `bounds`' width and
    // cut at its height.
    static CGSize measureInSystemFont(std::string_view text, float fontSize, CGSize bounds);

private:
    CGSize m_mainScreenSize;
    TextMeasure m_measure;
    std::vector<std::shared_ptr<UILabel>> m_labels;
};

} // namespace vorel
