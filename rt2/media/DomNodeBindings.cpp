// The node classes: thin calls into Node and CanvasElement. Each class is
// made once per process with its parent, so that a canvas object answers the
// Node and HTMLElement methods too.
#include "rt2/media/DomNodeBindings.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/media/CanvasElement.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

namespace {

// Carries script calls to the native nodes and brings their answers back as script values. Most
// entries take their node through bindingFunction or bindingGetter; the raw callbacks look it up
// with nativeOf and do nothing when there is none. The function and value tables feed classShapes,
// from which nodeClasses() builds the JavaScriptCore classes once. domNodeClass() then picks the
// class for a new wrapper's script object, and registerDomNodeBindings() installs the same classes
// as constructors. A node that is absent, or has no script value, reaches scripts as null.
JSValueRef wrapperValue(JSContextRef ctx, Node* node)
{
    JSValueRef value = node ? coreObjectToJSValue(ctx, &node->coreObject()) : nullptr;
    return value ? value : JSValueMakeNull(ctx);
}

// Keeps missing and empty apart: no text gives null, while an empty text gives "".
JSValueRef optionalString(JSContextRef ctx, const std::optional<std::string>& text)
{
    return text ? makeJSStringValueFromStdString(ctx, *text) : JSValueMakeNull(ctx);
}

// appendChild, insertBefore and removeChild answer the child they were given,
// as in a browser: pages chain on it (`root.appendChild(canvas).getContext(...)`).
static JSValueRef childResult(JSContextRef ctx, const Arguments& args)
{
    // Hands back the caller's own value and judges only the argument: a node is returned whatever
    // the tree operation did with it, and anything else gives undefined.
    return args.native<Node>(0) ? args.value(0) : JSValueMakeUndefined(ctx);
}

static JSValueRef appendChild(JSContextRef ctx, Node& node, const Arguments& args)
{
    node.appendChild(args.native<Node>(0));
    return childResult(ctx, args);
}

// Takes the new child first and the child to insert it before second, as the DOM does.
static JSValueRef insertBefore(JSContextRef ctx, Node& node, const Arguments& args)
{
    node.insertBefore(args.native<Node>(0), args.native<Node>(1));
    return childResult(ctx, args);
}

static JSValueRef removeChild(JSContextRef ctx, Node& node, const Arguments& args)
{
    node.removeChild(args.native<Node>(0));
    return childResult(ctx, args);
}

static JSValueRef contains(JSContextRef ctx, Node& node, const Arguments& args)
{
    return JSValueMakeBoolean(ctx, node.contains(args.native<Node>(0)));
}

// Builds a new array at each read, so it is a snapshot: unlike a browser's live list, it does not
// follow later changes, and editing it leaves the tree alone.
static JSValueRef childNodes(JSContextRef ctx, Node& node)
{
    std::vector<JSValueRef> values;
    for (Node* child : node.childNodes())
        values.push_back(wrapperValue(ctx, child));
    return makeJSArray(ctx, values.size(), values.data());
}

static JSValueRef innerText(JSContextRef ctx, Node& node)
{
    return optionalString(ctx, node.innerText());
}

static JSValueRef content(JSContextRef ctx, Node& node)
{
    return optionalString(ctx, node.content());
}

static JSValueRef nodeValue(JSContextRef ctx, Node& node)
{
    return optionalString(ctx, node.nodeValue());
}

static JSValueRef parentNode(JSContextRef ctx, Node& node)
{
    return wrapperValue(ctx, node.parentNode());
}

static JSValueRef getAttribute(JSContextRef ctx, Node& node, const Arguments& args)
{
    return optionalString(ctx, node.getAttribute(args.string(0)));
}

static JSValueRef setAttribute(JSContextRef ctx, Node& node, const Arguments& args)
{
    node.setAttribute(args.string(0), args.string(1));
    return JSValueMakeUndefined(ctx);
}

static JSValueRef removeAttribute(JSContextRef ctx, Node& node, const Arguments& args)
{
    node.removeAttribute(args.string(0));
    return JSValueMakeUndefined(ctx);
}

// There is no layout to measure, so every element reports the whole window. With a window of 390 x
// 844, x, y, left and top are 0, width and right are 390, and height and bottom are 844.
JSValueRef getBoundingClientRect(
    JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    // A script can take the function off a node and call it on some other object; that answers
    // undefined.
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

static JSValueRef attributes(JSContextRef ctx, Node& node)
{
    const auto attributes = node.attributes();
    // No attribute list at all gives undefined, whereas an empty list goes on and gives an empty
    // array.
    if (!attributes)
        return JSValueMakeUndefined(ctx);
    std::vector<JSValueRef> values;
    for (const auto& [name, value] : *attributes) {
        // Each attribute becomes a plain object: id="a" turns into { nodeName: "id", nodeValue:
        // "a" }. Writing to it does not reach the element; setAttribute does.
        JSObjectRef attribute = makePlainJSObject(ctx);
        setJSPropertyByName(ctx, attribute, "nodeName", makeJSStringValueFromStdString(ctx, name));
        setJSPropertyByName(ctx, attribute, "nodeValue", makeJSStringValueFromStdString(ctx, value));
        values.push_back(attribute);
    }
    return makeJSArray(ctx, values.size(), values.data());
}

// Script arguments, such as an image type or quality, are ignored.
JSValueRef toDataURL(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*)
{
    auto* canvas = nativeOf<CanvasElement>(self);
    if (!canvas)
        return JSValueMakeUndefined(ctx);
    return makeJSStringValueFromStdString(ctx, canvas->toDataURL());
}

// Reads the size that the wrapper holds, so after a rejected assignment a script still sees the
// former width.
static JSValueRef canvasWidth(JSContextRef ctx, CanvasElement& canvas)
{
    return makeJSNumber(ctx, canvas.width());
}

static JSValueRef canvasHeight(JSContextRef ctx, CanvasElement& canvas)
{
    return makeJSNumber(ctx, canvas.height());
}

bool setCanvasWidth(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)
{
    // A negative number wraps to a huge unsigned one, which setWidth ignores: -1 becomes
    // 4294967295, above INT32_MAX, and the width stays as it was.
    if (auto* canvas = nativeOf<CanvasElement>(self))
        canvas->setWidth(uint32_t(jsValueToInt32(ctx, value)));
    // True tells JavaScriptCore that the assignment was dealt with, even if it changed nothing;
    // false would make it look for another way to store the property.
    return true;
}

bool setCanvasHeight(JSContextRef ctx, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*)
{
    if (auto* canvas = nativeOf<CanvasElement>(self))
        canvas->setHeight(uint32_t(jsValueToInt32(ctx, value)));
    return true;
}

// For values without a setter: scripts can neither assign nor delete them.
constexpr JSPropertyAttributes readOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// JavaScriptCore reads these tables up to the row with a null name, so each needs that last row.
// Functions carry no attributes, which lets a page replace them with its own.
const JSStaticFunction nodeFunctions[] = {
    { "appendChild", bindingFunction<appendChild>, kJSPropertyAttributeNone },
    { "insertBefore", bindingFunction<insertBefore>, kJSPropertyAttributeNone },
    { "removeChild", bindingFunction<removeChild>, kJSPropertyAttributeNone },
    { "contains", bindingFunction<contains>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
const JSStaticValue nodeValues[] = {
    { "childNodes", bindingGetter<childNodes>, nullptr, readOnly },
    { "innerText", bindingGetter<innerText>, nullptr, readOnly },
    { "content", bindingGetter<content>, nullptr, readOnly },
    { "nodeValue", bindingGetter<nodeValue>, nullptr, readOnly },
    { "parentNode", bindingGetter<parentNode>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};
const JSStaticFunction elementFunctions[] = {
    { "getAttribute", bindingFunction<getAttribute>, kJSPropertyAttributeNone },
    { "setAttribute", bindingFunction<setAttribute>, kJSPropertyAttributeNone },
    { "removeAttribute", bindingFunction<removeAttribute>, kJSPropertyAttributeNone },
    { "getBoundingClientRect", getBoundingClientRect, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
const JSStaticValue elementValues[] = {
    { "attributes", bindingGetter<attributes>, nullptr, readOnly },
    { nullptr, nullptr, nullptr, 0 },
};
const JSStaticFunction canvasFunctions[] = {
    { "toDataURL", toDataURL, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};
// These two have setters, so they are not read-only, but they still cannot be deleted.
const JSStaticValue canvasValues[] = {
    { "width", bindingGetter<canvasWidth>, setCanvasWidth, kJSPropertyAttributeDontDelete },
    { "height", bindingGetter<canvasHeight>, setCanvasHeight, kJSPropertyAttributeDontDelete },
    { nullptr, nullptr, nullptr, 0 },
};

// The classes in the order they are installed.
enum ClassIndex : size_t {
    // A parent must stand before its children, because nodeClasses() builds in this order and
    // looks the parent up among the classes already made.
    NodeClass,
    TextClass,
    ElementClass,
    AnchorClass,
    CanvasClass,
    VideoClass,
    InputClass,
    TextAreaClass,
    ScriptClass,
    // Sizes the arrays, so it has to stay last.
    ClassCount
};

// What sets one class apart from its parent. Null tables mean that it adds nothing of its own, and
// no parent means that it derives straight from JavaScriptCore's default object class.
struct ClassShape {
    const char* name;
    std::optional<ClassIndex> parent;
    const JSStaticFunction* functions;
    const JSStaticValue* values;
};

// Rows are found by ClassIndex, so they must keep the order of that enum; a row out of place would
// give a node the wrong name and methods.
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
    // Built on the first call and kept until the process ends: the references from JSClassCreate
    // are not released, so the classes can serve any number of contexts.
    static const std::array<JSClassRef, ClassCount> classes = [] {
        std::array<JSClassRef, ClassCount> made {};
        for (size_t i = 0; i < ClassCount; ++i) {
            const ClassShape& shape = classShapes[i];
            JSClassDefinition definition = kJSClassDefinitionEmpty;
            definition.className = shape.name;
            // For the canvas (index 4) this is made[2], HTMLElement, whose own parent is made[0],
            // Node; that chain is what gives a canvas appendChild and getAttribute.
            definition.parentClass = shape.parent ? made[*shape.parent] : nullptr;
            definition.staticFunctions = shape.functions;
            definition.staticValues = shape.values;
            // JavaScriptCore runs the finalizer of each class in the chain, the most derived
            // first, so for one canvas object this function is called three times and has to bear
            // that.
            definition.finalize = finalizeScriptObject;
            made[i] = JSClassCreate(&definition);
        }
        return made;
    }();
    return classes;
}

ClassIndex classIndexOf(NodeKind kind)
{
    // There is no default case, so that a compiler with switch warnings can point out a NodeKind
    // added later. Plain elements leave the switch and get HTMLElement.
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

// The class must fit the native object behind it: only wrappers of kind Canvas get the one whose
// functions look for a CanvasElement.
JSClassRef domNodeClass(NodeKind kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    return nodeClasses()[classIndexOf(kind)];
}

// To be called for each context whose scripts need the constructors; the first call, here or in
// domNodeClass(), makes the classes, and later ones reuse them.
void registerDomNodeBindings(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& classes = nodeClasses();
    for (size_t i = 0; i < ClassCount; ++i) {
        // One index serves for both the class and its name, since the two arrays share the order
        // of ClassIndex.
        installJSConstructor(ctx, target, classes[i], classShapes[i].name, throwNotConstructor);
    }
}

} // namespace vorel
