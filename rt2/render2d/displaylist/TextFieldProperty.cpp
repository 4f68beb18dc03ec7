// Property ids follow the script writer's numbering; an id without a case
// here is ignored.
#include "rt2/render2d/displaylist/TextFieldProperty.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel {

namespace {

// Decodes a text flow from `words` (the property's payload). Returns nothing
// when an element or string does not fit inside the payload.
std::optional<std::vector<TextFlowElement>> decodeTextFlow(std::span<const uint32_t> words)
{
    if (words.empty())
        return std::nullopt;
    // Read as signed, so a word with the top bit set is rejected as negative. A count of 0 is
    // valid and gives an empty flow.
    const int32_t count = int32_t(words[0]);
    if (count < 0)
        return std::nullopt;
    // Position in words, not bytes; word 0 was the count. It never passes `words.size()`, which
    // keeps the subtractions below from wrapping.
    uint64_t at = 1;
    auto readString = [&](std::string& out) {
        // The position can equal the size here, when a style block fills the payload to its last
        // word.
        if (at >= words.size())
            return false;
        const char* begin = reinterpret_cast<const char*>(words.data() + at);
        // The search is limited to the bytes left in the payload, so a string without a NUL fails
        // instead of running into the words after it.
        const void* nul = std::memchr(begin, 0, (words.size() - at) * 4);
        if (!nul)
            return false;
        const size_t length = size_t(static_cast<const char*>(nul) - begin);
        out.assign(begin, length);
        // Strings are padded to whole words and the NUL counts: 3 bytes take 1 word, 4 bytes take
        // 2.
        at += length / 4 + 1;
        return true;
    };
    // Not sized from `count`, which is script input: a huge count allocates nothing up front and
    // fails below once the words run out.
    std::vector<TextFlowElement> elements;
    for (int32_t i = 0; i < count; ++i) {
        // A count larger than the payload holds drops the whole flow, including the elements
        // already decoded.
        if (at >= words.size())
            return std::nullopt;
        TextFlowElement element;
        // Tag 0 is followed by the text alone; tag 1 by seven style words, the family and then the
        // text. A styled "Hi" in "Arial" takes 1 + 7 + 2 + 1 = 11 words.
        const int32_t tag = int32_t(words[at++]);
        if (tag == 1) {
            if (words.size() - at < 7)
                return std::nullopt;
            element.styled = true;
            // Markers of −1 pass through unchanged; the text field resolves them, since the
            // decoder doesn't know its properties.
            element.textColor = int32_t(words[at]);
            element.strokeColor = int32_t(words[at + 1]);
            element.size = std::bit_cast<float>(words[at + 2]);
            element.stroke = std::bit_cast<float>(words[at + 3]);
            element.bold = int32_t(words[at + 4]);
            element.italic = int32_t(words[at + 5]);
            // Underline has no "as the field" value, so it becomes a plain bool, while bold and
            // italic stay integers to keep their −1.
            element.underline = int32_t(words[at + 6]) == 1;
            at += 7;
            if (!readString(element.fontFamily))
                return std::nullopt;
        } else if (tag != 0) {
            // The length of an element with another tag is unknown, so the position of the next
            // one can't be found and decoding stops.
            return std::nullopt;
        }
        if (!readString(element.text))
            return std::nullopt;
        elements.push_back(std::move(element));
    }
    // Words left over after the last element are ignored.
    return elements;
}

// The text from the payload's start up to its NUL, which must lie inside it.
std::optional<std::string_view> payloadString(std::span<const uint32_t> payload)
{
    const char* begin = reinterpret_cast<const char*>(payload.data());
    const void* nul = std::memchr(begin, 0, payload.size() * 4);
    if (!nul)
        return std::nullopt;
    // The view points into the payload and is valid only as long as that buffer, so a receiver
    // that keeps the text must copy it.
    return std::string_view(begin, size_t(static_cast<const char*>(nul) - begin));
}

} // namespace

void applyTextFieldProperty(TextFieldOperations& text, int32_t property, std::span<const uint32_t> payload)
{
    // Every case reads at least the first word, so an empty payload changes nothing. An empty
    // string still needs one word to hold its NUL.
    if (payload.empty())
        return;
    const size_t size = payload.size();
    const uint32_t value = payload[0];
    // The same first word is prepared as a float and as a flag; each case picks the form its
    // property uses, and scalar properties ignore further words.
    const float number = std::bit_cast<float>(value);
    const bool on = int32_t(value) == 1;
    switch (property) {
    case 0:
        text.setFontSize(number);
        break;
    case 1:
        text.setLineSpacing(int32_t(value));
        break;
    case 2:
        text.setTextColor(value);
        break;
    case 3:
        text.setTextFieldWidth(number);
        break;
    case 4:
        text.setTextFieldHeight(number);
        break;
    case 7:
        if (auto family = payloadString(payload))
            text.setFontFamily(*family);
        else
            log(LogLevel::Error, "display list text property 7: the font family does not end inside its size");
        break;
    case 8:
        text.setTextAlign(int32_t(value));
        break;
    case 9:
        text.setVerticalAlign(int32_t(value));
        break;
    case 10:
        // A payload that starts with a NUL byte is a valid empty string and clears the text; only
        // a missing NUL leaves the old text in place.
        if (auto string = payloadString(payload))
            text.setText(*string);
        else
            log(LogLevel::Error, "display list text property 10: the text does not end inside its size");
        break;
    case 11:
        text.setBold(on);
        break;
    case 12:
        text.setItalic(on);
        break;
    case 13:
        text.setWordWrap(on);
        break;
    case 15:
        text.setMaxChars(int32_t(value));
        break;
    case 16:
        text.setType(int32_t(value));
        break;
    case 17:
        text.setStrokeColor(value);
        break;
    case 18:
        text.setStroke(number);
        break;
    case 19:
        text.setScrollV(int32_t(value));
        break;
    case 21:
        text.setMultiline(on);
        break;
    case 22:
        text.setBorder(on);
        break;
    case 23:
        text.setBorderColor(value);
        break;
    case 24:
        text.setBackground(on);
        break;
    case 25:
        text.setBackgroundColor(value);
        break;
    case 26:
        text.setInputType(int32_t(value));
        break;
    case 27:
        // Before: a text flow was decoded by its element count alone and could
        // read past its size word into the next commands. Now it stays inside
        // it (pinned by DisplayListCommands.TextFlowStaysInsideItsSize).
        if (auto elements = decodeTextFlow(payload))
            text.setTextFlow(std::move(*elements));
        else
            log(LogLevel::Error, "display list text flow does not fit its size of %llu words",
                static_cast<unsigned long long>(size));
        break;
    // Ids 5, 6 and 20 also end here: in `TextFieldNode` they are the text width, text height and
    // line count, which the buffer can't set.
    default:
        break;
    }
}

} // namespace vorel
