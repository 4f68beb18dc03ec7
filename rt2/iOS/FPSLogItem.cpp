// One line of the FPS board's log.
#include "rt2/iOS/FPSLogItem.h"

#include "rt2/iOS/FPSBoardView.h"

namespace vorel {

// Settles a log line's colour from its type and its size by one measurement at construction, so
// the height the log adds on showing the line is the height it subtracts on expiry.
UIColor FPSLogItem::colorOfType(int32_t type)
{
    switch (type) {
    case 1:
        return { 1, 1, 0, 1 };
    case 2:
        return { 1, 0, 0, 1 };
    default:
        return { 1, 1, 1, 1 };
    }
}

FPSLogItem::FPSLogItem(std::string_view text, int32_t type, int64_t timeStamp, float textSize, const FPSBoardView& view)
    : m_text(text)
    , m_color(colorOfType(type))
    , m_timeStamp(timeStamp)
{
    const CGSize size = view.measureText(m_text, textSize, view.mainScreenSize());
    m_width = size.width;
    m_height = size.height;
}

} // namespace vorel
