// The test that keeps names from scripts and archives inside the folder they are
// meant for. Any thread.
#pragma once

#include <string_view>

namespace vorel {

// True when `name` is a non-empty relative name that cannot leave the folder it
// is appended to: it does not start with '/', has no ".." segment and no NUL.
bool isContainedRelativePath(std::string_view name);

} // namespace vorel
