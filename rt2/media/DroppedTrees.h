// DroppedTrees: frees the detached trees the page has dropped. A node the page
// made or took out of the tree stays the document's, with its wrapper, since
// the page may find it again through a node of its tree that it holds. Once
// no node of a detached tree has a script object, no script can reach the
// tree any more (script objects are linked as their nodes are): the tree is
// freed with its wrappers, unless something native still holds one of them
// (a canvas's context, until it is torn down), and then it is looked at again
// at the next release.
// REQUIRES: main thread only.
#pragma once

#include <gumbo/gumbo.h>

#include <unordered_set>
#include <vector>

namespace vorel {

class ParseState;

class DroppedTrees {
public:
    // The script object of `node`'s wrapper is gone: the tree it is in is
    // looked at by the next release, when it is detached. Touches no script
    // object (it may be told inside the collector).
    void scriptObjectGone(GumboNode& node);
    // Frees the trees told of that nothing reaches any more. Nothing while
    // the page is being parsed: the parser may still hold detached nodes.
    void release(ParseState& state);

private:
    enum class Reach { Script, Native, None };
    // What reaches the tree of `nodes`.
    static Reach reachOf(const std::vector<GumboNode*>& nodes);
    // Frees the tree of `top`, whose nodes are `nodes`, with their wrappers.
    static void free(ParseState& state, GumboNode& top, const std::vector<GumboNode*>& nodes);

    // The tops of the trees to look at.
    std::unordered_set<GumboNode*> m_tops;
};

} // namespace vorel
