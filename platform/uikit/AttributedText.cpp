// Coloured text for labels, with fonts and strikes per run.
#include "platform/uikit/AttributedText.h"

#include <cstddef>

namespace vorel {

void AttributedText::append(std::string_view text, UIColor color, bool strikethrough, std::optional<UIFont> font)
{
    // Returning early keeps empty runs out of the list.
    if (text.empty())
        return;
    if (!m_runs.empty() && m_runs.back().color == color && m_runs.back().strikethrough == strikethrough
        && m_runs.back().font == font) {
        m_runs.back().text += text;
        return;
    }
    m_runs.push_back({ std::string(text), color, strikethrough, std::move(font) });
}

void AttributedText::removeFront(size_t count)
{
    // Counts whole runs to drop, then trims the next one. Removing 3 bytes from "ab" and "cde"
    // drops the first run and leaves "de"; a count beyond the total empties the text.
    size_t runs = 0;
    for (; runs < m_runs.size() && count >= m_runs[runs].text.size(); ++runs)
        count -= m_runs[runs].text.size();
    m_runs.erase(m_runs.begin(), m_runs.begin() + std::ptrdiff_t(runs));
    if (!m_runs.empty() && count)
        m_runs.front().text.erase(0, count);
}

std::string AttributedText::string() const
{
    std::string text;
    for (const auto& run : m_runs)
        text += run.text;
    return text;
}

} // namespace vorel
