// Mesa's EGL unloads its DRI driver at eglTerminate; what the driver still
// holds then shows as leaks from "<unknown module>" frames, which no
// suppression can name. Sanitizer builds link this into every program, so
// that no library is unloaded: its globals stay roots for LeakSanitizer, and
// a leak inside it names it.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept
{
    return 0;
}
