// The node classes: thin calls into Node and CanvasElement. Each class is
// made once per process with its parent, so that a canvas object answers the
// Node and HTMLElement methods too.
#include "rt2/media/DomNodeBindings.h"

#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/media/CanvasElement.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

namespace {

JSValueRef wrapperValue(JSContextRef ctx, Node* node)
{
    JSValueRef value = node ? coreObjectToJSValue(ctx, &node->coreObject()) : nullptr;
    return value ? value : JSValueMakeNull(ctx);
}

JSValueRef optionalString(JSContextRef ctx, const std::optional<std::string>& text)
{
    return text ? makeJSStringValueFromStdString(ctx, *text) : JSValueMakeNull(ctx);
}

#define NODE_FUNCTION(name)                                                                                            \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)
#define NODE_GETTER(name) JSValueRef name(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef*)

NODE_FUNCTION(appendChild)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    node->appendChild(args.native<Node>(0));
    return JSValueMakeUndefined(ctx);
}

NODE_FUNCTION(insertBefore)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    node->insertBefore(args.native<Node>(0), args.native<Node>(1));
    return JSValueMakeUndefined(ctx);
}

NODE_FUNCTION(removeChild)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    node->removeChild(args.native<Node>(0));
    return JSValueMakeUndefined(ctx);
}

NODE_FUNCTION(contains)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return JSValueMakeBoolean(ctx, node->contains(args.native<Node>(0)));
}

NODE_GETTER(childNodes)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    std::vector<JSValueRef> values;
    for (Node* child : node->childNodes())
        values.push_back(wrapperValue(ctx, child));
    return makeJSArray(ctx, values.size(), values.data());
}

NODE_GETTER(innerText)
{
    Node* node = nativeOf<Node>(self);
    return node ? optionalString(ctx, node->innerText()) : JSValueMakeUndefined(ctx);
}

NODE_GETTER(content)
{
    Node* node = nativeOf<Node>(self);
    return node ? optionalString(ctx, node->content()) : JSValueMakeUndefined(ctx);
}

NODE_GETTER(nodeValue)
{
    Node* node = nativeOf<Node>(self);
    return node ? optionalString(ctx, node->nodeValue()) : JSValueMakeUndefined(ctx);
}

NODE_GETTER(parentNode)
{
    Node* node = nativeOf<Node>(self);
    return node ? wrapperValue(ctx, node->parentNode()) : JSValueMakeUndefined(ctx);
}

NODE_FUNCTION(getAttribute)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return optionalString(ctx, node->getAttribute(args.string(0)));
}

NODE_FUNCTION(setAttribute)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    node->setAttribute(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

NODE_FUNCTION(removeAttribute)
{
    Node* node = nativeOf<Node>(self);
    if (!node)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    node->removeAttribute(args.string(0));
    return JSValueMakeUndefined(ctx);
}

JSValueRef getBoundingClientRect(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    if (!nativeOf<Node>(self))
        return JSValueMakeUndefined(ctx);
    const double width = ScreenMetrics::getWindowInnerWidth();
    const double height = ScreenMetrics::getWindowInnerHeight();
    const std::pair<const char*, double> fields[] = {
        { "x", 0 },
        { "y", 0 },
        { "width", width },
        { "height", height },
        { "left", 0 },
        { "top", 0 },
        { "right", width },
        { "bottom", height },
    };
    JSObjectRef rect = makePlainJSObject(ctx);
    for (const auto& [name, value] : fields)
        setJSPropertyByName(ctx, rect, name, makeJSNumber(ctx, value));
    return rect;
}

NODE_GETTER(attributes)
{
    Node* node = nativeOf<Node>(self);
    const auto attributes = node ? node->attributes() : std::nullopt;
    if (!attributes)
        return JSValueMakeUndefined(ctx);
    std::vector<JSValueRef> values;
    for (const auto& [name, value] : *attributes) {
        JSObjectRef attribute = makePlainJSObject(ctx);
        setJSPropertyByName(ctx, attribute, "nodeName", makeJSStringValueFromStdString(ctx, name));
        setJSPropertyByName(ctx, attribute, "nodeValue", makeJSStringValueFromStdString(ctx, value));
        values.push_back(attribute);
    }
    return makeJSArray(ctx, values.size(), values.data());
}

JSValueRef toDataURL(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    auto* canvas = nativeOf<CanvasElement>(self);
    if (!canvas)
        return JSValueMakeUndefined(ctx);
    return makeJSStringValueFromStdString(ctx, canvas->toDataURL());
}

NODE_GETTER(canvasWidth)
{
    auto* canvas = nativeOf<CanvasElement>(self);
    return canvas ? makeJSNumber(ctx, canvas->width()) : JSValueMakeUndefined(ctx);
}

NODE_GETTER(canvasHeight)
{
    auto* canvas = nativeOf<CanvasElement>(self);
    return canvas ? makeJSNumber(ctx, canvas->height()) : JSValueMakeUndefined(ctx);
}

bool setCanvasWidth(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)
{
    if (auto* canvas = nativeOf<CanvasElement>(self))
        canvas->setWidth(uint32_t(jsValueToInt32(ctx, value)));
    return true;
}

bool setCanvasHeight(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)
{
    if (auto* canvas = nativeOf<CanvasElement>(self))
        canvas->setHeight(uint32_t(jsValueToInt32(ctx, value)));
    return true;
}

#undef NODE_FUNCTION
#undef NODE_GETTER

constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

const JSStaticFunction nodeFunctions[] = {
    { "appendChild", appendChild, kJSPropertyAttributeNone },
    { "insertBefore", insertBefore, kJSPropertyAttributeNone },
    { "removeChild", removeChild, kJSPropertyAttributeNone },
    { "contains", contains, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
const JSStaticValue nodeValues[] = {
    { "childNodes", childNodes, nullptr, readOnly },
    { "innerText", innerText, nullptr, readOnly },
    { "content", content, nullptr, readOnly },
    { "nodeValue", nodeValue, nullptr, readOnly },
    { "parentNode", parentNode, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};
const JSStaticFunction elementFunctions[] = {
    { "getAttribute", getAttribute, kJSPropertyAttributeNone },
    { "setAttribute", setAttribute, kJSPropertyAttributeNone },
    { "removeAttribute", removeAttribute, kJSPropertyAttributeNone },
    { "getBoundingClientRect", getBoundingClientRect, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
const JSStaticValue elementValues[] = {
    { "attributes", attributes, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};
const JSStaticFunction canvasFunctions[] = {
    { "toDataURL", toDataURL, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
const JSStaticValue canvasValues[] = {
    { "width", canvasWidth, setCanvasWidth, kJSPropertyAttributeDontDelete },
    { "height", canvasHeight, setCanvasHeight, kJSPropertyAttributeDontDelete },
    { nullptr, nullptr, nullptr, 0 },
};

// The classes in the order they are installed.
enum ClassIndex : size_t {
    NodeClass,
    TextClass,
    ElementClass,
    AnchorClass,
    CanvasClass,
    VideoClass,
    InputClass,
    TextAreaClass,
    ScriptClass,
    ClassCount
};

struct ClassShape {
    const char* name;
    std::optional<ClassIndex> parent;
    const JSStaticFunction* functions;
    const JSStaticValue* values;
};

const ClassShape classShapes[ClassCount] = {
    { "Node", std::nullopt, nodeFunctions, nodeValues },
    { "Text", NodeClass, nullptr, nullptr },
    { "HTMLElement", NodeClass, elementFunctions, elementValues },
    { "HTMLAnchorElement", ElementClass, nullptr, nullptr },
    { "HTMLCanvasElement", ElementClass, canvasFunctions, canvasValues },
    { "HTMLVideoElement", ElementClass, nullptr, nullptr },
    { "HTMLInputElement", ElementClass, nullptr, nullptr },
    { "HTMLTextAreaElement", ElementClass, nullptr, nullptr },
    { "HTMLScriptElement", ElementClass, nullptr, nullptr },
};

const std::array<JSClassRef, ClassCount>& nodeClasses()
{
    static const std::array<JSClassRef, ClassCount> classes = [] {
        std::array<JSClassRef, ClassCount> made {};
        for (size_t i = 0; i < ClassCount; ++i) {
            const ClassShape& shape = classShapes[i];
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = shape.name;
            definition.parentClass = shape.parent ? made[*shape.parent] : nullptr;
            definition.staticFunctions = shape.functions;
            definition.staticValues = shape.values;
            definition.finalize = finalizeScriptObject;
            made[i] = JSClassCreate(&definition);
        }
        return made;
    }();
    return classes;
}

ClassIndex classIndexOf(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Text:
        return TextClass;
    case NodeKind::Script:
        return ScriptClass;
    case NodeKind::Anchor:
        return AnchorClass;
    case NodeKind::Video:
        return VideoClass;
    case NodeKind::Canvas:
        return CanvasClass;
    case NodeKind::Input:
        return InputClass;
    case NodeKind::TextArea:
        return TextAreaClass;
    case NodeKind::Element:
        break;
    }
    return ElementClass;
}

} // namespace

JSClassRef domNodeClass(NodeKind kind)
{
    return nodeClasses()[classIndexOf(kind)];
}

void registerDomNodeBindings(JSContextRef ctx, JSObjectRef target)
{
    const auto& classes = nodeClasses();
    for (size_t i = 0; i < ClassCount; ++i) {
        installJSConstructor(ctx, target, classes[i], classShapes[i].name, throwNotConstructor);
    }
}

} // namespace vorel
