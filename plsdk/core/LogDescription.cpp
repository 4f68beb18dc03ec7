#include "plsdk/core/LogDescription.h"

namespace vorel {

namespace {

std::string describe(const JsonValue& value)
{
    if (value.IsString())
        return std::string(value.GetString(), value.GetStringLength());
    if (value.IsObject()) {
        std::string text = "{\n";
        for (const auto& member : value.GetObject()) {
            text += '\t';
            text.append(member.name.GetString(), member.name.GetStringLength());
            text += " : ";
            text += describe(member.value);
            text += ",\n";
        }
        return text + "}";
    }
    if (value.IsArray()) {
        std::string text = "[\n";
        for (const auto& element : value.GetArray()) {
            text += '\t';
            text += describe(element);
            text += ",\n";
        }
        return text + "]";
    }
    return toJsonText(value);
}

} // namespace

std::string descriptionWithLocale(const JsonValue& value)
{
    std::string text = describe(value);
    if (value.IsObject() || value.IsArray()) {
        const size_t comma = text.rfind(',');
        if (comma != std::string::npos)
            text.erase(comma, 1);
    }
    return text;
}

} // namespace vorel
