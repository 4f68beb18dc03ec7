// FPSLog: the FPS board's log of recent lines under the rate labels. A line
// stays for a number of seconds of the log's own clock, which advances by at
// most one second per frame; lines that do not fit under the view's bottom
// wait, in order, until older ones leave.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/AttributedText.h"
#include "rt2/iOS/FPSLogItem.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace vorel {

class FPSBoardView;
class UILabel;

class FPSLog {
public:
    // Adds the log's label at (0, offset) to `view`; a line stays `duration` seconds.
    FPSLog(std::shared_ptr<FPSBoardView> view, float textSize, int32_t offset, int64_t duration);

    // A line of `type` stamped with the log's clock now.
    void sendLog(std::string_view text, int32_t type);
    void addLog(FPSLogItem item);
    // One frame, `dt` seconds after the last.
    void update(double dt);

    const UILabel& label() const { return *m_label; }
    int64_t clock() const { return m_timeStamp; }
    int32_t displayCount() const { return m_displayCount; }
    size_t itemCount() const { return m_items.size(); }

private:
    bool fits(const FPSLogItem& item) const { return m_height + item.height() <= m_maxHeight; }
    void show(const FPSLogItem& item);
    void refreshLabel();

    std::shared_ptr<FPSBoardView> m_view;
    std::shared_ptr<UILabel> m_label;
    std::deque<FPSLogItem> m_items;
    AttributedText m_labelText;
    int32_t m_displayCount { 0 };
    int64_t m_timeStamp { 0 };
    double m_dt { 0 };
    int64_t m_duration;
    int32_t m_x { 0 };
    int32_t m_y;
    float m_width { 0 };
    float m_height { 0 };
    float m_maxHeight;
    float m_textSize;
};

} // namespace vorel
