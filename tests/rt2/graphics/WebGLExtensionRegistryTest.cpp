// What the registry makes of a driver's extension string, and how requested
// names resolve, vendor prefixes included.
#include "rt2/graphics/WebGLExtensionRegistry.h"

#include <gtest/gtest.h>

using namespace vorel;

// Feeds driver extension strings to a registry and checks two answers: the list of WebGL names it
// reports and the id a requested name resolves to. probe() has to come first, since both answers
// depend on the string it was given. The first test makes a fresh registry for every row, so no
// row inherits an earlier one's extensions; the second probes once and asks for several names.
TEST(WebGLExtensionRegistryTest, ListsSupportedNamesInTableOrder)
{
    struct Row {
        const char* glExtensions;
        std::vector<std::string> supported;
    } rows[] = {
        { "GL_OES_standard_derivatives GL_IMG_texture_compression_pvrtc",
            { "WEBGL_compressed_texture_pvrtc", "OES_standard_derivatives" } },
        { "GL_OES_texture_float GL_OES_compressed_ETC1_RGB8_texture GL_OES_standard_derivatives",
            { "WEBGL_compressed_texture_etc1", "OES_texture_float", "OES_standard_derivatives" } },
        { "GL_OES_texture_float_linear GL_OES_texture_half_float", {} },
        // Two spaces and a trailing space give empty entries, which match nothing.
        { "GL_OES_texture_float  GL_OES_standard_derivatives ", { "OES_texture_float", "OES_standard_derivatives" } },
        { "", {} },
        { nullptr, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.glExtensions ? row.glExtensions : "(null)");
        WebGLExtensionRegistry registry;
        registry.probe(row.glExtensions);
        // Order counts in this comparison: in the first row the driver names derivatives first,
        // yet pvrtc leads the list. Entries match whole, so GL_OES_texture_float_linear does not
        // pass for GL_OES_texture_float.
        EXPECT_EQ(row.supported, registry.supportedList());
    }
}

TEST(WebGLExtensionRegistryTest, ResolvesNamesAfterOneVendorPrefix)
{
    WebGLExtensionRegistry registry;
    // ETC1 is left out of this string, so its row below gives NotSupported although the registry
    // knows the name.
    registry.probe("GL_OES_standard_derivatives GL_IMG_texture_compression_pvrtc GL_OES_texture_float");
    struct Row {
        const char* name;
        WebGLExtension::Id id;
    } rows[] = {
        { "OES_standard_derivatives", WebGLExtension::OESStandardDerivatives },
        { "WEBKIT_WEBGL_compressed_texture_pvrtc", WebGLExtension::CompressedTexturePVRTC },
        { "MOZ_OES_texture_float", WebGLExtension::OESTextureFloat },
        { "OP_OES_texture_float", WebGLExtension::OESTextureFloat },
        { "MOZ_WEBKIT_OES_texture_float", WebGLExtension::NotSupported },
        { "WEBGL_compressed_texture_etc1", WebGLExtension::NotSupported },
        { "oes_texture_float", WebGLExtension::NotSupported },
        { "", WebGLExtension::NotSupported },
        { "WEBKIT_", WebGLExtension::NotSupported },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One prefix comes off: MOZ_WEBKIT_OES_texture_float leaves WEBKIT_OES_texture_float,
        // which names nothing. Case matters too.
        EXPECT_EQ(row.id, registry.resolve(row.name));
    }
}
