// ParseState: one parse of the page and the tree it builds. It drives the
// HTML tokenizer and tree builder a token at a time (the pump): it stops after
// every script end tag to have the page host run or download the script, and
// reads text given to document.write at the current input position, through
// its stack of input streams. It also owns the nodes scripts made or took out
// of the tree (freeing the trees of them the page dropped), and detaches every
// node wrapper when it is destroyed.
//
// The pump is a loop: an inline script runs from inside it and parsing goes
// on in the same loop afterwards, so that a page of many (or deeply written)
// inline scripts does not grow the native stack. It re-enters only when a
// running script needs the tree while a write is pending. The page itself is
// parsed tokensPerSlice tokens at a time: after each slice the pump posts its
// continuation through the host and returns, so frames go on while a long
// page parses. A written text that a script flushes is parsed whole.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/WeakPtr.h"
#include "rt2/media/DroppedTrees.h"
#include "rt2/media/GumboStepperHandle.h"
#include "rt2/media/InputStreamStack.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vorel {

class DomParserHost;
class HtmlDocument;

class ParseState {
public:
    // Tokens parsed before the pump yields to the next tick (a character of
    // text is a token, so about as many bytes of page).
    static constexpr size_t tokensPerSlice = 10000;

    // `document` owns the state; `host` outlives it.
    ParseState(HtmlDocument& document, DomParserHost& host);
    // Detaches every wrapper, frees the nodes out of the tree and the tree.
    ~ParseState();
    ParseState(const ParseState&) = delete;
    ParseState& operator=(const ParseState&) = delete;

    // Sets the parser up on `page` (which outlives the state) and parses until
    // the first external script or the end of the page.
    void start(const char* page, size_t length, std::string pageUrl);
    // The built-in scripts have run: a script downloaded before now runs.
    void setReady();
    // The external script the parse waits for has arrived from `url`.
    void scriptLoaded(const std::string& url);
    // The external script the parse waits for could not be loaded: skipped.
    void scriptSkipped();

    // Keeps `text` to be parsed at the current input position at the next
    // resume. After the document has finished (or before it starts), the
    // text is dropped with a warning.
    void write(std::string_view text);
    // Parses a pending write up to its end (or a script end tag in it), the
    // outer stream staying where it is, so that the written elements exist.
    void flushPendingWrite();

    GumboStepper* stepper() const { return m_stepper.get(); }
    // The document's root element (its first element child); null before the
    // parse makes one.
    GumboNode* rootElement() const;
    std::unordered_set<GumboNode*>& detachedNodes() { return m_detachedNodes; }
    std::unordered_set<GumboNode*>& wrappedNodes() { return m_wrappedNodes; }
    DroppedTrees& droppedTrees() { return m_droppedTrees; }
    // True until the page has been parsed to its end.
    bool isParsing() const;

private:
    // The one way into the pump from outside: the pending write becomes the
    // top input stream, then the pump runs.
    void resume(bool continueOuter);
    void pushPendingWrite();
    // With `continueOuter`, parsing goes on in the outer stream when a written
    // text ends; without it, the pump stops there.
    void pump(bool continueOuter);
    // Runs (or starts downloading) the script that `endTag` closed; true when
    // the parse must wait for a download.
    bool runScript(GumboNode* closedElement);
    // Posts the continuation of the page parse to the host, once.
    void yieldToNextTick();
    void finish();

    HtmlDocument& m_document;
    DomParserHost& m_host;
    GumboStepperHandle m_stepper;
    InputStreamStack m_streams;
    std::optional<std::string> m_pendingWrite;
    std::string m_pageUrl;
    std::string m_keptScriptUrl;
    std::unordered_set<GumboNode*> m_detachedNodes;
    std::unordered_set<GumboNode*> m_wrappedNodes;
    DroppedTrees m_droppedTrees;
    bool m_hadError { false };
    bool m_ready { false };
    bool m_restoreTop { false };
    bool m_waitingForScript { false };
    bool m_continuationPosted { false };
    size_t m_sliceTokens { 0 };
    // Expires with the state, so that a continuation that runs later sees it is gone.
    WeakPtrFactory<ParseState> m_weakFactory { *this };
};

} // namespace vorel
