// CommandWords: builds a display-list command buffer the way the script-side
// writer does: 32-bit words from word 2, f64 runs on even words, strings NUL
// terminated and padded to whole words, word 1 the used length.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace vorel::test {

class CommandWords {
public:
    CommandWords& i(int32_t value)
    {
        m_words.push_back(uint32_t(value));
        return *this;
    }
    CommandWords& u(uint32_t value)
    {
        m_words.push_back(value);
        return *this;
    }
    CommandWords& f(float value) { return u(std::bit_cast<uint32_t>(value)); }
    // One pad word when the next word has an odd index.
    CommandWords& alignForDoubles()
    {
        if (m_words.size() % 2)
            m_words.push_back(0);
        return *this;
    }
    CommandWords& d(double value)
    {
        uint32_t halves[2];
        std::memcpy(halves, &value, sizeof value);
        return u(halves[0]).u(halves[1]);
    }
    // floor(length / 4) + 1 words, the NUL inside the last one.
    CommandWords& s(std::string_view text)
    {
        std::vector<uint32_t> words(text.size() / 4 + 1, 0xDDDDDDDD);
        std::memset(reinterpret_cast<char*>(words.data()) + text.size(), 0, 1);
        std::memcpy(words.data(), text.data(), text.size());
        m_words.insert(m_words.end(), words.begin(), words.end());
        return *this;
    }
    size_t size() const { return m_words.size(); }
    // The buffer with word 1 set to the used length.
    std::span<const uint32_t> finish()
    {
        m_words[1] = uint32_t(m_words.size());
        return m_words;
    }
    // The buffer with word 1 set to `length` (to cut a batch short).
    std::span<const uint32_t> finishAt(uint32_t length)
    {
        m_words[1] = length;
        return m_words;
    }

private:
    std::vector<uint32_t> m_words { 0, 2 };
};

} // namespace vorel::test
