// The ordered header list of a response. Kept as a vector: responses carry a
// few dozen fields at most, so a linear, case-insensitive scan is cheaper than
// any index, and the order the server sent is what the cache files record.
#include "rt2/resources/HttpResponseHeader.h"

#include <algorithm>
#include <cctype>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vorel {

// Answers a view into the caller's text, so nothing is copied. The casts matter: std::isspace is
// undefined for a negative char, which a byte above 127 may be.
static std::string_view trimSpace(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

static bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

void HttpResponseHeader::addLine(std::string_view line)
{
    // Splits at the first colon only, so "Host: a:80" keeps "a:80" as its value. A line without a
    // colon, such as the status line, is ignored. Repeated names are appended, so each keeps its
    // own entry.
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    m_pairs.emplace_back(std::string(trimSpace(line.substr(0, colon))), std::string(trimSpace(line.substr(colon + 1))));
}

HttpResponseHeader::const_iterator HttpResponseHeader::find(std::string_view name) const
{
    return std::find_if(
        m_pairs.begin(), m_pairs.end(), [&](const Pair& pair) { return equalIgnoringCase(pair.first, name); });
}

std::vector<HttpResponseHeader::Pair>::iterator HttpResponseHeader::findMutable(std::string_view name)
{
    return std::find_if(
        m_pairs.begin(), m_pairs.end(), [&](const Pair& pair) { return equalIgnoringCase(pair.first, name); });
}

// A missing field and an empty value both answer an empty string; use find() to tell them apart.
// Lowering touches ASCII letters only.
std::string HttpResponseHeader::get(std::string_view name, bool lowerCase) const
{
    auto found = find(name);
    if (found == end())
        return {};
    std::string value = found->second;
    if (lowerCase) {
        for (char& c : value) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    }
    return value;
}

void HttpResponseHeader::set(std::string_view name, std::optional<std::string_view> value)
{
    // Works on the first field of that name. A replaced value keeps the field's position and the
    // spelling of its name; a new name goes to the end.
    auto found = findMutable(name);
    if (!value) {
        if (found != m_pairs.end())
            m_pairs.erase(found);
        return;
    }
    if (found == m_pairs.end())
        m_pairs.emplace_back(std::string(name), std::string(*value));
    else
        found->second = std::string(*value);
}

void HttpResponseHeader::merge(const HttpResponseHeader& other)
{
    // Values of `other` win. If it repeats a name, each set() overwrites the one before, so the
    // last value stays.
    for (const auto& [name, value] : other.m_pairs)
        set(name, value);
}

std::string HttpResponseHeader::toJson() const
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    // Fields are written in list order, and a repeated name is written as a repeated key.
    for (const auto& [name, value] : m_pairs) {
        writer.Key(name.data(), rapidjson::SizeType(name.size()));
        writer.String(value.data(), rapidjson::SizeType(value.size()));
    }
    writer.EndObject();
    return std::string(text.GetString(), text.GetSize());
}

} // namespace vorel
