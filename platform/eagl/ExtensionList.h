// Extension lookup in the space-separated lists that EGL and GL report.
// Features are decided by extension only: Mesa reports "OpenGL ES 3.2" even for
// an OpenGL ES 2 context, so the version text says nothing.
#pragma once

#include <string_view>

namespace vorel {

// True when `list` holds `name` as a whole token (a null list holds nothing).
bool hasExtension(const char* list, std::string_view name);
// hasExtension() on the current GL context's GL_EXTENSIONS.
// REQUIRES: a context is current on the calling thread.
bool hasGLExtension(std::string_view name);

} // namespace vorel
