// The tree's links between node script objects. Each walk keeps what it
// works on reachable before it allocates: the node's own script object is
// protected for the walk, and each script object made above it is linked
// from the one below before anything else is made.
#include "rt2/media/NodeScriptLinks.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/Node.h"

#include <gumbo/gumbo.h>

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

JSStringRef firstChildName()
{
    static const JSStringRef name = JSStringCreateWithUTF8CString("firstChild");
    return name;
}

JSStringRef nextName()
{
    static const JSStringRef name = JSStringCreateWithUTF8CString("nextSibling");
    return name;
}

// `value`, or no property when it is null.
void setHidden(JSContextRef ctx, JSObjectRef object, JSStringRef name, Node* value)
{
    if (value)
        JSObjectSetPrivateProperty(ctx, object, name, value->coreObject().scriptObject());
    else
        JSObjectDeletePrivateProperty(ctx, object, name);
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
    for (Node* child = m_firstChild; child;) {
        NodeScriptLinks& links = child->scriptLinks();
        child = links.m_next;
        links.m_parent = links.m_previous = links.m_next = nullptr;
    }
    m_firstChild = nullptr;
    // The neighbours and the parent are going too (or the document is
    // closing): only the native chain is mended.
    if (m_previous)
        m_previous->scriptLinks().m_next = m_next;
    else if (m_parent)
        m_parent->scriptLinks().m_firstChild = m_next;
    if (m_next)
        m_next->scriptLinks().m_previous = m_previous;
    m_parent = m_previous = m_next = nullptr;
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
    if (!m_parent)
        return;
    // The script object before the owner's in the chain (or the parent's)
    // holds the one after it instead.
    if (m_previous) {
        m_previous->scriptLinks().m_next = m_next;
        setHidden(ctx, m_previous->coreObject().scriptObject(), nextName(), m_next);
    } else {
        m_parent->scriptLinks().m_firstChild = m_next;
        setHidden(ctx, m_parent->coreObject().scriptObject(), firstChildName(), m_next);
    }
    if (m_next)
        m_next->scriptLinks().m_previous = m_previous;
    JSObjectDeletePrivateProperty(ctx, script, nextName());
    JSObjectDeletePrivateProperty(ctx, script, parentName());
    m_parent = m_previous = m_next = nullptr;
}

void NodeScriptLinks::adopt(JSContextRef ctx, Node& owner, JSObjectRef script, Node& child, JSObjectRef childScript)
{
    NodeScriptLinks& childLinks = child.scriptLinks();
    childLinks.m_parent = &owner;
    childLinks.m_previous = nullptr;
    childLinks.m_next = m_firstChild;
    if (m_firstChild) {
        m_firstChild->scriptLinks().m_previous = &child;
        JSObjectSetPrivateProperty(ctx, childScript, nextName(), m_firstChild->coreObject().scriptObject());
    }
    m_firstChild = &child;
    JSObjectSetPrivateProperty(ctx, script, firstChildName(), childScript);
}

} // namespace vorel
