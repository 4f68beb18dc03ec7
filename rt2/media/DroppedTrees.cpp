// Freeing detached trees nothing reaches.
#include "rt2/media/DroppedTrees.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/CoreObject.h"
#include "rt2/media/Node.h"
#include "rt2/media/ParseState.h"

namespace vorel {

namespace {

// `top` and the nodes below it, parents first.
std::vector<GumboNode*> nodesOf(GumboNode& top)
{
    std::vector<GumboNode*> nodes { &top };
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GumboNode& node = *nodes[i];
        if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboVector& children = node.v.element.children;
        for (unsigned k = 0; k < children.length; ++k)
            nodes.push_back(static_cast<GumboNode*>(children.data[k]));
    }
    return nodes;
}

} // namespace

void DroppedTrees::scriptObjectGone(GumboNode& node)
{
    GumboNode* top = &node;
    while (top->parent)
        top = top->parent;
    if (top->type != GUMBO_NODE_DOCUMENT)
        m_tops.insert(top);
}

void DroppedTrees::release(ParseState& state)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_tops.empty() || state.isParsing())
        return;
    std::unordered_set<GumboNode*> tops;
    tops.swap(m_tops);
    std::vector<GumboNode*> held;
    while (!tops.empty()) {
        GumboNode* top = *tops.begin();
        tops.erase(tops.begin());
        // Put back in a tree since, or not one the document owns: not a top.
        if (top->parent || !state.detachedNodes().count(top))
            continue;
        const std::vector<GumboNode*> nodes = nodesOf(*top);
        switch (reachOf(nodes)) {
        case Reach::Script: // its last script object's finalization tells again
            break;
        case Reach::Native:
            held.push_back(top);
            break;
        case Reach::None:
            // Nodes told of as tops before they were put in this tree go with it.
            for (GumboNode* node : nodes)
                tops.erase(node);
            free(state, *top, nodes);
            break;
        }
    }
    m_tops.insert(held.begin(), held.end());
}

DroppedTrees::Reach DroppedTrees::reachOf(const std::vector<GumboNode*>& nodes)
{
    Reach reach = Reach::None;
    for (GumboNode* node : nodes) {
        Node* wrapper = Node::fromSlot(*node);
        if (!wrapper)
            continue;
        const CoreObject& object = wrapper->coreObject();
        // A script object still reachable, or not finalized yet.
        if (object.scriptObject())
            return Reach::Script;
        // Nothing native holds a wrapper whose only reference is the document's.
        if (object.refCount() != 1 || object.pinCount())
            reach = Reach::Native;
    }
    return reach;
}

void DroppedTrees::free(ParseState& state, GumboNode& top, const std::vector<GumboNode*>& nodes)
{
    for (GumboNode* node : nodes) {
        state.detachedNodes().erase(node);
        if (Node* wrapper = Node::fromSlot(*node)) {
            state.wrappedNodes().erase(node);
            wrapper->detach();
            wrapper->coreObject().deref(); // the document's reference, the last
        }
    }
    gumbo_stepper_destroy_node(state.stepper(), &top);
}

} // namespace vorel
