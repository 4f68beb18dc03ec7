// The node operations that scripts call on any wrapper. They act on the parse
// tree through the document, which owns every node.
#include "rt2/media/Node.h"

#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/media/DomTreeSearch.h"
#include "rt2/media/HtmlDocument.h"

#include <cstddef>
#include <limits>

namespace vorel {

namespace {

size_t s_liveCount { 0 };

// Gumbo keeps both types in v.element, so this test must pass before that union member is read.
bool isElement(const GumboNode& node)
{
    return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

// Includes whitespace-only text, which gets no wrapper, and leaves out CDATA, which does.
bool isText(const GumboNode& node)
{
    return node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE;
}

void lowerAsciiLetters(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
}

} // namespace

std::optional<NodeKind> nodeKindOf(const GumboNode& node)
{
    if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_CDATA)
        return NodeKind::Text;
    if (!isElement(node))
        return std::nullopt;
    switch (node.v.element.tag) {
    case GUMBO_TAG_SCRIPT:
        return NodeKind::Script;
    case GUMBO_TAG_A:
        return NodeKind::Anchor;
    case GUMBO_TAG_VIDEO:
        return NodeKind::Video;
    case GUMBO_TAG_CANVAS:
        return NodeKind::Canvas;
    case GUMBO_TAG_INPUT:
        return NodeKind::Input;
    case GUMBO_TAG_TEXTAREA:
        return NodeKind::TextArea;
    default:
        return NodeKind::Element;
    }
}

Node::Node(HtmlDocument& document, GumboNode& node, NodeKind kind)
    : m_document(&document)
    , m_node(&node)
    , m_kind(kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The slot and m_node point at each other without owning; detach clears both, so neither is
    // left dangling.
    node.user_data = this;
    ++s_liveCount;
}

Node::~Node()
{
    // The derived part is already destroyed, so the onDetach call inside detach reaches Node's
    // empty version. After an earlier detach it returns at once.
    detach();
    --s_liveCount;
}

size_t Node::liveCount()
{
    return s_liveCount;
}

void Node::onAddToDocument() { }

void Node::detach()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_node)
        return;
    // The pointers go before the links: forget may release a pinned reference, and whatever runs
    // from that finds a wrapper without a node.
    m_node->user_data = nullptr;
    m_node = nullptr;
    m_document = nullptr;
    m_scriptLinks.forget(*this);
    onDetach();
}

void Node::scriptObjectGone()
{
    m_scriptLinks.forget(*this);
    if (m_document)
        m_document->scriptObjectGone(*m_node);
}

bool Node::prepare()
{
    if (m_document)
        m_document->flushPendingWrite();
    // Tested after the flush, so a wrapper that lost its node meanwhile is reported too.
    // Operations call this before they read the tree, or they would miss what the script has just
    // written.
    return m_node;
}

void Node::appendChild(Node* child)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !child || !child->node() || !isElement(*m_node))
        return;
    // The largest index stands for the end of the child list. The hook runs only when insertChild
    // returns true.
    if (m_document->insertChild(*m_node, *child->node(), std::numeric_limits<size_t>::max()))
        child->onAddToDocument();
}

void Node::insertBefore(Node* newChild, Node* refChild)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !newChild || !newChild->node() || !isElement(*m_node))
        return;
    // A reference node that is not a child of this node appends, as a
    // missing one does.
    size_t index = std::numeric_limits<size_t>::max();
    // Read after prepare, since a flushed write may shift positions. newChild is still in its old
    // place: moving a before c in [a, b, c] passes 2.
    if (refChild && refChild->node() && refChild->node()->parent == m_node)
        index = refChild->node()->index_within_parent;
    if (m_document->insertChild(*m_node, *newChild->node(), index))
        newChild->onAddToDocument();
}

void Node::removeChild(Node* child)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !child || !child->node())
        return;
    m_document->removeFromParent(*child->node());
}

bool Node::contains(Node* other)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !other || !other->node())
        return false;
    // Looks one level up only: a grandchild gives false, and so does the node itself.
    return other->node()->parent == m_node;
}

std::vector<Node*> Node::childNodes()
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<Node*> children;
    if (!prepare() || !isElement(*m_node))
        return children;
    const GumboVector& nodes = m_node->v.element.children;
    for (unsigned i = 0; i < nodes.length; ++i) {
        // Nodes without a wrapper, such as comments and whitespace, are skipped, so a position
        // here can differ from index_within_parent: with [whitespace, b], b is 1 in the tree but 0
        // here.
        if (Node* wrapper = m_document->wrapperFor(static_cast<GumboNode*>(nodes.data[i])))
            children.push_back(wrapper);
    }
    return children;
}

std::optional<std::string> Node::innerText()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !isElement(*m_node))
        return std::nullopt;
    const GumboVector& nodes = m_node->v.element.children;
    for (unsigned i = 0; i < nodes.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(nodes.data[i]);
        // Takes the first direct text child and stops, without descending: a paragraph holding a
        // bold "a" and then the text "c" gives "c".
        if (isText(*child))
            return std::string(child->v.text.text);
    }
    return std::nullopt;
}

std::optional<std::string> Node::content()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare())
        return std::nullopt;
    const char* value = findAttributeValue(*m_node, "content");
    // A missing attribute gives no value, while one present but empty gives an empty string.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> Node::nodeValue()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The kind check guards the union: nodeKindOf gives Text only to text and CDATA nodes, whose
    // characters are in v.text.
    if (!prepare() || m_kind != NodeKind::Text)
        return std::nullopt;
    return std::string(m_node->v.text.text);
}

Node* Node::parentNode()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !m_node->parent)
        return nullptr;
    // The document node has no wrapper: the root element has no parent node.
    return m_document->wrapperFor(m_node->parent);
}

std::optional<std::vector<std::pair<std::string, std::string>>> Node::attributes()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !isElement(*m_node))
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> result;
    const GumboVector& attributes = m_node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        result.emplace_back(attribute->name, attribute->value);
    }
    return result;
}

std::optional<std::string> Node::getAttribute(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare())
        return std::nullopt;
    const char* value = findAttributeValue(*m_node, name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Node::setAttribute(std::string name, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !isElement(*m_node))
        return;
    // The parser stores HTML attribute names in lower case, so "ID" must become "id" to reach the
    // same attribute. The by-value parameter leaves the caller's string untouched.
    lowerAsciiLetters(name);
    m_document->setAttribute(*m_node, name, value);
}

void Node::removeAttribute(std::string name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!prepare() || !isElement(*m_node))
        return;
    lowerAsciiLetters(name);
    m_document->removeAttribute(*m_node, name);
}

} // namespace vorel
