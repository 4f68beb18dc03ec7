// The game view model of the FPS board and its headless text metrics.
#include "rt2/iOS/FPSBoardView.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

constexpr float glyphAdvance = 0.6f;
constexpr float lineSpacing = 1.2f;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

FPSBoardView::FPSBoardView(LabelSize size, LabelSize mainScreenSize, TextMeasure measure)
    : m_size(size)
    , m_mainScreenSize(mainScreenSize)
    , m_measure(std::move(measure))
{
}

LabelSize FPSBoardView::measureText(std::string_view text, float fontSize, LabelSize bounds) const
{
    return m_measure ? m_measure(text, fontSize, bounds) : estimateText(text, fontSize, bounds);
}

void FPSBoardView::addSubview(std::shared_ptr<FPSLabel> label)
{
    removeSubview(label.get());
    m_subviews.push_back(std::move(label));
}

void FPSBoardView::removeSubview(const FPSLabel* label)
{
    std::erase_if(m_subviews, [label](const auto& subview) { return subview.get() == label; });
}

LabelSize FPSBoardView::estimateText(std::string_view text, float fontSize, LabelSize bounds)
{
    const float advance = glyphAdvance * fontSize;
    const float lineHeight = std::ceil(lineSpacing * fontSize);
    if (text.empty() || advance <= 0)
        return {};
    const size_t perLine = std::max<size_t>(1, size_t(std::max(advance, bounds.width) / advance));
    size_t lines = 0;
    size_t widest = 0;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i]))
            continue;
        if (text[i] == '\n') {
            // A final line break ends the last line and opens no new one.
            ++lines;
            column = 0;
            continue;
        }
        if (column == perLine) {
            ++lines;
            column = 0;
        }
        widest = std::max(widest, ++column);
    }
    if (column)
        ++lines;
    const float height = std::min(float(lines) * lineHeight, std::max(bounds.height, lineHeight));
    return { std::min(float(widest) * advance, std::max(bounds.width, advance)), height };
}

} // namespace vorel
