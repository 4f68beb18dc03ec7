// The file names of the libraries mapped into this process now (from
// /proc/self/maps), to tell what a test made the process load.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace vorel::test {

inline std::set<std::string> mappedLibraries()
{
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            names.insert(std::filesystem::path(line.substr(path)).filename().string());
    }
    return names;
}

// Whether a library closed as often as it was opened leaves the process.
// Sanitizer builds unload none, so that leaks inside one can be named
// (tools/sanitize/KeepModulesLoaded.cpp).
#ifdef VOREL_SANITIZE
constexpr bool closedLibrariesAreUnmapped = false;
#else
constexpr bool closedLibrariesAreUnmapped = true;
#endif

// Whether a mapped library's name starts with `prefix`.
inline bool isMapped(const std::set<std::string>& libraries, const std::string& prefix)
{
    for (const std::string& name : libraries) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

} // namespace vorel::test
