// A command buffer written as the script's writer does: commands back to
// back from word 2, word 1 the used length. Strings are NUL-terminated UTF-8
// padded to whole words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vorel::test {

class ShapeCommands {
public:
    ShapeCommands& command(int32_t id, int32_t target) { return add(id).add(target); }
    ShapeCommands& add(int32_t value)
    {
        m_words.push_back(uint32_t(value));
        return *this;
    }
    ShapeCommands& add(uint32_t value)
    {
        m_words.push_back(value);
        return *this;
    }
    ShapeCommands& add(float value)
    {
        m_words.push_back(std::bit_cast<uint32_t>(value));
        return *this;
    }
    ShapeCommands& add(std::string_view text)
    {
        const size_t words = text.size() / 4 + 1;
        const size_t at = m_words.size();
        m_words.resize(at + words, 0);
        std::memcpy(m_words.data() + at, text.data(), text.size());
        return *this;
    }
    // Words a string takes, for the size word of command 151.
    static int32_t stringWords(std::string_view text) { return int32_t(text.size() / 4 + 1); }

    std::span<const uint32_t> words()
    {
        m_words[1] = uint32_t(m_words.size());
        return m_words;
    }

private:
    std::vector<uint32_t> m_words { 0, 2 };
};

} // namespace vorel::test
