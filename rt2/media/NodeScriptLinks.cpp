// The tree's links between node script objects. Each walk keeps what it
// works on reachable before it allocates: the node's own script object is
// protected for the walk, and each script object made above it is linked
// from the one below before anything else is made.
#include "rt2/media/NodeScriptLinks.h"

#include "rt2/base/Assert.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/Node.h"

#include <gumbo/gumbo.h>

#include <string>

// Exported by JavaScriptCore but declared in none of its installed headers:
// properties of an object made with a class that scripts cannot see, which
// the collector follows.
extern "C" {
bool JSObjectSetPrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name, JSValueRef value);
bool JSObjectDeletePrivateProperty(JSContextRef ctx, JSObjectRef object, JSStringRef name);
}

namespace vorel {

namespace {

// Names made once for the process.
JSStringRef parentName()
{
    static const JSStringRef name = JSStringCreateWithUTF8CString("parentNode");
    return name;
}

// The name of the child at `index`, one a child: no array, whose prototype a
// page could reach.
JSStringRef childName(size_t index)
{
    static std::vector<JSStringRef> names;
    while (names.size() <= index)
        names.push_back(JSStringCreateWithUTF8CString(("child" + std::to_string(names.size())).c_str()));
    return names[index];
}

// Set while a walk runs: the script objects it makes for ancestors are linked
// by the walk itself.
bool walking = false;

// A walk: the flag, and the node's script object protected.
class Walk {
public:
    Walk(JSContextRef ctx, JSObjectRef script)
        : m_ctx(ctx)
        , m_script(script)
    {
        walking = true;
        JSValueProtect(m_ctx, m_script);
    }
    ~Walk()
    {
        JSValueUnprotect(m_ctx, m_script);
        walking = false;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    JSContextRef m_ctx;
    JSObjectRef m_script;
};

// The wrapper of `node`'s parent, made when missing; none at the top of a
// tree, or under the document (`underDocument`).
Node* placeOf(Node& node, bool& underDocument)
{
    GumboNode* up = node.node() ? node.node()->parent : nullptr;
    underDocument = up && up->type == GUMBO_NODE_DOCUMENT;
    return up && !underDocument && node.document() ? node.document()->wrapperFor(up) : nullptr;
}

} // namespace

void NodeScriptLinks::update(Node& node)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (walking)
        return;
    CoreObject& object = node.coreObject();
    JSObjectRef script = object.liveScriptObject();
    if (!script)
        return;
    // Most often nothing changes: a new node out of the tree.
    bool underDocument = false;
    Node* parent = placeOf(node, underDocument);
    if (node.scriptLinks().isAt(parent, underDocument))
        return;
    JSContextRef ctx = object.scriptContext();
    const Walk walk(ctx, script);
    Node* child = &node;
    JSObjectRef childScript = script;
    while (child) {
        if (child != &node)
            parent = placeOf(*child, underDocument);
        NodeScriptLinks& links = child->scriptLinks();
        if (links.isAt(parent, underDocument))
            break;
        links.leave(ctx, *child, childScript);
        if (underDocument) {
            child->coreObject().retain();
            links.m_pinned = true;
            break;
        }
        if (!parent)
            break;
        CoreObject& parentObject = parent->coreObject();
        JSObjectRef parentScript = parentObject.liveScriptObject();
        const bool made = !parentScript;
        if (made) {
            parentObject.createScriptObject(ctx);
            parentScript = parentObject.scriptObject();
            if (!parentScript)
                break;
        }
        JSObjectSetPrivateProperty(ctx, childScript, parentName(), parentScript);
        parent->scriptLinks().adopt(ctx, *parent, parentScript, *child, childScript);
        // A parent that had its script object is linked above already.
        child = made ? parent : nullptr;
        childScript = parentScript;
    }
}

void NodeScriptLinks::forget(Node& owner)
{
    for (Node* child : m_children)
        child->scriptLinks().m_parent = nullptr;
    m_children.clear();
    if (m_parent) {
        m_parent->scriptLinks().dropChild(nullptr, nullptr, m_index);
        m_parent = nullptr;
    }
    // Only a wrapper that is still whole is pinned: a pin holds a reference.
    if (m_pinned) {
        m_pinned = false;
        owner.coreObject().release();
    }
}

void NodeScriptLinks::leave(JSContextRef ctx, Node& owner, JSObjectRef script)
{
    if (m_pinned) {
        m_pinned = false;
        owner.coreObject().release(); // the binding's reference stays
    }
    if (m_parent) {
        m_parent->scriptLinks().dropChild(ctx, m_parent->coreObject().scriptObject(), m_index);
        JSObjectDeletePrivateProperty(ctx, script, parentName());
        m_parent = nullptr;
    }
}

void NodeScriptLinks::adopt(JSContextRef ctx, Node& owner, JSObjectRef script, Node& child, JSObjectRef childScript)
{
    NodeScriptLinks& childLinks = child.scriptLinks();
    childLinks.m_parent = &owner;
    childLinks.m_index = m_children.size();
    m_children.push_back(&child);
    JSObjectSetPrivateProperty(ctx, script, childName(childLinks.m_index), childScript);
}

void NodeScriptLinks::dropChild(JSContextRef ctx, JSObjectRef script, size_t index)
{
    VOREL_ASSERT(index < m_children.size() && "a child's place in its parent's links is out of date");
    if (index >= m_children.size())
        return;
    const size_t last = m_children.size() - 1;
    Node* moved = m_children[last];
    m_children[index] = moved;
    moved->scriptLinks().m_index = index;
    m_children.pop_back();
    if (!script)
        return;
    if (index != last)
        JSObjectSetPrivateProperty(ctx, script, childName(index), moved->coreObject().scriptObject());
    JSObjectDeletePrivateProperty(ctx, script, childName(last));
}

} // namespace vorel
