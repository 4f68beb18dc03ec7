#include "rt2/base/Json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

std::optional<JsonDocument> parseJson(std::string_view text)
{
    JsonDocument document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError())
        return std::nullopt;
    return document;
}

std::string toJsonText(const JsonValue& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return { buffer.GetString(), buffer.GetSize() };
}

} // namespace vorel
