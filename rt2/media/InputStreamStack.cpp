// The input-stream records of the document's tokenizer.
#include "rt2/media/InputStreamStack.h"

#include "rt2/base/Assert.h"
#include "rt2/base/MainThread.h"

#include <cstring>

namespace vorel {

void InputStreamStack::pushPage(const char* text, size_t length)
{
    VOREL_ASSERT_MAIN_THREAD();
    VOREL_ASSERT(m_records.empty() && "the page is the bottom record; push it first");
    GumboInputPosition position;
    gumbo_input_position_init(&position, text, length, -1);
    m_records.push_back(position);
}

void InputStreamStack::pushText(std::string_view text, int current)
{
    VOREL_ASSERT_MAIN_THREAD();
    // One byte more, so that an empty text still has a buffer of its own.
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.data(), text.size());
    GumboInputPosition position;
    gumbo_input_position_init(&position, buffer.get(), text.size(), current);
    m_texts.push_back(std::move(buffer));
    m_records.push_back(position);
}

} // namespace vorel
