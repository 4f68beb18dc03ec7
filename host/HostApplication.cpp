// The host drives frames from a display link on the main run loop, as it will
// when a game runs: headless, the link is stepped by hand as fast as frames are
// drawn, and the main queue is served between frames. Frames go the runtime's
// way: drawn into the screen context's default framebuffer, ended with
// present() and shown with swapBuffers(); the screenshot is the frame the
// drawable last received, not a fresh read of the framebuffer.
#include "host/HostApplication.h"

#include "host/TestCard.h"
#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/ManualDisplayLink.h"
#include "rt2/core/RuntimeVersion.h"
#include "rt2/graphics/iOSGLContext.h"

#include <cstdlib>
#include <png.h>

namespace vorel {

namespace {

constexpr const char* applicationName = "vorel";
constexpr double refreshPeriod = 1.0 / 60;

bool isDisplayPresent()
{
    for (const char* variable : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

// A minimal RGBA writer for screenshots; the image codecs will bring the real
// encoder. Rows run top-down.
bool writePng(const std::string& path, const PresentedFrame& frame, FILE* messages)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, frame.pixels.data(), png_int_32(frame.width) * 4, nullptr)) {
        std::fprintf(messages, "Cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

} // namespace

int HostApplication::run(FILE* messages)
{
    std::fprintf(messages, "vorel runtime %.*s (build %.*s)\n", int(runtimeVersion.size()), runtimeVersion.data(),
        int(runtimeBuildVersion.size()), runtimeBuildVersion.data());

    auto paths = ApplicationPaths::resolve(applicationName, m_options.bundleFolder, m_options.dataFolder);
    if (!paths || !paths->createDataFolders()) {
        std::fprintf(messages, "Cannot prepare the data folder\n");
        return 1;
    }
    if (!m_options.headless && isDisplayPresent())
        std::fprintf(messages, "A display is present, but the host has no window yet: rendering headless\n");

    auto screen = iOSGLContext::create();
    if (!screen) {
        std::fprintf(messages, "Cannot create an OpenGL ES 2 context\n");
        return 1;
    }
    auto card = screen->attachDrawableStorage(m_drawable) ? TestCard::create() : nullptr;
    if (!card) {
        std::fprintf(messages, "Cannot set up offscreen rendering\n");
        return 1;
    }

    auto displayLink = DisplayLink::createManual();
    int framesDrawn = 0;
    displayLink->start([&](double) {
        screen->makeCurrent();
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, screen->defaultFramebuffer());
        card->draw(m_drawable.width(), m_drawable.height());
        screen->present();
        screen->swapBuffers();
        ++framesDrawn;
    });
    while (framesDrawn < m_options.frames) {
        displayLink->step(refreshPeriod);
        RunLoop::main().runUntilIdle();
    }
    displayLink->stop();
    // The card goes before the context it belongs to.
    card = nullptr;
    screen = nullptr;

    if (!m_options.screenshotPath.empty()) {
        const PresentedFrame& frame = m_drawable.lastPresentedFrame();
        if (frame.pixels.empty()) {
            std::fprintf(messages, "No frame was presented\n");
            return 1;
        }
        if (!writePng(m_options.screenshotPath, frame, messages))
            return 1;
        std::fprintf(messages, "Wrote %s (%dx%d, frame %d)\n", m_options.screenshotPath.c_str(), frame.width,
            frame.height, framesDrawn);
    }
    return 0;
}

} // namespace vorel
