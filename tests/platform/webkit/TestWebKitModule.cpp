// A stand-in for the WebKit module, for the loader's tests: built with a
// table of this build's version (whose GTK never starts), with a table of
// another version, and with no table at all.
#include "platform/webkit/WebKitView.h"

#ifdef TEST_MODULE_VERSION
namespace {

bool startGtk()
{
    return false;
}

void iterate() { }

std::unique_ptr<vorel::WebKitView> makeView(vorel::WebKitViewObserver&, vorel::CGSize)
{
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vorel::WebKitModuleTable vorel_webkit_module {
    TEST_MODULE_VERSION,
    startGtk,
    iterate,
    makeView,
};
#endif
