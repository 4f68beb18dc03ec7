#include "rt2/iOS/ScreenFrame.h"

#include "rt2/base/MainThread.h"
#include "rt2/core/HTMLCanvasElement.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/render2d/CanvasRenderingContext2D.h"

#include <GLES2/gl2.h>

namespace vorel {

void beginScreenFrame(GLContext& screen, bool clearScreen)
{
    VOREL_ASSERT_MAIN_THREAD();
    screen.makeCurrent();
    if (clearScreen)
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
            if (context.glContext) {
                context.glContext->setOwner(context2D);
                context.glContext->drawingBuffer(
                    context2D->texture(), GLsizei(context2D->width()), GLsizei(context2D->height()), true);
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
