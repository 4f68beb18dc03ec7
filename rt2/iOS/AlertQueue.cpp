#include "rt2/iOS/AlertQueue.h"

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertPresenters.h"
#include "platform/uikit/UIKitBundle.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <array>
#include <filesystem>
#include <utility>

namespace vorel {

AlertQueue& AlertQueue::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static AlertQueue queue;
    return queue;
}

void AlertQueue::enqueue(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_messages.push_back(text);
    if (m_messages.size() == 1)
        showFirst();
}

// Before, an alert the presenter could not show stayed the current one for
// ever, and no later alert was shown. Now it is dropped with a logged error
// and the next one is shown. Pinned by
// AlertQueueTest.AnAlertThatCannotBeShownLetsTheNextOneThrough.
void AlertQueue::showFirst()
{
    while (!m_messages.empty()) {
        auto alert = std::make_shared<UIAlertController>(std::string(), m_messages.front());
        // A close that arrives after clear() (a window's message box reports it
        // later) belongs to an alert no longer shown and must not drop the next.
        alert->addAction(
            { localizedCancelTitle("Cancel"), UIAlertAction::Style::Default, [this, shown = ++m_shownCount] {
                 if (m_current && m_shownCount == shown)
                     onDismiss();
             } });
        m_current = alert;
        if (UIAlertPresenters::defaultPresenter().presentAlert(std::move(alert), true))
            return;
        log(LogLevel::Error, "AlertQueue: the alert \"%s\" could not be shown", m_messages.front().c_str());
        m_messages.pop_front();
        m_current.reset();
    }
}

void AlertQueue::onDismiss()
{
    if (!m_messages.empty())
        m_messages.pop_front();
    m_current.reset();
    if (!m_messages.empty())
        showFirst();
}

void AlertQueue::clear()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_current)
        return;
    UIAlertPresenters::defaultPresenter().dismissAlert(*m_current, false);
    m_messages.clear();
    m_current.reset();
}

std::string localizationFolderName(const std::string& language)
{
    static constexpr std::array<std::pair<const char*, const char*>, 8> folders { {
        { "zh-Hans", "zh_CN" },
        { "en", "English" },
        { "fr", "French" },
        { "zh-Hant", "zh_TW" },
        { "ja", "Japanese" },
        { "es", "Spanish" },
        { "it", "Italian" },
        { "de", "German" },
    } };
    for (const auto& [part, folder] : folders) {
        if (language.find(part) != std::string::npos)
            return folder;
    }
    return language;
}

std::string localizedCancelTitle(const std::string& key)
{
    const std::optional<std::string> bundle = UIKitBundle::path();
    if (!bundle)
        return key;
    const std::string folder = *bundle + "/" + localizationFolderName(UIKitBundle::preferredLanguage()) + ".lproj";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return key;
    return UIKitBundle::localizedString(folder, key, std::string());
}

} // namespace vorel
