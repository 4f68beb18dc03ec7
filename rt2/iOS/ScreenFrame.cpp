#include "rt2/iOS/ScreenFrame.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/VorelSplash.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <GLES2/gl2.h>

namespace vorel {

void beginScreenFrame(GLContext& screen, bool clearScreen)
{
    VOREL_ASSERT_MAIN_THREAD();
    screen.makeCurrent();
    // A frame shown as a texture left the screen's buffer unused: the main
    // canvas covers it again, or clears what it leaves.
    if (clearScreen && !screen.wasLastFrameShownAsIs())
        screen.clearScreenColor();
    glBindFramebuffer(GL_FRAMEBUFFER, screen.stateCache().record().framebuffer);
    screen.setScreenViewport(true);
    screen.setDrawingBufferInUse(false);
}

void presentMainCanvas(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (HTMLCanvasElement* canvas = context.mainCanvas.get()) {
        if (!canvas->isInDocument())
            canvas->onAddToDocument();
        // A WebGL main canvas draws straight into the screen context, which
        // owns what it drew, unless it started in a GL context of its own: then
        // it hands its backing texture to the screen's drawing buffer every
        // frame, as a 2D canvas hands its texture, top row first.
        RenderingContextBase* rendering = canvas->renderingContext();
        if (auto* context2D = dynamic_cast<CanvasRenderingContext2D*>(rendering)) {
            context2D->flushIfDirty();
            if (GLContext* screen = context.glContext.get()) {
                screen->setOwner(context2D);
                DrawingBuffer* buffer = screen->drawingBuffer(
                    context2D->texture(), GLsizei(context2D->width()), GLsizei(context2D->height()), true);
                // The canvas is all the screen shows: the screen takes its
                // texture without a copy.
                const bool splashOver = context.splash && context.splash->drawsOverNextFrame();
                if (!splashOver && buffer->isTheScreenAsIs())
                    screen->showTextureAsIs(context2D->showOnScreen());
            }
        } else if (auto* webgl = dynamic_cast<WebGLRenderingContext*>(rendering)) {
            webgl->presentOffscreenFrame();
        }
    }
    if (context.glContext)
        context.glContext->present();
}

ScreenFrameState screenFrameState(const GLContext* screen)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!screen)
        return {};
    return { screen->owner() != nullptr, screen->isDrawingBufferInUse() };
}

} // namespace vorel
