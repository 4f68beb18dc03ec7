// WebGLExtensionRegistry: which WebGL extensions a context's driver offers,
// probed once from GL_EXTENSIONS, and the id a requested name resolves to.
//
// REQUIRES: main thread only; probe runs with the context's GL context current.
#pragma once

#include "rt2/graphics/WebGLExtension.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel {

class WebGLExtensionRegistry {
public:
    WebGLExtensionRegistry();

    // Reads the current GL context's extension string; a null string gives an
    // empty registry.
    void probe();
    // Probes `glExtensions` as the driver's extension string (tests give their own).
    void probe(const char* glExtensions);

    // The supported WebGL names, in table order.
    const std::vector<std::string>& supportedList() const { return m_supportedList; }
    // The id of `name` after one vendor prefix ("MOZ_", "OP_", "WEBKIT_") is
    // removed; NotSupported unless the driver offers it.
    WebGLExtension::Id resolve(std::string_view name) const;

private:
    std::unordered_set<std::string> m_glExtensions;
    std::unordered_set<std::string> m_supportedNames;
    std::vector<std::string> m_supportedList;
};

} // namespace vorel
