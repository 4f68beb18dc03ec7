/*
 * Presented alerts form a stack: presenting pushes, a tap pops the last, and dismissal removes one
 * from any depth.
 */
#include "platform/uikit/HeadlessAlertPresenter.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

bool HeadlessAlertPresenter::presentAlert(std::shared_ptr<UIAlertController> alert, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Null never enters the stack, so tapButton can dereference its entries unchecked.
    if (!alert)
        return false;
    m_shown.push_back(std::move(alert));
    return true;
}

void HeadlessAlertPresenter::dismissAlert(const UIAlertController& alert, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Matching is by address: an alert presented twice loses both entries, one not shown changes
    // nothing.
    std::erase_if(m_shown, [&](const auto& shown) { return shown.get() == &alert; });
}

bool HeadlessAlertPresenter::tapButton(std::string_view title)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_shown.empty())
        return false;
    // This shared copy keeps the alert alive once pop_back drops the stack's own reference.
    std::shared_ptr<UIAlertController> alert = m_shown.back();
    const auto& actions = alert->actions();
    auto action = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.title == title; });
    if (action == actions.end())
        return false;
    // Popping after the handler would remove an alert the handler had just presented.
    m_shown.pop_back();
    // The handler may present the next alert; the copy keeps it valid meanwhile.
    if (std::function<void()> handler = action->handler)
        handler();
    return true;
}

} // namespace vorel
