// DomParser: the game's page document, a member of the runtime context that
// scripts also reach (as vorel_native.DomParser). It parses the entry page and
// asks the runtime's page host to load and run the page's scripts in order. The
// document comes with its own support; until then the context holds one that
// does nothing.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <string>

namespace vorel {

class DomParser : public CoreObject {
public:
    // Reads the downloaded entry page at `localPath` and starts the parse.
    virtual void parseFile(const std::string& url, const std::string& localPath) = 0;
    // Script text that arrived before runs, and parsing resumes.
    virtual void setReady() = 0;
    // Frees the parse state and the page callback (the context's stop).
    virtual void close() = 0;
    // Frees the nodes the page made or took out of the document and can no
    // longer reach. Called between frames, where no script runs.
    virtual void releaseDroppedNodes() { }

protected:
    DomParser() = default;
};

} // namespace vorel
