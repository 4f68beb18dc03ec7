// AddressPageEngine: a web view's pages where GTK has no display. Each
// navigation is asked of the client, then fetched through URLSession (the
// request's method, headers, body and time-out as set), and the client hears
// of its start, finish or failure as from WebKit. It keeps the back history
// of the addresses loaded; it draws a white page (the view shows the address
// over it). Replies are bounded; one that is too long fails the load.
// REQUIRES: main thread only; replies arrive on the main dispatch queue.
#pragma once

#include "platform/urlsession/CompletionSession.h"
#include "platform/webkit/WebPageEngine.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class AddressPageEngine final : public WebPageEngine {
public:
    static constexpr size_t maxPageBytes = 8 << 20;

    // `client` is borrowed and outlives the engine.
    explicit AddressPageEngine(WebPageClient& client);
    ~AddressPageEngine() override;

    void loadRequest(const platform::MutableURLRequest& request) override;
    bool canGoBack() const override { return m_current && *m_current > 0; }
    void goBack() override;
    void stopLoading() override;
    bool isLoading() const override { return m_task != nullptr; }
    std::string URL() const override { return m_current ? m_history[*m_current] : std::string(); }
    std::string title() const override { return {}; }
    void setSize(CGSize) override { }
    void draw(cairo_t* cr, CGSize size) const override;
    bool rendersPages() const override { return false; }
    void pointer(PointerEvent, CGPoint) override { }
    void scroll(CGPoint, float, float) override { }
    void key(uint32_t, bool) override { }

private:
    // Asks, then fetches `request`; `backIndex`: the history entry it shows again.
    void navigate(const platform::MutableURLRequest& request, WKNavigationType type, std::optional<size_t> backIndex);
    void fetch(const platform::MutableURLRequest& request, std::optional<size_t> backIndex);
    void finish(platform::DataTaskResult result, std::optional<size_t> backIndex);

    WebPageClient& m_client;
    std::unique_ptr<platform::CompletionSession> m_session;
    std::shared_ptr<platform::URLSessionDataTask> m_task;
    std::vector<std::string> m_history;
    std::optional<size_t> m_current;
    // Each navigation's number: answers and replies of an older one are dropped.
    uint64_t m_navigation { 0 };
    WeakPtrFactory<AddressPageEngine> m_weakFactory { *this };
};

} // namespace vorel
