/*
 * Turns the JSON text of a creation message into the JSON text of its failure reply, without
 * keeping state between calls; HostMessageBridge::hostObjectCreated sends the result back.
 */
#include "host/HostObjectAnswers.h"

#include "rt2/base/Json.h"
#include "rt2/base/Log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

bool isOneShotHostObject(std::string_view type)
{
    // The empty check must come first, since back() on an empty view is undefined.
    return (!type.empty() && type.back() == '@') || type.starts_with("custom.");
}

std::optional<std::string> unservedHostObjectAnswer(std::string_view createValue)
{
    std::optional<JsonDocument> message = parseJson(createValue);
    // The order matters: RapidJSON's member lookups require an object, and operator[] requires the
    // key to exist.
    if (!message || !message->IsObject() || !message->HasMember("type") || !(*message)["type"].IsString()
        || !message->HasMember("obj") || !(*message)["obj"].IsNumber()) {
        // A string_view need not end in a null, so the length is passed too, capped at 256 bytes.
        log(LogLevel::Warning, "RTObjCreate: not a host object: %.*s", int(std::min<size_t>(createValue.size(), 256)),
            createValue.data());
        return std::nullopt;
    }
    const JsonValue& typeValue = (*message)["type"];
    const std::string type(typeValue.GetString(), typeValue.GetStringLength());
    if (!isOneShotHostObject(type))
        return std::nullopt;

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("obj");
    (*message)["obj"].Accept(writer);
    writer.Key("cmd");
    writer.String("fail");
    writer.Key("data");
    writer.StartObject();
    writer.Key("errMsg");
    // The suffix stays in the text: "login@" gives "login@ not supported".
    const std::string errMsg = type + " not supported";
    writer.String(errMsg.c_str(), rapidjson::SizeType(errMsg.size()));
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace vorel
