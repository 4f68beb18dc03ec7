// The custom font map, ordered by family name.
#include "rt2/render2d/displaylist/CustomFontMap.h"

#include "rt2/base/MainThread.h"

#include <map>

namespace vorel {

namespace {

std::map<std::string, std::string, std::less<>>& customFonts()
{
    // The map is built on the first call, so static initialisation elsewhere cannot reach it
    // before it exists.
    static std::map<std::string, std::string, std::less<>> fonts;
    return fonts;
}

} // namespace

void setCustomFont(const std::string& family, const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Replacing a path rewrites the string that findCustomFont gave out a pointer to, so no caller
    // may keep that pointer across this call.
    customFonts()[family] = path;
}

const std::string* findCustomFont(const std::string& family)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto found = customFonts().find(family);
    return found == customFonts().end() ? nullptr : &found->second;
}

const std::string& customFontPathOr(const std::string& family)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string* path = findCustomFont(family);
    // For an unregistered family the result refers to the caller's own argument, so that string
    // must outlive the reference.
    return path ? *path : family;
}

void clearCustomFonts()
{
    VOREL_ASSERT_MAIN_THREAD();
    customFonts().clear();
}

} // namespace vorel
