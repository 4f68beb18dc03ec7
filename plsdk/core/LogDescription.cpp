/*
 * Writes a JSON value as readable log text by recursion: objects and arrays put a comma after each
 * entry and then drop the final one, while other values are written directly.
 */
#include "plsdk/core/LogDescription.h"

namespace vorel {

namespace {

// The last "," of the text goes: the one after the last entry.
std::string withoutLastComma(std::string text)
{
    const size_t comma = text.rfind(',');
    if (comma != std::string::npos)
        text.erase(comma, 1);
    return text;
}

} // namespace

std::string descriptionWithLocale(const JsonValue& value)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsObject()) {
        std::string text = "{\n";
        for (const auto& member : value.GetObject()) {
            text += '\t';
            text.append(member.name.GetString(), member.name.GetStringLength());
            text += " : ";
            text += descriptionWithLocale(member.value);
            text += ",\n";
        }
        // For {"a":[1]} the inner call has already dropped its own comma, so the last one left is
        // the one after "]". An empty object has no entries and stays "{\n}".
        return withoutLastComma(text + "}");
    }
    if (value.IsArray()) {
        std::string text = "[\n";
        for (const auto& element : value.GetArray()) {
            text += '\t';
            text += descriptionWithLocale(element);
            text += ",\n";
        }
        return withoutLastComma(text + "]");
    }
    return toJsonText(value);
}

} // namespace vorel
