// Searches of the page tree for the document's queries: elements in document
// order (pre-order, children in order) below a root, which itself is not
// visited; text and other nodes are skipped, their element descendants are not.
#pragma once

#include <gumbo/gumbo.h>

#include <functional>
#include <string_view>
#include <vector>

namespace vorel {

// Every element below `root` for which `matches` is true; empty for a null root.
std::vector<GumboNode*> findElements(GumboNode* root, const std::function<bool(const GumboNode&)>& matches);
// The first such element, or null.
GumboNode* findFirstElement(GumboNode* root, const std::function<bool(const GumboNode&)>& matches);
// The value of the attribute named exactly `name` (byte comparison), or null.
const char* findAttributeValue(const GumboNode& element, std::string_view name);
// True when `ancestor` is `node` or one of its ancestors.
bool isInclusiveAncestor(const GumboNode* ancestor, const GumboNode* node);

} // namespace vorel
