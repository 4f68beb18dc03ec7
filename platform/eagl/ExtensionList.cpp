// Token matching rather than substring search, so that a name that is the
// prefix of a longer one ("GL_OES_depth" in "GL_OES_depth24") does not match.
#include "platform/eagl/ExtensionList.h"

#include <GLES2/gl2.h>
#include <cstring>

namespace vorel {

bool hasExtension(const char* list, std::string_view name)
{
    if (!list || name.empty())
        return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t end = rest.find(' ');
        if (rest.substr(0, end) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

bool hasGLExtension(std::string_view name)
{
    return hasExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

bool hasFramebufferBlit()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr const char prefix[] = "OpenGL ES ";
    return version && std::strncmp(version, prefix, sizeof(prefix) - 1) == 0 && version[sizeof(prefix) - 1] >= '3'
        && version[sizeof(prefix) - 1] <= '9';
}

} // namespace vorel
