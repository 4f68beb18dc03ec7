// AttributedText: text in coloured stretches, in reading order, as labels
// show it; a stretch may have a font of its own and a strike through it.
// Adjacent stretches of one colour, font and strike are kept as one run.
#pragma once

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

struct AttributedTextRun {
    std::string text;
    UIColor color { UIColor::blackColor() };
    // A line through the run's middle (a price no longer asked).
    bool strikethrough { false };
    // None: the label's font.
    std::optional<UIFont> font {};

    friend bool operator==(const AttributedTextRun&, const AttributedTextRun&) = default;
};

class AttributedText {
public:
    AttributedText() = default;
    // The whole text in one colour.
    AttributedText(std::string_view text, UIColor color) { append(text, color); }

    void append(
        std::string_view text, UIColor color, bool strikethrough = false, std::optional<UIFont> font = std::nullopt);
    // Drops `count` bytes from the front (all of them when there are fewer).
    void removeFront(size_t count);
    std::string string() const;
    const std::vector<AttributedTextRun>& runs() const { return m_runs; }
    bool empty() const { return m_runs.empty(); }

    friend bool operator==(const AttributedText&, const AttributedText&) = default;

private:
    std::vector<AttributedTextRun> m_runs;
};

} // namespace vorel
