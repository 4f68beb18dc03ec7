// NodeScriptLinks: a node's place in its tree, mirrored between script
// objects, so that the engine's collector keeps a node's script object, and
// all the page put on it (properties, styles, listeners, the entries of weak
// maps keyed by it), exactly as long as the page can reach the node: through
// the document, or through any node of its tree that the page holds.
//
// A node that has a script object has one for each of its ancestors: its own
// holds its parent's in a hidden property, and the parent's holds its
// children's in a chain: its first linked child's, which holds the next one's,
// and so on. The document's top element is pinned. So no node needs a pin of
// its own, and a tree the page dropped is collected as a whole. Hidden
// properties (the engine's private properties of objects made with a class)
// are out of the page's sight, prototypes and setters included.
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vorel {

class Node;

class NodeScriptLinks {
public:
    NodeScriptLinks() = default;
    NodeScriptLinks(const NodeScriptLinks&) = delete;
    NodeScriptLinks& operator=(const NodeScriptLinks&) = delete;

    // `node` got its script object, or moved: its script object is linked
    // under its parent's (made, with those of the ancestors that have none,
    // when missing), or pinned when its parent is the document. Nothing for
    // a node without a live script object.
    static void update(Node& node);

    // The owner's script object is gone (collected, found dead or unbound):
    // its links are forgotten here, without touching a script object; the
    // script objects keep theirs until they are collected.
    void forget(Node& owner);

private:
    // Linked under `parent`'s script object, or pinned when `underDocument`.
    bool isAt(const Node* parent, bool underDocument) const { return m_parent == parent && m_pinned == underDocument; }
    // Takes the owner (whose live script object is `script`) from its parent
    // (whose script object is alive, since the owner's holds it) or off the
    // document's pin.
    void leave(JSContextRef ctx, Node& owner, JSObjectRef script);
    // The owner's script object, `script`, now holds `child`'s, `childScript`,
    // first in its chain.
    void adopt(JSContextRef ctx, Node& owner, JSObjectRef script, Node& child, JSObjectRef childScript);

    // The node whose script object holds the owner's.
    Node* m_parent { nullptr };
    // The owner's neighbours in its parent's chain.
    Node* m_previous { nullptr };
    Node* m_next { nullptr };
    // The first node of the owner's own chain.
    Node* m_firstChild { nullptr };
    // The owner's parent is the document: its script object is pinned.
    bool m_pinned { false };
};

} // namespace vorel
