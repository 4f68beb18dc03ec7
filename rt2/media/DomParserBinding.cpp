// The script class "DomParser": thin calls into HtmlDocument.
#include "rt2/media/DomParserBinding.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingArguments.h"
#include "rt2/bindings/BindingClasses.h"
#include "rt2/bindings/BindingFunction.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/Node.h"

#include <vector>

namespace vorel {

namespace {

// A null node and a wrapper that yields no script value both become script null, so a binding can
// return this result as it is and no null JSValueRef reaches the engine from here.
JSValueRef wrapperValue(JSContextRef ctx, Node* node)
{
    JSValueRef value = node ? coreObjectToJSValue(ctx, &node->coreObject()) : nullptr;
    return value ? value : JSValueMakeNull(ctx);
}

// The array is filled once from the vector, so a later change to the tree does not alter an array
// the page already holds. With no nodes the count is zero and data() may be null.
JSValueRef wrapperArray(JSContextRef ctx, const std::vector<Node*>& nodes)
{
    std::vector<JSValueRef> values;
    values.reserve(nodes.size());
    for (Node* node : nodes)
        values.push_back(wrapperValue(ctx, node));
    return makeJSArray(ctx, values.size(), values.data());
}

static JSValueRef getElementsByTagName(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperArray(ctx, document.getElementsByTagName(args.string(0)));
}

static JSValueRef getElementsByName(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperArray(ctx, document.getElementsByName(args.string(0)));
}

static JSValueRef getElementsByClassName(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperArray(ctx, document.getElementsByClassName(args.string(0)));
}

static JSValueRef querySelectorAll(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperArray(ctx, document.querySelectorAll(args.string(0)));
}

static JSValueRef querySelector(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperValue(ctx, document.querySelector(args.string(0)));
}

static JSValueRef getElementById(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperValue(ctx, document.getElementById(args.string(0)));
}

// The text is handed on without a result for the script; the next query or element creation
// flushes whatever is still pending, so the script finds its own output in the tree.
static JSValueRef write(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    document.write(args.string(0));
    return JSValueMakeUndefined(ctx);
}

// The new element has no parent until it is inserted. Script null comes back once the document is
// closed.
static JSValueRef createElement(JSContextRef ctx, HtmlDocument& document, const Arguments& args)
{
    return wrapperValue(ctx, document.createElement(args.string(0)));
}

// JavaScriptCore reads this table up to the first null name, so new methods go above the last row.
const JSStaticFunction domParserFunctions[] = {
    { "getElementsByTagName", bindingFunction<getElementsByTagName>, kJSPropertyAttributeNone },
    { "getElementsByName", bindingFunction<getElementsByName>, kJSPropertyAttributeNone },
    { "getElementsByClassName", bindingFunction<getElementsByClassName>, kJSPropertyAttributeNone },
    { "querySelectorAll", bindingFunction<querySelectorAll>, kJSPropertyAttributeNone },
    { "querySelector", bindingFunction<querySelector>, kJSPropertyAttributeNone },
    { "getElementById", bindingFunction<getElementById>, kJSPropertyAttributeNone },
    { "write", bindingFunction<write>, kJSPropertyAttributeNone },
    { "createElement", bindingFunction<createElement>, kJSPropertyAttributeNone },
    { nullptr, nullptr, 0 },
};

} // namespace

JSClassRef domParserClass()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The first call creates the class and later calls reuse it; nothing releases it, so the
    // reference lasts as long as the process.
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "DomParser";
        definition.staticFunctions = domParserFunctions;
        // Runs when the collector destroys a script object of this class, where JavaScriptCore
        // allows no call that needs a JSContextRef.
        definition.finalize = finalizeScriptObject;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

void registerDomParserBinding(JSContextRef ctx, JSObjectRef target)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Script gets the constructor only as a name on the target; the document's own script object
    // is made by HtmlDocument::createScriptObject with the same class.
    installJSConstructor(ctx, target, domParserClass(), "DomParser", throwNotConstructor);
}

} // namespace vorel
