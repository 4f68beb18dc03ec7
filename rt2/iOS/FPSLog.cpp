// The FPS board's log: arrival, expiry and the waiting lines.
#include "rt2/iOS/FPSLog.h"

#include "rt2/base/MainThread.h"
#include "rt2/iOS/FPSBoardView.h"

#include <algorithm>

namespace vorel {

FPSLog::FPSLog(std::shared_ptr<FPSBoardView> view, float textSize, int32_t offset, int64_t duration)
    : m_view(std::move(view))
    , m_label(std::make_shared<UILabel>(CGRect { 0, float(offset), 0, 0 }))
    , m_duration(duration)
    , m_y(offset)
    , m_maxHeight(m_view->frame().height - float(offset))
    , m_textSize(textSize)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_label->setBackgroundColor({ 0, 0, 0, 0.5f });
    // Any number of lines, wrapped at words.
    m_label->setNumberOfLines(0);
    m_label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    m_label->setFont(UIFont::systemFontOfSize(textSize));
    m_label->setText({});
    m_view->addLabel(m_label);
}

void FPSLog::sendLog(std::string_view text, int32_t type)
{
    VOREL_ASSERT_MAIN_THREAD();
    addLog(FPSLogItem(text, type, m_timeStamp, m_textSize, *m_view));
}

// A line is shown at once only when no earlier line waits: the shown lines are
// always the oldest ones, which expiry and the label text rely on. (Showing a
// short line past a waiting tall one put the lines out of order and made expiry
// cut the wrong text from the label. Pinned by
// FPSBoardTest.LinesThatDoNotFitWaitAndAppearAsOlderOnesLeave.)
void FPSLog::addLog(FPSLogItem item)
{
    VOREL_ASSERT_MAIN_THREAD();
    const bool nothingWaits = size_t(m_displayCount) == m_items.size();
    m_items.push_back(std::move(item));
    if (!nothingWaits || !fits(m_items.back()))
        return;
    show(m_items.back());
    m_label->setAttributedText(m_labelText);
    m_label->setFrame({ float(m_x), float(m_y), m_width, m_height });
}

void FPSLog::update(double dt)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dt += std::min(dt, 1.0);
    if (m_dt < 1.0)
        return;
    m_dt -= 1.0;
    ++m_timeStamp;

    bool changed = false;
    while (!m_items.empty() && m_timeStamp - m_items.front().timeStamp() >= m_duration) {
        const FPSLogItem& item = m_items.front();
        if (m_displayCount > 0) {
            m_labelText.removeFront(item.text().size());
            --m_displayCount;
            m_height -= item.height();
        }
        m_items.pop_front();
        changed = true;
    }
    // Expired lines leave the label even when the next waiting line does not fit
    // yet (stopping there kept expired lines on screen; pinned by the same test).
    while (size_t(m_displayCount) < m_items.size() && fits(m_items[m_displayCount])) {
        show(m_items[m_displayCount]);
        changed = true;
    }
    if (changed)
        refreshLabel();
}

void FPSLog::show(const FPSLogItem& item)
{
    ++m_displayCount;
    m_labelText.append(item.text(), item.color());
    m_height += item.height();
    m_width = std::max(m_width, item.width());
}

void FPSLog::refreshLabel()
{
    if (!m_displayCount)
        m_height = 0;
    m_width = 0;
    for (int32_t i = 0; i < m_displayCount; ++i)
        m_width = std::max(m_width, m_items[i].width());
    m_label->setAttributedText(m_labelText);
    m_label->setFrame({ float(m_x), float(m_y), m_width, m_height });
}

} // namespace vorel
