// Lengths come from the row's layout alone, so a command the executor does not
// understand in detail is still stepped over exactly; everything read from the
// batch is checked against `end` before the view is made.
#include "rt2/render2d/displaylist/DisplayListOperands.h"

#include "rt2/base/Assert.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/NodeTable.h"

#include <bit>
#include <cstring>

namespace vorel {

std::optional<DisplayListOperands> DisplayListOperands::measure(const DisplayListCommand& row,
    DisplayListHolder& holder, std::span<const uint32_t> batch, uint64_t position, uint64_t end)
{
    const DisplayListCommand::Layout& layout = row.layout;
    const uint64_t left = end - position;
    const auto word = [&](uint64_t offset) { return batch[position + offset]; };
    uint64_t length = layout.fixedWords;
    if (length > left)
        return std::nullopt;
    if (layout.optionalAfter && int32_t(word(layout.optionalAfter)) != -1 && ++length > left)
        return std::nullopt;
    uint64_t tailWord = length;
    if (layout.countWord) {
        const int32_t count = int32_t(word(layout.countWord));
        // A run of doubles starts on an even word of the whole buffer.
        if (layout.doubleTail)
            tailWord += (position + tailWord) % 2;
        if (count < 0 || tailWord > left || uint64_t(count) * layout.itemWords > left - tailWord)
            return std::nullopt;
        length = tailWord + uint64_t(count) * layout.itemWords;
    }
    std::array<std::string_view, 3> texts {};
    VOREL_ASSERT(layout.strings <= texts.size());
    for (size_t k = 0; k < layout.strings && k < texts.size(); ++k) {
        if (length >= left)
            return std::nullopt;
        const char* begin = reinterpret_cast<const char*>(batch.data() + position + length);
        const void* nul = std::memchr(begin, 0, size_t(left - length) * 4);
        if (!nul)
            return std::nullopt;
        const size_t bytes = size_t(static_cast<const char*>(nul) - begin);
        texts[k] = std::string_view(begin, bytes);
        length += bytes / 4 + 1;
    }
    DisplayListOperands operands(holder, batch.subspan(size_t(position), size_t(length)), size_t(tailWord));
    operands.m_texts = texts;
    return operands;
}

uint32_t DisplayListOperands::u(size_t index) const
{
    VOREL_ASSERT(index < m_words.size() && "read past the command; its shape in the table is too short");
    return index < m_words.size() ? m_words[index] : 0;
}

float DisplayListOperands::f(size_t index) const
{
    return std::bit_cast<float>(u(index));
}

DisplayNode* DisplayListOperands::node() const
{
    return NodeTable::find(i(1));
}

ContainerNode* DisplayListOperands::container() const
{
    DisplayNode* target = node();
    return target && target->isContainer() ? static_cast<ContainerNode*>(target) : nullptr;
}

std::span<const uint32_t> DisplayListOperands::wordsFrom(size_t first) const
{
    return first < m_words.size() ? m_words.subspan(first) : std::span<const uint32_t>();
}

std::vector<float> DisplayListOperands::tailFloats() const
{
    const std::span<const uint32_t> words = tail();
    std::vector<float> values(words.size());
    // An empty tail may have no storage at all, which memcpy must not be given.
    if (!values.empty())
        std::memcpy(values.data(), words.data(), values.size() * sizeof(float));
    return values;
}

std::vector<double> DisplayListOperands::tailDoubles() const
{
    const std::span<const uint32_t> words = tail();
    std::vector<double> values(words.size() / 2);
    if (!values.empty())
        std::memcpy(values.data(), words.data(), values.size() * sizeof(double));
    return values;
}

} // namespace vorel
