// The token pump of the page document. Each resume first turns a pending
// document.write into the top input stream, then steps the parser token by
// token until a script end tag, the end of the current stream or the end of
// the page. Inline scripts run inside the loop; an external script stops it
// until the host's answer resumes it.
//
// Where this departs from the document's first design:
// - The pump was recursive: every inline script resumed parsing from inside
//   the previous pump, one native stack level per script, so a page of
//   thousands of inline scripts could overflow the stack. The loop now goes on
//   after each script. Pinned by HtmlDocumentTest.ThousandsOfInlineScriptsRunInOrder.
// - After an inline script inside a write flush, parsing went on with the
//   outer stream, so the rest of the page was parsed while the writing script
//   still ran; the flush now stops at the end of the written text as it does
//   otherwise. Pinned by HtmlDocumentTest.WrittenInlineScriptRunsBeforeTheRestOfThePage.
// - document.write after the document finished would have parsed against
//   freed parser states; it is dropped with a warning. Pinned by
//   HtmlDocumentTest.WriteAfterFinishIsDropped.
// - A stray </script> (one that closes no script element) ran the element last
//   made from a token when that was an earlier script, running it twice; only
//   the script element the end tag closed runs. Pinned by
//   HtmlDocumentTest.EmptyAndStrayScriptTagsDoNotStallOrRepeat.
// - The whole page was parsed in one tick, so a long page drew no frame until
//   it was done; the page is now parsed a slice per continuation posted to the
//   host. Pinned by HtmlDocumentTest.LongPageIsParsedInSlices.
#include "rt2/media/ParseState.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/DomParserHost.h"
#include "rt2/media/DomTreeSearch.h"
#include "rt2/media/HtmlDocument.h"
#include "rt2/media/Node.h"
#include "rt2/media/PageScriptCompletion.h"

#include <vector>

namespace vorel {

namespace {

// The parser's default options keep every parse error with a copy of the
// whole stack of open elements, time and memory that grow with the square of
// the nesting depth (seconds for a few thousand nested elements). Nothing
// reads those records: the document only logs that there were errors, which
// the steps report on their own.
const GumboOptions& parseOptions()
{
    static const GumboOptions options = [] {
        GumboOptions made = kGumboDefaultOptions;
        made.max_errors = 0;
        return made;
    }();
    return options;
}

} // namespace

ParseState::ParseState(HtmlDocument& document, DomParserHost& host)
    : m_document(document)
    , m_host(host)
    , m_stepper(gumbo_stepper_create(&parseOptions()))
{
    VOREL_ASSERT_MAIN_THREAD();
}

ParseState::~ParseState()
{
    for (GumboNode* node : m_wrappedNodes) {
        if (Node* wrapper = Node::fromSlot(*node)) {
            wrapper->detach();
            wrapper->coreObject().deref();
        }
    }
    // A node taken out of the tree may have been put back by the parser
    // itself (it moves open elements); then its new parent frees it.
    for (GumboNode* node : m_detachedNodes) {
        if (!node->parent)
            gumbo_stepper_destroy_node(m_stepper.get(), node);
    }
}

bool ParseState::isParsing() const
{
    return gumbo_stepper_is_parsing(m_stepper.get());
}

GumboNode* ParseState::rootElement() const
{
    VOREL_ASSERT_MAIN_THREAD();
    GumboOutput* output = gumbo_stepper_output(m_stepper.get());
    if (!output)
        return nullptr;
    const GumboVector& children = output->document->v.document.children;
    for (unsigned i = 0; i < children.length; ++i) {
        auto* child = static_cast<GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT)
            return child;
    }
    return nullptr;
}

void ParseState::start(const char* page, size_t length, std::string pageUrl)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (gumbo_stepper_output(m_stepper.get())) {
        log(LogLevel::Error, "DomParser::parseFile: the page is parsed once; %s ignored", pageUrl.c_str());
        return;
    }
    m_pageUrl = std::move(pageUrl);
    gumbo_stepper_begin(m_stepper.get(), page, length);
    m_streams.pushPage(page, length);
    resume(true);
}

void ParseState::setReady()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_ready = true;
    if (m_keptScriptUrl.empty())
        return;
    const std::string url = std::exchange(m_keptScriptUrl, {});
    m_waitingForScript = false;
    m_host.runScript(url);
    resume(true);
}

void ParseState::scriptLoaded(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_ready) {
        m_keptScriptUrl = url;
        return;
    }
    m_waitingForScript = false;
    m_host.runScript(url);
    resume(true);
}

void ParseState::scriptSkipped()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_waitingForScript = false;
    resume(true);
}

void ParseState::write(std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!isParsing()) {
        log(LogLevel::Warning, "DomParser::write: the document is not being parsed; %zu bytes dropped", text.size());
        return;
    }
    log(LogLevel::Debug, "write:> (%.*s)", int(text.size()), text.data());
    if (m_pendingWrite)
        m_pendingWrite->append(text);
    else
        m_pendingWrite.emplace(text);
}

void ParseState::flushPendingWrite()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_pendingWrite)
        resume(false);
}

void ParseState::resume(bool continueOuter)
{
    // While a download is awaited the parse stays where it stopped; a write
    // made meanwhile is parsed when the download's answer resumes it.
    if (m_waitingForScript || !isParsing())
        return;
    // Every resume of the page parse comes on a tick of its own.
    if (continueOuter)
        m_sliceTokens = 0;
    pushPendingWrite();
    pump(continueOuter);
}

void ParseState::yieldToNextTick()
{
    if (m_continuationPosted)
        return;
    m_continuationPosted = true;
    m_host.postParseStep([this, weak = m_weakFactory.weakPtr()] {
        if (!weak.get())
            return;
        m_continuationPosted = false;
        resume(true);
    });
}

void ParseState::pushPendingWrite()
{
    if (!m_pendingWrite)
        return;
    // With restoreTop set, the tokenizer still stands at the end of a popped
    // stream and the top record already holds where to go on.
    if (!m_restoreTop)
        gumbo_stepper_save_input(m_stepper.get(), &m_streams.top());
    const int current = m_streams.top().current;
    m_streams.pushText(*m_pendingWrite, current);
    m_pendingWrite.reset();
    m_restoreTop = true;
}

void ParseState::pump(bool continueOuter)
{
    while (isParsing() && !m_waitingForScript) {
        if (m_restoreTop) {
            gumbo_stepper_load_input(m_stepper.get(), &m_streams.top());
            m_restoreTop = false;
        }

        GumboNode* openBefore = nullptr;
        GumboStepResult result;
        do {
            // A flushed write is parsed whole: its script waits for the elements.
            if (continueOuter && m_sliceTokens == tokensPerSlice) {
                yieldToNextTick();
                return;
            }
            ++m_sliceTokens;
            openBefore = gumbo_stepper_current_node(m_stepper.get());
            result = gumbo_stepper_step(m_stepper.get(), &m_hadError);
        } while (result == GUMBO_STEP_TOKEN);

        if (result == GUMBO_STEP_END_OF_INPUT) {
            m_streams.pop();
            if (m_streams.empty()) {
                finish();
                return;
            }
            m_restoreTop = true;
            if (!continueOuter)
                return;
            continue;
        }

        // A script end tag: the element it closed is the one most recently
        // made from a token, and it was the innermost open element before.
        GumboNode* script = gumbo_stepper_last_token_element(m_stepper.get());
        if (!script || script != openBefore || script->v.element.tag != GUMBO_TAG_SCRIPT)
            continue;
        if (runScript(script))
            return;
        pushPendingWrite();
    }
}

bool ParseState::runScript(GumboNode* script)
{
    if (const char* src = findAttributeValue(*script, "src")) {
        m_waitingForScript = true;
        m_host.loadScript(src, std::make_unique<PageScriptCompletion>(m_document));
        return true;
    }
    // Copied first: a running script may change the element's children.
    struct InlineText {
        std::string text;
        int line;
    };
    std::vector<InlineText> texts;
    const GumboVector& children = script->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            texts.push_back({ child->v.text.text, int(child->v.text.start_pos.line) });
    }
    for (const InlineText& text : texts)
        m_host.runInlineScript(text.text, m_pageUrl, text.line);
    return false;
}

void ParseState::finish()
{
    gumbo_stepper_finish(m_stepper.get());
    if (m_hadError)
        log(LogLevel::Debug, "DomParser: %s has HTML parse errors", m_pageUrl.c_str());
    m_host.documentFinished();
}

} // namespace vorel
