// The test that keeps names from scripts and archives inside the folder they are
// meant for. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

// True when `name` is a non-empty relative name that cannot leave the folder it
// is appended to: it does not start with '/', has no ".." segment and no NUL.
bool isContainedRelativePath(std::string_view name);

// `name` for a log line: printable ASCII as it is (a backslash doubled), every
// other byte, NUL included, as \xHH.
std::string escapedName(std::string_view name);

} // namespace vorel
