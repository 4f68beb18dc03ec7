// UITextSelectionView: what a text input draws over its text while it edits:
// the selected range's rectangles, tinted, and the caret, a thin bar. It
// lies over the text's label with the label's frame and takes no touches.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <optional>
#include <vector>

namespace vorel {

class UITextSelectionView final : public UIView {
public:
    static constexpr float caretWidth = 2;

    UITextSelectionView();

    // `caret`: the caret's place (a line-high rect, any width), none when
    // hidden; `selection`: the rectangles of the selected text.
    void show(std::optional<CGRect> caret, std::vector<CGRect> selection);
    // Where the caret is drawn, if it is.
    std::optional<CGRect> caretRect() const { return m_caret; }
    const std::vector<CGRect>& selectionRects() const { return m_selection; }

    void drawContent(cairo_t* cr, float scale) const override;
    bool hasContent() const override { return m_caret || !m_selection.empty(); }

private:
    std::optional<CGRect> m_caret;
    std::vector<CGRect> m_selection;
};

} // namespace vorel
