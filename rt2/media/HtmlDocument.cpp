// The page document: the native operations behind the script class
// "DomParser" and behind the node wrappers, over one ParseState. Every query
// and node operation first parses a pending document.write, so that what the
// running script wrote is in the tree it asks about.
#include "rt2/media/HtmlDocument.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/DomParserHost.h"
#include "rt2/media/CanvasElement.h"
#include "rt2/media/DocumentEnvironment.h"
#include "rt2/media/DomNode.h"
#include "rt2/media/DomParserBinding.h"
#include "rt2/media/DomTreeSearch.h"
#include "rt2/media/ParseState.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/TextDecoding.h"

#include <cstring>

namespace vorel {

namespace {

GumboTag tagOf(const std::string& name)
{
    // Names that are no HTML5 tag give GUMBO_TAG_UNKNOWN.
    return gumbo_tagn_enum(name.data(), unsigned(name.size()));
}

} // namespace

// The constructor is private, so every document starts out owned by an ObjectRef, which takes over
// the creation reference.
ObjectRef<HtmlDocument> HtmlDocument::create(
    std::unique_ptr<DomParserHost> host, std::shared_ptr<DocumentEnvironment> environment)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<HtmlDocument>(Adopt, new HtmlDocument(std::move(host), std::move(environment)));
}

// A null environment is replaced by a fresh one, so m_environment can be used without a test. A
// null host leaves m_state null, and the document then behaves as if it were already closed.
HtmlDocument::HtmlDocument(std::unique_ptr<DomParserHost> host, std::shared_ptr<DocumentEnvironment> environment)
    : m_host(std::move(host))
    , m_environment(environment ? std::move(environment) : std::make_shared<DocumentEnvironment>())
{
    if (m_host)
        m_state = std::make_unique<ParseState>(*this, *m_host);
}

HtmlDocument::~HtmlDocument()
{
    close();
}

// Reads and decodes the whole page before the parse starts. Without a parse state it returns
// before touching the disk.
void HtmlDocument::parseFile(const std::string& url, const std::string& localPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_state)
        return;
    // A page in a mounted package arrives by its name in the package, which
    // only the file system object reads; a downloaded page by its disk path.
    DataBuffer text = FileUtils::getInstance().getFileData(localPath, true);
    // An unreadable file is logged and not decoded, but the parse is still started on the empty
    // buffer, so the document goes through its usual course.
    if (text.isNull())
        log(LogLevel::Error, "DomParser::parseFile: %s could not be read; the page is empty", localPath.c_str());
    else
        decodeTextToUtf8(text, m_environment->pageCharset(url), localPath);
    // Kept for the life of the parse: the tokenizer reads from it and the
    // tree points into it.
    m_pageText = std::move(text);
    // The parser gets a pointer into m_pageText, not a copy, so the text has to be moved into the
    // member before this call and must stay unchanged while m_state lives.
    m_state->start(reinterpret_cast<const char*>(m_pageText.getBytes()), size_t(m_pageText.getSize()), url);
}

void HtmlDocument::setReady()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->setReady();
}

// The dropped trees belong to the parse state but also need its stepper and node sets to free
// anything, hence the state is passed to its own member. Nothing is freed while the page is being
// parsed.
void HtmlDocument::releaseDroppedNodes()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->droppedTrees().release(*m_state);
}

// The parse state goes first because it was built with a reference to the host. The null m_state
// it leaves is what the other methods test, so a second close, such as the destructor's, has
// nothing left to do.
void HtmlDocument::close()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_state.reset();
    m_host.reset();
}

void HtmlDocument::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, domParserClass(), this);
}

void HtmlDocument::scriptLoaded(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->scriptLoaded(url);
}

void HtmlDocument::scriptSkipped()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->scriptSkipped();
}

void HtmlDocument::flushPendingWrite()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->flushPendingWrite();
}

// The starting point of every query. m_state is tested after the flush, so if parsing the written
// text leaves the document closed, the result is null and the searches come back empty.
GumboNode* HtmlDocument::rootElement()
{
    flushPendingWrite();
    return m_state ? m_state->rootElement() : nullptr;
}

// Nodes without a wrapper kind are left out, so the result can be shorter than the input; the
// order is kept.
std::vector<Node*> HtmlDocument::wrappersOf(const std::vector<GumboNode*>& nodes)
{
    std::vector<Node*> wrappers;
    wrappers.reserve(nodes.size());
    for (GumboNode* node : nodes) {
        if (Node* wrapper = wrapperFor(node))
            wrappers.push_back(wrapper);
    }
    return wrappers;
}

// The name is turned into a tag once, and the walk then compares numbers. The predicate may read
// v.element because findElements passes it elements only.
std::vector<Node*> HtmlDocument::getElementsByTagName(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GumboTag tag = tagOf(name);
    return wrappersOf(findElements(rootElement(), [tag](const GumboNode& node) { return node.v.element.tag == tag; }));
}

std::vector<Node*> HtmlDocument::getElementsByName(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    return wrappersOf(findElements(rootElement(), [&name](const GumboNode& node) {
        const char* value = findAttributeValue(node, "name");
        // An element without the attribute gives null, which must be ruled out before the string
        // comparison. An attribute that is present but empty is compared like any other.
        return value && name == value;
    }));
}

std::vector<Node*> HtmlDocument::getElementsByClassName(const std::string& className)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The whole attribute is compared; it is not split into class tokens.
    return wrappersOf(findElements(rootElement(), [&className](const GumboNode& node) {
        const char* value = findAttributeValue(node, "class");
        return value && className == value;
    }));
}

std::vector<Node*> HtmlDocument::querySelectorAll(const std::string& selector)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The empty test comes first because selector[0] is read next. For ".item" the dot is cut off
    // and "item" goes to getElementsByClassName.
    if (selector.empty() || selector[0] != '.') {
        log(LogLevel::Error, "DomParser::querySelectorAll: selectors [%s] not support", selector.c_str());
        return {};
    }
    return getElementsByClassName(selector.substr(1));
}

Node* HtmlDocument::querySelector(const std::string& selector)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The whole selector text is taken as an id.
    return getElementById(selector);
}

// When several elements share an id, the first in document order wins. Detached elements are not
// found, since the search starts at the root of the page tree.
Node* HtmlDocument::getElementById(const std::string& id)
{
    VOREL_ASSERT_MAIN_THREAD();
    return wrapperFor(findFirstElement(rootElement(), [&id](const GumboNode& node) {
        const char* value = findAttributeValue(node, "id");
        return value && id == value;
    }));
}

void HtmlDocument::write(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        m_state->write(text);
    else
        log(LogLevel::Warning, "DomParser::write: the document is closed; %zu bytes dropped", text.size());
}

// The flush comes before the state test, so a document closed in the meantime gives null. The node
// has no parent, so it is recorded in detachedNodes: DroppedTrees frees a tree only when its top
// is in that set. insertChild takes it out again.
GumboNode* HtmlDocument::makeElement(const std::string& tagName)
{
    flushPendingWrite();
    if (!m_state)
        return nullptr;
    GumboNode* node = gumbo_stepper_create_element(m_state->stepper(), tagOf(tagName));
    m_state->detachedNodes().insert(node);
    return node;
}

Node* HtmlDocument::createElement(const std::string& tagName)
{
    VOREL_ASSERT_MAIN_THREAD();
    return wrapperFor(makeElement(tagName));
}

// A null wrapper passes through dynamic_cast as null, so a closed document gives an empty
// reference. The caller's reference is separate from the creation reference, which the document
// keeps.
ObjectRef<HTMLCanvasElement> HtmlDocument::createCanvasElement()
{
    VOREL_ASSERT_MAIN_THREAD();
    Node* wrapper = wrapperFor(makeElement("canvas"));
    return ObjectRef<HTMLCanvasElement>(dynamic_cast<CanvasElement*>(wrapper));
}

Node* HtmlDocument::wrapperFor(GumboNode* node)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!node || !m_state)
        return nullptr;
    // The node's slot is looked at first, so repeated queries for one node give the same wrapper
    // and its script identity holds.
    if (Node* wrapper = Node::fromSlot(*node))
        return wrapper;
    const std::optional<NodeKind> kind = nodeKindOf(*node);
    if (!kind)
        return nullptr;
    // The creation reference is the document's, dropped when it closes.
    Node* wrapper = *kind == NodeKind::Canvas
        ? static_cast<Node*>(CanvasElement::create(*this, *node, m_environment).leakRef())
        : static_cast<Node*>(DomNode::create(*this, *node, *kind).leakRef());
    m_state->wrappedNodes().insert(node);
    return wrapper;
}

bool HtmlDocument::insertChild(GumboNode& parent, GumboNode& child, size_t index)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_state)
        return false;
    // Tested before anything is changed, so a refused move leaves the tree as it was. A cycle
    // would make the climbs along parent, here and in DroppedTrees, run forever.
    if (isInclusiveAncestor(&child, &parent)) {
        log(LogLevel::Error, "DomParser: a node cannot be put inside itself or its own descendants");
        return false;
    }
    GumboStepper* stepper = m_state->stepper();
    // Taking the child out first moves the index when it was an earlier sibling.
    if (child.parent == &parent && child.index_within_parent < index)
        --index;
    gumbo_stepper_remove_from_parent(stepper, &child);
    // From here the child is reached through its parent. For a child that was not detached this
    // does nothing.
    m_state->detachedNodes().erase(&child);
    gumbo_stepper_insert_child(stepper, &parent, &child, index);
    // Must follow the insertion, since the script object is linked according to the node's present
    // parent.
    placeChanged(child);
    return true;
}

// The node leaves with everything below it and becomes the top of a detached tree. It is recorded
// so that it can be put back later, or freed once nothing reaches it.
void HtmlDocument::removeFromParent(GumboNode& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_state)
        return;
    gumbo_stepper_remove_from_parent(m_state->stepper(), &node);
    m_state->detachedNodes().insert(&node);
    placeChanged(node);
}

// May run inside the collector, so it only notes the top of the detached tree and frees nothing;
// releaseDroppedNodes does that later. After close there is no state, and the call is ignored.
void HtmlDocument::scriptObjectGone(GumboNode& node)
{
    if (m_state)
        m_state->droppedTrees().scriptObjectGone(node);
}

void HtmlDocument::placeChanged(GumboNode& node)
{
    // A node without a wrapper has no script object, nor has any below it.
    if (Node* wrapper = Node::fromSlot(node))
        NodeScriptLinks::update(*wrapper);
}

void HtmlDocument::setAttribute(GumboNode& element, const std::string& name, const std::string& value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_state)
        gumbo_stepper_set_attribute(m_state->stepper(), &element, name.c_str(), value.c_str());
}

// The element must be an element or template node, since v.element is read without a test. Names
// are compared byte for byte, and a name that is not there changes nothing.
void HtmlDocument::removeAttribute(GumboNode& element, const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_state)
        return;
    const GumboVector& attributes = element.v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        if (name == static_cast<const GumboAttribute*>(attributes.data[i])->name) {
            // Removal changes the list being walked, so the loop ends right after it.
            gumbo_stepper_remove_attribute(m_state->stepper(), &element, i);
            return;
        }
    }
}

} // namespace vorel
