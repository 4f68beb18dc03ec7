/*
 * Turns a script's request parts into the form a RequestInfo holds: method text becomes a numeric
 * code, and the string members of a JSON object become header lines. Neither function keeps state,
 * and input they cannot use ends as Other or adds no line instead of raising an error.
 */
#include "rt2/resources/RequestInfo.h"

#include "rt2/base/Log.h"

#include <strings.h>

namespace vorel {

int32_t parseHttpMethod(std::string_view text)
{
    static constexpr struct {
        std::string_view name;
        int32_t code;
    } methods[] = {
        { "get", HttpMethodCode::CachedGet },
        { "post", HttpMethodCode::Post },
        { "head", HttpMethodCode::Head },
        { "put", HttpMethodCode::Put },
    };
    for (const auto& method : methods) {
        // Equal sizes are required first: the view need not end in a NUL, and "pos" must not match
        // "post".
        if (text.size() == method.name.size() && !strncasecmp(text.data(), method.name.data(), text.size()))
            return method.code;
    }
    return HttpMethodCode::Other;
}

void RequestInfo::setHeadersFromJson(RequestInfo& request, std::string_view text)
{
    if (text.empty())
        return;
    std::optional<JsonDocument> document = parseJson(text);
    if (!document || !document->IsObject())
        return;
    for (const auto& member : document->GetObject()) {
        if (!member.value.IsString())
            continue;
        std::string_view name(member.name.GetString(), member.name.GetStringLength());
        // The transport splits each line at its first ':', so such a name would
        // turn into another header.
        if (name.empty() || name.find(':') != std::string_view::npos) {
            log(LogLevel::Warning, "Network: header name refused: %.*s", int(name.size()), name.data());
            continue;
        }
        std::string line(name);
        line += ": ";
        // The explicit length keeps a value with embedded NULs whole.
        line.append(member.value.GetString(), member.value.GetStringLength());
        request.headers.push_back(std::move(line));
    }
}

} // namespace vorel
