// HtmlDocument: the runtime's page document (the DomParser of the runtime
// context, script class "DomParser"). It parses the entry page, runs the
// page's scripts in document order through its host while it parses, takes the
// text of document.write at the current input position, and answers the DOM
// queries of the window/document shim with node wrappers.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/DomParser.h"

#include <gumbo/gumbo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class DocumentEnvironment;
class DomParserHost;
class HTMLCanvasElement;
class Node;
class ParseState;

class HtmlDocument final : public DomParser {
public:
    // An empty document that owns `host`; `environment` is shared with the
    // document's canvas elements.
    static ObjectRef<HtmlDocument> create(
        std::unique_ptr<DomParserHost> host, std::shared_ptr<DocumentEnvironment> environment);
    // Closes the document first.
    ~HtmlDocument() override;

    // Reads the page at `localPath`, a disk path or a name in the mounted
    // packages (in the character set recorded for `url`; an unreadable file
    // is an empty page) and starts the parse.
    void parseFile(const std::string& url, const std::string& localPath) override;
    void setReady() override;
    void releaseDroppedNodes() override;
    // Destroys the parse state (detaching every wrapper) and releases the host.
    // Later calls do nothing.
    void close() override;
    void createScriptObject(JSContextRef ctx) override;

    // The host's answers about the external script the parse waits for.
    void scriptLoaded(const std::string& url);
    void scriptSkipped();

    // The script methods. Elements come as their wrappers, in document order.
    std::vector<Node*> getElementsByTagName(const std::string& name);
    std::vector<Node*> getElementsByName(const std::string& name);
    std::vector<Node*> getElementsByClassName(const std::string& className);
    // Only class selectors (".name") are supported; others are logged and give nothing.
    std::vector<Node*> querySelectorAll(const std::string& selector);
    Node* querySelector(const std::string& selector);
    Node* getElementById(const std::string& id);
    void write(const std::string& text);
    // A new element out of the tree; null once the document is closed.
    Node* createElement(const std::string& tagName);
    // A new canvas element out of the tree (vorel_native.createCanvas), with
    // a reference for the caller.
    ObjectRef<HTMLCanvasElement> createCanvasElement();

    // What node wrappers use. Each operation does nothing once closed.
    void flushPendingWrite();
    // The wrapper of `node`, made on first use and kept until close (or until
    // the page drops the detached tree it is in); null for nodes without a
    // wrapper kind.
    Node* wrapperFor(GumboNode* node);
    // Moves `child` under `parent` at `index` (past the end: last). Refused,
    // with an error logged, when `child` is `parent` or one of its ancestors.
    bool insertChild(GumboNode& parent, GumboNode& child, size_t index);
    // Takes `node` out of its parent; it stays the document's.
    void removeFromParent(GumboNode& node);
    // The script object of `node`'s wrapper is gone (maybe inside the collector).
    void scriptObjectGone(GumboNode& node);
    void setAttribute(GumboNode& element, const std::string& name, const std::string& value);
    void removeAttribute(GumboNode& element, const std::string& name);

private:
    HtmlDocument(std::unique_ptr<DomParserHost> host, std::shared_ptr<DocumentEnvironment> environment);

    std::vector<Node*> wrappersOf(const std::vector<GumboNode*>& nodes);
    GumboNode* rootElement();
    GumboNode* makeElement(const std::string& tagName);
    // Links the script object of `node`'s wrapper where the node now is.
    void placeChanged(GumboNode& node);

    DataBuffer m_pageText;
    std::unique_ptr<ParseState> m_state;
    std::unique_ptr<DomParserHost> m_host;
    std::shared_ptr<DocumentEnvironment> m_environment;
};

} // namespace vorel
