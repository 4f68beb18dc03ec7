// The compressed texture formats the WebGL extensions bring (ETC1 and PVRTC):
// which extension a format needs, and how many bytes an image of a given size
// takes, so that uploads can be checked before GL sees them.
// Thread-safe (constant tables).
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <optional>

namespace vorel {

// The extension id (as WebGLExtensionRegistry::resolve gives it) that enables
// `format`; none for a format no extension offers.
std::optional<int32_t> compressedFormatExtension(GLenum format);
// The byte length of a `width` x `height` image in `format`; none for an
// unknown format or a negative size.
std::optional<uint64_t> compressedImageByteLength(GLenum format, int64_t width, int64_t height);

} // namespace vorel
