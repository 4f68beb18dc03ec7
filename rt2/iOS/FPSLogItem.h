// FPSLogItem: one line of the FPS board's log: its text in the colour of its
// type, its measured size and the log clock when it arrived.
#pragma once

#include "platform/uikit/UIColor.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class FPSBoardView;

class FPSLogItem {
public:
    // Type 1 yellow, 2 red, any other white.
    static UIColor colorOfType(int32_t type);

    // Measures `text` in the system font of `textSize` within the main screen.
    FPSLogItem(std::string_view text, int32_t type, int64_t timeStamp, float textSize, const FPSBoardView& view);

    const std::string& text() const { return m_text; }
    UIColor color() const { return m_color; }
    int64_t timeStamp() const { return m_timeStamp; }
    float width() const { return m_width; }
    float height() const { return m_height; }

private:
    std::string m_text;
    UIColor m_color;
    int64_t m_timeStamp;
    float m_width { 0 };
    float m_height { 0 };
};

} // namespace vorel
