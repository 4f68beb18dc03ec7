// Wrappers of text nodes and of every element but the canvas.
#include "rt2/media/DomNode.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/media/DomNodeBindings.h"

namespace vorel {

// Makes the wrapper first and its script object later, on request: create() adopts the creation
// reference, and createScriptObject() binds an object of the class that matches the kind, then has
// NodeScriptLinks place it.
ObjectRef<DomNode> DomNode::create(HtmlDocument& document, GumboNode& node, NodeKind kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(kind != NodeKind::Canvas && "canvas elements are CanvasElements");
    return ObjectRef<DomNode>(Adopt, new DomNode(document, node, kind));
}

DomNode::DomNode(HtmlDocument& document, GumboNode& node, NodeKind kind)
    : Node(document, node, kind)
{
}

void DomNode::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, domNodeClass(kind()), this);
    // Comes after the binding, since the link concerns the new script object.
    NodeScriptLinks::update(*this);
}

void DomNode::scriptObjectUnbound()
{
    scriptObjectGone();
}

void DomNode::onAddToDocument()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Other kinds have no script hook for being added.
    if (kind() == NodeKind::Script)
        callJSMethod(this, "onAddToDocument");
}

} // namespace vorel
