// DomNode: the wrapper of a text node or of any element but a canvas; its
// script class follows its kind ("Text", "HTMLElement", "HTMLScriptElement",
// ...). A script element, when added to the tree, calls its script object's
// "onAddToDocument" (the shim loads the script's source there).
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/media/Node.h"

namespace vorel {

class DomNode final : public CoreObject, public Node {
public:
    // A wrapper of `node` with its creation reference. REQUIRES: `kind` is not Canvas.
    static ObjectRef<DomNode> create(HtmlDocument& document, GumboNode& node, NodeKind kind);

    CoreObject& coreObject() override { return *this; }
    // Binds a new script object, linked under its parent's.
    void createScriptObject(JSContextRef ctx) override;
    void scriptObjectUnbound() override;
    bool pinsOnHandOver() const override { return false; }
    void onAddToDocument() override;

private:
    DomNode(HtmlDocument& document, GumboNode& node, NodeKind kind);
};

} // namespace vorel
