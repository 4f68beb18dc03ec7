// FPSLabel: the headless model of one label of the FPS board: its frame in
// points, its text as coloured runs, its colours, font size and line settings.
// The board writes it; the window draws it over the game, tests read it.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel {

struct LabelColor {
    float red { 0 };
    float green { 0 };
    float blue { 0 };
    float alpha { 1 };

    friend bool operator==(const LabelColor&, const LabelColor&) = default;
};

struct LabelFrame {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    friend bool operator==(const LabelFrame&, const LabelFrame&) = default;
};

struct LabelSize {
    float width { 0 };
    float height { 0 };
};

// A stretch of text in one colour.
struct LabelTextRun {
    std::string text;
    LabelColor color;

    friend bool operator==(const LabelTextRun&, const LabelTextRun&) = default;
};

// Coloured text: runs in reading order.
class AttributedText {
public:
    void append(std::string_view text, LabelColor color);
    // Drops `count` bytes from the front (all of them when there are fewer).
    void removeFront(size_t count);
    std::string string() const;
    const std::vector<LabelTextRun>& runs() const { return m_runs; }
    bool empty() const { return m_runs.empty(); }

private:
    std::vector<LabelTextRun> m_runs;
};

class FPSLabel {
public:
    explicit FPSLabel(LabelFrame frame)
        : m_frame(frame)
    {
    }

    LabelFrame frame() const { return m_frame; }
    void setFrame(LabelFrame frame) { m_frame = frame; }

    // Plain text: one run in the text colour.
    void setText(std::string_view text);
    void setAttributedText(AttributedText text) { m_text = std::move(text); }
    std::string text() const { return m_text.string(); }
    const AttributedText& attributedText() const { return m_text; }

    LabelColor textColor() const { return m_textColor; }
    // Recolours the whole text, as a plain label does.
    void setTextColor(LabelColor color);
    LabelColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(LabelColor color) { m_backgroundColor = color; }
    float fontSize() const { return m_fontSize; }
    void setFontSize(float size) { m_fontSize = size; }
    // 0: as many lines as the text needs.
    int32_t numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int32_t lines) { m_numberOfLines = lines; }
    bool wrapsWords() const { return m_wrapsWords; }
    void setWrapsWords(bool wraps) { m_wrapsWords = wraps; }

private:
    LabelFrame m_frame;
    AttributedText m_text;
    LabelColor m_textColor { 1, 1, 1, 1 };
    LabelColor m_backgroundColor { 0, 0, 0, 0 };
    float m_fontSize { 12 };
    int32_t m_numberOfLines { 1 };
    bool m_wrapsWords { false };
};

} // namespace vorel
