// The display-less engine: one CompletionSession per view, replies on the main
// queue, a history of addresses. A navigation's number ties its policy answer
// and its reply to it, so that a newer navigation (or stopLoading) makes an
// older one's late answer do nothing.
#include "platform/webkit/AddressPageEngine.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "rt2/base/MainThread.h"

#include <cairo.h>

namespace vorel {

// Loads addresses and keeps their history without rendering any content; drawing only paints
// white. loadRequest() and goBack() both enter navigate(), which asks the client for permission,
// then fetch() starts the task and finish() records the outcome. The history and the current
// position change only in finish(), so a refused or failed navigation leaves both as they were.
AddressPageEngine::AddressPageEngine(WebPageClient& client)
    : m_client(client)
    , m_session(std::make_unique<platform::CompletionSession>(
          platform::URLSessionConfiguration::defaultSessionConfiguration(), DispatchQueue::main(), maxPageBytes))
{
    VOREL_ASSERT_MAIN_THREAD();
}

AddressPageEngine::~AddressPageEngine()
{
    m_session->invalidateAndCancel();
}

void AddressPageEngine::loadRequest(const platform::MutableURLRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    navigate(request, WKNavigationType::Other, std::nullopt);
}

void AddressPageEngine::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!canGoBack())
        return;
    // Needs a current position above 0, which the canGoBack() check has to guarantee. From
    // position 2 the target is 1, but the position itself moves only when the reply arrives.
    const size_t target = *m_current - 1;
    navigate(platform::MutableURLRequest(m_history[target]), WKNavigationType::BackForward, target);
}

void AddressPageEngine::stopLoading()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Raised even without a task, so that a navigation still waiting for its policy answer is
    // dropped too.
    ++m_navigation;
    if (m_task)
        m_task->cancel();
    m_task = nullptr;
}

void AddressPageEngine::navigate(
    const platform::MutableURLRequest& request, WKNavigationType type, std::optional<size_t> backIndex)
{
    const uint64_t navigation = ++m_navigation;
    const WeakPtr<AddressPageEngine> weak = m_weakFactory.weakPtr();
    m_client.decidePolicy({ request, type }, [this, weak, navigation, request, backIndex](bool allow) {
        // The weak pointer must be tested first: once the engine is destroyed, reading
        // m_navigation through `this` would be invalid.
        if (!weak.get() || navigation != m_navigation || !allow)
            return;
        fetch(request, backIndex);
    });
}

void AddressPageEngine::fetch(const platform::MutableURLRequest& request, std::optional<size_t> backIndex)
{
    if (m_task)
        m_task->cancel();
    const uint64_t navigation = m_navigation;
    const WeakPtr<AddressPageEngine> weak = m_weakFactory.weakPtr();
    m_task = m_session->dataTaskWithRequestCompletionHandler(
        request, [this, weak, navigation, backIndex](platform::DataTaskResult result) {
            if (!weak.get() || navigation != m_navigation)
                return;
            finish(std::move(result), backIndex);
        });
    m_task->resume();
    m_client.didStart();
}

void AddressPageEngine::finish(platform::DataTaskResult result, std::optional<size_t> backIndex)
{
    m_task = nullptr;
    // No status code is looked at here: a reply that carries a response and no error counts as a
    // loaded page.
    if (result.error || !result.response) {
        m_client.didFail(result.error ? result.error->description : "no response");
        return;
    }
    if (backIndex && *backIndex < m_history.size()) {
        m_current = backIndex;
        // The address is rewritten because a redirect may have led elsewhere this time. Later
        // entries stay.
        m_history[*backIndex] = result.response->url();
    } else {
        // A new page drops the entries after the current one: with A, B, C and position 0, loading
        // D leaves A, D and position 1.
        if (m_current)
            m_history.resize(*m_current + 1);
        m_history.push_back(result.response->url());
        m_current = m_history.size() - 1;
    }
    // Sent after the history update, so a client that asks canGoBack() from here sees the new
    // position.
    m_client.pageDidChange();
    m_client.didFinish();
}

void AddressPageEngine::draw(cairo_t* cr, CGSize size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
}

} // namespace vorel
