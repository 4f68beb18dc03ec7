// The host drives frames from a display link on the main run loop, as it will
// when a game runs: headless, the link is stepped by hand as fast as frames are
// drawn, and the main queue is served between frames.
#include "host/HostApplication.h"

#include "host/TestCard.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/OffscreenFramebuffer.h"
#include "platform/eagl/ScopedCurrentContext.h"
#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/ManualDisplayLink.h"
#include "rt2/core/RuntimeVersion.h"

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
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, FILE* messages)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), png_int_32(width) * 4, nullptr)) {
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

    auto context = EAGLContext::create(EAGLRenderingAPI::OpenGLES2);
    if (!context) {
        std::fprintf(messages, "Cannot create an OpenGL ES 2 context\n");
        return 1;
    }
    ScopedCurrentContext current(context.get());
    if (!current.isCurrent())
        return 1;
    auto drawable = OffscreenFramebuffer::create(headlessWidth, headlessHeight);
    auto card = drawable ? TestCard::create() : nullptr;
    if (!card) {
        std::fprintf(messages, "Cannot set up offscreen rendering\n");
        return 1;
    }

    auto displayLink = DisplayLink::createManual();
    int framesDrawn = 0;
    displayLink->start([&](double) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawable->framebuffer());
        card->draw(drawable->width(), drawable->height());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++framesDrawn;
    });
    while (framesDrawn < m_options.frames) {
        displayLink->step(refreshPeriod);
        RunLoop::main().runUntilIdle();
    }
    displayLink->stop();

    if (!m_options.screenshotPath.empty()) {
        if (!writePng(
                m_options.screenshotPath, drawable->width(), drawable->height(), drawable->readPixels(), messages))
            return 1;
        std::fprintf(messages, "Wrote %s (%dx%d, frame %d)\n", m_options.screenshotPath.c_str(), drawable->width(),
            drawable->height(), framesDrawn);
    }
    // The card and the drawable go before the context they belong to.
    card = nullptr;
    drawable = nullptr;
    return 0;
}

} // namespace vorel
