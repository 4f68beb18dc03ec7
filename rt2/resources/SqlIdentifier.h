// Store, index and column names from scripts written into SQL as quoted
// identifiers, so that no name can change what a statement does. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// `name` in double quotes with each embedded double quote doubled; nullopt for
// an empty name or one holding a NUL (which would cut the statement short).
std::optional<std::string> quoteSqlIdentifier(std::string_view name);
// A comma-separated list of names, each trimmed of surrounding spaces and
// quoted, joined by ","; nullopt when any name is refused.
std::optional<std::string> quoteSqlIdentifierList(std::string_view names);

} // namespace vorel
