// WebKitGTK behind a web view. The WebKit view sits in a GtkOffscreenWindow,
// so GTK keeps its pixels in the window's own surface and tells us of each
// repaint ("damage-event"); drawing the web view paints that surface. Input
// arrives as GDK events made here and given to the WebKit widget directly
// (an offscreen window has no pointer or keyboard of its own). WebKit draws
// in software (no GL context of its own next to the game's).
#include "platform/webkit/gtk/GtkWebKitView.h"

#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vorel {

namespace {

// Gives back the one reference decidePolicy takes on a decision, so the decision lives exactly as
// long as something may still answer it.
struct UnrefDecision {
    void operator()(WebKitPolicyDecision* decision) const { g_object_unref(decision); }
};
using PolicyDecision = std::unique_ptr<WebKitPolicyDecision, UnrefDecision>;

// The WebKit view's pointer to its view, for the signals of its resources.
constexpr const char* viewKey = "vorel-view";

// Both form kinds map to FormSubmitted, so a resubmitted form is not told apart from a first one.
// Kinds without a case here fall to Other.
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

// Rounds to the nearest whole pixel and keeps the result usable as a window size: 319.5 gives 320,
// 0 gives 1 and 10000 gives 8192. The lower bound matters because a GTK window cannot have an
// empty size.
int pixelsOf(float points)
{
    return std::clamp(int(points + 0.5f), 1, 8192);
}

// The pointer of the display's default seat, or null when the display has no seat.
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

// Static handlers, as GObject signals call plain C functions. Nested in the class so that they can
// reach its private m_observer. Most get the view as `data`; the two resource handlers do not and
// find it through viewKey.
struct GtkWebKitView::Signals {
    static gboolean decidePolicy(
        WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        // Answers two kinds of question. A response is settled here at once; a navigation or a new
        // window is described to the observer, which may answer later.
        auto& view = *static_cast<GtkWebKitView*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // No downloads, nothing WebKit cannot show, nothing past the bound.
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // The length is the one the response announces, compared before the body is taken. The
            // bound is 32 << 20 = 33554432 bytes: a response of exactly that length passes, one
            // byte more is refused.
            const guint64 length
                = webkit_uri_response_get_content_length(webkit_response_policy_decision_get_response(response));
            if (!webkit_response_policy_decision_is_mime_type_supported(response) || length > maxPageBytes) {
                // The decision is settled before the observer hears of it, so whatever the
                // observer does next, such as stopping the load, finds nothing left open.
                webkit_policy_decision_ignore(decision);
                view.m_observer.responseRefused(length);
            } else {
                webkit_policy_decision_use(decision);
            }
            // TRUE tells WebKit that the decision is handled here, so its default handler does not
            // decide a second time.
            return TRUE;
        }
        WebKitNavigationAction* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        WebKitViewObserver::Navigation navigation;
        // WebKit may return null for the address or the method, and a std::string must not be
        // built from null; the field then stays empty.
        if (const char* uri = webkit_uri_request_get_uri(request))
            navigation.url = uri;
        if (const char* method = webkit_uri_request_get_http_method(request))
            navigation.method = method;
        navigation.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
        navigation.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // The decision is held, not the view: an answer that comes after the
        // view is gone still settles it.
        auto held = std::make_shared<PolicyDecision>(WEBKIT_POLICY_DECISION(g_object_ref(decision)));
        view.m_observer.decideNavigation(navigation, [held](bool use) {
            if (use)
                webkit_policy_decision_use(held->get());
            else
                webkit_policy_decision_ignore(held->get());
        });
        // TRUE even though no answer may have been given yet: with a reference held, WebKit lets
        // the decision wait.
        return TRUE;
    }

    // Redirects and commits are not passed on. WebKit emits the finished event after a failed load
    // too, so an observer can hear loadFailed and then loadFinished for the same load.
    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto& view = *static_cast<GtkWebKitView*>(data);
        if (event == WEBKIT_LOAD_STARTED)
            view.m_observer.loadStarted();
        else if (event == WEBKIT_LOAD_FINISHED)
            view.m_observer.loadFinished();
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
    {
        static_cast<GtkWebKitView*>(data)->m_observer.loadFailed(error ? error->message : "load failed");
        // TRUE: no error page; the view stays as it was.
        return TRUE;
    }

    // The connection goes with the WebKit view, which the view owns.
    static void resourceStarted(WebKitWebView* webView, WebKitWebResource* resource, WebKitURIRequest*, gpointer)
    {
        // Connected for the life of the web view rather than with the view's address as data: a
        // resource can outlast this view, and GObject drops the connection when the web view goes.
        g_signal_connect_object(resource, "received-data", G_CALLBACK(receivedData), webView, GConnectFlags(0));
    }
    static void receivedData(WebKitWebResource*, guint64, gpointer webView)
    {
        // The key is cleared by the destructor, so data that arrives during teardown finds null
        // here and is dropped.
        if (auto* view = static_cast<GtkWebKitView*>(g_object_get_data(G_OBJECT(webView), viewKey)))
            view->m_observer.dataReceived();
    }

    static gboolean damaged(GtkWidget*, GdkEvent*, gpointer data)
    {
        static_cast<GtkWebKitView*>(data)->m_observer.damaged();
        // FALSE lets GTK go on handling the event; the observer only takes note of the repaint.
        return FALSE;
    }
};

// Builds the WebKit view, puts it into the offscreen window, and shows the window last, when the
// size is set and the signals are connected. The first layout then has the right size and the
// first repaint is already reported.
GtkWebKitView::GtkWebKitView(WebKitViewObserver& observer, CGSize size)
    : m_observer(observer)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    m_webView = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
    // The web view holds its own reference to the settings, so the one made here is given back.
    g_object_unref(settings);
    m_window = gtk_offscreen_window_new();
    // The container takes over the new widget's floating reference. From here on the window owns
    // the web view, and m_webView is a plain pointer valid until the window is destroyed.
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_webView));
    setSize(size);
    g_signal_connect(m_webView, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
    g_signal_connect(m_webView, "load-changed", G_CALLBACK(Signals::loadChanged), this);
    g_signal_connect(m_webView, "load-failed", G_CALLBACK(Signals::loadFailed), this);
    // Set before the resource signal is connected, since receivedData finds this view through it.
    g_object_set_data(G_OBJECT(m_webView), viewKey, this);
    g_signal_connect(m_webView, "resource-load-started", G_CALLBACK(Signals::resourceStarted), nullptr);
    g_signal_connect(m_window, "damage-event", G_CALLBACK(Signals::damaged), this);
    // Without this flag gtk_widget_grab_focus in focus() could not give the widget the focus.
    gtk_widget_set_can_focus(GTK_WIDGET(m_webView), TRUE);
    gtk_widget_show_all(m_window);
}

// The order matters: signals are cut off first, because stopping a load can itself emit a failure,
// which must not reach the observer while this view is being destroyed.
GtkWebKitView::~GtkWebKitView()
{
    g_signal_handlers_disconnect_by_data(m_webView, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    // The resource signals were not connected with `this` as data, so the two calls above leave
    // them in place. Clearing the key is what silences them.
    g_object_set_data(G_OBJECT(m_webView), viewKey, nullptr);
    webkit_web_view_stop_loading(m_webView);
    // Destroying the top-level window destroys the WebKit view it holds.
    gtk_widget_destroy(m_window);
}

void GtkWebKitView::loadURL(const std::string& url, const platform::HTTPHeaderFields& headers)
{
    VOREL_ASSERT_MAIN_THREAD();
    WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
    // WebKit has no header table for a request that is not HTTP; the headers are then left out and
    // the address is loaded all the same.
    if (SoupMessageHeaders* fields = webkit_uri_request_get_http_headers(request)) {
        // Replace, not append: a name the request already carries ends up with the one value given
        // here.
        for (const auto& [name, value] : headers)
            soup_message_headers_replace(fields, name.c_str(), value.c_str());
    }
    webkit_web_view_load_request(m_webView, request);
    g_object_unref(request);
}

void GtkWebKitView::loadBytes(
    const std::string& body, const std::string& mimeType, const std::string& charset, const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    // g_bytes_new copies the body, so the caller's string may go as soon as this returns. WebKit
    // takes its own reference, and the one made here is released below.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    webkit_web_view_load_bytes(m_webView, bytes, mimeType.c_str(), charset.c_str(), url.c_str());
    g_bytes_unref(bytes);
}

void GtkWebKitView::stopLoading()
{
    VOREL_ASSERT_MAIN_THREAD();
    webkit_web_view_stop_loading(m_webView);
}

bool GtkWebKitView::canGoBack() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return webkit_web_view_can_go_back(m_webView);
}

void GtkWebKitView::goBack()
{
    VOREL_ASSERT_MAIN_THREAD();
    webkit_web_view_go_back(m_webView);
}

std::string GtkWebKitView::URL() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // The string belongs to WebKit and can change with the next navigation, so a copy is returned.
    // Null, as before the first page, becomes an empty string.
    const char* uri = webkit_web_view_get_uri(m_webView);
    return uri ? uri : "";
}

std::string GtkWebKitView::title() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const char* title = webkit_web_view_get_title(m_webView);
    return title ? title : "";
}

// Gives the widget and its window the same whole-pixel size. The request is set first because it
// is the widget's minimum: going from 800 to 400 wide, an old request of 800 would hold the window
// at 800.
void GtkWebKitView::setSize(CGSize size)
{
    VOREL_ASSERT_MAIN_THREAD();
    const int width = pixelsOf(size.width);
    const int height = pixelsOf(size.height);
    gtk_widget_set_size_request(GTK_WIDGET(m_webView), width, height);
    gtk_window_resize(GTK_WINDOW(m_window), width, height);
}

void GtkWebKitView::draw(cairo_t* cr, CGSize size) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // The surface belongs to the offscreen window and is not released here. It is null while the
    // window has not been realized; a white page is then drawn in its place.
    cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(m_window));
    // A surface in error, as a source, would leave the window's context drawing nothing more.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_fill(cr);
        return;
    }
    // One surface pixel falls on one unit of `cr`, with the origins together. `size` is used for
    // the blank page above; here the extent is the surface's own, which setSize() sets.
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
}

// Takes ownership of the event. Freeing it also releases the reference to the GDK window that each
// caller took when filling it in, so callers must not touch the event afterwards. The parameter is
// void* so that the header needs no GDK types.
void GtkWebKitView::sendEvent(void* event)
{
    gtk_widget_event(GTK_WIDGET(m_webView), static_cast<GdkEvent*>(event));
    gdk_event_free(static_cast<GdkEvent*>(event));
}

void GtkWebKitView::focus()
{
    // The offscreen window is never the desktop's active window, so WebKit
    // would take its view for unfocused and drop the page's input: focus it by hand.
    GtkWidget* widget = GTK_WIDGET(m_webView);
    // There is no GDK window before the widget is realized. A widget that has the focus already is
    // left alone, so the calls before each scroll and key cost little.
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || gtk_widget_has_focus(widget))
        return;
    // Grabbing makes the widget the focus widget of its window; the event sent below is what marks
    // it as really focused and tells WebKit so.
    gtk_widget_grab_focus(widget);
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.in = TRUE;
    event->focus_change.window = GDK_WINDOW(g_object_ref(window));
    gtk_widget_send_focus_change(widget, event);
    gdk_event_free(event);
}

void GtkWebKitView::pointer(WebPageEngine::PointerEvent kind, CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_webView));
    if (!window)
        return;
    // Focus comes before the press is delivered, so that a press on a text field finds the page
    // ready to take keys.
    if (kind == WebPageEngine::PointerEvent::Press)
        focus();
    GdkEvent* event = nullptr;
    if (kind == WebPageEngine::PointerEvent::Motion) {
        event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.x = event->motion.x_root = point.x;
        event->motion.y = event->motion.y_root = point.y;
        // Motion is reported with the first button held, so the page sees a drag and not a hover.
        event->motion.state = GDK_BUTTON1_MASK;
        event->motion.time = eventTime();
    } else {
        event = gdk_event_new(kind == WebPageEngine::PointerEvent::Press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = event->button.x_root = point.x;
        event->button.y = event->button.y_root = point.y;
        event->button.button = 1;
        // GDK's state is that from just before the event: no button is down yet at a press, and
        // the first button is still down at its release.
        event->button.state = kind == WebPageEngine::PointerEvent::Release ? GDK_BUTTON1_MASK : 0;
        event->button.time = eventTime();
    }
    event->any.send_event = TRUE;
    // An event made by hand names no device, so the seat's pointer is entered as both the device
    // and its source.
    gdk_event_set_device(event, pointerDevice());
    gdk_event_set_source_device(event, pointerDevice());
    sendEvent(event);
}

void GtkWebKitView::scroll(CGPoint point, float dx, float dy)
{
    VOREL_ASSERT_MAIN_THREAD();
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_webView));
    if (!window)
        return;
    focus();
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.x = event->scroll.x_root = point.x;
    event->scroll.y = event->scroll.y_root = point.y;
    // Smooth scrolling is the kind whose amount is read from the deltas. The up, down, left and
    // right kinds stand for whole wheel steps and would lose a fraction such as 0.25.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
    event->scroll.time = eventTime();
    event->any.send_event = TRUE;
    gdk_event_set_device(event, pointerDevice());
    gdk_event_set_source_device(event, pointerDevice());
    sendEvent(event);
}

// Focuses the page, then sends one press or release. The symbol says what was typed and the
// hardware code which key it was; pages can ask for either.
void GtkWebKitView::key(uint32_t keyval, bool pressed)
{
    VOREL_ASSERT_MAIN_THREAD();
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
    // A symbol can sit on several keys, and the first one found is taken. When no key of the
    // layout has it, the hardware code stays 0 and the event carries the symbol alone.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count)
        && count > 0)
        event->key.hardware_keycode = guint16(keys[0].keycode);
    // The array is the caller's to free; g_free accepts the null left when nothing was found.
    g_free(keys);
    gdk_event_set_device(event, keyboardDevice());
    gdk_event_set_source_device(event, keyboardDevice());
    sendEvent(event);
}

} // namespace vorel
