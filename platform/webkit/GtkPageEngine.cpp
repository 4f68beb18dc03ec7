// WebKitGTK behind a web view. The WebKit view sits in a GtkOffscreenWindow,
// so GTK keeps its pixels in the window's own surface and tells us of each
// repaint ("damage-event"); drawing the web view paints that surface. Input
// arrives as GDK events made here and given to the WebKit widget directly
// (an offscreen window has no pointer or keyboard of its own). WebKit draws
// in software (no GL context of its own next to the game's).
#include "platform/webkit/GtkPageEngine.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "platform/webkit/GtkMainContext.h"
#include "rt2/base/Log.h"

#include <algorithm>
#include <cairo.h>
#include <gtk/gtk.h>
#include <utility>
#include <webkit2/webkit2.h>

namespace vorel {

namespace {

// Carries page loads, input and drawing between a web view's client and a WebKit widget. A plain
// GET goes to WebKit at once, and its policy signal asks the client; other requests ask first, are
// fetched through m_session, and their bytes are then given to WebKit. Pages from either path
// report through loadChanged and loadFailed, which share m_loading, m_failed and the idle timer.
// m_approvedURL and m_quietStart let a navigation skip a question or start report already made.
// Deferred callbacks hold a weak m_alive and test it before they touch the engine.
struct UnrefDecision {
    void operator()(WebKitPolicyDecision* decision) const { g_object_unref(decision); }
};
using PolicyDecision = std::unique_ptr<WebKitPolicyDecision, UnrefDecision>;

// The WebKit view's pointer to its engine, for the signals of its resources.
constexpr const char* engineKey = "vorel-engine";

// Types without a case of their own become Other. Both form cases collapse into FormSubmitted, so
// the client cannot tell a resubmission from a first one.
WKNavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return WKNavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return WKNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return WKNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return WKNavigationType::Reload;
    default:
        return WKNavigationType::Other;
    }
}

// Rounds to the nearest pixel and keeps the result from 1 to 8192: 320.4 gives 320, 320.5 gives
// 321, and an empty size gives 1, so the widget never gets a zero width or height.
int pixelsOf(float points)
{
    return std::clamp(int(points + 0.5f), 1, 8192);
}

// The device belongs to GDK, so callers do not release it. The default display must be open
// already.
GdkDevice* pointerDevice()
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

GdkDevice* keyboardDevice()
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    return seat ? gdk_seat_get_keyboard(seat) : nullptr;
}

// Milliseconds, as X stamps its events: WebKit counts double clicks by them.
guint32 eventTime()
{
    return guint32(g_get_monotonic_time() / 1000);
}

} // namespace

// Plain functions for GObject's C callbacks. Most get the engine as their data pointer;
// resourceStarted and receivedData get none and find it through engineKey on the WebKit view.
struct GtkPageEngine::Signals {
    // Settles responses on the spot, but leaves navigations to the client, who may answer later.
    // Returning TRUE tells WebKit that the decision is taken care of here, even while the answer
    // is still open.
    static gboolean decidePolicy(
        WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto& engine = *static_cast<GtkPageEngine*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // No downloads, nothing WebKit cannot show, nothing past the bound.
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const guint64 length
                = webkit_uri_response_get_content_length(webkit_response_policy_decision_get_response(response));
            // The bound is inclusive: a declared length of 33554432 bytes (32 << 20) is used, one
            // byte more is ignored.
            if (!webkit_response_policy_decision_is_mime_type_supported(response) || length > guint64(maxPageBytes)) {
                log(LogLevel::Warning, "WKWebView: refused a response it cannot show (%llu bytes)",
                    static_cast<unsigned long long>(length));
                webkit_policy_decision_ignore(decision);
            } else {
                webkit_policy_decision_use(decision);
            }
            return TRUE;
        }
        WebKitNavigationAction* navigation
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(navigation);
        const char* uri = webkit_uri_request_get_uri(request);
        const std::string url = uri ? uri : "";
        // The approval is good for one navigation and is cleared when it matches, so a later visit
        // to the same address is asked again. The empty test keeps a request without an address
        // from matching when no approval is set.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !engine.m_approvedURL.empty()
            && url == engine.m_approvedURL) {
            engine.m_approvedURL.clear();
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        WKNavigationAction action;
        action.request.setURL(url);
        if (const char* method = webkit_uri_request_get_http_method(request))
            action.request.setHTTPMethod(method);
        action.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
        const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // The extra reference keeps the decision valid until the client answers, after this
        // handler has returned. The shared_ptr around the unique_ptr makes the lambda copyable,
        // and the last copy drops that one reference.
        auto held = std::make_shared<PolicyDecision>(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
        std::weak_ptr<char> alive = engine.m_alive;
        engine.m_client.decidePolicy(action, [held, alive, newWindow, url, &engine](bool allow) {
            // A link for a new window loads in this view: the view has no windows.
            if (!newWindow && allow && !alive.expired()) {
                webkit_policy_decision_use(held->get());
                return;
            }
            // This also settles an allowed new-window request: that decision is ignored, and the
            // address is loaded as a fresh navigation below. The decision is answered even when
            // the engine is gone, since it is held independently of it.
            webkit_policy_decision_ignore(held->get());
            // A refused load must not leave its time-out behind for whichever load starts next.
            if (!alive.expired() && !allow)
                engine.m_timeoutInterval = 0;
            if (newWindow && allow && !alive.expired()) {
                // Set before the load, because the load comes back through decidePolicy and would
                // otherwise put the same question to the client twice.
                engine.m_approvedURL = url;
                webkit_web_view_load_uri(engine.m_webView, url.c_str());
            }
        });
        return TRUE;
    }

    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        // The flags are reset at each start, so a failure or time-out of the previous load cannot
        // colour the reports of this one.
        auto& engine = *static_cast<GtkPageEngine*>(data);
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            engine.m_loading = true;
            engine.m_failed = false;
            engine.m_timedOut = false;
            // The request goes out now (WebKit may first have had to start
            // its page process): the idle time-out counts from here.
            engine.armTimeout();
            // A fetched reply's start was reported when its fetch began.
            if (!std::exchange(engine.m_quietStart, false))
                engine.m_client.didStart();
            break;
        case WEBKIT_LOAD_FINISHED:
            engine.m_loading = false;
            engine.m_timeout = nullptr;
            // The interval belongs to the load it was set for: a link followed afterwards starts
            // with 0 and gets no timer.
            engine.m_timeoutInterval = 0;
            // WebKit sends the finished event after a failure too; without this test the client
            // would hear didFinish right after didFail.
            if (!engine.m_failed)
                engine.m_client.didFinish();
            break;
        default:
            break;
        }
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
    {
        auto& engine = *static_cast<GtkPageEngine*>(data);
        engine.m_failed = true;
        // A time-out stops the load, which reaches this handler as a cancellation; m_timedOut is
        // what gives the client the real cause. m_loading stays set until the finished event that
        // follows.
        engine.m_client.didFail(engine.m_timedOut ? "timed out" : error ? error->message : "load failed");
        // TRUE: no error page; the view stays as it was.
        return TRUE;
    }

    // Each resource's data moving restarts the load's idle time-out. The
    // connection goes with the WebKit view, which the engine owns.
    static void resourceStarted(WebKitWebView* webView, WebKitWebResource* resource, WebKitURIRequest*, gpointer)
    {
        g_signal_connect_object(resource, "received-data", G_CALLBACK(receivedData), webView, GConnectFlags(0));
    }
    static void receivedData(WebKitWebResource*, guint64, gpointer webView)
    {
        // Null once the destructor has cleared the key. The timer is restarted only if one is
        // armed, so loads without a time-out stay without one.
        auto* engine = static_cast<GtkPageEngine*>(g_object_get_data(G_OBJECT(webView), engineKey));
        if (engine && engine->m_timeout)
            engine->armTimeout();
    }

    static gboolean damaged(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto& engine = *static_cast<GtkPageEngine*>(data);
        // Folds repaints together: three damage events before the run loop's next turn cause one
        // pageDidChange. The work is put off to that turn, when the engine may be gone, hence the
        // weak token.
        if (!engine.m_frameDue) {
            engine.m_frameDue = true;
            std::weak_ptr<char> alive = engine.m_alive;
            RunLoop::main().perform([alive, &engine] {
                if (!alive.expired())
                    engine.capture();
            });
        }
        return FALSE;
    }
};

// Taking the pump token first means GTK's context is already being iterated when the WebKit view
// is made. Signals are connected before any load can begin, so no start or policy question is
// missed.
GtkPageEngine::GtkPageEngine(WebPageClient& client, CGSize size)
    : m_client(client)
    , m_pump(GtkMainContext::keepIterating())
{
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    m_webView = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
    // The view holds its own reference to the settings.
    g_object_unref(settings);
    m_window = gtk_offscreen_window_new();
    // The container takes over the new view's floating reference, so m_webView is valid only as
    // long as m_window is.
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_webView));
    // Needs both widgets to exist, so it cannot move above their creation.
    setSize(size);
    g_signal_connect(m_webView, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(m_webView, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(m_webView, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    g_object_set_data(G_OBJECT(m_webView), engineKey, this);
    g_signal_connect(m_webView, "resource-load-started", G_CALLBACK(Signals::resourceStarted), nullptr);
    g_signal_connect(m_window, "damage-event", G_CALLBACK(Signals::damaged), this);
    gtk_widget_set_can_focus(GTK_WIDGET(m_webView), TRUE);
    // Showing the widgets gives them their GDK windows; until then the input methods find no
    // window and drop the event.
    gtk_widget_show_all(m_window);
}

GtkPageEngine::~GtkPageEngine()
{
    // Disconnected before the load is stopped, so that stopping does not call loadFailed and the
    // client hears nothing from an engine being destroyed.
    g_signal_handlers_disconnect_by_data(m_webView, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    // The resource handlers were not connected with this engine as data, so the calls above do not
    // remove them; clearing the key makes them do nothing.
    g_object_set_data(G_OBJECT(m_webView), engineKey, nullptr);
    webkit_web_view_stop_loading(m_webView);
    // Destroying the top-level window destroys the WebKit view it holds.
    gtk_widget_destroy(m_window);
}

// Only a GET without a body goes to WebKit directly. The client is not asked here, because the
// load raises decidePolicy by itself.
void GtkPageEngine::loadRequest(const platform::MutableURLRequest& request)
{
    if (request.HTTPMethod() != "GET" || request.hasBody()) {
        fetchThenShow(request);
        return;
    }
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.url().c_str());
    // Null when the request is not HTTP, in which case there are no header fields to set.
    // Replacing rather than appending leaves one value for each name.
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest)) {
        for (const auto& [name, value] : request.allHTTPHeaderFields())
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    // Stored before the load begins, since loadChanged arms the timer from it. A negative interval
    // becomes 0, meaning no time-out; the previous load's timer is dropped with it.
    m_timeoutInterval = std::max(0.0, request.timeoutInterval());
    m_timeout = nullptr;
    webkit_web_view_load_request(m_webView, uriRequest);
    g_object_unref(uriRequest);
}

void GtkPageEngine::fetchThenShow(const platform::MutableURLRequest& request)
{
    // WebKitGTK loads pages only by GET: a request with another method or a
    // body is asked of the client, fetched through URLSession as it is
    // (method, header fields, body, time-out), and its reply shown as the
    // page at its address, with no second question and no second start.
    const uint64_t navigation = ++m_fetchNavigation;
    std::weak_ptr<char> alive = m_alive;
    m_client.decidePolicy({ request, WKNavigationType::Other }, [this, alive, navigation, request](bool allow) {
        // The token must be tested first: if it has expired, reading m_fetchNavigation would touch
        // a destroyed engine.
        if (alive.expired() || navigation != m_fetchNavigation || !allow)
            return;
        // Made on the first such request and reused. Replies come on the main queue, which the
        // engine's main-thread rule depends on.
        if (!m_session) {
            m_session = std::make_unique<platform::CompletionSession>(
                platform::URLSessionConfiguration::defaultSessionConfiguration(), DispatchQueue::main(),
                size_t(maxPageBytes));
        }
        // WebKit knows nothing of the load yet, so its start is recorded and reported by hand.
        // After a good reply m_loading stays true until WebKit has finished with the bytes.
        m_loading = true;
        m_failed = false;
        m_client.didStart();
        m_fetch = m_session->dataTaskWithRequestCompletionHandler(
            request, [this, alive, navigation](platform::DataTaskResult result) {
                if (alive.expired() || navigation != m_fetchNavigation)
                    return;
                m_fetch = nullptr;
                if (result.error || !result.response) {
                    m_loading = false;
                    m_client.didFail(result.error ? result.error->description : "no response");
                    return;
                }
                showFetched(*result.response, result.body);
            });
        m_fetch->resume();
    });
}

// Splits the content type into type and charset: "text/html; charset=ISO-8859-1" gives "text/html"
// and "ISO-8859-1". Without the header the page is taken as text/html, and without a charset as
// UTF-8.
void GtkPageEngine::showFetched(const platform::HTTPURLResponse& response, const std::string& body)
{
    const std::string contentType = response.valueForHTTPHeaderField("Content-Type").value_or("text/html");
    std::string charset = "UTF-8";
    if (const size_t at = contentType.find("charset="); at != std::string::npos) {
        // 8 is the length of "charset="; the next line cuts off any parameter that follows.
        charset = contentType.substr(at + 8);
        charset = charset.substr(0, charset.find(';'));
    }
    std::string type = contentType.substr(0, contentType.find(';'));
    // Removes spaces left before the semicolon. If nothing but spaces remain, find_last_not_of
    // gives npos, npos + 1 wraps to 0, and the whole string is erased.
    type.erase(type.find_last_not_of(' ') + 1);
    // Both marks must be set before the bytes are loaded, as the handlers consume them during that
    // load.
    m_approvedURL = response.url();
    m_quietStart = true;
    // Copies the body, so WebKit may read it after the reply is gone.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    webkit_web_view_load_bytes(m_webView, bytes, type.c_str(), charset.c_str(), response.url().c_str());
    g_bytes_unref(bytes);
}

// Dropping the old timer first makes each call start the full interval again: with 30 seconds,
// data arriving at 20 moves the deadline to 50.
void GtkPageEngine::armTimeout()
{
    m_timeout = nullptr;
    if (m_timeoutInterval <= 0)
        return;
    // WebKit has no time-out of its own: a load whose progress stands still
    // for the request's interval is stopped and fails as timed out.
    m_timeout = RunLoop::main().scheduleTimer(m_timeoutInterval, 0, [this] {
        // Set before stopping, so that loadFailed sees it when the stop is reported.
        m_timedOut = true;
        webkit_web_view_stop_loading(m_webView);
    });
}

bool GtkPageEngine::canGoBack() const
{
    return webkit_web_view_can_go_back(m_webView);
}

void GtkPageEngine::goBack()
{
    webkit_web_view_go_back(m_webView);
}

void GtkPageEngine::stopLoading()
{
    m_timeout = nullptr;
    m_timeoutInterval = 0;
    // Makes any waiting policy answer or fetch reply out of date before the task is cancelled, so
    // a cancelled fetch does not come back as didFail.
    ++m_fetchNavigation;
    if (m_fetch)
        m_fetch->cancel();
    m_fetch = nullptr;
    webkit_web_view_stop_loading(m_webView);
}

std::string GtkPageEngine::URL() const
{
    // Null before anything is loaded; building a std::string from it would be undefined.
    const char* uri = webkit_web_view_get_uri(m_webView);
    return uri ? uri : "";
}

std::string GtkPageEngine::title() const
{
    const char* title = webkit_web_view_get_title(m_webView);
    return title ? title : "";
}

// The view's size request is also the least size the window can take, so it has to change along
// with the window or shrinking would have no effect.
void GtkPageEngine::setSize(CGSize size)
{
    const int width = pixelsOf(size.width);
    const int height = pixelsOf(size.height);
    gtk_widget_set_size_request(GTK_WIDGET(m_webView), width, height);
    gtk_window_resize(GTK_WINDOW(m_window), width, height);
}

// Takes no pixels; it only tells the client, and draw() reads the window's surface later. The flag
// is cleared first so that a repaint caused by the client's reaction is scheduled anew.
void GtkPageEngine::capture()
{
    m_frameDue = false;
    m_client.pageDidChange();
}

void GtkPageEngine::draw(cairo_t* cr, CGSize size) const
{
    // The surface belongs to the window and must not be destroyed here. It is painted unscaled
    // from the origin; the size argument matters only for the white fill used while there is no
    // surface.
    cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(m_window));
    if (!surface) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_fill(cr);
        return;
    }
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
}

// Takes ownership of the event. Freeing it also releases the event's window, which is why the
// callers add a reference to the window they store.
void GtkPageEngine::sendEvent(void* event)
{
    gtk_widget_event(GTK_WIDGET(m_webView), static_cast<GdkEvent*>(event));
    gdk_event_free(static_cast<GdkEvent*>(event));
}

void GtkPageEngine::focus()
{
    // The offscreen window is never the desktop's active window, so WebKit
    // would take its view for unfocused and drop the page's input: focus it by hand.
    GtkWidget* widget = GTK_WIDGET(m_webView);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || gtk_widget_has_focus(widget))
        return;
    // Grabbing makes the view the focus widget within its window; the focus event then sets its
    // has-focus state, so later calls return early above.
    gtk_widget_grab_focus(widget);
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.in = TRUE;
    event->focus_change.window = GDK_WINDOW(g_object_ref(window));
    gtk_widget_send_focus_change(widget, event);
    gdk_event_free(event);
}

void GtkPageEngine::pointer(PointerEvent kind, CGPoint point)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_webView));
    if (!window)
        return;
    if (kind == PointerEvent::Press)
        focus();
    GdkEvent* event = nullptr;
    if (kind == PointerEvent::Motion) {
        event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        // The offscreen window has no place on the desktop, so root coordinates simply repeat the
        // view's own.
        event->motion.x = event->motion.x_root = point.x;
        event->motion.y = event->motion.y_root = point.y;
        event->motion.state = GDK_BUTTON1_MASK;
        event->motion.time = eventTime();
    } else {
        event = gdk_event_new(kind == PointerEvent::Press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = event->button.x_root = point.x;
        event->button.y = event->button.y_root = point.y;
        event->button.button = 1;
        // GDK's state describes the buttons just before the event: none for a press, button 1 for
        // a release. Motion always carries button 1, so the page sees it as a drag.
        event->button.state = kind == PointerEvent::Release ? GDK_BUTTON1_MASK : 0;
        event->button.time = eventTime();
    }
    event->any.send_event = TRUE;
    gdk_event_set_device(event, pointerDevice());
    gdk_event_set_source_device(event, pointerDevice());
    sendEvent(event);
}

void GtkPageEngine::scroll(CGPoint point, float dx, float dy)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_webView));
    if (!window)
        return;
    focus();
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.x = event->scroll.x_root = point.x;
    event->scroll.y = event->scroll.y_root = point.y;
    // Smooth scrolling is the direction for which GDK reads the two deltas; positive dy moves down
    // the page.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
    event->scroll.time = eventTime();
    event->any.send_event = TRUE;
    gdk_event_set_device(event, pointerDevice());
    gdk_event_set_source_device(event, pointerDevice());
    sendEvent(event);
}

void GtkPageEngine::key(uint32_t keyval, bool pressed)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_webView));
    if (!window)
        return;
    focus();
    GdkEvent* event = gdk_event_new(pressed ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.keyval = keyval;
    event->key.time = eventTime();
    event->key.send_event = TRUE;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Looks for a physical key that produces this symbol and takes the first one found. If the
    // keymap has none, the keycode stays 0 and the event still carries the symbol.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)
        && count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    g_free(keys);
    gdk_event_set_device(event, keyboardDevice());
    gdk_event_set_source_device(event, keyboardDevice());
    sendEvent(event);
}

} // namespace vorel
