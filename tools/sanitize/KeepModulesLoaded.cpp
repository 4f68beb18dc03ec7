// LeakSanitizer names the library behind a leak's frames only while that
// library is loaded. Mesa's EGL unloads its DRI driver at eglTerminate, so the
// driver's leaks show "<unknown module>" frames that no suppression can name.
// Sanitizer builds link this into every program: no library is ever unloaded.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept
{
    return 0;
}
