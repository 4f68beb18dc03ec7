/*
 * Turns the driver's extension string into a set of WebGL names, and a requested name into an
 * extension id. probe splits the string into whole GL names and keeps the table rows whose GL name
 * is among them; resolve then looks a name up in what probe kept, so it gives NotSupported for
 * every name until a probe has run. The table is the one place that ties a GL name, a WebGL name
 * and an id together.
 */
#include "rt2/graphics/WebGLExtensionRegistry.h"

#include "rt2/base/MainThread.h"

#include <GLES2/gl2.h>

namespace vorel {

namespace {

struct ExtensionRow {
    const char* glName;
    const char* webGLName;
    WebGLExtension::Id id;
};

constexpr ExtensionRow extensionTable[] = {
    { "GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc", WebGLExtension::CompressedTexturePVRTC },
    { "GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1", WebGLExtension::CompressedTextureETC1 },
    { "GL_OES_texture_float", "OES_texture_float", WebGLExtension::OESTextureFloat },
    { "GL_OES_standard_derivatives", "OES_standard_derivatives", WebGLExtension::OESStandardDerivatives },
};

constexpr std::string_view vendorPrefixes[] = { "MOZ_", "OP_", "WEBKIT_" };

} // namespace

WebGLExtensionRegistry::WebGLExtensionRegistry()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_glExtensions.max_load_factor(1.0f);
    m_supportedNames.max_load_factor(1.0f);
}

void WebGLExtensionRegistry::probe()
{
    VOREL_ASSERT_MAIN_THREAD();
    probe(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

void WebGLExtensionRegistry::probe(const char* glExtensions)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_glExtensions.clear();
    m_supportedNames.clear();
    m_supportedList.clear();
    if (glExtensions) {
        // Every single space ends an entry, so two in a row give an empty one.
        std::string_view rest(glExtensions);
        for (size_t space = rest.find(' '); space != std::string_view::npos; space = rest.find(' ')) {
            m_glExtensions.emplace(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        // The last entry has no space after it, so the loop leaves it here. An empty string adds
        // one empty entry, which matches no row.
        m_glExtensions.emplace(rest);
    }
    for (const ExtensionRow& row : extensionTable) {
        if (m_glExtensions.count(row.glName)) {
            m_supportedNames.emplace(row.webGLName);
            m_supportedList.emplace_back(row.webGLName);
        }
    }
}

WebGLExtension::Id WebGLExtensionRegistry::resolve(std::string_view name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // At most one prefix goes: "MOZ_OES_texture_float" is looked up as "OES_texture_float", but
    // "MOZ_WEBKIT_OES_texture_float" as "WEBKIT_OES_texture_float", which is not found.
    for (std::string_view prefix : vendorPrefixes) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (!m_supportedNames.count(std::string(name)))
        return WebGLExtension::NotSupported;
    for (const ExtensionRow& row : extensionTable) {
        if (name == row.webGLName)
            return row.id;
    }
    return WebGLExtension::NotSupported;
}

} // namespace vorel
