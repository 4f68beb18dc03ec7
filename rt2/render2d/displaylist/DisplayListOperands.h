// DisplayListOperands: what a display-list command's handler reads: the words
// of one command (word 0 is its id), its tail and strings, and the holder of
// the display list it changes.
//
// measure() makes one only when the whole command, as its row's shape lays it
// out, lies inside the batch; every count and string in it is script input.
// The view borrows the batch for the length of the handler call.
#pragma once

#include "rt2/render2d/displaylist/DisplayListCommandTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorel {

class ContainerNode;
class DisplayListHolder;
class DisplayNode;

class DisplayListOperands {
public:
    // The command of `row` at word `position` of `batch`, whose used words end
    // at `end`; nothing when a count, string or operand would reach past it.
    static std::optional<DisplayListOperands> measure(const DisplayListCommand& row, DisplayListHolder& holder,
        std::span<const uint32_t> batch, uint64_t position, uint64_t end);

    // Words the command takes in the batch, pad and tail included.
    uint64_t length() const { return m_words.size(); }
    DisplayListHolder& holder() const { return m_holder; }

    // Word `index` of the command as u32, i32, f32 and exactly-1 flag; 0 for
    // an index past the command (a shape in the table too short for its handler).
    uint32_t u(size_t index) const;
    int32_t i(size_t index) const { return int32_t(u(index)); }
    float f(size_t index) const;
    bool t(size_t index) const { return u(index) == 1; }

    // The node that word 1 names, or null; the same when it is a container.
    DisplayNode* node() const;
    ContainerNode* container() const;

    // The words from `first` to the end of the command.
    std::span<const uint32_t> wordsFrom(size_t first) const;
    // The tail's words, after any pad word, and its values.
    std::span<const uint32_t> tail() const { return m_words.subspan(m_tailWord); }
    std::vector<float> tailFloats() const;
    std::vector<double> tailDoubles() const;
    // The command's strings, in order.
    std::string_view text(size_t index) const { return index < m_texts.size() ? m_texts[index] : std::string_view(); }

private:
    DisplayListOperands(DisplayListHolder& holder, std::span<const uint32_t> words, size_t tailWord)
        : m_holder(holder)
        , m_words(words)
        , m_tailWord(tailWord)
    {
    }

    DisplayListHolder& m_holder;
    std::span<const uint32_t> m_words;
    size_t m_tailWord;
    std::array<std::string_view, 3> m_texts {};
};

} // namespace vorel
