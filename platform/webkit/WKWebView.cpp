// The view side of a web page: it picks the engine once (WebKit when GTK has
// a display), turns the engine's reports into delegate calls, draws the
// engine's pixels in its bounds and passes input on in its own points.
#include "platform/webkit/WKWebView.h"

#include "platform/webkit/AddressPageEngine.h"
#include "platform/webkit/WebKitModule.h"
#include "platform/webkit/WebKitPageEngine.h"
#include "rt2/base/MainThread.h"

#include <cairo.h>

namespace vorel {

namespace {

// Calls the delegate's handler once; a handler dropped uncalled cancels.
class DecisionOnce {
public:
    // Takes over the engine's callback. Client::decidePolicy() holds this object through a
    // shared_ptr, because a std::function must be copyable and this class is not; all copies of
    // the delegate's handler thus share one answer.
    explicit DecisionOnce(std::function<void(bool)> decide)
        : m_decide(std::move(decide))
    {
    }
    // Runs when the last copy of the handler goes. If no answer was given by then, the engine
    // hears "no" and is not left waiting.
    ~DecisionOnce()
    {
        if (m_decide)
            m_decide(false);
    }
    DecisionOnce(const DecisionOnce&) = delete;
    DecisionOnce& operator=(const DecisionOnce&) = delete;
    void decide(bool allow)
    {
        // The exchange empties m_decide before the call, so a second answer, or one given from
        // inside the callback, finds nothing to call.
        if (auto decide = std::exchange(m_decide, nullptr))
            decide(allow);
    }

private:
    std::function<void(bool)> m_decide;
};

} // namespace

// Receives the engine's reports and passes them to the view's delegate. It reads m_delegate anew
// for each report, so a delegate set or cleared during a load counts from the next report on.
class WKWebView::Client final : public WebPageClient {
public:
    explicit Client(WKWebView& view)
        : m_view(view)
    {
    }

    void decidePolicy(const WKNavigationAction& action, std::function<void(bool)> decide) override
    {
        auto once = std::make_shared<DecisionOnce>(std::move(decide));
        // Without a delegate there is nobody to ask, so the navigation is allowed at once.
        if (!m_view.m_delegate) {
            once->decide(true);
            return;
        }
        m_view.m_delegate->webViewDecidePolicyForNavigationActionDecisionHandler(m_view, action,
            [once](WKNavigationActionPolicy policy) { once->decide(policy == WKNavigationActionPolicy::Allow); });
    }
    void didStart() override
    {
        if (m_view.m_delegate)
            m_view.m_delegate->webViewDidStartProvisionalNavigation(m_view);
    }
    void didFinish() override
    {
        if (m_view.m_delegate)
            m_view.m_delegate->webViewDidFinishNavigation(m_view);
    }
    void didFail(const std::string& error) override
    {
        if (m_view.m_delegate)
            m_view.m_delegate->webViewDidFailNavigationWithError(m_view, error);
    }
    void pageDidChange() override
    {
        // The label is brought up to date before the redraw is requested, so the next drawing
        // shows the current address.
        m_view.showAddress();
        m_view.setNeedsDisplay();
    }

private:
    WKWebView& m_view;
};

// The client is made before the engine, which keeps a reference to it. The kind of engine is
// chosen here and stays for the view's whole life.
WKWebView::WKWebView(CGRect frame)
    : UIView(frame)
    , m_client(std::make_unique<Client>(*this))
{
    VOREL_ASSERT_MAIN_THREAD();
    if (WebKitModule::hasDisplay())
        m_engine = std::make_unique<WebKitPageEngine>(*m_client, frame.size());
    else
        m_engine = std::make_unique<AddressPageEngine>(*m_client);
    setBackgroundColor({ 1, 1, 1, 1 });
    // Leaves 8 points on either side: a width of 320 gives a label of 304. A view narrower than 16
    // points gets a width of 0, not a negative one.
    m_addressLabel.setFrame({ 8, 8, std::max(0.f, frame.width - 16), 40 });
    m_addressLabel.setNumberOfLines(0);
    m_addressLabel.setFont(UIFont::systemFontOfSize(13));
    m_addressLabel.setTextColor({ 0.2f, 0.2f, 0.2f, 1 });
    m_addressLabel.setUserInteractionEnabled(false);
    m_addressLabel.setIdentifier(addressLabelIdentifier);
    m_addressLabel.setHidden(m_engine->rendersPages());
    addSubview(&m_addressLabel);
}

// The label is declared after the engine, so the default order would destroy it while the engine
// still lived.
WKWebView::~WKWebView()
{
    // The engine's last reports must not reach a half-destroyed view.
    m_engine = nullptr;
}

void WKWebView::loadRequest(const platform::MutableURLRequest& request)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->loadRequest(request);
}

bool WKWebView::canGoBack() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_engine->canGoBack();
}

void WKWebView::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->goBack();
}

void WKWebView::stopLoading()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->stopLoading();
}

bool WKWebView::isLoading() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_engine->isLoading();
}

std::string WKWebView::URL() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_engine->URL();
}

std::string WKWebView::title() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_engine->title();
}

bool WKWebView::rendersPages() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_engine->rendersPages();
}

void WKWebView::scrollWheel(CGPoint point, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->scroll(point, dx, dy);
}

void WKWebView::keyDown(uint32_t keyval)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->key(keyval, true);
}

void WKWebView::keyUp(uint32_t keyval)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_engine->key(keyval, false);
}

// Keeps three sizes in step: the view's, the engine's page and the label's. For a frame of 300 by
// 30 the label becomes 284 wide and 30 high, since its usual 40 would reach below the view.
void WKWebView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    m_engine->setSize(frame.size());
    m_addressLabel.setFrame({ 8, 8, std::max(0.f, frame.width - 16), std::min(40.f, frame.height) });
}

void WKWebView::drawContent(cairo_t* cr, float) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect bounds = this->bounds();
    // Save and restore enclose the clip, so it confines the engine's drawing to the view's bounds
    // and does not carry over into whatever is drawn next with this context.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
    cairo_clip(cr);
    m_engine->draw(cr, bounds.size());
    cairo_restore(cr);
}

// An engine that renders pages keeps the label hidden and its text untouched; otherwise the label
// takes the engine's current address.
void WKWebView::showAddress()
{
    m_addressLabel.setHidden(m_engine->rendersPages());
    if (!m_engine->rendersPages())
        m_addressLabel.setText(m_engine->URL());
}

// One touch at a time plays the mouse pointer. m_pointerTouch holds its identifier, and -1 means
// none, so identifiers must not be negative. If touch 3 is down when touch 4 arrives, 4 is
// ignored, and it does not take over when 3 lifts; the next touch to begin does.
void WKWebView::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (touches.empty() || m_pointerTouch >= 0)
        return;
    m_pointerTouch = touches.front().identifier;
    m_engine->pointer(WebPageEngine::PointerEvent::Press, touches.front().location);
}

void WKWebView::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UITouch& touch : touches) {
        // Other fingers are skipped, so the page sees one continuous path.
        if (touch.identifier == m_pointerTouch)
            m_engine->pointer(WebPageEngine::PointerEvent::Motion, touch.location);
    }
}

void WKWebView::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const UITouch& touch : touches) {
        if (touch.identifier != m_pointerTouch)
            continue;
        // The pointer is given up before the release is passed on, so the view is already free for
        // a new touch while the engine handles it.
        m_pointerTouch = -1;
        m_engine->pointer(WebPageEngine::PointerEvent::Release, touch.location);
    }
}

// A cancelled touch reaches the page as an ordinary release, so the press does not stay held down
// there.
void WKWebView::touchesCancelled(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    touchesEnded(touches);
}

} // namespace vorel
