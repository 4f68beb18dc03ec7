// InputStreamStack: where the HTML tokenizer reads. The page is the bottom
// record; each text given to document.write becomes a record on top, and the
// tokenizer reads the top one. A record keeps the tokenizer's input position
// while a record above it is read.
// REQUIRES: main thread only.
#pragma once

#include <gumbo/gumbo_steps.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace vorel {

class InputStreamStack {
public:
    bool empty() const { return m_records.empty(); }
    size_t size() const { return m_records.size(); }

    // The page at the bottom; `text` is borrowed and outlives the stack.
    // REQUIRES: empty().
    void pushPage(const char* text, size_t length);
    // A record over a copy of `text`; `current` is the code point under the
    // outer stream's cursor.
    void pushText(std::string_view text, int current);
    // The record the tokenizer reads. REQUIRES: !empty().
    GumboInputPosition& top() { return m_records.back(); }
    // Drops the top record. REQUIRES: !empty().
    void pop() { m_records.pop_back(); }

private:
    std::deque<GumboInputPosition> m_records;
    // Every written text, kept until the stack goes even after its record is
    // popped: the parser's nodes and open elements point into the text they
    // were parsed from (their source tags), and it reads them again when a
    // later end tag closes a foreign element.
    std::vector<std::unique_ptr<char[]>> m_texts;
};

} // namespace vorel
