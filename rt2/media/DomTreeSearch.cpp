// Pre-order walks of the page tree with an explicit stack: pages can nest
// elements deeper than the native stack would like.
#include "rt2/media/DomTreeSearch.h"

#include <cstring>

namespace vorel {

namespace {

// The node's type decides which member of the union v is valid, so it is tested before any child
// list is read. Text and the other leaf kinds have no list and give null.
const GumboVector* childrenOf(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_DOCUMENT:
        return &node.v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node.v.element.children;
    default:
        return nullptr;
    }
}

// Visits the descendants of `root` in pre-order until `visit` returns false.
void walkDescendants(GumboNode* root, const std::function<bool(GumboNode&)>& visit)
{
    if (!root)
        return;
    // Each entry pairs a node with the index of its next child. The root is pushed without a
    // visit. For a root holding A and C, with B inside A, the visits are A, B, C.
    std::vector<std::pair<GumboNode*, unsigned>> stack { { root, 0 } };
    while (!stack.empty()) {
        // These names refer into the stack's storage, so they must not be used after emplace_back,
        // which may move it; next is advanced before that.
        auto& [node, next] = stack.back();
        const GumboVector* children = childrenOf(*node);
        if (!children || next >= children->length) {
            stack.pop_back();
            continue;
        }
        auto* child = static_cast<GumboNode*>(children->data[next++]);
        if (!visit(*child))
            return;
        stack.emplace_back(child, 0);
    }
}

// Template nodes also keep their data in v.element, so callers may read that member once this is
// true.
bool isElement(const GumboNode& node)
{
    return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

} // namespace

std::vector<GumboNode*> findElements(GumboNode* root, const std::function<bool(const GumboNode&)>& matches)
{
    std::vector<GumboNode*> found;
    walkDescendants(root, [&](GumboNode& node) {
        if (isElement(node) && matches(node))
            found.push_back(&node);
        return true;
    });
    return found;
}

GumboNode* findFirstElement(GumboNode* root, const std::function<bool(const GumboNode&)>& matches)
{
    GumboNode* found = nullptr;
    walkDescendants(root, [&](GumboNode& node) {
        if (isElement(node) && matches(node))
            found = &node;
        // False ends the walk at the first match, so later elements are not tested.
        return !found;
    });
    return found;
}

const char* findAttributeValue(const GumboNode& element, std::string_view name)
{
    if (!isElement(element))
        return nullptr;
    const GumboVector& attributes = element.v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        // The lengths are compared first, so "id" does not match "idx" and memcmp stays inside
        // both names.
        if (std::strlen(attribute->name) == name.size() && !std::memcmp(attribute->name, name.data(), name.size()))
            return attribute->value;
    }
    return nullptr;
}

bool isInclusiveAncestor(const GumboNode* ancestor, const GumboNode* node)
{
    // A node counts as its own ancestor. The climb ends at the null parent, so a null node gives
    // false.
    for (; node; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

} // namespace vorel
