// RapidJSON's iterative parser behind a handler that stops at maxJsonDepth:
// scripts reach this parser (sendInfoToPlugin, request headers), and a
// recursive parse of a million "[" would run out of stack.
#include "rt2/base/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

namespace {

// Forwards every event to the document being built and counts open arrays
// and objects; refuses the one that would go past maxJsonDepth.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(JsonDocument& document)
        : m_document(document)
    {
    }

    // Tells a refusal by enter() from other errors, since the parser reports a false return only
    // as a general termination.
    bool isTooDeep() const { return m_tooDeep; }

    bool Null() { return m_document.Null(); }
    bool Bool(bool value) { return m_document.Bool(value); }
    bool Int(int value) { return m_document.Int(value); }
    bool Uint(unsigned value) { return m_document.Uint(value); }
    bool Int64(int64_t value) { return m_document.Int64(value); }
    bool Uint64(uint64_t value) { return m_document.Uint64(value); }
    bool Double(double value) { return m_document.Double(value); }
    // Replaces the typed number events when numbers are parsed as strings; the document stores the
    // characters, so 1.10 keeps its last zero.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.RawNumber(text, length, copy);
    }
    // The reader passes copy as true when it does not parse in place, so the finished document
    // does not point into the caller's text.
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_document.Key(text, length, copy); }
    // enter() comes first so that the document never sees a container that was refused.
    bool StartObject() { return enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndArray(count);
    }

private:
    // Tested before counting, so 512 nested arrays pass and the 513th start is refused. Each
    // accepted start is balanced by the decrement in EndObject() or EndArray(), so siblings do not
    // add up.
    bool enter()
    {
        if (m_depth == maxJsonDepth) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        return true;
    }

    JsonDocument& m_document;
    unsigned m_depth { 0 };
    bool m_tooDeep { false };
};

// RapidJSON takes its parse flags as a template argument, so parseJson picks between two
// instantiations at run time.
template <unsigned flags> std::optional<JsonDocument> parseWith(std::string_view text, std::string* error)
{
    JsonDocument document;
    // Bounded by the size, so `text` needs no terminating NUL. The encoded stream around it skips
    // a leading UTF-8 byte order mark.
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::Reader reader;
    bool tooDeep = false;
    rapidjson::ParseResult result;
    // Populate() calls this with the document and takes over the built value only when it returns
    // true. The handler dies with the call, so the result and the depth flag are carried out by
    // reference.
    auto generate = [&](JsonDocument& target) {
        DepthLimitedHandler handler(target);
        result = reader.Parse<flags | rapidjson::kParseIterativeFlag>(stream, handler);
        tooDeep = handler.isTooDeep();
        return !result.IsError();
    };
    document.Populate(generate);
    if (!result.IsError())
        return document;
    if (error) {
        *error = tooDeep ? "nested deeper than " + std::to_string(maxJsonDepth) + " levels"
                         : std::string(rapidjson::GetParseError_En(result.Code()));
        *error += " at offset " + std::to_string(result.Offset());
    }
    return std::nullopt;
}

} // namespace

std::optional<JsonDocument> parseJson(std::string_view text, JsonNumbers numbers, std::string* error)
{
    if (numbers == JsonNumbers::AsText)
        return parseWith<rapidjson::kParseNumbersAsStringsFlag>(text, error);
    return parseWith<rapidjson::kParseDefaultFlags>(text, error);
}

// Accept() recurses once per nesting level; maxJsonDepth bounds that only for values that came
// from parseJson.
std::string toJsonText(const JsonValue& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return { buffer.GetString(), buffer.GetSize() };
}

} // namespace vorel
