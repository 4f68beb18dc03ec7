/*
 * Quotes single names for SQL character by character, and builds lists by cutting at commas and
 * passing each trimmed piece through the same quoting.
 */
#include "rt2/resources/SqlIdentifier.h"

namespace vorel {

std::optional<std::string> quoteSqlIdentifier(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string quoted = "\"";
    for (char c : name) {
        // SQL reads a doubled quote inside a quoted identifier as one quote: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::optional<std::string> quoteSqlIdentifierList(std::string_view names)
{
    std::string list;
    size_t start = 0;
    while (true) {
        const size_t comma = names.find(',', start);
        std::string_view name = names.substr(start, comma == std::string_view::npos ? names.npos : comma - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        auto quoted = quoteSqlIdentifier(name);
        // An empty piece is refused too, so "a,,b", "a," and an empty list all give nullopt.
        if (!quoted)
            return std::nullopt;
        if (!list.empty())
            list += ',';
        list += *quoted;
        if (comma == std::string_view::npos)
            return list;
        start = comma + 1;
    }
}

} // namespace vorel
