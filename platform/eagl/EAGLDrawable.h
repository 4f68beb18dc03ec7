// EAGLDrawable: what a context's colour renderbuffer takes its storage from and
// is presented to, the stand-in of the GL view's layer. The screen itself stays
// a framebuffer object with that renderbuffer attached; presenting hands the
// renderbuffer's pixels to the drawable, which shows or keeps them.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class EAGLDrawable {
public:
    virtual ~EAGLDrawable() = default;

    // The size in pixels that renderbuffer storage taken from the drawable gets.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Shows one frame: RGBA, 8 bits a channel, rows from the top down,
    // `width` x `height` pixels. False, with a logged error, when it cannot.
    virtual bool presentFrame(std::span<const uint8_t> pixels, int width, int height) = 0;
};

} // namespace vorel
