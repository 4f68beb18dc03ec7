// The canvas element: its size, its one drawing context and its claim to be
// the main canvas. The contexts themselves belong to graphics and are reached
// through the document environment.
#include "rt2/media/CanvasElement.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/graphics/RenderingContextBase.h"
#include "rt2/media/DocumentEnvironment.h"
#include "rt2/media/DomNodeBindings.h"
#include "rt2/media/DomTreeSearch.h"
#include "rt2/media/HtmlDocument.h"

#include <vector>

namespace vorel {

namespace {

// The size the page's markup gives the canvas (<canvas width="1280">), read
// as a browser reads a non-negative integer attribute: leading white space,
// an optional "+", then digits, anything after them ignored. A value that is
// missing, not a number or larger than INT32_MAX keeps `fallback`.
uint32_t sizeAttribute(const GumboNode& node, std::string_view name, uint32_t fallback)
{
    const char* text = findAttributeValue(node, name);
    if (!text)
        return fallback;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\f' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return fallback;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + uint64_t(*text - '0');
        if (value > uint64_t(INT32_MAX))
            return fallback;
    }
    return uint32_t(value);
}

} // namespace

ObjectRef<CanvasElement> CanvasElement::create(
    HtmlDocument& document, GumboNode& node, std::shared_ptr<DocumentEnvironment> environment)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<CanvasElement>(Adopt, new CanvasElement(document, node, std::move(environment)));
}

CanvasElement::CanvasElement(HtmlDocument& document, GumboNode& node, std::shared_ptr<DocumentEnvironment> environment)
    : Node(document, node, NodeKind::Canvas)
    , m_environment(std::move(environment))
    , m_width(sizeAttribute(node, "width", defaultWidth))
    , m_height(sizeAttribute(node, "height", defaultHeight))
{
}

void CanvasElement::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, domNodeClass(NodeKind::Canvas), this);
    NodeScriptLinks::update(*this);
}

void CanvasElement::scriptObjectUnbound()
{
    scriptObjectGone();
}

void CanvasElement::onAddToDocument()
{
    VOREL_ASSERT_MAIN_THREAD();
    callJSMethod(this, "onAddToDocument");
    m_environment->registerMainCanvas(*this);
    setInDocument(true);
}

bool CanvasElement::isInTree() const
{
    // In the tree when its ancestors reach the document node.
    for (const GumboNode* up = node(); up; up = up->parent) {
        if (up->type == GUMBO_NODE_DOCUMENT)
            return true;
    }
    return false;
}

ObjectRef<CoreObject> CanvasElement::getContext(int32_t kind, uint32_t attributeBits)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!isInDocument() && node() && isInTree()) {
        m_environment->registerMainCanvas(*this);
        setInDocument(true);
    }
    if (m_context)
        return m_contextKind == kind ? ObjectRef<CoreObject>(m_context) : ObjectRef<CoreObject>();
    if (kind != 0 && kind != 1)
        return {};
    ObjectRef<CoreObject> made = m_environment->createRenderingContext(*this, kind, attributeBits);
    if (!made)
        return {};
    m_context = made.get();
    m_contextKind = kind;
    if (!dynamic_cast<RenderingContextBase*>(made.get()))
        m_heldContext = made;
    keepMainCanvasContext();
    return made;
}

void CanvasElement::setWidth(uint32_t width)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (width > uint32_t(INT32_MAX) || width == m_width)
        return;
    m_width = width;
    if (isMainCanvas())
        ScreenMetrics::setCanvasWidth(int32_t(width));
    sizeChanged();
}

void CanvasElement::setHeight(uint32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (height > uint32_t(INT32_MAX) || height == m_height)
        return;
    m_height = height;
    if (isMainCanvas())
        ScreenMetrics::setCanvasHeight(int32_t(height));
    sizeChanged();
}

RenderingContextBase* CanvasElement::renderingContext() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return dynamic_cast<RenderingContextBase*>(m_context);
}

void CanvasElement::contextDestroyed(RenderingContextBase& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Forgotten, so that the next getContext makes a new one.
    if (m_context == static_cast<CoreObject*>(&context)) {
        m_context = nullptr;
        m_contextKind = -1;
    }
}

void CanvasElement::onDetach()
{
    VOREL_ASSERT_MAIN_THREAD();
    keepMainCanvasContext();
}

void CanvasElement::mainCanvasChanged()
{
    keepMainCanvasContext();
}

void CanvasElement::keepMainCanvasContext()
{
    // The screen shows the main canvas whether or not the page holds it. A
    // detached wrapper (its document closed) keeps nothing: the context
    // counts this canvas, and the pair would keep each other.
    m_mainContext.assign(node() && isMainCanvas() ? m_context : nullptr);
}

void CanvasElement::sizeChanged()
{
    if (m_context)
        m_environment->resizeRenderingContext(*m_context, int32_t(m_width), int32_t(m_height));
}

std::string CanvasElement::toDataURL()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_context)
        return m_environment->renderingContextDataUrl(*m_context);
    // The size comes from scripts: an image too large to hold is refused
    // instead of being allocated, and an empty one has no PNG form.
    size_t bytes = 0;
    if (__builtin_mul_overflow(size_t(m_width), size_t(m_height), &bytes)
        || __builtin_mul_overflow(bytes, size_t(4), &bytes) || bytes > maxDataUrlBytes) {
        log(LogLevel::Error, "HTMLCanvasElement.toDataURL: a %u x %u canvas is too large", m_width, m_height);
        return "data:,";
    }
    if (!bytes)
        return "data:,";
    const std::vector<uint8_t> pixels(bytes, 0);
    return m_environment->pngDataUrl(pixels.data(), int32_t(m_width), int32_t(m_height));
}

} // namespace vorel
