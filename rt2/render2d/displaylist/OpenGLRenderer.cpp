// The renderer's life and its GL-facing operations outside the command
// replay: set-up, screen size, the active target, bitmap-data textures and
// read-back. Every GL call goes through the renderer's WebGL context.
#include "rt2/render2d/displaylist/OpenGLRenderer.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/CompressedTextureFormat.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/graphics/Image.h"
#include "rt2/graphics/ImageSystemRegistry.h"
#include "rt2/graphics/Shared2dContext.h"
#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/RenderTarget.h"

namespace vorel {

namespace {

// Alpha, antialias and stencil.
constexpr uint32_t contextAttributes = GLContext::Alpha | GLContext::Antialias | GLContext::Stencil;

void setLinearClampParameters(WebGLRenderingContext& gl)
{
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

OpenGLRenderer::OpenGLRenderer(DisplayListHolder* holder, const RenderingRuntime& runtime)
    : m_holder(holder)
    , m_runtime(runtime)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_holder)
        m_holder->pendingDeletions().setRenderTargetDeleter(deleteRenderTarget);
    init();
}

OpenGLRenderer::~OpenGLRenderer()
{
    releaseGL();
}

void OpenGLRenderer::releaseGL()
{
    if (!m_gl)
        return;
    m_gl->deleteBuffer(m_vertexBuffer.get());
    m_vertexBuffer = {};
    m_gl->deleteBuffer(m_indexBuffer.get());
    m_indexBuffer = {};
    m_activeTarget = nullptr;
    destroyAllRenderTargets();
    m_programs.reset();
    m_nativeContext = nullptr;
    m_currentGlProgram = nullptr;
    m_currentProgram = nullptr;
    m_boundTarget = nullptr;
    m_compressedExtensions.clear();
    m_context2d = {};
    m_gl = {};
}

void OpenGLRenderer::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_gl) {
        // A fresh context: the old one's programs, buffers and targets go with it.
        releaseGL();
    }
    if (m_runtime.screenContext)
        m_gl = WebGLRenderingContext::create(m_runtime, nullptr, contextAttributes);
    if (!m_gl || !m_gl->glContext()) {
        log(LogLevel::Error, "OpenGLRenderer::init: the GL context could not be made");
        m_gl = {};
        // Frames are still recorded (and executed as nothing), so the
        // traversal always has a screen DrawTarget.
        if (!screenTarget())
            Renderer::init();
        return;
    }
    m_programs = std::make_unique<displaylist::ProgramCache>(*m_gl);
    Renderer::init();
    m_nativeContext = currentNativeContext;

    m_gl->disable(GL_DEPTH_TEST);
    m_gl->disable(GL_CULL_FACE);
    m_gl->enable(GL_BLEND);
    m_gl->blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_blendSrc = GL_ONE;
    m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    m_gl->colorMask(true, true, true, true);
    m_gl->activeTexture(GL_TEXTURE0);
    for (const char* name : { "WEBGL_compressed_texture_etc1", "WEBGL_compressed_texture_pvrtc" }) {
        const WebGLExtension::Id id = m_gl->extensionRegistry().resolve(name);
        if (id != WebGLExtension::NotSupported) {
            (void)m_gl->getExtension(name);
            m_compressedExtensions.insert(id);
        }
    }

    m_vertexBuffer = m_gl->createBuffer();
    m_gl->bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer.get());
    m_indexBuffer = m_gl->createBuffer();
    m_gl->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer.get());
    uploadQuadIndices();
    m_quadIndicesLoaded = true;

    displaylist::ShaderProgram* texture = m_programs->getBuiltin(displaylist::TextureProgram);
    useProgram(texture);
    setUniforms(texture, nullptr, -1, -1);

    make2dContext();

    if (m_pendingResize) {
        m_pendingResize = false;
        resize(m_pendingWidth, m_pendingHeight);
    }
}

void OpenGLRenderer::make2dContext()
{
    // The runtime's shared 2D GL context when it has one; otherwise (a
    // renderer without a started runtime) one of its own on the screen's
    // share group, so that the rasters' textures reach the renderer's context.
    if (m_nativeContext && m_nativeContext->glContext)
        m_context2d = CanvasRenderingContext2D::create(*m_nativeContext, 1, 1);
    if (!m_context2d) {
        ObjectRef<Shared2dContext> shared = Shared2dContext::create(
            GLContext::create(m_runtime.screenContext, GLContext::Alpha | GLContext::Stencil));
        if (shared)
            m_context2d = CanvasRenderingContext2D::create(m_runtime, *shared, nullptr);
    }
    if (!m_context2d) {
        log(LogLevel::Error, "OpenGLRenderer::init: the 2D context could not be made");
        return;
    }
    m_context2d->setFontPath("Arial");
    m_context2d->setTextAlign("left");
    m_context2d->setTextBaseline("middle");
    // Later GL calls of the renderer go to its own context again.
    m_gl->glContext()->makeCurrent();
}

CanvasRenderingContext2D* OpenGLRenderer::get2dContext()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl)
        init();
    return m_context2d.get();
}

void OpenGLRenderer::begin()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl)
        init();
    Renderer::begin();
}

void OpenGLRenderer::setPendingResize(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_pendingWidth = width;
    m_pendingHeight = height;
    m_pendingResize = true;
}

void OpenGLRenderer::resize(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl) {
        log(LogLevel::Error, "OpenGLRenderer::resize: gl context is null");
        return;
    }
    m_boundTarget = nullptr;
    m_gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    Renderer::resize(width, height);
    setViewport(width, height);
    log(LogLevel::Info, "resize: %f, %f", double(width), double(height));
}

void OpenGLRenderer::setViewport(float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl) {
        log(LogLevel::Error, "OpenGLRenderer::setViewport: gl context is null");
        return;
    }
    m_viewportWidth = width;
    m_viewportHeight = height;
    if (m_currentGlProgram) {
        const GLint location = m_gl->uniformLocationOf(m_currentGlProgram, "projectionVector");
        if (location >= 0)
            m_gl->uniform2f(location, width * 0.5f, height * -0.5f);
    }
    m_gl->viewport(0, 0, clampToInteger<GLsizei>(width), clampToInteger<GLsizei>(height));
}

void OpenGLRenderer::activeBuffer(int32_t id, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    RenderTarget* target = id >= 1 ? findRenderTarget(uint32_t(id)) : nullptr;
    if (target)
        target->resize(width, height);
    m_activeTarget = target;
    if (!m_gl) {
        log(LogLevel::Error, "OpenGLRenderer::activeBuffer: gl context is null");
        return;
    }
    if (m_activeTarget) {
        m_boundTarget = m_activeTarget;
        m_gl->bindFramebuffer(GL_FRAMEBUFFER, m_activeTarget->framebuffer());
        setViewport(float(m_activeTarget->width()), float(m_activeTarget->height()));
    } else {
        m_boundTarget = nullptr;
        m_gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
        setViewport(screenTarget()->width, screenTarget()->height);
    }
}

WebGLTexture* OpenGLRenderer::getTexture(int32_t id)
{
    VOREL_ASSERT_MAIN_THREAD();
    BitmapDataRecord* record = m_holder && id != -1 ? m_holder->bitmapDataTable().find(id) : nullptr;
    if (!record)
        return nullptr;
    if (record->texture())
        return record->texture().get();
    switch (record->kind()) {
    case 0:
        return makeImageTexture(id, uint32_t(record->sourceId()));
    case 1:
        if (RenderTarget* target = findRenderTarget(uint32_t(record->sourceId())); target && target->texture()) {
            record->setTexture(ObjectRef<WebGLTexture>(target->texture()));
            return record->texture().get();
        }
        break;
    case 2:
        if (record->sourceId() == -1)
            break;
        return makeCompressedTexture(id);
    default:
        break;
    }
    log(LogLevel::Warning, "%s getTexture id=%d type =%ld error ", "getTexture", id, long(record->kind()));
    return nullptr;
}

WebGLTexture* OpenGLRenderer::makeImageTexture(int32_t id, uint32_t imageId)
{
    auto* registry = m_nativeContext ? dynamic_cast<ImageSystemRegistry*>(m_nativeContext->imageSystem.get()) : nullptr;
    Image* image = registry ? registry->findImage(imageId) : nullptr;
    // An image that is not there or not loaded yet draws nothing and is
    // looked up again at the next draw: a texture made now would keep the
    // empty upload for good.
    if (!image || !image->loaded() || !m_gl)
        return nullptr;
    ObjectRef<WebGLTexture> texture = m_gl->createTexture();
    m_gl->bindTexture(GL_TEXTURE_2D, texture.get());
    m_gl->pixelStorei(unpackPremultiplyAlphaWebGL, 1);
    setLinearClampParameters(*m_gl);
    m_gl->texImage2DImage(
        GL_TEXTURE_2D, 0, GLint(image->glInternalFormat()), image->glFormat(), image->glType(), image);
    BitmapDataRecord* record = m_holder->bitmapDataTable().find(id);
    record->setTexture(std::move(texture));
    return record->texture().get();
}

WebGLTexture* OpenGLRenderer::makeCompressedTexture(int32_t id)
{
    BitmapDataRecord* record = m_holder->bitmapDataTable().find(id);
    const CompressedTextureData* data = record->compressed();
    if (!data || !data->bytes.getSize() || !m_gl)
        return nullptr;
    // Before: data of a format the driver lacks (PVRTC on Mesa) was handed to
    // GL anyway, leaving an incomplete texture that samples as opaque black.
    // Now such data gives no texture, so it draws nothing.
    const std::optional<int32_t> extension = compressedFormatExtension(GLenum(data->internalFormat));
    if (!extension || !m_compressedExtensions.contains(*extension)) {
        log(LogLevel::Warning, "getTexture id=%d: compressed format 0x%x is not supported here", id,
            unsigned(data->internalFormat));
        return nullptr;
    }
    ObjectRef<WebGLTexture> texture = m_gl->createTexture();
    m_gl->bindTexture(GL_TEXTURE_2D, texture.get());
    setLinearClampParameters(*m_gl);
    m_gl->compressedTexImage2D(GL_TEXTURE_2D, data->level, GLenum(data->internalFormat), data->width, data->height, 0,
        data->bytes.getBytes(), size_t(data->bytes.getSize()));
    // Before: a mask that was itself compressed data with a mask was looked
    // up without end when two records named each other. Now a mask's own
    // mask is not looked up. Pinned by
    // FilterDrawTest.Etc1WithAlphaMask.
    const int32_t alphaMaskId = record->alphaMaskId();
    if (alphaMaskId != -1 && !m_resolvingMask) {
        m_resolvingMask = true;
        WebGLTexture* mask = getTexture(alphaMaskId);
        m_resolvingMask = false;
        if (mask)
            texture->setSource(mask);
    }
    // The mask's lookup may have made textures; the record stays where it is.
    record = m_holder->bitmapDataTable().find(id);
    record->setTexture(std::move(texture));
    record->takeCompressed().reset();
    return record->texture().get();
}

FilterRecord* OpenGLRenderer::findFilter(uint32_t id) const
{
    return FilterTable::find(id);
}

void OpenGLRenderer::getPixels(
    int32_t x, int32_t y, int32_t width, int32_t height, void* destination, size_t byteLength)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl) {
        log(LogLevel::Error, "OpenGLRenderer::getPixels: gl context is null");
        return;
    }
    m_gl->readPixelsInto(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination, byteLength, 1);
}

void OpenGLRenderer::finishPass(FramePass pass)
{
    executeCommands();
    if (pass == FramePass::Last && m_holder)
        m_holder->pendingDeletions().run();
}

} // namespace vorel
