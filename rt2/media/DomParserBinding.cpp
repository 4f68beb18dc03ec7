// The script class "DomParser": thin calls into HtmlDocument.
#include "rt2/media/DomParserBinding.h"

#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/Node.h"

#include <vector>

namespace vorel {

namespace {

JSValueRef wrapperValue(JSContextRef ctx, Node* node)
{
    JSValueRef value = node ? coreObjectToJSValue(ctx, &node->coreObject()) : nullptr;
    return value ? value : JSValueMakeNull(ctx);
}

JSValueRef wrapperArray(JSContextRef ctx, const std::vector<Node*>& nodes)
{
    std::vector<JSValueRef> values;
    values.reserve(nodes.size());
    for (Node* node : nodes)
        values.push_back(wrapperValue(ctx, node));
    return makeJSArray(ctx, values.size(), values.data());
}

#define DOM_PARSER_FUNCTION(name)                                                                                      \
    JSValueRef name(JSContextRef ctx, JSObjectRef, JSObjectRef self, size_t argc, const JSValueRef argv[], JSValueRef*)

DOM_PARSER_FUNCTION(getElementsByTagName)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperArray(ctx, document->getElementsByTagName(args.string(0)));
}

DOM_PARSER_FUNCTION(getElementsByName)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperArray(ctx, document->getElementsByName(args.string(0)));
}

DOM_PARSER_FUNCTION(getElementsByClassName)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperArray(ctx, document->getElementsByClassName(args.string(0)));
}

DOM_PARSER_FUNCTION(querySelectorAll)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperArray(ctx, document->querySelectorAll(args.string(0)));
}

DOM_PARSER_FUNCTION(querySelector)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperValue(ctx, document->querySelector(args.string(0)));
}

DOM_PARSER_FUNCTION(getElementById)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperValue(ctx, document->getElementById(args.string(0)));
}

DOM_PARSER_FUNCTION(write)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    document->write(args.string(0));
    return JSValueMakeUndefined(ctx);
}

DOM_PARSER_FUNCTION(createElement)
{
    auto* document = nativeOf<HtmlDocument>(self);
    if (!document)
        return JSValueMakeUndefined(ctx);
    Arguments args(ctx, argc, argv);
    return wrapperValue(ctx, document->createElement(args.string(0)));
}

#undef DOM_PARSER_FUNCTION

const JSStaticFunction domParserFunctions[] = {
    { "getElementsByTagName", getElementsByTagName, kJSPropertyAttributeNone },
    { "getElementsByName", getElementsByName, kJSPropertyAttributeNone },
    { "getElementsByClassName", getElementsByClassName, kJSPropertyAttributeNone },
    { "querySelectorAll", querySelectorAll, kJSPropertyAttributeNone },
    { "querySelector", querySelector, kJSPropertyAttributeNone },
    { "getElementById", getElementById, kJSPropertyAttributeNone },
    { "write", write, kJSPropertyAttributeNone },
    { "createElement", createElement, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

} // namespace

JSClassRef domParserClass()
{
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "DomParser";
        definition.staticFunctions = domParserFunctions;
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerDomParserBinding(JSContextRef ctx, JSObjectRef target)
{
    installJSConstructor(ctx, target, domParserClass(), "DomParser", throwNotConstructor);
}

} // namespace vorel
