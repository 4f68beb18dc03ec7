// The game view of the FPS board: it owns the labels on it, because the log's
// label stays on the view after the board that made it has gone.
#include "rt2/iOS/FPSBoardView.h"

#include "platform/uikit/NSStringDrawing.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

FPSBoardView::FPSBoardView(CGSize size, CGSize mainScreenSize, TextMeasure measure)
    : UIView({ 0, 0, size.width, size.height })
    , m_mainScreenSize(mainScreenSize)
    , m_measure(std::move(measure))
{
    VOREL_ASSERT_MAIN_THREAD();
}

CGSize FPSBoardView::measureText(std::string_view text, float fontSize, CGSize bounds) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_measure ? m_measure(text, fontSize, bounds) : measureInSystemFont(text, fontSize, bounds);
}

void FPSBoardView::addLabel(std::shared_ptr<UILabel> label)
{
    VOREL_ASSERT_MAIN_THREAD();
    removeLabel(label.get());
    addSubview(label.get());
    m_labels.push_back(std::move(label));
}

void FPSBoardView::removeLabel(const UILabel* label)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found
        = std::find_if(m_labels.begin(), m_labels.end(), [label](const auto& held) { return held.get() == label; });
    if (found == m_labels.end())
        return;
    (*found)->removeFromSuperview();
    m_labels.erase(found);
}

CGSize FPSBoardView::measureInSystemFont(std::string_view text, float fontSize, CGSize bounds)
{
    VOREL_ASSERT_MAIN_THREAD();
    return boundingRectWithSize(text, bounds, UIFont::systemFontOfSize(fontSize)).size();
}

} // namespace vorel
