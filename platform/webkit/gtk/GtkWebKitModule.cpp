// The WebKit module's one exported symbol: the table the program looks up
// after loading it (see WebKitModule). Everything else here is hidden.
#include "platform/webkit/gtk/GtkMainContext.h"
#include "platform/webkit/gtk/GtkWebKitView.h"

namespace {

std::unique_ptr<vorel::WebKitView> makeView(vorel::WebKitViewObserver& observer, vorel::CGSize size)
{
    return std::make_unique<vorel::GtkWebKitView>(observer, size);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vorel::WebKitModuleTable vorel_webkit_module {
    vorel::WebKitModuleTable::currentVersion,
    vorel::GtkMainContext::start,
    vorel::GtkMainContext::iterate,
    makeView,
};
