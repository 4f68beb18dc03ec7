// Node: a node wrapper, the native side of one page-tree node that a script
// has asked for. It is mixed into a CoreObject (DomNode, or CanvasElement for
// canvas elements), so that one node always yields the same native object and
// the same script object: the wrappers' script objects are linked as their
// nodes are (NodeScriptLinks), so that one lives as long as the page can reach
// its node. The document holds one reference to every wrapper until it
// closes, or until it frees the wrapper's node with a detached tree the page
// dropped (DroppedTrees); then the wrapper forgets its node and every
// operation does nothing.
//
// Each operation first lets the document parse a pending document.write, so
// that elements written by the running script exist.
// REQUIRES: main thread only.
#pragma once

#include "rt2/media/NodeScriptLinks.h"

#include <gumbo/gumbo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorel {

class CoreObject;
class HtmlDocument;

// The kinds of wrapper, by node type and tag; each has its own script class.
enum class NodeKind : uint8_t { Text, Element, Script, Anchor, Video, Canvas, Input, TextArea };

// The kind of wrapper `node` gets; none for the document, comments,
// whitespace-only text and other node types.
std::optional<NodeKind> nodeKindOf(const GumboNode& node);

class Node {
public:
    // Empties the node's wrapper slot when the node still exists.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The counted object this wrapper is part of.
    virtual CoreObject& coreObject() = 0;
    // The node became part of the tree (appendChild, insertBefore).
    virtual void onAddToDocument();
    // The wrapper forgot its node (detach).
    virtual void onDetach() { }
    // The wrapper's script object is gone (CoreObject::scriptObjectUnbound):
    // its links are forgotten, and a detached tree it leaves with no script
    // object is freed by the document's next release.
    void scriptObjectGone();

    // The wrapper stored in `node`'s slot, or null.
    static Node* fromSlot(const GumboNode& node) { return static_cast<Node*>(node.user_data); }
    // Node wrappers alive in the process.
    static size_t liveCount();

    NodeKind kind() const { return m_kind; }
    GumboNode* node() const { return m_node; }
    HtmlDocument* document() const { return m_document; }
    NodeScriptLinks& scriptLinks() { return m_scriptLinks; }
    // The document is closing or freeing the node: the wrapper forgets its
    // node and its document.
    // (From the destructor the wrapper is told nothing.)
    void detach();

    // Script operations. Nodes passed in may be null (not a node wrapper).
    void appendChild(Node* child);
    void insertBefore(Node* newChild, Node* refChild);
    void removeChild(Node* child);
    bool contains(Node* other);
    std::vector<Node*> childNodes();
    std::optional<std::string> innerText();
    std::optional<std::string> content();
    std::optional<std::string> nodeValue();
    Node* parentNode();
    // The attributes of an element as (name, value), in order; none for other nodes.
    std::optional<std::vector<std::pair<std::string, std::string>>> attributes();
    std::optional<std::string> getAttribute(const std::string& name);
    void setAttribute(std::string name, const std::string& value);
    void removeAttribute(std::string name);

protected:
    // Stores the wrapper in `node`'s slot. `document` outlives the wrapper's
    // use of it (it detaches every wrapper when it closes).
    Node(HtmlDocument& document, GumboNode& node, NodeKind kind);

    // Flushes a pending document.write; false when the wrapper has no node.
    bool prepare();

private:
    HtmlDocument* m_document;
    GumboNode* m_node;
    NodeKind m_kind;
    NodeScriptLinks m_scriptLinks;
};

} // namespace vorel
