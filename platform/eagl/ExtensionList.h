// Extension lookup in the space-separated lists that EGL and GL report.
// Features are decided by extension, except the framebuffer blit: it is core
// in OpenGL ES 3 and Mesa has no ES 2 extension for it, so it is decided by the
// version Mesa reports (3.2 even for a context asked for as ES 2).
#pragma once

#include <string_view>

namespace vorel {

// True when `list` holds `name` as a whole token (a null list holds nothing).
bool hasExtension(const char* list, std::string_view name);
// hasExtension() on the current GL context's GL_EXTENSIONS.
// REQUIRES: a context is current on the calling thread.
bool hasGLExtension(std::string_view name);
// Whether the current GL context has glBlitFramebuffer (OpenGL ES 3 or later).
// REQUIRES: a context is current on the calling thread.
bool hasFramebufferBlit();

} // namespace vorel
